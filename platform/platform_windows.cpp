// Windows console implementation of the platform layer (see platform.h),
// built with mingw-w64. Every stream is switched to binary mode: the line
// reader drops carriage returns and stops at Ctrl-Z itself, and the text
// writer and write_error() put out each newline as carriage return and line
// feed, so the C library's text mode never touches a byte.
//
//   write_error("Cannot open file: x\n")  ->  bytes "Cannot open file: x\r\n"
//
// Tests: the end-to-end suite in tests/e2e/, run against varlok.exe under
// wine with CRLF line ends expected (scripts/test-windows.sh).
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace varlok::platform {

const char kLineEnd[] = "\r\n";
const std::size_t kLineEndLength = 2;

namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

// _read and _write take an unsigned int count and return an int.
constexpr std::size_t kMaxTransfer = INT_MAX;

bool is_open(int fd) {
  return _get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2;
}

// Writes all of data to fd; false on a failed write.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const unsigned chunk = static_cast<unsigned>(size < kMaxTransfer ? size : kMaxTransfer);
    const int put = _write(fd, data, chunk);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

void guard_standard_streams() {
  for (int fd = kStdin; fd <= kStderr; ++fd) {
    if (!is_open(fd)) {
      // Read-only NUL, as on POSIX: reading gives end of input and writing
      // fails, so a closed standard output still shows as a failed listing.
      const int opened = _open("NUL", _O_RDONLY | _O_BINARY);
      if (opened != -1 && opened != fd) {
        _dup2(opened, fd);
        _close(opened);
      }
    }
    _setmode(fd, _O_BINARY);
  }
}

bool open_input(const char* path, InputHandle* handle) {
  const int fd = _open(path, _O_RDONLY | _O_BINARY);
  if (fd == -1) return false;
  struct _stat64 info;
  if (_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(fd);
    return false;
  }
  handle->fd = fd;
  return true;
}

InputHandle standard_input() {
  return InputHandle{kStdin};
}

// Windows descriptors have no O_NONBLOCK and no signals to interrupt a
// transfer: _read on a console, file or pipe waits until there is something
// to read (a pipe whose writer has gone gives 0, the end of the input), and
// a failure comes back as -1 with errno set, as platform.h asks. Likewise
// _write waits until the pipe or file has taken the bytes; write_all goes
// on after a short write, and counts a write of nothing as a failed one.
long read_input(InputHandle handle, char* buffer, std::size_t size) {
  const unsigned chunk = static_cast<unsigned>(size < kMaxTransfer ? size : kMaxTransfer);
  return _read(handle.fd, buffer, chunk);
}

void close_input(InputHandle handle) {
  if (handle.fd > kStderr) _close(handle.fd);
}

// _isatty() is true for every character device, the NUL device included, so
// `varlok < NUL` would show the usage text. Only a real console answers
// GetConsoleMode.
bool stdin_is_terminal() {
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(kStdin));
  DWORD mode = 0;
  return console != INVALID_HANDLE_VALUE && GetFileType(console) == FILE_TYPE_CHAR &&
         GetConsoleMode(console, &mode) != 0;
}

// getenv() on Windows ignores the case of the name; IDX and PAGER are looked
// up by their exact spelling, so the environment block is searched by hand.
const char* environment_value(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || _environ == nullptr) return nullptr;
  for (char** entry = _environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') {
      return *entry + length + 1;
    }
  }
  return nullptr;
}

OutputHandle standard_output() {
  return OutputHandle{kStdout};
}

namespace {

// A name that Windows starts as a program: .exe, .com, .bat or .cmd in any
// case. Trailing dots and blanks are dropped by Windows itself, so
// "LESS.EXE." names LESS.EXE.
bool has_program_extension(const char* path) {
  std::size_t length = std::strlen(path);
  while (length > 0 && (path[length - 1] == '.' || path[length - 1] == ' ')) --length;
  if (length < 4 || path[length - 4] != '.') return false;
  char extension[4] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = path[length - 3 + i];
    extension[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  static const char* const kPrograms[] = {"exe", "com", "bat", "cmd"};
  for (const char* program : kPrograms) {
    if (std::strcmp(extension, program) == 0) return true;
  }
  return false;
}

bool is_existing_program(const char* path) {
  return has_program_extension(path) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The identity of a file on disk: its volume and file index, the same
// through a hard or symbolic link. False for devices and pipes, which have
// none.
bool disk_file_identity(int fd, BY_HANDLE_FILE_INFORMATION* info) {
  if (fd < 0) return false;
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file, info) != 0;
}

// Empties a listing file that was opened without _O_TRUNC; false, with the
// file left as it was, when it is the index being read. Devices and pipes
// have nothing to lose and are left to the write.
bool empty_listing_file(int listing_fd, InputHandle input) {
  BY_HANDLE_FILE_INFORMATION listing;
  if (!disk_file_identity(listing_fd, &listing)) return true;
  BY_HANDLE_FILE_INFORMATION read_from;
  if (disk_file_identity(input.fd, &read_from) &&
      read_from.dwVolumeSerialNumber == listing.dwVolumeSerialNumber &&
      read_from.nFileIndexHigh == listing.nFileIndexHigh &&
      read_from.nFileIndexLow == listing.nFileIndexLow) {
    return false;
  }
  return _chsize_s(listing_fd, 0) == 0;
}

}  // namespace

bool open_listing_file(const char* path, InputHandle input, OutputHandle* handle) {
  // Binary: TextOutput already writes each newline as "\r\n".
  if (is_existing_program(path)) return false;
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd == -1) return false;
  if (!empty_listing_file(fd, input)) {
    _close(fd);
    return false;
  }
  handle->fd = fd;
  return true;
}

bool write_output(OutputHandle handle, const char* data, std::size_t size) {
  return write_all(handle.fd, data, size);
}

bool close_output(OutputHandle handle) {
  return _close(handle.fd) == 0;
}

// The mingw toolchain's win32 thread model has no std::thread, so this build
// keeps no writer thread: a job handed over is written at once.
bool background_writes() {
  return false;
}

void hand_over_output(OutputJob* job) {
  if (!write_output(job->handle, job->data, job->size)) job->failed = true;
}

void wait_for_output() {}

void stop_background_writer() {}

// Nor a reader thread: each block is read where it is needed.
bool background_reads(InputHandle /*handle*/) {
  return false;
}

void start_input(InputJob* job) {
  errno = 0;
  job->got = job->read(job->handle, job->data, job->size);
  job->error = job->got < 0 ? errno : 0;
  if (job->got > 0 && job->after_read != nullptr) job->after_read(job);
}

void wait_for_input() {}

void stop_background_reader() {}

void write_error(const char* data, std::size_t size) {
  // Diagnostics are a text stream too: each newline goes out as "\r\n".
  // Failures are ignored, as on POSIX.
  const char* const end = data + size;
  while (data < end) {
    const void* newline = std::memchr(data, '\n', static_cast<std::size_t>(end - data));
    const char* stop = newline != nullptr ? static_cast<const char*>(newline) : end;
    if (stop > data && !write_all(kStderr, data, static_cast<std::size_t>(stop - data))) return;
    if (stop == end) return;
    if (!write_all(kStderr, kLineEnd, kLineEndLength)) return;
    data = stop + 1;
  }
}

void write_error(const char* text) {
  write_error(text, std::strlen(text));
}

}  // namespace varlok::platform

#endif  // _WIN32
