// End-to-end harness: runs the real varlok binary on one described case and
// compares everything it produced, byte for byte.
//
// A case gives the arguments, the environment (nothing else is passed, not
// even PATH), standard input (bytes from a file, one of the case's files, a
// terminal, or closed),
// where standard output goes, and the files to create in a fresh working
// directory. It expects standard output, standard error, the exit status and
// the files left in the working directory (the inputs, plus the listing file
// when one is expected).
//
//   check_case({.name = "EmptyIndex", .expected_stdout = kTitle});
//
// check_case runs each case twice: as written, and with every newline of its
// inputs turned into carriage return and newline, which must change nothing.
//
// The binary is VARLOK_BINARY (compiled in), or VARLOK_E2E_BINARY when set;
// VARLOK_E2E_LAUNCHER (blank-separated, e.g. "wine") is put in front of it.
// A cross build compiles in VARLOK_E2E_EMULATOR, the command that runs its
// own VARLOK_BINARY on this machine (qemu-user).
// VARLOK_E2E_LAUNCHER_ENV names variables passed on to the launcher, and
// VARLOK_E2E_ARGV0 the program path the binary then sees (it starts the
// option scanner's messages). VARLOK_E2E_LINE_END=crlf makes the expected
// standard output, standard error and listing file use CR LF line ends, for
// a build whose platform writes them.
#ifndef VARLOK_TESTS_E2E_RUN_VARLOK_H
#define VARLOK_TESTS_E2E_RUN_VARLOK_H

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace varlok::e2e {

enum class Stdin {
  kBytes,     // redirected from a file holding stdin_bytes
  kTerminal,  // the slave side of a fresh pseudo-terminal
  kClosed,
  // A pipe whose reading end has O_NONBLOCK set, as a parent may hand it
  // over, fed stdin_bytes a few KB at a time with pauses between: most
  // reads find it empty.
  kSlowNonBlockingPipe,
};

enum class Stdout {
  kCaptured,
  kDevFull,  // every write fails with "no space left"
  kClosed,
  // A pipe whose writing end has O_NONBLOCK set, read a few KB at a time
  // with pauses between, so that it is full whenever a write comes; what
  // was read is the standard output.
  kSlowNonBlockingPipe,
};

enum class FileKind {
  kPlain,       // mode 0644
  kExecutable,  // mode 0755
  kHardLink,    // a second name of the file `target`; contents unused
  kSymlink,     // a symbolic link to `target`; contents unused
};

struct File {
  std::string name;  // relative to the working directory
  std::string contents;
  FileKind kind = FileKind::kPlain;
  std::string target{};  // for links: an earlier file of the case
};

// Which builds a case describes: some behaviour is the platform's own.
enum class Platforms {
  kAll,
  kPosixOnly,
  kWindowsOnly,
};

struct Case {
  std::string name{};
  std::vector<std::string> args{};  // after argv[0], which is always "varlok"
  std::vector<std::string> env{};   // "NAME=value" entries, the whole environment
  std::string stdin_bytes{};
  Stdin stdin_kind = Stdin::kBytes;
  Stdout stdout_kind = Stdout::kCaptured;
  std::vector<File> files{};  // created in the working directory before the run
  std::string stdin_file{};   // when set, standard input is this file of `files`;
                              // under wine, wine's cmd redirects it
  std::string expected_stdout{};
  std::string expected_stderr{};
  int expected_status = 0;
  std::optional<File> expected_listing{};  // the listing file the run must leave
  Platforms platforms = Platforms::kAll;
};

struct Result {
  std::string stdout_bytes;
  std::string stderr_bytes;
  int status = 0;  // the exit status, or minus the signal that ended the run
  std::map<std::string, std::string> files;  // the working directory afterwards
};

// The words that start the build's own binary: VARLOK_E2E_EMULATOR's, if
// any, then VARLOK_BINARY.
std::vector<std::string> own_binary_command();

// The words that start the binary: those of VARLOK_E2E_LAUNCHER, then
// VARLOK_E2E_BINARY, or own_binary_command() when that is not set.
std::vector<std::string> command_prefix();

// The variables that VARLOK_E2E_LAUNCHER_ENV names (blank-separated), as
// "NAME=value", for a launcher that needs them (wine: its prefix, HOME).
std::vector<std::string> launcher_environment();

// True for the Windows console build run under wine (VARLOK_E2E_LINE_END=crlf):
// it writes CR LF, has no POSIX signals, and gets its arguments, environment
// and file names through wine's UTF-8 conversion, so bytes above 127 in them
// do not arrive unchanged. check_case skips such cases in this mode.
bool windows_console_build();

// Runs the binary once, exactly as the case describes.
Result run_varlok(const Case& c);

// An expected output text in the line end that the binary's platform writes.
std::string in_output_line_ends(const std::string& text);

// The case with every "\n" of its standard input and input files as "\r\n".
Case with_crlf_input(Case c);

// Runs the case (and its CR LF input variant) and checks every expectation
// with gtest assertions.
void check_case(const Case& c);

// Shows a case by its name in gtest messages.
inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Gives test tables readable names in gtest output.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace varlok::e2e

#endif  // VARLOK_TESTS_E2E_RUN_VARLOK_H
