// Line reading with the text rules (see line_reader.h).
//
//   301 characters and "\n"  ->  a 255-character line, then the other 46
//
// Tests: tests/reading/line_reader_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#include "reading/line_reader.h"

#include <bit>
#include <cstdint>

#include "base/find_byte.h"
#include "base/path_counters.h"

namespace varlok {
namespace {

using structure::Class;

constexpr char kCtrlZ = '\x1a';
// The most characters a line delivers; the buffer holds the terminator too.
constexpr std::size_t kMaxLength = kLineBufferSize - 1;
// The raw bytes a quick line can span: 255 characters and a carriage
// return dropped before the newline.
constexpr std::size_t kQuickSpan = kMaxLength + 1;
constexpr std::size_t kWords = kQuickSpan / structure::kStretch;

// The bits of mask below bit end (0 to 64).
std::uint64_t below(std::uint64_t mask, std::size_t end) {
  return end >= 64 ? mask : mask & ((std::uint64_t{1} << end) - 1);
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
  const auto size = static_cast<std::size_t>(got);
  next_ = block_;
  limit_ = block_ + got;
  block_has_cr_ = find_byte(block_, limit_, '\r') != limit_;
  if (block_has_cr_) {
    structure::classify<true>(block_, size, marks_);
  } else {
    structure::classify<false>(block_, size, marks_);
  }
  // Clear marks past the block's end, for a look past it from its last lines.
  const std::size_t used = structure::stretches(size);
  for (std::size_t s = used; s < used + kWords + 1; ++s) marks_[s] = structure::Marks{};
  ctrl_z_ = find_byte(block_, limit_, kCtrlZ);
  return true;
}

const char* LineReader::next_ctrl_z() {
  if (ctrl_z_ < next_) ctrl_z_ = find_byte(next_, limit_, kCtrlZ);
  return ctrl_z_;
}

template <bool CrLf>
bool LineReader::read_quick_line(structure::MarkedLine& line) {
  // The line's end from the newline masks of the next 256 bytes, a word at
  // a time (the marks past the block's end are clear). No Ctrl-Z may come
  // before it, and with CrLf no carriage return but one right before the
  // newline. Any other line goes to the plain read.
  const auto at = static_cast<std::size_t>(next_ - block_);
  std::size_t end = kQuickSpan;  // the newline's offset, or none
  const std::uint64_t first = structure::bits_from(marks_, Class::kNewline, at);
  if (first != 0) {
    end = static_cast<std::size_t>(std::countr_zero(first));
  } else {
    for (std::size_t w = 1; w < kWords; ++w) {
      const std::uint64_t newlines = structure::bits_from(marks_, Class::kNewline, at + 64 * w);
      if (newlines != 0) {
        end = 64 * w + static_cast<std::size_t>(std::countr_zero(newlines));
        break;
      }
    }
  }
  std::size_t length = end + 1;
  std::size_t span = end + 1;
  bool crlf = false;
  if (CrLf && end < kQuickSpan && end > 0 && block_[at + end - 1] == '\r') {
    crlf = true;
    length = end;
  } else if (end >= kMaxLength) {
    // No newline within 255 characters: a 255-character piece, when the
    // block holds it.
    length = span = kMaxLength;
    if (static_cast<std::size_t>(limit_ - next_) < kMaxLength) return read_marked_plain(line);
  }
  if constexpr (CrLf) {
    // No other carriage return may come before.
    const std::size_t before = crlf ? end - 1 : length;
    for (std::size_t w = 0; w * 64 < before; ++w) {
      if (below(structure::bits_from(marks_, Class::kCarriageReturn, at + 64 * w),
                before - w * 64) != 0) {
        return read_marked_plain(line);
      }
    }
  }
  if (next_ctrl_z() < next_ + span) return read_marked_plain(line);
  // Ends the line where it lies: its last byte (a newline in place of a
  // carriage return) and a NUL after it, the two bytes kept to be put back.
  char* const text = block_ + at;
  patched_ = text + length - 1;
  std::memcpy(saved_, patched_, sizeof saved_);
  if (crlf) patched_[0] = '\n';
  patched_[1] = '\0';
  next_ += span;
  count_path(Path::quick_read);
  line = {text, length, marks_, at};
  return true;
}

template bool LineReader::read_quick_line<false>(structure::MarkedLine& line);
template bool LineReader::read_quick_line<true>(structure::MarkedLine& line);

bool LineReader::read_marked_plain(structure::MarkedLine& line) {
  const int length = read_plain_into(line_);
  if (length < 0) return false;
  const auto size = static_cast<std::size_t>(length);
  structure::classify(line_, size, line_marks_);
  line = {line_, size, line_marks_, 0};
  return true;
}

int LineReader::read_line_plain(char (&line)[kLineBufferSize]) {
  return read_plain_into(line);
}

int LineReader::read_plain_into(char* line) {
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
