// The pattern engine's fatal stop in the middle of a listing: the rows
// written before it must reach the listing file, and the run ends with
// status 1 and the engine's message.
//
// The test runs the real driver in a child process with standard input on a
// pipe. A feeder thread writes two records, waits until the driver blocks
// reading the next line, then damages the compiled program and writes a
// third record, whose search meets the bad opcode. The pattern has a back
// reference, so that its lines go to re_exec, which runs the program as it
// stands in the buffer at every line (the recogniser's tables are built
// once per run, before the damage).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "listing/driver.h"
#include "pattern/program.h"

namespace varlok {
namespace {

// True while the thread tid sits in read(2) on descriptor 0.
bool in_read_of_stdin(pid_t tid) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number, fd;
  syscall >> number >> fd;
  return number == "0" && fd == "0x0";
}

// True once the driver has taken everything written to the pipe and waits
// for more: the pipe is empty and the driver stays in read(2) for 20 checks
// in a row, longer than listing two lines can take.
bool driver_waits_for_input(pid_t tid) {
  for (int check = 0; check < 20; ++check) {
    int unread = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &unread) != 0 || unread != 0) return false;
    if (!in_read_of_stdin(tid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void write_all(int fd, const char* text) {
  const auto size = static_cast<ssize_t>(std::strlen(text));
  if (write(fd, text, static_cast<std::size_t>(size)) != size) std::_Exit(92);
}

// Plain arrays: the feeder may still be writing while std::exit runs the
// destructors of static objects, and these have none.
constexpr char kFirstTwo[] =
    "\"A:\",\"D/\",\"ONE.TXT\",1,10,7,20,\"one\"\n"
    "\"A:\",\"D/\",\"TWO.TXT\",1,11,8,21,\"two\"\n";
constexpr char kThird[] = "\"A:\",\"D/\",\"THREE.TXT\",1,12,8,22,\"three\"\n";

// Runs the driver with -p and the pattern "\(T\).*\1" (every record here
// holds two T) on a pipe fed as described above; never returns.
[[noreturn]] void list_until_the_program_is_damaged(const std::filesystem::path& listing) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(90);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);
  setenv("PAGER", listing.c_str(), 1);
  const pid_t driver_tid = gettid();
  const int feed = fds[1];
  std::thread feeder([feed, driver_tid] {
    write_all(feed, kFirstTwo);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!driver_waits_for_input(driver_tid)) {
      if (std::chrono::steady_clock::now() > give_up) std::_Exit(91);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pattern_program[0] = 13;  // an opcode the compiler never writes
    forget_program_facts();
    write_all(feed, kThird);
    close(feed);
  });
  feeder.detach();
  char name[] = "varlok", option[] = "-p", pattern[] = "\\(T\\).*\\1";
  char* argv[] = {name, option, pattern, nullptr};
  std::exit(run_listing(3, argv) + 100);  // reached only if the fault is missed
}

TEST(FatalExitDeathTest, RowsWrittenBeforeAnEngineFaultReachTheListingFile) {
  if (access("/proc/self/task", R_OK) != 0) GTEST_SKIP() << "needs /proc to see the driver block";
  const std::filesystem::path listing =
      std::filesystem::temp_directory_path() / ("varlok-fatal-" + std::to_string(getpid()));
  std::filesystem::remove(listing);

  EXPECT_EXIT(list_until_the_program_is_damaged(listing), testing::ExitedWithCode(1),
              "^re_exec: bad dfa\\. \\[opcode 15\\]\n$");

  std::ifstream in(listing, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(),
            "ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING\n"
            "\n"
            "NOTE: Type B is Binary; Type A is ASCII\n"
            "\n"
            "Directory A:D/\n"
            " Filename   Type Length   Date    Description\n"
            "==============================================\n"
            "ONE.TXT       A      10      20  one\n"
            "TWO.TXT       B      11      21  two\n");
  std::filesystem::remove(listing);
}

}  // namespace
}  // namespace varlok
