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
constexpr std::size_t kWords = LineReader::kQuickSpan / structure::kStretch;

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
  next_ = block_;
  limit_ = block_ + got;
  block_has_cr_ = find_byte(block_, limit_, '\r') != limit_;
  line_marks_range_ = record_marks_ = MarkedRange{};
  ctrl_z_ = find_byte(block_, limit_, kCtrlZ);
  return true;
}

void LineReader::mark(MarkedRange& range, bool record, std::size_t at, std::size_t need) {
  // Reading on line after line, the marks are made a few stretches ahead;
  // after lines passed over unread only as far as the line needs, for the
  // next line may lie far on again. A jump past the marked stretches
  // starts them anew.
  const std::size_t first = at / structure::kStretch;
  std::size_t to = need;
  if (first < range.from || first > range.to) {
    range.from = range.to = first;
  } else if (block_ + at == range.read_on && to < range.to + kMarkAhead) {
    to = range.to + kMarkAhead;
  }
  constexpr std::size_t kEnd = sizeof marks_ / sizeof marks_[0];
  if (to > kEnd) to = kEnd;
  const std::size_t size = static_cast<std::size_t>(limit_ - block_);
  const std::size_t from = range.to * structure::kStretch;
  const std::size_t until = to * structure::kStretch < size ? to * structure::kStretch : size;
  if (from < until) {
    structure::Marks* const out = marks_ + range.to;
    if (record) {
      structure::classify_record(block_ + from, until - from, out);
    } else if (block_has_cr_) {
      structure::classify_lines<true>(block_ + from, until - from, out);
    } else {
      structure::classify_lines<false>(block_ + from, until - from, out);
    }
  }
  // The stretches past the block's end hold no byte of any class.
  for (std::size_t s = structure::stretches(until > from ? until : from); s < to; ++s) {
    if (record) {
      for (const structure::Class c : structure::kRecordClasses) marks_[s].bits[c] = 0;
    } else {
      for (const structure::Class c : structure::kLineClasses) marks_[s].bits[c] = 0;
    }
  }
  range.to = to;
}

void LineReader::mark_window(std::size_t w) {
  const std::size_t from = window_at_ + w * structure::kStretch;
  const std::size_t size = static_cast<std::size_t>(limit_ - block_);
  if (from >= size) {
    for (const structure::Class c : structure::kLineClasses) window_marks_[w].bits[c] = 0;
    return;
  }
  const std::size_t n = size - from < structure::kStretch ? size - from : structure::kStretch;
  if (block_has_cr_) {
    structure::classify_lines<true>(block_ + from, n, window_marks_ + w);
  } else {
    structure::classify_lines<false>(block_ + from, n, window_marks_ + w);
  }
}

void LineReader::add_record_marks(const structure::MarkedLine& line) {
  if (line.marks == line_marks_) return;  // the reader's own line buffer: all made
  const bool own = line.marks == window_marks_;
  const std::size_t at = line.first_bit;
  const std::size_t need = (at + line.length) / structure::kStretch + 2;
  if (!own && at / structure::kStretch >= record_marks_.from && need <= record_marks_.to) {
    record_marks_.read_on = line.text + line.length;
    return;
  }
  // The bytes as read, not the line's stand-in end, are classified.
  char ends[sizeof saved_] = {};
  if (patched_ != nullptr) {
    std::memcpy(ends, patched_, sizeof ends);
    std::memcpy(patched_, saved_, sizeof saved_);
  }
  if (own) {
    structure::classify_record(line.text, line.length, window_marks_);
  } else {
    mark(record_marks_, true, at, need);
    record_marks_.read_on = line.text + line.length;
  }
  if (patched_ != nullptr) std::memcpy(patched_, ends, sizeof ends);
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
  // Reading on from the last line, the line's marks are the block's own,
  // made a stretch of 64 bytes at a time as the lines reach them. A line
  // after lines passed over unread gets marks of its own, made from its
  // first byte on, so that no byte before it is classified: the next line
  // read may again lie far on.
  const bool reading_on = next_ == line_marks_range_.read_on;
  structure::Marks* const marks = reading_on ? marks_ : window_marks_;
  const std::size_t base = reading_on ? at : 0;
  if (!reading_on) {
    window_at_ = at;
    window_made_ = 0;
  }
  // The marks of class c for the 64 bytes from at + 64 * w.
  const auto word = [&](Class c, std::size_t w) {
    return structure::bits_from(marks, c, base + 64 * w);
  };
  // Makes the line classes of those 64 bytes when not yet made.
  const auto make = [&](std::size_t w) {
    if (reading_on) {
      const std::size_t need = (at + 64 * w) / structure::kStretch + 2;
      if (at / structure::kStretch < line_marks_range_.from || need > line_marks_range_.to) {
        mark(line_marks_range_, false, at, need);
      }
      return;
    }
    for (; window_made_ <= w; ++window_made_) mark_window(window_made_);
  };
  std::size_t end = kQuickSpan;  // the newline's offset, or none
  make(0);
  const std::uint64_t first = word(Class::kNewline, 0);
  if (first != 0) {
    end = static_cast<std::size_t>(std::countr_zero(first));
  } else {
    for (std::size_t w = 1; w < kWords; ++w) {
      make(w);
      const std::uint64_t newlines = word(Class::kNewline, w);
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
      if (below(word(Class::kCarriageReturn, w), before - w * 64) != 0) {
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
  line_marks_range_.read_on = next_;
  count_path(Path::quick_read);
  line = {text, length, marks, base};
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
