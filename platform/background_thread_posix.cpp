// One helper thread with one job slot (see background_thread_posix.h).
//
// Each side that goes to sleep sets its flag under the lock and then looks
// at the job slot once more; the other side changes the slot and then looks
// at the flag. With both orders sequentially consistent, one of the two
// sees the other's change, so no wake-up is lost. The one that wakes takes
// the lock and lets go of it before it signals: the sleeper is then either
// still to look at the slot or already waiting, and it wakes to a free
// lock rather than to one the signalling side still holds.
#ifndef _WIN32

#include "platform/background_thread_posix.h"

namespace varlok::platform {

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
    if (caller_asleep_.load()) {
      pthread_mutex_lock(&lock_);
      pthread_mutex_unlock(&lock_);
      pthread_cond_signal(&job_done_);
    }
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
  if (helper_asleep_.load()) {
    pthread_mutex_lock(&lock_);
    pthread_mutex_unlock(&lock_);
    pthread_cond_signal(&job_came_);
  }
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
