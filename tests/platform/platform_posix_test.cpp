// Tests for platform/platform_posix.cpp's reads and writes on descriptors
// that are not blocking, under a stream of signals that interrupt every
// wait, and on descriptors that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace varlok {
namespace {

using std::chrono::milliseconds;

volatile sig_atomic_t signals_caught = 0;

void count_signal(int) {
  signals_caught = signals_caught + 1;
}

// While it lives, SIGALRM arrives every millisecond, with a handler
// installed without SA_RESTART, so that a blocked read, write or poll of
// this thread fails with EINTR. Threads started meanwhile have SIGALRM
// blocked, so that the signals are for this thread alone.
class SignalStorm {
 public:
  SignalStorm() {
    struct sigaction action = {};
    action.sa_handler = count_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &old_action_);
    signals_caught = 0;
    itimerval every_millisecond = {{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every_millisecond, nullptr);
  }
  ~SignalStorm() {
    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old_action_, nullptr);
  }
  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

  // Starts body on a thread that does not take SIGALRM.
  template <typename Body>
  static std::thread quiet_thread(Body body) {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &alarm, &before);
    std::thread thread(body);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
  }

 private:
  struct sigaction old_action_ = {};
};

// A pipe with O_NONBLOCK set on the end with the given index.
void non_blocking_pipe(int (&fds)[2], int non_blocking_end) {
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const int flags = fcntl(fds[non_blocking_end], F_GETFL);
  ASSERT_EQ(fcntl(fds[non_blocking_end], F_SETFL, flags | O_NONBLOCK), 0);
}

TEST(PlatformPosix, ReadWaitsForANonBlockingPipeThroughSignals) {
  int fds[2];
  non_blocking_pipe(fds, 0);
  SignalStorm storm;
  std::thread writer = SignalStorm::quiet_thread([fd = fds[1]] {
    std::this_thread::sleep_for(milliseconds(60));
    EXPECT_EQ(write(fd, "abc", 3), 3);
    close(fd);
  });
  char buffer[16];
  const long got = platform::read_input(platform::InputHandle{fds[0]}, buffer, sizeof buffer);
  const int caught = signals_caught;
  writer.join();
  ASSERT_EQ(got, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(platform::read_input(platform::InputHandle{fds[0]}, buffer, sizeof buffer), 0);
  EXPECT_GT(caught, 5) << "the wait was not interrupted";
  close(fds[0]);
}

TEST(PlatformPosix, ReadOfANonBlockingPipeGivesTheEndWhenTheWriterGoes) {
  int fds[2];
  non_blocking_pipe(fds, 0);
  std::thread writer([fd = fds[1]] {
    std::this_thread::sleep_for(milliseconds(30));
    close(fd);
  });
  char buffer[16];
  EXPECT_EQ(platform::read_input(platform::InputHandle{fds[0]}, buffer, sizeof buffer), 0);
  writer.join();
  close(fds[0]);
}

TEST(PlatformPosix, ReadErrorGivesMinusOneAndErrno) {
  const int fd = open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_NE(fd, -1);
  char buffer[16];
  errno = 0;
  EXPECT_EQ(platform::read_input(platform::InputHandle{fd}, buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, EISDIR);
  close(fd);
}

// Bytes that show where a piece went missing or came twice.
std::string numbered_bytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ",";
  bytes.resize(size);
  return bytes;
}

TEST(PlatformPosix, WriteWaitsForASlowReaderOfANonBlockingPipe) {
  int fds[2];
  non_blocking_pipe(fds, 1);
  const std::string sent = numbered_bytes(std::size_t{1} << 20);
  std::string received;
  SignalStorm storm;
  std::thread reader = SignalStorm::quiet_thread([fd = fds[0], &received] {
    char piece[8192];
    for (ssize_t got; (got = read(fd, piece, sizeof piece)) > 0;) {
      received.append(piece, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(milliseconds(1));
    }
  });
  const bool written =
      platform::write_output(platform::OutputHandle{fds[1]}, sent.data(), sent.size());
  const int caught = signals_caught;
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_TRUE(written);
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
  EXPECT_GT(caught, 5) << "the wait was not interrupted";
}

// A reader that goes away while the writer waits for room: the write fails
// (EPIPE, with SIGPIPE blocked) and does not wait for ever.
TEST(PlatformPosix, WriteIntoANonBlockingPipeFailsWhenTheReaderGoes) {
  int fds[2];
  non_blocking_pipe(fds, 1);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  std::thread reader([fd = fds[0]] {
    char piece[4096];
    EXPECT_GT(read(fd, piece, sizeof piece), 0);
    std::this_thread::sleep_for(milliseconds(30));
    close(fd);
  });
  const std::string sent(std::size_t{1} << 20, 'x');
  EXPECT_FALSE(platform::write_output(platform::OutputHandle{fds[1]}, sent.data(), sent.size()));
  reader.join();
  close(fds[1]);
  // The SIGPIPE the failed write raised is still pending on this thread:
  // take it before unblocking.
  timespec no_wait = {};
  sigtimedwait(&pipe_signal, nullptr, &no_wait);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
}  // namespace varlok
