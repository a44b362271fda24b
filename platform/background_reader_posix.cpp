// POSIX implementation of the background reader (see platform.h): the
// read slot of the listing's helper thread (background_thread_posix.h),
// which reads one block at a time ahead of the line loop.
#ifndef _WIN32

#include <sys/stat.h>

#include <cerrno>

#include "platform/background_thread_posix.h"
#include "platform/platform.h"

namespace varlok::platform {
namespace {

// The job in flight, as the helper thread runs it; filled only while the
// reader is idle.
struct ReadJob : BackgroundJob {
  InputJob* input = nullptr;
};
ReadJob read_job;

void read_one(BackgroundJob* job) {
  InputJob* input = static_cast<ReadJob*>(job)->input;
  errno = 0;
  input->got = input->read(input->handle, input->data, input->size);
  input->error = input->got < 0 ? errno : 0;
  if (input->got > 0 && input->after_read != nullptr) input->after_read(input);
}

}  // namespace

bool background_reads(InputHandle handle) {
  struct stat info;
  return background_writes() && fstat(handle.fd, &info) == 0 && S_ISREG(info.st_mode);
}

void start_input(InputJob* job) {
  BackgroundThread& helper = listing_helper();
  helper.wait_until_idle(BackgroundThread::read_slot);
  read_job.run = read_one;
  read_job.input = job;
  helper.hand_over(BackgroundThread::read_slot, &read_job);
}

void wait_for_input() {
  listing_helper().wait_until_idle(BackgroundThread::read_slot);
}

void stop_background_reader() {
  listing_helper().stop();
}

}  // namespace varlok::platform

#endif  // _WIN32
