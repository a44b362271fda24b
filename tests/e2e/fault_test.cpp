// End-to-end fault cases: hostile environments, arguments and input, and
// streams that fail under the program. The table runs through the harness
// (run_varlok.h); the cases that need a live pipe, a FIFO, an odd standard
// input or the child's resource usage start the binary themselves.
//
//   varlok < big.idx | head -1      ends at once, quietly, by SIGPIPE
//   varlok -f /proc/self/mem        a read error: the title block, then
//                                   "Cannot read file: ...", status 3
//
// Covers listing/driver.cpp, reading/line_reader.cpp and
// platform/platform_posix.cpp under failure; the longest-program cases cover
// pattern/match.cpp's recursion on real lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/expected_listing.h"
#include "e2e/run_varlok.h"

namespace varlok::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kZipLine = "\"P:\",\"ARC/\",\"PK.ZIP\",1,300,8,900101,\"zip tool\"\n";
const std::string kArcLine = "\"P:\",\"ARC/\",\"ARC.EXE\",1,400,8,900102,\"arc tool\"\n";
const std::string kIndex = kZipLine + kArcLine;
const std::string kZipRow = row("PK.ZIP", 'B', 300, 900101, "zip tool");
const std::string kArcRow = row("ARC.EXE", 'B', 400, 900102, "arc tool");
const std::string kListing = kTitle + heading("P:ARC/") + kZipRow + kArcRow;

// The row of a line that supplies no field, as the first listed line.
const std::string kEmptyRow = row("", 'B', 0, 0, "");

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::vector<std::string> repeat_word(const std::string& word, int times) {
  return std::vector<std::string>(static_cast<std::size_t>(times), word);
}

// Lines cut into 255-character pieces: a piece that does not start with a
// quote supplies no field and repeats the row before it.
std::string pieces_listing(std::size_t bytes) {
  return kTitle + heading("") + repeat(kEmptyRow, static_cast<int>((bytes + 254) / 255));
}

// 341 closures of ".*" take 3 bytes each: 1023 bytes and the closing OP_END
// fill the program buffer exactly, and each closure adds a level of recursion.
const std::string kLongestProgram = repeat(".*", 341);
const std::string kLongLine = "\"P:\",\"D/\",\"F\",1,2,7,3,\"" + std::string(229, 'a') + "\"\n";

std::vector<std::string> many_operands() {
  std::vector<std::string> args = repeat_word("-i", 2000);
  args.push_back("zip");
  const std::vector<std::string> ignored = repeat_word("ignored", 3000);
  args.insert(args.end(), ignored.begin(), ignored.end());
  return args;
}

