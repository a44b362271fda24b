// POSIX implementation of the ordered background writer (see platform.h):
// one pthread, and one job slot guarded by a mutex. The state is plain
// pthread objects with static initialisers, so nothing is destroyed at
// process exit while the writer thread may still be waiting on them.
#ifndef _WIN32

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "platform/platform.h"

namespace varlok::platform {
namespace {

struct Writer {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;  // a job came, went, or stop
  pthread_t thread{};
  bool running = false;
  bool stopping = false;
  OutputJob* job = nullptr;  // the job in flight; null when the writer is idle
};

Writer writer;
pthread_once_t fork_hook_once = PTHREAD_ONCE_INIT;

void* write_jobs(void* /*unused*/) {
  pthread_mutex_lock(&writer.lock);
  for (;;) {
    while (writer.job == nullptr && !writer.stopping) {
      pthread_cond_wait(&writer.changed, &writer.lock);
    }
    if (writer.job == nullptr) break;  // asked to stop, and idle
    OutputJob* job = writer.job;
    pthread_mutex_unlock(&writer.lock);
    const bool written = write_output(job->handle, job->data, job->size);
    pthread_mutex_lock(&writer.lock);
    if (!written) job->failed = true;
    writer.job = nullptr;
    pthread_cond_broadcast(&writer.changed);
  }
  pthread_mutex_unlock(&writer.lock);
  return nullptr;
}

// Called with the lock held: returns once no job is in flight.
void wait_while_busy() {
  while (writer.job != nullptr) pthread_cond_wait(&writer.changed, &writer.lock);
}

// A forked child has no writer thread: it starts afresh, with the lock that
// the parent's side held over the fork made anew.
void lock_for_fork() {
  pthread_mutex_lock(&writer.lock);
}
void unlock_after_fork() {
  pthread_mutex_unlock(&writer.lock);
}
void reset_in_child() {
  writer = Writer{};
}
void install_fork_hook() {
  pthread_atfork(lock_for_fork, unlock_after_fork, reset_in_child);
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

// A writer thread gains only where it can run beside the line loop: on a
// process allowed a single processor it would take turns with it and add
// a switch per buffer, so there each buffer is written where it fills.
bool background_writes() {
  static const bool beside = processors_allowed() > 1;
  return beside;
}

void hand_over_output(OutputJob* job) {
  pthread_once(&fork_hook_once, install_fork_hook);
  pthread_mutex_lock(&writer.lock);
  wait_while_busy();
  if (!writer.running) {
    if (pthread_create(&writer.thread, nullptr, write_jobs, nullptr) != 0) {
      pthread_mutex_unlock(&writer.lock);
      if (!write_output(job->handle, job->data, job->size)) job->failed = true;
      return;
    }
    writer.running = true;
  }
  writer.job = job;
  pthread_cond_broadcast(&writer.changed);
  pthread_mutex_unlock(&writer.lock);
}

void wait_for_output() {
  pthread_mutex_lock(&writer.lock);
  wait_while_busy();
  pthread_mutex_unlock(&writer.lock);
}

void stop_background_writer() {
  pthread_mutex_lock(&writer.lock);
  wait_while_busy();
  const bool running = writer.running;
  writer.stopping = true;
  pthread_cond_broadcast(&writer.changed);
  pthread_mutex_unlock(&writer.lock);
  if (running) pthread_join(writer.thread, nullptr);
  pthread_mutex_lock(&writer.lock);
  writer.running = false;
  writer.stopping = false;
  pthread_mutex_unlock(&writer.lock);
}

}  // namespace varlok::platform

#endif  // _WIN32
