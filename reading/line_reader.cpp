// Line reading with the text rules (see line_reader.h).
//
//   301 characters and "\n"  ->  a 255-character line, then the other 46
//
// Tests: tests/reading/line_reader_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#include "reading/line_reader.h"

#include <bit>
#include <cerrno>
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
// The bytes the quick read looks at in one step; two steps cover the most a
// line can span, 255 characters and a carriage return before the newline.
constexpr std::ptrdiff_t kQuickStep = 128;
static_assert(2 * kQuickStep == kLineBufferSize);

}  // namespace

LineReader::LineReader(platform::InputHandle input, std::size_t block_size, ReadFunction read)
    : input_(input),
      block_size_(block_size == 0 || block_size > kBlockSize ? kBlockSize : block_size),
      read_(read) {}

bool LineReader::refill() {
  errno = 0;
  const long got = read_(input_, block_, block_size_);
  if (got <= 0) {
    ended_ = true;
    read_error_ = got < 0;
    if (read_error_) read_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  next_ = block_;
  limit_ = block_ + got;
  // The quick read and the record parse look past a line's end; there,
  // past the block's bytes, they find set bytes that end no line.
  std::memset(block_ + got, 0, kPadding);
  block_has_cr_ = find_byte(block_, limit_, '\r') != limit_;
  ctrl_z_ = find_byte(block_, limit_, kCtrlZ);
  return true;
}

const char* LineReader::next_ctrl_z() {
  if (ctrl_z_ < next_) ctrl_z_ = find_byte(next_, limit_, kCtrlZ);
  return ctrl_z_;
}

template <bool CrLf>
LineReader::Line LineReader::read_quick_line(char (&line)[kLineBufferSize]) {
  // The first newline (with CrLf, newline or carriage return) of the 128
  // bytes, from two masks of 64, or of the 128 after them: a fixed number
  // of block steps for the usual line, without a call or a branch on its
  // length. The line must end inside the block, before its next Ctrl-Z.
  constexpr std::size_t kBlocks = kQuickStep / 2 / block::kBlockSize;
  const auto is_end = [](block::Bytes b) {
    if constexpr (CrLf) return (b == '\n') | (b == '\r');
    return b == '\n';
  };
  const auto first_end = [&](const char* from) {
    const std::uint64_t low = block::mark_bits<kBlocks>(from, is_end);
    const std::uint64_t high = block::mark_bits<kBlocks>(from + kQuickStep / 2, is_end);
    return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high);
  };
  std::ptrdiff_t end = first_end(next_);
  if (end == kQuickStep) end = kQuickStep + first_end(next_ + kQuickStep);
  char* const text = block_ + (next_ - block_);
  std::ptrdiff_t length = end + 1;  // the characters delivered
  std::ptrdiff_t span = end + 1;    // the bytes they take in the block
  if (end >= static_cast<std::ptrdiff_t>(kMaxLength)) {
    // No line end within 255 bytes: a 255-character piece.
    length = span = kMaxLength;
  } else if (CrLf && text[end] == '\r') {
    // A carriage return: the line's end only with a newline right after it.
    if (text[end + 1] != '\n') return {line, read_line_plain(line)};
    span = end + 2;
  }
  if (limit_ - next_ < span || next_ctrl_z() - next_ < span) return {line, read_line_plain(line)};
  // Ends the line where it lies: its last byte (a newline in place of a
  // carriage return) and a NUL after it, the two bytes kept to be put back.
  patched_ = text + length - 1;
  std::memcpy(saved_, patched_, sizeof saved_);
  if (CrLf && span > length) patched_[0] = '\n';
  patched_[1] = '\0';
  next_ += span;
  count_path(Path::quick_read);
  return {text, static_cast<int>(length)};
}

template LineReader::Line LineReader::read_quick_line<false>(char (&line)[kLineBufferSize]);
template LineReader::Line LineReader::read_quick_line<true>(char (&line)[kLineBufferSize]);

int LineReader::read_line_plain(char (&line)[kLineBufferSize]) {
  restore_block();
  count_path(Path::plain_read);
  if (ended_) return -1;
  std::size_t length = 0;
  while (length < kMaxLength) {
    if (next_ == limit_ && !refill()) {
      // End of input ends the line; a read error drops it.
      if (length == 0 || read_error_) return -1;
      break;
    }
    const char byte = *next_++;
    if (byte == '\r') continue;  // dropped; it does not count towards the 255
    if (byte == kCtrlZ) {
      // Nothing from the Ctrl-Z onward is delivered.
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

LineReader::Window LineReader::window() {
  restore_block();
  if (ended_ || (next_ == limit_ && !refill())) return {next_, next_, false};
  return {next_, next_ctrl_z(), block_has_cr_};
}

}  // namespace varlok
