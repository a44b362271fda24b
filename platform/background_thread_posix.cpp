// One helper thread with one job slot (see background_thread_posix.h).
//
// Each side that goes to sleep sets its flag under the lock and then looks
// at the job slot once more; the other side changes the slot and then reads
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

// Whether the other side sleeps, read under the lock (see above).
bool BackgroundThread::asleep(const std::atomic<bool>& flag) {
  pthread_mutex_lock(&lock_);
  const bool sleeping = flag.load();
  pthread_mutex_unlock(&lock_);
  return sleeping;
}

void* BackgroundThread::run_jobs(void* self) {
  static_cast<BackgroundThread*>(self)->run_jobs();
  return nullptr;
}

void BackgroundThread::run_jobs() {
  for (;;) {
    BackgroundJob* job = job_.load();
    if (job == nullptr) {
      pthread_mutex_lock(&lock_);
      helper_asleep_.store(true);
      while ((job = job_.load()) == nullptr && !stopping_.load()) {
        pthread_cond_wait(&job_came_, &lock_);
      }
      helper_asleep_.store(false);
      pthread_mutex_unlock(&lock_);
      if (job == nullptr) return;  // asked to stop, and idle
    }
    job->run(job);
    job_.store(nullptr);  // the job is the caller's again: not touched after this
    if (asleep(caller_asleep_)) pthread_cond_signal(&job_done_);
  }
}

void BackgroundThread::wait_until_idle() {
  if (job_.load() == nullptr) return;
  pthread_mutex_lock(&lock_);
  caller_asleep_.store(true);
  while (job_.load() != nullptr) pthread_cond_wait(&job_done_, &lock_);
  caller_asleep_.store(false);
  pthread_mutex_unlock(&lock_);
}

void BackgroundThread::hand_over(BackgroundJob* job) {
  wait_until_idle();
  if (!running_) {
    if (pthread_create(&thread_, nullptr, run_jobs, this) != 0) {
      job->run(job);
      return;
    }
    running_ = true;
  }
  job_.store(job);
  if (asleep(helper_asleep_)) pthread_cond_signal(&job_came_);
}

void BackgroundThread::stop() {
  wait_until_idle();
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
  job_.store(nullptr);
  stopping_.store(false);
  helper_asleep_.store(false);
  caller_asleep_.store(false);
}

}  // namespace varlok::platform

#endif  // _WIN32
