// The pattern engine's fatal stop in the middle of a listing: the rows
// written before it must reach the listing file, and the run ends with
// status 1 and the engine's message.
//
// The test runs the real driver in a child process with standard input on a
// pipe. A feeder thread writes two records, waits until the driver blocks
// reading the next line, then damages the compiled program and writes a
// third record, whose search meets the bad opcode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "listing/driver.h"
#include "pattern/program.h"

namespace varlok {
namespace {

// True once the thread tid sits in read(2) on descriptor 0.
bool blocked_reading_stdin(pid_t tid) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number, fd;
  syscall >> number >> fd;
  return number == "0" && fd == "0x0";
}

void write_all(int fd, const std::string& text) {
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(92);
}

const std::string kFirst = "\"A:\",\"D/\",\"ONE.TXT\",1,10,7,20,\"one\"\n";
const std::string kSecond = "\"A:\",\"D/\",\"TWO.TXT\",1,11,8,21,\"two\"\n";
const std::string kThird = "\"A:\",\"D/\",\"THREE.TXT\",1,12,8,22,\"three\"\n";

// Runs the driver with -p and the pattern "T" on a pipe fed as described
// above; never returns.
[[noreturn]] void list_until_the_program_is_damaged(const std::filesystem::path& listing) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(90);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);
  setenv("PAGER", listing.c_str(), 1);
  const pid_t driver_tid = gettid();
  std::thread feeder([&] {
    write_all(fds[1], kFirst + kSecond);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!blocked_reading_stdin(driver_tid)) {
      if (std::chrono::steady_clock::now() > give_up) std::_Exit(91);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pattern_program[0] = 13;  // an opcode the compiler never writes
    write_all(fds[1], kThird);
    close(fds[1]);
  });
  feeder.detach();
  char name[] = "varlok", option[] = "-p", pattern[] = "T";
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
