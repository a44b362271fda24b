// One helper thread with a job slot per kind of job (see
// background_thread_posix.h).
//
// Each side that goes to sleep sets its flag under the lock and then looks
// at the job slots once more; the other side changes a slot and then reads
// the flag under the same lock. Either the sleeper took the lock first, and
// is then waiting when the flag is read, or it takes the lock after, and
// then sees the slot as changed: no wake-up is lost, on any memory model
// (a flag read outside the lock, ordered against the slot by atomics alone,
// lost wake-ups under an emulated aarch64). The signal follows the unlock,
// so that the sleeper wakes to a free lock rather than to one the
// signalling side still holds.
#ifndef _WIN32

#include "platform/background_thread_posix.h"

namespace varlok::platform {

template <typename T>
T BackgroundThread::read_under_lock(const std::atomic<T>& flag) {
  pthread_mutex_lock(&lock_);
  const T value = flag.load();
  pthread_mutex_unlock(&lock_);
  return value;
}

void* BackgroundThread::run_jobs(void* self) {
  static_cast<BackgroundThread*>(self)->run_jobs();
  return nullptr;
}

int BackgroundThread::pending() const {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (jobs_[slot].load() != nullptr) return slot;
  }
  return -1;
}

void BackgroundThread::run_jobs() {
  for (;;) {
    int slot = pending();
    if (slot < 0) {
      pthread_mutex_lock(&lock_);
      helper_asleep_.store(true);
      while ((slot = pending()) < 0 && !stopping_.load()) {
        pthread_cond_wait(&job_came_, &lock_);
      }
      helper_asleep_.store(false);
      pthread_mutex_unlock(&lock_);
      if (slot < 0) return;  // asked to stop, and idle
    }
    BackgroundJob* const job = jobs_[slot].load();
    job->run(job);
    jobs_[slot].store(nullptr);  // the job is the caller's again: not touched after this
    if (read_under_lock(caller_waits_for_) == slot) pthread_cond_signal(&job_done_);
  }
}

void BackgroundThread::wait_until_idle(Slot slot) {
  if (jobs_[slot].load() == nullptr) return;
  pthread_mutex_lock(&lock_);
  caller_waits_for_.store(slot);
  while (jobs_[slot].load() != nullptr) pthread_cond_wait(&job_done_, &lock_);
  caller_waits_for_.store(-1);
  pthread_mutex_unlock(&lock_);
}

void BackgroundThread::hand_over(Slot slot, BackgroundJob* job) {
  wait_until_idle(slot);
  if (!running_) {
    if (pthread_create(&thread_, nullptr, run_jobs, this) != 0) {
      job->run(job);
      return;
    }
    running_ = true;
  }
  jobs_[slot].store(job);
  if (read_under_lock(helper_asleep_)) pthread_cond_signal(&job_came_);
}

void BackgroundThread::stop() {
  for (int slot = 0; slot < kSlots; ++slot) wait_until_idle(static_cast<Slot>(slot));
  if (!running_) return;
  stopping_.store(true);
  pthread_mutex_lock(&lock_);
  pthread_cond_signal(&job_came_);
  pthread_mutex_unlock(&lock_);
  pthread_join(thread_, nullptr);
  running_ = false;
  stopping_.store(false);
}

void BackgroundThread::reset_in_child() {
  pthread_mutex_init(&lock_, nullptr);
  pthread_cond_init(&job_came_, nullptr);
  pthread_cond_init(&job_done_, nullptr);
  thread_ = pthread_t{};
  running_ = false;
  for (std::atomic<BackgroundJob*>& job : jobs_) job.store(nullptr);
  stopping_.store(false);
  helper_asleep_.store(false);
  caller_waits_for_.store(-1);
}

namespace {

BackgroundThread helper;
pthread_once_t fork_hook_once = PTHREAD_ONCE_INIT;

void install_fork_hook() {
  pthread_atfork([] { helper.lock_for_fork(); }, [] { helper.unlock_after_fork(); },
                 [] { helper.reset_in_child(); });
}

}  // namespace

BackgroundThread& listing_helper() {
  pthread_once(&fork_hook_once, install_fork_hook);
  return helper;
}

}  // namespace varlok::platform

#endif  // _WIN32
