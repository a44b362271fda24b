// The end-to-end harness (see run_varlok.h): fork, set up the standard
// streams and a fresh working directory, exec the binary, wait with a time
// limit, and collect what it left behind.
#include "e2e/run_varlok.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace varlok::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kTimeLimit = std::chrono::seconds(20);

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void make_file(const fs::path& work, const File& file) {
  const fs::path path = work / file.name;
  std::error_code error;
  switch (file.kind) {
    case FileKind::kPlain:
    case FileKind::kExecutable:
      write_file(path, file.contents);
      fs::permissions(path, file.kind == FileKind::kExecutable ? fs::perms(0755) : fs::perms(0644),
                      error);
      break;
    case FileKind::kHardLink:
      fs::create_hard_link(work / file.target, path, error);
      break;
    case FileKind::kSymlink:
      fs::create_symlink(file.target, path, error);
      break;
  }
  EXPECT_FALSE(error) << "cannot make " << path << ": " << error.message();
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Under a launcher the program sees its own path as element 0, not "varlok";
// VARLOK_E2E_ARGV0 names it, and the scanner's messages start with it.
std::string with_program_name(const std::string& expected_stderr) {
  const char* argv0 = std::getenv("VARLOK_E2E_ARGV0");
  if (argv0 == nullptr || *argv0 == '\0') return expected_stderr;
  const std::string text =
      replace_all("\n" + expected_stderr, "\nvarlok: ", "\n" + std::string(argv0) + ": ");
  return text.substr(1);
}

// The case's environment, plus the variables that VARLOK_E2E_LAUNCHER_ENV
// names (blank-separated) when a launcher runs the binary.
std::vector<std::string> child_environment(const Case& c, bool launched) {
  std::vector<std::string> env = c.env;
  if (launched) {
    for (std::string& entry : launcher_environment()) env.push_back(std::move(entry));
  }
  return env;
}

bool has_high_byte(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

// A name, argument or variable that wine cannot pass on byte for byte.
bool needs_exact_high_bytes(const Case& c) {
  for (const std::string& text : c.args) {
    if (has_high_byte(text)) return true;
  }
  for (const std::string& text : c.env) {
    if (has_high_byte(text)) return true;
  }
  for (const File& file : c.files) {
    if (has_high_byte(file.name)) return true;
  }
  return c.expected_listing && has_high_byte(c.expected_listing->name);
}

// Opens the slave side of a new pseudo-terminal; the master is returned too
// and must stay open while the child runs.
bool open_terminal(int* master, int* slave) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master == -1) return false;
  if (grantpt(*master) != 0 || unlockpt(*master) != 0) return false;
  const char* name = ptsname(*master);
  if (name == nullptr) return false;
  *slave = open(name, O_RDWR | O_NOCTTY);
  return *slave != -1;
}

// In the child: put fd on target, or close target when fd is -1.
void place(int fd, int target) {
  if (fd == -1) {
    close(target);
  } else if (fd != target) {
    dup2(fd, target);
  }
}

// The blank-separated words of text; none for a null text.
std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Under wine a standard input that Linux opened has no volume, so the
// Windows build could not tell which file it is. For a case that reads one
// of its files, wine's cmd opens it, as a Windows console's "<" would:
//   wine cmd /c "Z:\...\varlok.exe -p < more"
// Wine's cmd also denies others write access to that file, so there a
// listing file that is the input cannot be opened in any case.
std::vector<std::string> through_wine_cmd(const std::vector<std::string>& words, const Case& c) {
  const char* argv0 = std::getenv("VARLOK_E2E_ARGV0");
  std::string line = argv0 != nullptr && *argv0 != '\0' ? argv0 : words.back();
  for (const std::string& arg : c.args) line += " " + arg;
  line += " < " + c.stdin_file;
  return {words[0], "cmd", "/c", line};
}

// The slow pipes move a few KB at a time, an odd amount so that lines cross
// the edges, with a pause after each piece: far less than one of the
// program's blocks, and less than a pipe holds.
constexpr std::size_t kPieceSize = 4093;
constexpr auto kPause = std::chrono::milliseconds(1);

