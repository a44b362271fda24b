// POSIX implementation of the platform layer (see platform.h).
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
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

// A descriptor that its opener set non-blocking (O_NONBLOCK belongs to the
// open file, which a parent shares with us) fails a transfer with EAGAIN
// when nothing can move yet. That is not the end of the input nor a failed
// write: wait until fd is ready for events, then the caller tries again.
// False when the wait itself fails; errno tells why.
bool wait_until_ready(int fd, short events) {
  pollfd watched{fd, events, 0};
  for (;;) {
    const int ready = poll(&watched, 1, -1);
    if (ready > 0) return true;  // also on POLLHUP or POLLERR: the retry reports it
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Writes all of data to fd: a short write goes on where it stopped, an
// interrupted one is retried, and a full non-blocking pipe is waited for.
// False on a failed write.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (would_block(errno) && wait_until_ready(fd, POLLOUT)) continue;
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
    const ssize_t got = read(handle.fd, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    if (would_block(errno) && wait_until_ready(handle.fd, POLLIN)) continue;
    return -1;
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

namespace {

// Empties a listing file that was opened without O_TRUNC; false, with the
// file left as it was, when emptying it would destroy something: the index
// being read (through any name: a hard or symbolic link has the same device
// and inode) or a program (any execute bit). Devices and pipes have nothing
// to lose and are left to the write.
bool empty_listing_file(int listing_fd, InputHandle input) {
  struct stat listing;
  if (fstat(listing_fd, &listing) != 0) return false;
  if (!S_ISREG(listing.st_mode)) return true;
  if ((listing.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return false;
  struct stat read_from;
  if (fstat(input.fd, &read_from) == 0 && read_from.st_dev == listing.st_dev &&
      read_from.st_ino == listing.st_ino) {
    return false;
  }
  return ftruncate(listing_fd, 0) == 0;
}

}  // namespace

bool open_listing_file(const char* path, InputHandle input, OutputHandle* handle) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return false;
  if (!empty_listing_file(fd, input)) {
    close(fd);
    return false;
  }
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
  // Standard error may be the listing's own file: what was handed over first
  // goes out first.
  wait_for_output();
  (void)write_all(STDERR_FILENO, data, size);  // failures ignored: see platform.h
}

void write_error(const char* text) {
  write_error(text, std::strlen(text));
}

}  // namespace varlok::platform

#endif  // _WIN32
