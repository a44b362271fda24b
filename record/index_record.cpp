// Parsing of one index line into an IndexRecord (see index_record.h).
//
//   "\"A:\",\"\",\"X\",1,+5,-3,0x10,\"d\"\n" sets dir_prefix "A:", dir_name
//   "", file_name "X", extra_number 1, length 5, type_code -3, date 0, and
//   stops at the 'x', so description keeps its old value.
//
// Two paths. The usual line, short and well formed, is parsed from bit
// masks of its quotes and commas (MarkedParse, record/marked_parse.h): its
// items are found all at once, and the texts are copied with a fixed number
// of stores. Every other line, and every line given on its own rather than
// with readable bytes after it, takes the cursor parse, a byte at a time,
// which is also the reference the tests compare the marked parse with.
//
// Tests: tests/record/index_record_test.cpp,
// tests/record/record_row_differential_test.cpp.
#include "record/index_record.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/path_counters.h"
#include "record/marked_parse.h"

namespace varlok {
namespace {

// A left-to-right cursor over the line with one character of look-ahead,
// a byte at a time. At the line's end (its first NUL) it sees the NUL,
// which no literal, text or digit test accepts.
class Cursor {
 public:
  explicit Cursor(const char* line) : at_(line) {}

  bool literal(char c) {
    if (*at_ != c) return false;
    ++at_;
    return true;
  }

  // Every character up to the next double quote (left in place), or the rest
  // of the line. False only when the line has no character left. The field
  // keeps at most 255 characters (only a caller passing a longer line has
  // more); the rest of such a run is passed over.
  bool text(char (&field)[kLineBufferSize]) {
    if (*at_ == '\0') return false;
    std::size_t n = 0;
    for (; *at_ != '\0' && *at_ != '"'; ++at_) {
      if (n < kLineBufferSize - 1) field[n++] = *at_;
    }
    field[n] = '\0';
    return true;
  }

  // Optional white space, optional sign, one or more decimal digits. A value
  // beyond the field's range is clamped to it; all the digits are consumed
  // either way, so an over-long number cannot wrap round to a small one.
  template <typename Int>
  bool number(Int& field) {
    while (is_space(*at_)) ++at_;
    const bool negative = *at_ == '-';
    if (*at_ == '+' || *at_ == '-') ++at_;
    if (!is_digit(*at_)) return false;
    // The magnitude stops growing once it is past every field's range.
    constexpr std::int64_t kCap = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; is_digit(*at_); ++at_) {
      if (magnitude < kCap) magnitude = magnitude * 10 + (*at_ - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    constexpr std::int64_t kLow = std::numeric_limits<Int>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<Int>::max();
    field = static_cast<Int>(value < kLow ? kLow : value > kHigh ? kHigh : value);
    return true;
  }

 private:
  static bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
  // Blank, tab, line feed, vertical tab, form feed, carriage return.
  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  const char* at_;
};

}  // namespace

void parse_record_in_buffer(const char* line, IndexRecord& record) {
  if (MarkedParse(line, record).run()) {
    count_path(Path::marked_parse);
    return;
  }
  count_path(Path::cursor_parse);
  parse_record(line, record);
}

void parse_record(const char* line, IndexRecord& record) {
  Cursor in(line);
  // Each step fills its field only when the item fits, so the first misfit
  // leaves that field and every later one as they were.
  (void)(in.literal('"') && in.text(record.dir_prefix) && in.literal('"') && in.literal(',') &&
         in.literal('"') && in.text(record.dir_name) && in.literal('"') && in.literal(',') &&
         in.literal('"') && in.text(record.file_name) && in.literal('"') && in.literal(',') &&
         in.number(record.extra_number) && in.literal(',') && in.number(record.length) &&
         in.literal(',') && in.number(record.type_code) && in.literal(',') &&
         in.number(record.date) && in.literal(',') && in.literal('"') &&
         in.text(record.description));
}

}  // namespace varlok