// A pipe, both ends closed on exec, with O_NONBLOCK set on the end with the
// given index (0 reads, 1 writes): the end the child gets.
bool non_blocking_pipe(int (&fds)[2], int non_blocking_end) {
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const int fd = fds[non_blocking_end];
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Writes bytes into fd a piece at a time, then closes it. SIGPIPE is
// blocked in this thread, so a reader that has gone makes the write fail
// and ends the feeding.
void feed_slowly(int fd, const std::string& bytes) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(kPieceSize, bytes.size() - at);
    const ssize_t put = write(fd, bytes.data() + at, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    at += static_cast<std::size_t>(put);
    std::this_thread::sleep_for(kPause);
  }
  close(fd);
}

// Reads fd a piece at a time until its end, then closes it.
void drain_slowly(int fd, std::string* bytes) {
  std::string piece(kPieceSize, '\0');
  for (;;) {
    const ssize_t got = read(fd, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes->append(piece, 0, static_cast<std::size_t>(got));
    std::this_thread::sleep_for(kPause);
  }
  close(fd);
}

}  // namespace

std::vector<std::string> launcher_environment() {
  std::vector<std::string> env;
  for (const std::string& name : split_words(std::getenv("VARLOK_E2E_LAUNCHER_ENV"))) {
    if (const char* value = std::getenv(name.c_str())) env.push_back(name + "=" + value);
  }
  return env;
}

bool windows_console_build() {
  const char* line_end = std::getenv("VARLOK_E2E_LINE_END");
  return line_end != nullptr && std::string(line_end) == "crlf";
}

std::vector<std::string> own_binary_command() {
#ifdef VARLOK_E2E_EMULATOR
  std::vector<std::string> words = split_words(VARLOK_E2E_EMULATOR);
#else
  std::vector<std::string> words;
#endif
  words.emplace_back(VARLOK_BINARY);
  return words;
}

std::vector<std::string> command_prefix() {
  std::vector<std::string> words = split_words(std::getenv("VARLOK_E2E_LAUNCHER"));
  const char* binary = std::getenv("VARLOK_E2E_BINARY");
  if (binary != nullptr && *binary != '\0') {
    words.emplace_back(binary);
  } else {
    for (std::string& word : own_binary_command()) words.push_back(std::move(word));
  }
  return words;
}

