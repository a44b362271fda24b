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

#include "base/byte_block.h"
#include "base/find_byte.h"
#include "base/path_counters.h"

namespace varlok {
namespace {

constexpr char kCtrlZ = '\x1a';
// The most characters a line delivers; the buffer holds the terminator too.
constexpr std::size_t kMaxLength = kLineBufferSize - 1;
// The bytes the quick read looks at: the longest line it takes and more.
constexpr std::ptrdiff_t kQuickSpan = 128;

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
  block_has_cr_ = find_byte(block_, limit_, '\r') != limit_;
  ctrl_z_ = find_byte(block_, limit_, kCtrlZ);
  return true;
}

const char* LineReader::next_ctrl_z() {
  if (ctrl_z_ < next_) ctrl_z_ = find_byte(next_, limit_, kCtrlZ);
  return ctrl_z_;
}

template <bool CrLf>
int LineReader::read_quick_line(char (&line)[kLineBufferSize]) {
  // The first newline (with CrLf, newline or carriage return) of the 128
  // bytes, from two masks of 64, then the line copied with NULs after it:
  // a fixed number of block steps, without a call or a branch on the line's
  // length. Any other line goes on to read_line_plain.
  constexpr std::size_t kBlocks = kQuickSpan / block::kBlockSize;
  const auto is_end = [](block::Bytes b) {
    if constexpr (CrLf) return (b == '\n') | (b == '\r');
    return b == '\n';
  };
  const std::uint64_t first = block::mark_bits<kBlocks / 2>(next_, is_end);
  const std::uint64_t second = block::mark_bits<kBlocks / 2>(next_ + kQuickSpan / 2, is_end);
  const auto end = first != 0 ? std::countr_zero(first) : 64 + std::countr_zero(second);
  if (end >= kQuickSpan - 1) return read_line_plain(line);
  const char* const from = next_;
  if (!CrLf || from[end] == '\n') {
    block::put_known_text<kBlocks>(line, from, static_cast<std::size_t>(end) + 1);
    next_ += end + 1;
    count_path(Path::quick_read);
    return end + 1;
  }
  // A carriage return: the line's end only with a newline right after it.
  if (from[end + 1] != '\n') return read_line_plain(line);
  block::put_known_text<kBlocks>(line, from, static_cast<std::size_t>(end));
  line[end] = '\n';
  next_ += end + 2;
  count_path(Path::quick_read);
  return end + 1;
}

int LineReader::read_line(char (&line)[kLineBufferSize]) {
  // The quick read needs the 128 bytes from the line's start in the block,
  // free of Ctrl-Z; the next Ctrl-Z is no further than the block's end.
  if (ctrl_z_ - next_ >= kQuickSpan) {
    return block_has_cr_ ? read_quick_line<true>(line) : read_quick_line<false>(line);
  }
  return read_line_near_ctrl_z(line);
}

int LineReader::read_line_near_ctrl_z(char (&line)[kLineBufferSize]) {
  // Once the input has ended, the reading stands at or past the last
  // Ctrl-Z found, so it always comes here.
  if (!ended_ && next_ctrl_z() - next_ >= kQuickSpan) {
    return block_has_cr_ ? read_quick_line<true>(line) : read_quick_line<false>(line);
  }
  return read_line_plain(line);
}

int LineReader::read_line_plain(char (&line)[kLineBufferSize]) {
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
  if (ended_ || (next_ == limit_ && !refill())) return {next_, next_, false};
  return {next_, next_ctrl_z(), block_has_cr_};
}

}  // namespace varlok