const Case kCases[] = {
    // The environment.
    {.name = "IdxOfThousandsOfBytesCannotBeOpened",
     .args = {"-F"},
     .env = {"IDX=" + std::string(5000, 'n')},
     .expected_stderr = "Cannot open file: " + std::string(5000, 'n') + "\n",
     .expected_status = 3},
    {.name = "IdxWithHighBytesNamesTheFile",
     .args = {"-F"},
     .env = {"IDX=\xe9\xff\x80.idx"},
     .stdin_kind = Stdin::kTerminal,
     .files = {{"\xe9\xff\x80.idx", kIndex}},
     .expected_stdout = kListing},
    {.name = "PagerOfThousandsOfBytesFallsBackToStdout",
     .args = {"-p"},
     .env = {"PAGER=" + std::string(5000, 'm')},
     .stdin_bytes = kIndex,
     .expected_stdout = kListing},
    {.name = "PagerWithHighBytesNamesTheListingFile",
     .args = {"-p"},
     .env = {"PAGER=\xc4\xfe.lst"},
     .stdin_bytes = kIndex,
     .expected_listing = File{"\xc4\xfe.lst", kListing}},

    // Arguments.
    {.name = "PatternOfThousandsOfBytesIsTooLong",
     .args = {std::string(3000, 'a')},
     .stdin_bytes = kIndex,
     .expected_stdout = kTitle,
     .expected_stderr = "Regular Expression Error: Pattern too long\n"},
    {.name = "ThousandsOfOptionsAndOperands",
     .args = many_operands(),
     .stdin_bytes = kIndex,
     .expected_stdout = kTitle + heading("P:ARC/") + kZipRow},
    {.name = "ThousandsOfIllegalOptionsAreEachReported",
     .args = repeat_word("-x", 1500),
     .stdin_bytes = kIndex,
     .expected_stdout = kListing,
     .expected_stderr = repeat("varlok: illegal option -- x\n", 1500)},

    // Input paths that cannot be opened or read.
    {.name = "PathUnderARegularFileCannotBeOpened",
     .args = {"-f", "x.idx/more.idx"},
     .files = {{"x.idx", kIndex}},
     .expected_stderr = "Cannot open file: x.idx/more.idx\n",
     .expected_status = 3},
    // Reading address 0 of /proc/self/mem fails (EIO): the title block is
    // out, then the message, and the status of an index that cannot be read.
    {.name = "ReadErrorIsReportedWithTheFileName",
     .args = {"-f", "/proc/self/mem"},
     .expected_stdout = kTitle,
     .expected_stderr = "Cannot read file: /proc/self/mem: Input/output error\n",
     .expected_status = 3,
     .platforms = Platforms::kPosixOnly},
    // The working directory as standard input: every read fails (EISDIR).
    // A Windows console cannot redirect from a directory.
    {.name = "StandardInputOnADirectoryIsAReadError",
     .stdin_file = ".",
     .expected_stdout = kTitle,
     .expected_stderr = "Cannot read standard input: Is a directory\n",
     .expected_status = 3,
     .platforms = Platforms::kPosixOnly},
    // The listing file is closed as usual: it holds the title block.
    {.name = "ReadErrorWithAListingFile",
     .args = {"-p"},
     .stdin_file = ".",
     .expected_stderr = "Cannot read standard input: Is a directory\n",
     .expected_status = 3,
     .expected_listing = File{"more", kTitle},
     .platforms = Platforms::kPosixOnly},

    // Binary input.
    {.name = "MegabytesWithoutANewlineArriveAsPieces",
     .stdin_bytes = std::string(2000000, 'x'),
     .expected_stdout = pieces_listing(2000000)},
    {.name = "MegabytesOfNulSelectNothing",
     .stdin_bytes = std::string(1000000, '\0'),
     .expected_stdout = kTitle},
    {.name = "NulInsideALineEndsItsRecord",
     .stdin_bytes = std::string("\"P:\",\"D/\",\"F\",1,2,7,3,\"de\0scr\"\n", 30) +
                    std::string("\0", 1) + kZipLine,
     .expected_stdout = kTitle + heading("P:D/") + row("F", 'A', 2, 3, "de")},
    {.name = "NewlineAfterAMegabyteLineRepeatsTheRow",
     .stdin_bytes = kZipLine + std::string(1000000, 'q') + "\n" + kArcLine,
     .expected_stdout = kTitle + heading("P:ARC/") + kZipRow +
                        repeat(kZipRow, static_cast<int>((1000000 + 1 + 254) / 255)) + kArcRow},

    // The longest programs on the longest lines.
    {.name = "LongestProgramMatchesEveryLongLine",
     .args = {kLongestProgram},
     .stdin_bytes = repeat(kLongLine, 20),
     .expected_stdout =
         kTitle + heading("P:D/") + repeat(row("F", 'A', 2, 3, std::string(229, 'a')), 20)},
    {.name = "MostClosuresThatFitFailOnEveryStart",
     .args = {repeat("a*", 254) + "x"},
     .stdin_bytes = repeat(std::string(255, 'b'), 20),
     .expected_stdout = kTitle},
    {.name = "ProgramOneClosureTooLong",
     .args = {kLongestProgram + ".*"},
     .stdin_bytes = kIndex,
     .expected_stdout = kTitle,
     .expected_stderr = "Regular Expression Error: Pattern too long\n"},
};

