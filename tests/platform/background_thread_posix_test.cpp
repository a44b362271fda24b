// Tests for platform/background_thread_posix.cpp: the hand-over between the
// caller and the helper thread loses no wake-up and runs every job once, in
// order in its slot, whichever side has to wait.
#include "platform/background_thread_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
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
    // The slot is reused: it must be free.
    helper.wait_until_idle(platform::BackgroundThread::write_slot);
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

// The two slots fed in turn, each job reusing its slot's storage once the
// caller has waited for that slot alone, some jobs slow enough that the
// other slot's next job is pending when they end: each slot's jobs run
// once and in order, and no wait is lost between the slots.
TEST(BackgroundThread, EachSlotRunsItsJobsOnceInOrderBesideTheOther) {
  static platform::BackgroundThread helper;
  constexpr platform::BackgroundThread::Slot kSlots[] = {platform::BackgroundThread::read_slot,
                                                         platform::BackgroundThread::write_slot};
  std::vector<int> ran[2];
  NumberedJob jobs[2];
  constexpr int kJobs = 4000;
  for (int i = 0; i < kJobs; ++i) {
    const int side = i % 2;
    helper.wait_until_idle(kSlots[side]);
    NumberedJob& job = jobs[side];
    job.run = run_numbered;
    job.number = i;
    job.pause_us = i % 5 == 0 ? 150 : 0;
    job.ran = &ran[side];
    helper.hand_over(kSlots[side], &job);
    if (i % 11 == 0) usleep(40);
    if (i % 997 == 996) helper.stop();
  }
  helper.stop();
  for (const int side : {0, 1}) {
    ASSERT_EQ(ran[side].size(), static_cast<std::size_t>(kJobs / 2));
    for (int i = 0; i < kJobs / 2; ++i) {
      ASSERT_EQ(ran[side][static_cast<std::size_t>(i)], 2 * i + side);
    }
  }
}

// A job that sleeps, then says it is done; read from the caller's thread
// while it runs.
struct SlowJob : platform::BackgroundJob {
  int pause_us = 0;
  std::atomic<bool> done{false};
};

void run_slow(platform::BackgroundJob* job) {
  auto* slow = static_cast<SlowJob*>(job);
  usleep(static_cast<useconds_t>(slow->pause_us));
  slow->done.store(true);
}

// A wait for one slot ends with its own job, while a slow job that was
// handed over after it to the other slot still runs.
TEST(BackgroundThread, AWaitForOneSlotDoesNotWaitForTheOther) {
  static platform::BackgroundThread helper;
  SlowJob read;
  read.run = run_slow;
  read.pause_us = 20000;
  SlowJob write;
  write.run = run_slow;
  write.pause_us = 300000;
  helper.hand_over(platform::BackgroundThread::read_slot, &read);
  helper.hand_over(platform::BackgroundThread::write_slot, &write);
  helper.wait_until_idle(platform::BackgroundThread::read_slot);
  EXPECT_TRUE(read.done.load());
  EXPECT_FALSE(write.done.load()) << "the wait for the read waited for the write";
  helper.stop();
  EXPECT_TRUE(write.done.load());
}

}  // namespace
}  // namespace varlok
