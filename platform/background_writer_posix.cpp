// POSIX implementation of the ordered background writer (see platform.h):
// the write slot of the listing's helper thread (background_thread_posix.h),
// which writes one output job at a time.
#ifndef _WIN32

#include <sched.h>
#include <unistd.h>

#include "platform/background_thread_posix.h"
#include "platform/platform.h"

namespace varlok::platform {
namespace {

// The job in flight, as the helper thread runs it: one at a time, so one
// slot is enough; filled only while the writer is idle.
struct WriteJob : BackgroundJob {
  OutputJob* output = nullptr;
};
WriteJob write_job;

void write_one(BackgroundJob* job) {
  OutputJob* output = static_cast<WriteJob*>(job)->output;
  if (!write_output(output->handle, output->data, output->size)) output->failed = true;
}

// The processors this process may run on; 1 when that cannot be told.
long processors_allowed() {
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? online : 1;
}

}  // namespace

// A helper thread gains only where it can run beside the line loop: on a
// process allowed a single processor it would take turns with it and add
// a switch per buffer, so there each buffer is written where it fills.
bool background_writes() {
  static const bool beside = processors_allowed() > 1;
  return beside;
}

void hand_over_output(OutputJob* job) {
  BackgroundThread& helper = listing_helper();
  helper.wait_until_idle(BackgroundThread::write_slot);
  write_job.run = write_one;
  write_job.output = job;
  helper.hand_over(BackgroundThread::write_slot, &write_job);
}

void wait_for_output() {
  listing_helper().wait_until_idle(BackgroundThread::write_slot);
}

void stop_background_writer() {
  listing_helper().stop();
}

}  // namespace varlok::platform

#endif  // _WIN32