class FaultTest : public testing::TestWithParam<Case> {};

TEST_P(FaultTest, Run) {
  check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, FaultTest, testing::ValuesIn(kCases), CaseName());

// A scratch directory, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "varlok-fault-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Spawn {
  std::vector<std::string> args = {};  // after argv[0]
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
  bool ignore_sigpipe = false;
  bool direct = false;  // the build's own binary, without VARLOK_E2E_LAUNCHER
};

pid_t start(const Spawn& s) {
  std::vector<std::string> words = s.direct ? own_binary_command() : command_prefix();
  if (words.size() == 1) words[0] = VARLOK_BINARY;
  std::vector<std::string> texts = words;
  texts.insert(texts.end(), s.args.begin(), s.args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // A launcher (wine) gets the variables it needs; the binary itself none.
  std::vector<std::string> env =
      words.size() > 1 ? launcher_environment() : std::vector<std::string>{};
  std::vector<char*> envp;
  for (std::string& text : env) envp.push_back(text.data());
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, s.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    dup2(s.stderr_fd, STDERR_FILENO);
    dup2(s.stdin_fd, STDIN_FILENO);
    dup2(s.stdout_fd, STDOUT_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

// The exit status, or minus the signal that ended the child; kills it and
// fails after the limit.
int finish(pid_t child, std::chrono::seconds limit, rusage* usage = nullptr) {
  rusage ignored;
  if (usage == nullptr) usage = &ignored;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (wait4(child, &status, WNOHANG, usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, usage);
      ADD_FAILURE() << "varlok still running after " << limit.count() << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A listing far larger than the pipe and the program's own buffer.
std::string big_index() {
  return repeat(kIndex, 40000);
}

// Reads one line from the listing, or `at_least` bytes when more, then
// closes the pipe; returns the status. What was read must be the start of
// the listing.
int run_into_closed_pipe(bool ignore_sigpipe, std::string* error, std::size_t at_least = 0) {
  Scratch dir;
  write_file(dir / "big.idx", big_index());
  int pipe_fds[2];
  EXPECT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  const int in = open((dir / "big.idx").c_str(), O_RDONLY | O_CLOEXEC);
  const int err = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t child = start({.stdin_fd = in,
                             .stdout_fd = pipe_fds[1],
                             .stderr_fd = err,
                             .ignore_sigpipe = ignore_sigpipe});
  close(pipe_fds[1]);
  close(in);
  close(err);
  std::string first;
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') first += c;
  EXPECT_EQ(first + "\n", in_output_line_ends(kTitle.substr(0, kTitle.find('\n') + 1)));
  if (at_least > 0) {
    std::string read_so_far = first + "\n";
    char piece[4096];
    for (ssize_t got;
         read_so_far.size() < at_least && (got = read(pipe_fds[0], piece, sizeof piece)) > 0;) {
      read_so_far.append(piece, static_cast<std::size_t>(got));
    }
    const std::string listing =
        in_output_line_ends(kTitle + heading("P:ARC/") + repeat(kZipRow + kArcRow, 40000));
    EXPECT_GE(read_so_far.size(), at_least);
    EXPECT_TRUE(listing.compare(0, read_so_far.size(), read_so_far) == 0)
        << "the first " << read_so_far.size() << " bytes differ from the listing";
  }
  close(pipe_fds[0]);
  const int status = finish(child, std::chrono::seconds(10));
  *error = read_file(dir / "stderr");
  return status;
}

TEST(Fault, PipeClosedEarlyEndsTheRunQuietlyBySigpipe) {
  if (windows_console_build()) {
    GTEST_SKIP() << "Windows has no SIGPIPE: the write fails instead, as the next test checks";
  }
  std::string error;
  EXPECT_EQ(run_into_closed_pipe(false, &error), -SIGPIPE);
  EXPECT_EQ(error, "");
}

TEST(Fault, PipeClosedEarlyWithSigpipeIgnoredIsAFailedListing) {
  std::string error;
  EXPECT_EQ(run_into_closed_pipe(true, &error), 255);
  EXPECT_EQ(error, "");
}

// The reader goes after a megabyte, several of the program's buffers: the
// buffer being written fails while the next one is being filled, and the
// run still ends as when the first write fails.
TEST(Fault, PipeClosedMidListingEndsTheRunQuietlyBySigpipe) {
  if (windows_console_build()) GTEST_SKIP() << "Windows has no SIGPIPE";
  std::string error;
  EXPECT_EQ(run_into_closed_pipe(false, &error, std::size_t{1} << 20), -SIGPIPE);
  EXPECT_EQ(error, "");
}

TEST(Fault, PipeClosedMidListingWithSigpipeIgnoredIsAFailedListing) {
  std::string error;
  EXPECT_EQ(run_into_closed_pipe(true, &error, std::size_t{1} << 20), 255);
  EXPECT_EQ(error, "");
}

// Standard input on this test process's /proc/self/mem, at `pages` pages of
// index lines that an unmapped page follows: the read that reaches the hole
// fails with EIO, in the middle of the index and of a line. The rows listed
// before it stay written, the cut line is dropped, and the run says why.
// With `shared`, standard output and error are one open file, which shows
// the order of the listing and the message.
struct HoleRun {
  bool skipped = false;
  int status = 0;
  int whole = 0;  // the index lines before the hole
  std::string out, err;
};

HoleRun run_up_to_a_hole(std::size_t pages, bool shared) {
  HoleRun run;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = pages * page;
  void* const mapped =
      mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(mapped, MAP_FAILED);
  if (mapped == MAP_FAILED) return run;
  char* const lines = static_cast<char*>(mapped);
  EXPECT_EQ(munmap(lines + size, page), 0);
  std::string text;
  for (; text.size() + kZipLine.size() <= size; ++run.whole) text += kZipLine;
  text += kArcLine.substr(0, size - text.size());
  std::memcpy(lines, text.data(), size);

  Scratch dir;
  const int in = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  EXPECT_NE(in, -1);
  const auto at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(lines));
  char probe[2];
  if (pread(in, probe, 1, at) != 1 || probe[0] != '"' || pread(in, probe, 1, at + size) != -1) {
    close(in);
    munmap(lines, size);
    run.skipped = true;
    return run;
  }
  EXPECT_EQ(lseek(in, at, SEEK_SET), at);
  const int out = open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err =
      shared ? out : open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t child = start({.stdin_fd = in, .stdout_fd = out, .stderr_fd = err});
  close(in);
  close(out);
  if (!shared) close(err);
  run.status = finish(child, std::chrono::seconds(20));
  munmap(lines, size);
  run.out = read_file(dir / "stdout");
  if (!shared) run.err = read_file(dir / "stderr");
  return run;
}

TEST(Fault, ReadErrorHalfwayKeepsWhatWasListed) {
  if (windows_console_build()) {
    GTEST_SKIP() << "reads Linux's /proc/self/mem through an inherited descriptor";
  }
  const HoleRun run = run_up_to_a_hole(1, false);
  if (run.skipped) {
    GTEST_SKIP() << "this /proc/self/mem does not show the process's own pages (an emulator)";
  }
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, kTitle + heading("P:ARC/") + repeat(kZipRow, run.whole));
  EXPECT_EQ(run.err, "Cannot read standard input: Input/output error\n");
}

// Two megabytes of rows before the hole, many buffers' worth, with the
// message on the listing's own descriptor: it comes after the last row.
TEST(Fault, ReadErrorAfterALongListingIsReportedAfterEveryRow) {
  if (windows_console_build()) {
    GTEST_SKIP() << "reads Linux's /proc/self/mem through an inherited descriptor";
  }
  const HoleRun run = run_up_to_a_hole(512, true);
  if (run.skipped) {
    GTEST_SKIP() << "this /proc/self/mem does not show the process's own pages (an emulator)";
  }
  EXPECT_EQ(run.status, 3);
  const std::string expected = kTitle + heading("P:ARC/") + repeat(kZipRow, run.whole) +
                               "Cannot read standard input: Input/output error\n";
  EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes, expected " << expected.size()
                                   << "; the message at " << run.out.find("Cannot");
}

// The named input is a FIFO whose writer removes it from the directory, then
// writes part of the index and goes away in the middle of a line.
TEST(Fault, InputThatVanishesWhileBeingRead) {
  Scratch dir;
  const fs::path fifo = dir / "index.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int out = open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t child = start(
      {.args = {"-f", fifo.string()}, .stdin_fd = null_in, .stdout_fd = out, .stderr_fd = err});
  for (int fd : {out, err, null_in}) close(fd);
  const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for varlok to open it
  ASSERT_NE(writer, -1);
  fs::remove(fifo);
  const std::string sent = kZipLine + kArcLine.substr(0, 20);
  EXPECT_EQ(write(writer, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  close(writer);
  EXPECT_EQ(finish(child, std::chrono::seconds(20)), 0);
  // The cut line supplies the prefix, the directory and the file name, and
  // keeps the numbers and the description of the row before.
  EXPECT_EQ(read_file(dir / "stdout"),
            in_output_line_ends(kTitle + heading("P:ARC/") + kZipRow +
                                row("ARC.EXE", 'B', 300, 900101, "zip tool")));
  EXPECT_EQ(read_file(dir / "stderr"), "");
}

TEST(Fault, UnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its mode";
  Scratch dir;
  write_file(dir / "locked.idx", kIndex);
  fs::permissions(dir / "locked.idx", fs::perms::none);
  const Result result =
      run_varlok({.name = "Unreadable", .args = {"-f", (dir / "locked.idx").string()}});
  EXPECT_EQ(result.stderr_bytes, "Cannot open file: " + (dir / "locked.idx").string() + "\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.stdout_bytes, "");
}

// The peak resident memory (VmHWM) of a process, in KB; -1 when unknown.
long peak_memory_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Streams size bytes of binary input through a pipe into one run and
// returns its peak memory, read while it waits for the end of the input.
long peak_memory_for_input(std::size_t size) {
  int pipe_fds[2];
  EXPECT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t child =
      start({.stdin_fd = pipe_fds[0], .stdout_fd = out, .stderr_fd = out, .direct = true});
  close(pipe_fds[0]);
  close(out);
  std::string block(65536, '\0');
  std::uint32_t state = 99;
  for (std::size_t sent = 0; sent < size; sent += block.size()) {
    for (char& b : block) {
      state = state * 1664525u + 1013904223u;
      b = static_cast<char>(state >> 24);
      if (b == '\x1a') b = '"';  // a Ctrl-Z would end the input early
    }
    EXPECT_EQ(write(pipe_fds[1], block.data(), block.size()), static_cast<ssize_t>(block.size()));
  }
  const long peak = peak_memory_kb(child);
  close(pipe_fds[1]);
  EXPECT_EQ(finish(child, std::chrono::seconds(60)), 0);
  return peak;
}

// The lowest peak of three runs: under an emulator on a loaded machine one
// run's peak can hold the emulator's own passing growth, never less than
// what the program itself keeps.
long lowest_peak_memory_for_input(std::size_t size) {
  long lowest = peak_memory_for_input(size);
  for (int run = 1; run < 3; ++run) lowest = std::min(lowest, peak_memory_for_input(size));
  return lowest;
}

TEST(Fault, MemoryDoesNotGrowWithTheInput) {
  // The smaller input already fills the input block and both output
  // buffers, even when the peak is read while the last 256 KiB block is
  // still being listed: 4 MB of it list more than 800 KB by then.
  const long small = lowest_peak_memory_for_input(4000000);
  const long large = lowest_peak_memory_for_input(50000000);
  ASSERT_GT(small, 0);
  EXPECT_LT(large - small, 256) << "peak " << small << " KB for 4 MB, " << large << " KB for 50 MB";
}

}  // namespace
}  // namespace varlok::e2e
