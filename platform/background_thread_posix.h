// One helper thread that runs jobs for the caller, so that a blocking
// transfer (a write of a full output buffer, a read of the next input
// block) happens while the caller goes on. It has a slot for each kind of
// job, one job in each at a time: the read ahead and the write of the
// listing share it (background_reader_posix.cpp,
// background_writer_posix.cpp), so the line loop and the helper are two
// threads on two processors, and the helper runs whichever job is pending,
// the read first, while the caller waits only for the slot it needs.
//
// The hand-over costs no system call while both sides are busy: each job
// in flight is an atomic pointer, and each side sleeps on the mutex and
// condition variable only when it has to wait, with a flag that tells the
// other side to wake it; the flag is read under the lock, which is then
// free (taken by no one else) unless the other side is going to sleep. A
// helper that finishes a job and finds another pending goes on without
// sleeping.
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
  // The slots, in the order the helper takes pending jobs.
  enum Slot : int { read_slot = 0, write_slot = 1 };
  static constexpr int kSlots = 2;

  // Waits until the slot's job before is done, then hands job over and
  // returns; job stays untouched by the caller until wait_until_idle(slot)
  // returns. When no thread can be started, runs job before returning.
  void hand_over(Slot slot, BackgroundJob* job);
  // Returns once the slot holds no job.
  void wait_until_idle(Slot slot);
  // Waits for every job in flight, then ends the thread; the next
  // hand-over starts a new one.
  void stop();
  // In a forked child, which has no helper thread: starts afresh.
  void reset_in_child();
  // Around a fork, so that the child's lock is in a known state.
  void lock_for_fork() { pthread_mutex_lock(&lock_); }
  void unlock_after_fork() { pthread_mutex_unlock(&lock_); }

 private:
  static void* run_jobs(void* self);
  void run_jobs();
  // The first pending job's slot, or -1.
  int pending() const;
  // The other side's flag, read under the lock, so that no wake-up is
  // lost (see background_thread_posix.cpp).
  template <typename T>
  T read_under_lock(const std::atomic<T>& flag);

  pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t job_came_ = PTHREAD_COND_INITIALIZER;  // the helper sleeps on it
  pthread_cond_t job_done_ = PTHREAD_COND_INITIALIZER;  // the caller sleeps on it
  pthread_t thread_{};
  bool running_ = false;                           // touched by the caller's side only
  std::atomic<BackgroundJob*> jobs_[kSlots] = {};  // in flight; null when idle
  std::atomic<bool> stopping_{false};
  std::atomic<bool> helper_asleep_{false};
  std::atomic<int> caller_waits_for_{-1};  // the slot the caller sleeps on, or -1
};

// The helper that the listing's reads and writes share, with its fork
// hooks installed: a child forked while it runs starts with a helper of
// its own.
BackgroundThread& listing_helper();

}  // namespace varlok::platform

#endif  // _WIN32

#endif  // VARLOK_PLATFORM_BACKGROUND_THREAD_POSIX_H
