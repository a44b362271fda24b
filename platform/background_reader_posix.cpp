// POSIX implementation of the background reader (see platform.h): a helper
// thread of its own (background_thread_posix.h) that reads one block at a
// time ahead of the line loop.
#ifndef _WIN32

#include <pthread.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/background_thread_posix.h"
#include "platform/platform.h"

namespace varlok::platform {
namespace {

BackgroundThread reader;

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
}

pthread_once_t fork_hook_once = PTHREAD_ONCE_INIT;

// A forked child has no reader thread: it starts afresh.
void install_fork_hook() {
  pthread_atfork([] { reader.lock_for_fork(); }, [] { reader.unlock_after_fork(); },
                 [] { reader.reset_in_child(); });
}

}  // namespace

bool background_reads(InputHandle handle) {
  struct stat info;
  return background_writes() && fstat(handle.fd, &info) == 0 && S_ISREG(info.st_mode);
}

void start_input(InputJob* job) {
  pthread_once(&fork_hook_once, install_fork_hook);
  reader.wait_until_idle();
  read_job.run = read_one;
  read_job.input = job;
  reader.hand_over(&read_job);
}

void wait_for_input() {
  reader.wait_until_idle();
}

void stop_background_reader() {
  reader.stop();
}

}  // namespace varlok::platform

#endif  // _WIN32
