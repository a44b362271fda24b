// Tests for platform/background_writer_posix.cpp: a job handed over is
// written while the caller goes on, jobs are written in order, a failed
// write is flagged on its own job, and the writer can be stopped, started
// again, and forked away from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace varlok {
namespace {

using std::chrono::milliseconds;

// Bytes that show where a piece went missing or came twice.
std::string numbered_bytes(std::size_t size, char separator) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + separator;
  bytes.resize(size);
  return bytes;
}

std::string read_to_end(int fd) {
  std::string bytes;
  char piece[8192];
  for (ssize_t got; (got = read(fd, piece, sizeof piece)) > 0;) {
    bytes.append(piece, static_cast<std::size_t>(got));
  }
  return bytes;
}

// A pipe holds far less than a job of 1 MB, and its reader starts late: the
// hand-over returns before anything is read, the second hand-over waits
// for the first job, and the reader gets both jobs whole, in order.
TEST(BackgroundWriter, WritesJobsInOrderWhileTheCallerGoesOn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string first = numbered_bytes(std::size_t{1} << 20, ',');
  const std::string second = numbered_bytes(std::size_t{1} << 20, ';');
  std::atomic<bool> reading{false};
  std::string received;
  std::thread reader([fd = fds[0], &reading, &received] {
    std::this_thread::sleep_for(milliseconds(50));
    reading = true;
    received = read_to_end(fd);
  });
  platform::OutputJob a{platform::OutputHandle{fds[1]}, first.data(), first.size()};
  platform::OutputJob b{platform::OutputHandle{fds[1]}, second.data(), second.size()};
  platform::hand_over_output(&a);
  const bool returned_before_reading = !reading;
  platform::hand_over_output(&b);
  platform::wait_for_output();
  close(fds[1]);
  reader.join();
  close(fds[0]);
  platform::stop_background_writer();
  EXPECT_TRUE(returned_before_reading) << "the hand-over waited for the write";
  EXPECT_FALSE(a.failed);
  EXPECT_FALSE(b.failed);
  EXPECT_TRUE(received == first + second) << received.size() << " bytes";
}

// Each job carries its own result; stopping and handing over again starts
// a new writer that works.
TEST(BackgroundWriter, FlagsEachFailedJobAndStartsAgainAfterAStop) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("varlok-background-" + std::to_string(getpid())))
          .string();
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  const std::string bytes = numbered_bytes(100000, ',');
  platform::OutputJob lost{platform::OutputHandle{full}, bytes.data(), bytes.size()};
  platform::OutputJob kept{platform::OutputHandle{file}, bytes.data(), bytes.size()};
  platform::hand_over_output(&lost);
  platform::hand_over_output(&kept);
  platform::wait_for_output();
  EXPECT_TRUE(lost.failed);
  EXPECT_FALSE(kept.failed);
  platform::stop_background_writer();
  platform::OutputJob again{platform::OutputHandle{file}, bytes.data(), bytes.size()};
  platform::hand_over_output(&again);
  platform::stop_background_writer();  // waits for the job first
  EXPECT_FALSE(again.failed);
  lseek(file, 0, SEEK_SET);
  EXPECT_TRUE(read_to_end(file) == bytes + bytes);
  close(file);
  close(full);
  unlink(path.c_str());
}

// A child forked while the writer thread runs has no such thread: its own
// hand-over starts one instead of waiting for ever on the parent's.
TEST(BackgroundWriter, AForkedChildWritesWithAWriterOfItsOwn) {
#ifdef VARLOK_E2E_EMULATOR
  GTEST_SKIP() << "qemu-user fails to start a thread in a child forked from a threaded process";
#endif
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string bytes = numbered_bytes(4000, ',');
  platform::OutputJob parents{platform::OutputHandle{fds[1]}, bytes.data(), bytes.size()};
  platform::hand_over_output(&parents);
  platform::wait_for_output();
  const pid_t child = fork();
  if (child == 0) {
    platform::OutputJob childs{platform::OutputHandle{fds[1]}, bytes.data(), bytes.size()};
    platform::hand_over_output(&childs);
    platform::wait_for_output();
    _exit(childs.failed ? 1 : 0);
  }
  ASSERT_GT(child, 0);
  close(fds[1]);
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the child's hand-over never finished";
      break;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(read_to_end(fds[0]) == bytes + bytes);
  close(fds[0]);
  platform::stop_background_writer();
}

}  // namespace
}  // namespace varlok
