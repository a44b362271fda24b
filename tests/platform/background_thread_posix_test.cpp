// Tests for platform/background_thread_posix.cpp: the hand-over between the
// caller and the helper thread loses no wake-up and runs every job once, in
// order, whichever side has to wait.
#include "platform/background_thread_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace varlok {
namespace {

struct NumberedJob : platform::BackgroundJob {
  int number = 0;
  int pause_us = 0;  // how long the job takes
  std::vector<int>* ran = nullptr;
};

void run_numbered(platform::BackgroundJob* job) {
  auto* numbered = static_cast<NumberedJob*>(job);
  if (numbered->pause_us > 0) usleep(static_cast<useconds_t>(numbered->pause_us));
  numbered->ran->push_back(numbered->number);
}

// Jobs that take no time (the helper goes to sleep before the next comes)
// mixed with jobs that take longer than the caller's pause (the caller
// waits for them), with stops in between: a lost wake-up hangs here, a
// job run twice or out of turn shows in the list.
TEST(BackgroundThread, RunsEveryJobOnceInOrderWhicheverSideWaits) {
  static platform::BackgroundThread helper;
  std::vector<int> ran;
  NumberedJob jobs[2];
  constexpr int kJobs = 6000;
  for (int i = 0; i < kJobs; ++i) {
    NumberedJob& job = jobs[i % 2];
    helper.wait_until_idle(platform::BackgroundThread::write_slot);  // the slot is reused: it must be free
    job.run = run_numbered;
    job.number = i;
    job.pause_us = i % 7 == 0 ? 200 : 0;
    job.ran = &ran;
    helper.hand_over(platform::BackgroundThread::write_slot, &job);
    if (i % 3 == 0) usleep(50);
    if (i % 1000 == 999) helper.stop();
  }
  helper.stop();
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kJobs));
  for (int i = 0; i < kJobs; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace varlok
