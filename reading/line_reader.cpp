// Line reading with the text rules (see line_reader.h).
//
//   301 characters and "\n"  ->  a 255-character line, then the other 46
//
// Tests: tests/reading/line_reader_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#include "reading/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/find_byte.h"
#include "base/path_counters.h"

namespace varlok {
namespace {

constexpr char kCtrlZ = '\x1a';
// The most characters a line delivers; the buffer holds the terminator too.
constexpr std::size_t kMaxLength = kLineBufferSize - 1;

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
  carriage_return_ = ctrl_z_ = lone_carriage_return_ = nullptr;
  special_ = block_;
  return true;
}

const char* LineReader::next_special(const char* from) {
  if (carriage_return_ == nullptr || carriage_return_ < from) {
    carriage_return_ = find_byte(from, limit_, '\r');
  }
  if (ctrl_z_ == nullptr || ctrl_z_ < from) ctrl_z_ = find_byte(from, limit_, kCtrlZ);
  special_ = carriage_return_ < ctrl_z_ ? carriage_return_ : ctrl_z_;
  return special_;
}

const char* LineReader::next_lone_special(const char* from) {
  if (lone_carriage_return_ == nullptr || lone_carriage_return_ < from) {
    const char* cr = find_byte(from, limit_, '\r');
    while (cr + 1 < limit_ && cr[1] == '\n') cr = find_byte(cr + 2, limit_, '\r');
    lone_carriage_return_ = cr;
  }
  next_special(from);  // brings ctrl_z_ up to date
  return lone_carriage_return_ < ctrl_z_ ? lone_carriage_return_ : ctrl_z_;
}

int LineReader::read_line(char (&line)[kLineBufferSize]) {
  if (ended_) return -1;
  // The usual line: shorter than 127 characters, with no carriage return or
  // Ctrl-Z in the 128 bytes from its start, all of them in the block. Its
  // newline is found and the line copied, with NULs after it, by a fixed
  // number of block steps, without a call or a branch on its length.
  // special_ is no further than the block's end, so that is in reach too.
  constexpr std::ptrdiff_t kQuickSpan = 128;
  if (special_ - next_ >= kQuickSpan) {
    const auto is_newline = [](block::Bytes b) { return b == '\n'; };
    const std::uint64_t first = block::mark_bits<4>(next_, is_newline);
    const std::uint64_t second = block::mark_bits<4>(next_ + kQuickSpan / 2, is_newline);
    const auto newline = first != 0 ? std::countr_zero(first) : 64 + std::countr_zero(second);
    if (newline < kQuickSpan - 1) {
      const int length = newline + 1;
      block::put_known_text<kQuickSpan / block::kBlockSize>(line, next_,
                                                            static_cast<std::size_t>(length));
      next_ += length;
      count_path(Path::quick_read);
      return length;
    }
  }
  return read_line_in_steps(line);
}

int LineReader::read_line_in_steps(char (&line)[kLineBufferSize]) {
  std::size_t length = 0;
  for (;;) {
    if (next_ == limit_ && !refill()) {
      // End of input ends the line; a read error drops it.
      if (length == 0 || read_error_) return -1;
      break;
    }
    const std::size_t room = kMaxLength - length;
    const std::size_t available = static_cast<std::size_t>(limit_ - next_);
    const std::size_t span = available < room ? available : room;
    const char* reach = next_ + span;
    const char* special = next_special(next_);
    const char* stop = find_byte(next_, special < reach ? special : reach, '\n');
    const std::size_t plain = static_cast<std::size_t>(stop - next_);
    std::memcpy(line + length, next_, plain);
    length += plain;
    next_ = stop;
    if (plain == span) {
      // No special byte in reach: either the line is full or the block is used up.
      if (length == kMaxLength) break;
      continue;
    }
    const char byte = *next_++;
    if (byte == '\n') {
      line[length++] = '\n';
      break;
    }
    if (byte == kCtrlZ) {
      // Nothing from the Ctrl-Z onward is delivered.
      ended_ = true;
      if (length == 0) return -1;
      break;
    }
    // A carriage return is dropped and does not count towards the 255.
  }
  line[length] = '\0';
  count_path(Path::stepwise_read);
  return static_cast<int>(length);
}

int LineReader::read_line_plain(char (&line)[kLineBufferSize]) {
  if (ended_) return -1;
  std::size_t length = 0;
  while (length < kMaxLength) {
    if (next_ == limit_ && !refill()) {
      if (length == 0 || read_error_) return -1;
      break;
    }
    const char byte = *next_++;
    if (byte == '\r') continue;
    if (byte == kCtrlZ) {
      ended_ = true;
      if (length == 0) return -1;
      break;
    }
    line[length++] = byte;
    if (byte == '\n') break;
  }
  line[length] = '\0';
  return static_cast<int>(length);
}

LineReader::Window LineReader::window(bool crlf_pairs) {
  if (ended_ || (next_ == limit_ && !refill())) return {next_, next_};
  return {next_, crlf_pairs ? next_lone_special(next_) : next_special(next_)};
}

}  // namespace varlok
