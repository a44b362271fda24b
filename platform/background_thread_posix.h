// One helper thread that runs one job at a time for the caller, so that a
// blocking transfer (a write of a full output buffer, a read of the next
// input block) happens while the caller goes on. Used by
// background_writer_posix.cpp and background_reader_posix.cpp, each with a
// thread of its own.
//
// The hand-over costs no system call while both sides are busy: the job in
// flight is an atomic pointer, and each side sleeps on the mutex and
// condition variable only when it has to wait, with a flag that tells the
// other side to wake it; the flag is read under the lock, which is then
// free (taken by no one else) unless the other side is going to sleep. A
// writer that keeps up with the caller thus costs one wake-up and one
// sleep per job, and a caller that never waits on it one uncontended lock
// a job more.
//
// The state is plain pthread objects with static initialisers and lock-free
// atomics, so nothing is destroyed at process exit while the thread may
// still be waiting on them.
#ifndef VARLOK_PLATFORM_BACKGROUND_THREAD_POSIX_H
#define VARLOK_PLATFORM_BACKGROUND_THREAD_POSIX_H

#ifndef _WIN32

#include <pthread.h>

#include <atomic>

namespace varlok::platform {

// A job: run() is called once on the helper thread (or on the caller's,
// when no thread can be started), with the job itself.
struct BackgroundJob {
  void (*run)(BackgroundJob* job) = nullptr;
};

class BackgroundThread {
 public:
  // Waits until the job before is done, then hands job over and returns;
  // job stays untouched by the caller until wait_until_idle() returns.
  // When no thread can be started, runs job before returning.
  void hand_over(BackgroundJob* job);
  // Returns once no job is in flight.
  void wait_until_idle();
  // Waits for the job in flight, then ends the thread; the next hand-over
  // starts a new one.
  void stop();
  // In a forked child, which has no helper thread: starts afresh.
  void reset_in_child();
  // Around a fork, so that the child's lock is in a known state.
  void lock_for_fork() { pthread_mutex_lock(&lock_); }
  void unlock_after_fork() { pthread_mutex_unlock(&lock_); }

 private:
  static void* run_jobs(void* self);
  bool asleep(const std::atomic<bool>& flag);
  void run_jobs();

  pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t job_came_ = PTHREAD_COND_INITIALIZER;  // the helper sleeps on it
  pthread_cond_t job_done_ = PTHREAD_COND_INITIALIZER;  // the caller sleeps on it
  pthread_t thread_{};
  bool running_ = false;                      // touched by the caller's side only
  std::atomic<BackgroundJob*> job_{nullptr};  // in flight; null when idle
  std::atomic<bool> stopping_{false};
  std::atomic<bool> helper_asleep_{false};
  std::atomic<bool> caller_asleep_{false};
};

}  // namespace varlok::platform

#endif  // _WIN32

#endif  // VARLOK_PLATFORM_BACKGROUND_THREAD_POSIX_H