Result run_varlok(const Case& c) {
  Result result;
  // Under TMPDIR when it is set.
  std::string pattern = (fs::temp_directory_path() / "varlok-e2e-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  if (made == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return result;
  }
  const fs::path root(made);
  const fs::path work = root / "work";
  fs::create_directory(work);
  for (const File& file : c.files) make_file(work, file);
  write_file(root / "stdin", c.stdin_bytes);

  int stdin_fd = -1;
  int terminal_master = -1;
  int feed_fd = -1;  // the harness's end of a slow standard input
  if (c.stdin_kind == Stdin::kSlowNonBlockingPipe) {
    int fds[2];
    if (!non_blocking_pipe(fds, 0)) {
      ADD_FAILURE() << "cannot make a non-blocking pipe";
      return result;
    }
    stdin_fd = fds[0];
    feed_fd = fds[1];
  } else if (c.stdin_kind == Stdin::kBytes) {
    const fs::path from = c.stdin_file.empty() ? root / "stdin" : work / c.stdin_file;
    stdin_fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  } else if (c.stdin_kind == Stdin::kTerminal) {
    if (!open_terminal(&terminal_master, &stdin_fd)) {
      ADD_FAILURE() << "cannot open a pseudo-terminal";
      return result;
    }
  }
  int stdout_fd = -1;
  int drain_fd = -1;  // the harness's end of a slow standard output
  if (c.stdout_kind == Stdout::kSlowNonBlockingPipe) {
    int fds[2];
    if (!non_blocking_pipe(fds, 1)) {
      ADD_FAILURE() << "cannot make a non-blocking pipe";
      return result;
    }
    drain_fd = fds[0];
    stdout_fd = fds[1];
  } else if (c.stdout_kind == Stdout::kCaptured) {
    stdout_fd = open((root / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } else if (c.stdout_kind == Stdout::kDevFull) {
    stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  }
  const int stderr_fd =
      open((root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

  std::vector<std::string> words = command_prefix();
  const bool launched = words.size() > 1;
  std::vector<std::string> argv_texts = words;
  if (!launched) argv_texts[0] = "varlok";  // so that messages read "varlok: ..."
  argv_texts.insert(argv_texts.end(), c.args.begin(), c.args.end());
  if (launched && windows_console_build() && !c.stdin_file.empty()) {
    argv_texts = through_wine_cmd(words, c);
  }
  std::vector<char*> argv;
  for (std::string& text : argv_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_texts = child_environment(c, launched);
  std::vector<char*> envp;
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(work.c_str()) != 0) _exit(120);
    signal(SIGPIPE, SIG_DFL);
    // Standard error first and standard output last, so that a closed
    // descriptor is never taken again by one of the others.
    place(stderr_fd, STDERR_FILENO);
    place(stdin_fd, STDIN_FILENO);
    place(stdout_fd, STDOUT_FILENO);
    if (terminal_master != -1) close(terminal_master);
    if (launched) {
      execvpe(words[0].c_str(), argv.data(), envp.data());
    } else {
      execve(words[0].c_str(), argv.data(), envp.data());
    }
    _exit(127);
  }
  for (int fd : {stdin_fd, stdout_fd, stderr_fd}) {
    if (fd != -1) close(fd);
  }
  // Started after the fork, so that the child has no copy of the
  // harness's pipe ends but by exec's close, and joined once it has ended.
  std::thread feeder;
  if (feed_fd != -1) feeder = std::thread(feed_slowly, feed_fd, std::cref(c.stdin_bytes));
  std::thread drainer;
  if (drain_fd != -1) drainer = std::thread(drain_slowly, drain_fd, &result.stdout_bytes);
  if (child == -1) {
    ADD_FAILURE() << "fork failed";
    if (feeder.joinable()) feeder.join();
    if (drainer.joinable()) drainer.join();
    return result;
  }

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << c.name << ": killed after " << kTimeLimit.count() << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (terminal_master != -1) close(terminal_master);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  if (feeder.joinable()) feeder.join();
  if (drainer.joinable()) drainer.join();

  if (c.stdout_kind == Stdout::kCaptured) result.stdout_bytes = read_file(root / "stdout");
  result.stderr_bytes = read_file(root / "stderr");
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
    result.files[entry.path().filename().string()] = read_file(entry.path());
  }
  fs::remove_all(root);
  return result;
}

std::string in_output_line_ends(const std::string& text) {
  const char* line_end = std::getenv("VARLOK_E2E_LINE_END");
  if (line_end == nullptr || std::string(line_end) != "crlf") return text;
  return replace_all(text, "\n", "\r\n");
}

Case with_crlf_input(Case c) {
  c.name += "_CrLfInput";
  c.stdin_bytes = replace_all(c.stdin_bytes, "\n", "\r\n");
  for (File& file : c.files) file.contents = replace_all(file.contents, "\n", "\r\n");
  return c;
}

namespace {

void check_once(const Case& c) {
  SCOPED_TRACE(c.name);
  const Result result = run_varlok(c);
  EXPECT_EQ(result.stdout_bytes, in_output_line_ends(c.expected_stdout)) << "standard output";
  EXPECT_EQ(result.stderr_bytes, in_output_line_ends(with_program_name(c.expected_stderr)))
      << "standard error";
  EXPECT_EQ(result.status, c.expected_status) << "exit status";

  // The run leaves the input files as they were and writes no other file
  // than the expected listing.
  std::map<std::string, std::string> expected_files;
  for (const File& file : c.files) {
    const bool link = file.kind == FileKind::kHardLink || file.kind == FileKind::kSymlink;
    expected_files[file.name] = link ? expected_files[file.target] : file.contents;
  }
  if (c.expected_listing) {
    expected_files[c.expected_listing->name] = in_output_line_ends(c.expected_listing->contents);
  }
  EXPECT_EQ(result.files, expected_files) << "files in the working directory";
}

}  // namespace

void check_case(const Case& c) {
  if (c.platforms == Platforms::kPosixOnly && windows_console_build()) {
    GTEST_SKIP() << "the case describes the POSIX build";
  }
  if (c.platforms == Platforms::kWindowsOnly && !windows_console_build()) {
    GTEST_SKIP() << "the case describes the Windows build";
  }
  if (windows_console_build() && needs_exact_high_bytes(c)) {
    GTEST_SKIP() << "wine converts arguments, variables and file names through UTF-8, so "
                    "bytes above 127 in them do not reach the Windows build unchanged";
  }
  check_once(c);
  check_once(with_crlf_input(c));
}

}  // namespace varlok::e2e
