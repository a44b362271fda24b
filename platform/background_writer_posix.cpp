// POSIX implementation of the ordered background writer (see platform.h):
// a helper thread of its own (background_thread_posix.h) that writes one
// output job at a time.
#ifndef _WIN32

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "platform/background_thread_posix.h"
#include "platform/platform.h"

namespace varlok::platform {
namespace {

BackgroundThread writer;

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

pthread_once_t fork_hook_once = PTHREAD_ONCE_INIT;

// A forked child has no writer thread: it starts afresh.
void install_fork_hook() {
  pthread_atfork([] { writer.lock_for_fork(); }, [] { writer.unlock_after_fork(); },
                 [] { writer.reset_in_child(); });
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
  pthread_once(&fork_hook_once, install_fork_hook);
  writer.wait_until_idle();
  write_job.run = write_one;
  write_job.output = job;
  writer.hand_over(&write_job);
}

void wait_for_output() {
  writer.wait_until_idle();
}

void stop_background_writer() {
  writer.stop();
}

}  // namespace varlok::platform

#endif  // _WIN32
