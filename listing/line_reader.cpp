// Line reading with the text rules (see line_reader.h).
//
//   301 characters and "\n"  ->  a 255-character line, then the other 46
//
// Tests: tests/listing/line_reader_test.cpp.
#include "listing/line_reader.h"

#include <cstring>
#include <initializer_list>

namespace varlok {
namespace {

constexpr char kCtrlZ = '\x1a';

// The first newline, carriage return or Ctrl-Z in [begin, begin + size), or
// begin + size. Each memchr searches only up to the best stop found so far.
const char* find_special(const char* begin, std::size_t size) {
  const char* stop = begin + size;
  for (char c : {'\n', '\r', kCtrlZ}) {
    const void* hit = std::memchr(begin, c, static_cast<std::size_t>(stop - begin));
    if (hit != nullptr) stop = static_cast<const char*>(hit);
  }
  return stop;
}

}  // namespace

LineReader::LineReader(platform::InputHandle input, std::size_t block_size, ReadFunction read)
    : input_(input),
      block_size_(block_size == 0 || block_size > kBlockSize ? kBlockSize : block_size),
      read_(read) {}

bool LineReader::refill() {
  const long got = read_(input_, block_, block_size_);
  if (got <= 0) {
    ended_ = true;
    read_error_ = got < 0;
    return false;
  }
  next_ = block_;
  limit_ = block_ + got;
  return true;
}

int LineReader::read_line(char (&line)[kLineBufferSize]) {
  if (ended_) return -1;
  std::size_t length = 0;
  for (;;) {
    if (next_ == limit_ && !refill()) {
      // End of input ends the line; a read error drops it.
      if (length == 0 || read_error_) return -1;
      break;
    }
    const std::size_t room = kMaxLineLength - length;
    const std::size_t available = static_cast<std::size_t>(limit_ - next_);
    const std::size_t span = available < room ? available : room;
    const char* stop = find_special(next_, span);
    const std::size_t plain = static_cast<std::size_t>(stop - next_);
    std::memcpy(line + length, next_, plain);
    length += plain;
    next_ = stop;
    if (plain == span) {
      // No special byte in reach: either the line is full or the block is used up.
      if (length == kMaxLineLength) break;
      continue;
    }
    const char special = *next_++;
    if (special == '\n') {
      line[length++] = '\n';
      break;
    }
    if (special == kCtrlZ) {
      // Nothing from the Ctrl-Z onward is delivered.
      ended_ = true;
      if (length == 0) return -1;
      break;
    }
    // A carriage return is dropped and does not count towards the 255.
  }
  line[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace varlok
