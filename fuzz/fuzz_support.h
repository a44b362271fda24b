// Small helpers shared by the fuzz cases and their regression tests: exact
// heap copies that let the address sanitizer see a read past a terminator,
// and an in-memory file to stand in for an input or output stream.
//
//   auto line = exact_copy(data, size);     // size + 1 bytes, NUL last
//   MemoryFile out;  ...write to out.fd()...;  out.contents()
//
// Used by every fuzz/*_case.h.
#ifndef VARLOK_FUZZ_FUZZ_SUPPORT_H
#define VARLOK_FUZZ_FUZZ_SUPPORT_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace varlok::fuzz {

// A NUL-terminated copy of size bytes in a block of exactly size + 1.
inline std::unique_ptr<char[]> exact_copy(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> copy(new char[size + 1]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  copy[size] = '\0';
  return copy;
}

// An anonymous in-memory file (Linux memfd): written and read through its
// descriptor like any file, gone when closed.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("varlok-fuzz", 0)) {
    if (fd_ == -1) std::abort();
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return fd_; }
  // Replaces the contents and puts the offset back at the start.
  void reset(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
      const ssize_t put = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (put <= 0) std::abort();
      done += static_cast<std::size_t>(put);
    }
    lseek(fd_, 0, SEEK_SET);
  }
  void clear() { reset(nullptr, 0); }
  std::string contents() const {
    std::string bytes;
    char block[4096];
    for (off_t at = 0;;) {
      const ssize_t got = pread(fd_, block, sizeof block, at);
      if (got <= 0) break;
      bytes.append(block, static_cast<std::size_t>(got));
      at += got;
    }
    return bytes;
  }

 private:
  int fd_;
};

}  // namespace varlok::fuzz

#endif  // VARLOK_FUZZ_FUZZ_SUPPORT_H
