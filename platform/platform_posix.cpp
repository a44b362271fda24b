// POSIX implementation of the platform layer (see platform.h).
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace varlok::platform {

const char kLineEnd[] = "\n";
const std::size_t kLineEndLength = 1;

namespace {

// Writes all of data to fd, retrying interrupted writes; false on a failed
// write.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

void guard_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Read-only /dev/null: reading gives end of input, writing fails, so a
    // closed standard output is still reported as a failed listing.
    int opened = open("/dev/null", O_RDONLY);
    if (opened != -1 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool open_input(const char* path, InputHandle* handle) {
  int fd;
  do {
    fd = open(path, O_RDONLY);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return false;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    return false;
  }
  handle->fd = fd;
  return true;
}

InputHandle standard_input() {
  return InputHandle{STDIN_FILENO};
}

long read_input(InputHandle handle, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = read(handle.fd, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

void close_input(InputHandle handle) {
  if (handle.fd > STDERR_FILENO) close(handle.fd);
}

bool stdin_is_terminal() {
  return isatty(STDIN_FILENO) == 1;
}

const char* environment_value(const char* name) {
  return std::getenv(name);
}

OutputHandle standard_output() {
  return OutputHandle{STDOUT_FILENO};
}

bool open_listing_file(const char* path, OutputHandle* handle) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return false;
  handle->fd = fd;
  return true;
}

bool write_output(OutputHandle handle, const char* data, std::size_t size) {
  return write_all(handle.fd, data, size);
}

bool close_output(OutputHandle handle) {
  return close(handle.fd) == 0;
}

void write_error(const char* data, std::size_t size) {
  (void)write_all(STDERR_FILENO, data, size);  // failures ignored: see platform.h
}

void write_error(const char* text) {
  write_error(text, std::strlen(text));
}

}  // namespace varlok::platform

#endif  // _WIN32
