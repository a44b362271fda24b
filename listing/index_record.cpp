// Parsing of one index line into an IndexRecord (see index_record.h).
//
//   "\"A:\",\"\",\"X\",1,+5,-3,0x10,\"d\"\n" sets dir_prefix "A:", dir_name
//   "", file_name "X", extra_number 1, length 5, type_code -3, date 0, and
//   stops at the 'x', so description keeps its old value.
//
// Tests: tests/listing/index_record_test.cpp.
#include "listing/index_record.h"

#include <limits>

namespace varlok {
namespace {

// A left-to-right cursor over the line with one character of look-ahead.
class Cursor {
 public:
  explicit Cursor(const char* line) : at_(line) {}

  bool literal(char c) {
    if (*at_ != c) return false;
    ++at_;
    return true;
  }

  // Every character up to the next double quote (left in place), or the rest
  // of the line. False only when the line has no character left.
  bool text(char (&field)[kTextFieldSize]) {
    if (*at_ == '\0') return false;
    std::size_t n = 0;
    for (; *at_ != '\0' && *at_ != '"'; ++at_) {
      // The bound only matters for a caller passing more than 255 characters.
      if (n < kTextFieldSize - 1) field[n++] = *at_;
    }
    field[n] = '\0';
    return true;
  }

  // Optional white space, optional sign, one or more decimal digits. A value
  // beyond the field's range is clamped to it; all the digits are consumed
  // either way, so an over-long number cannot wrap round to a small one.
  template <typename Int>
  bool number(Int& field) {
    while (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\v' || *at_ == '\f' ||
           *at_ == '\r') {
      ++at_;
    }
    bool negative = false;
    if (*at_ == '+' || *at_ == '-') negative = *at_++ == '-';
    if (!is_digit(*at_)) return false;
    // Accumulate the magnitude, capped one past the largest negative value.
    constexpr long long kCap = -static_cast<long long>(std::numeric_limits<Int>::min());
    long long magnitude = 0;
    for (; is_digit(*at_); ++at_) {
      if (magnitude < kCap) magnitude = magnitude * 10 + (*at_ - '0');
    }
    if (magnitude > kCap) magnitude = kCap;
    long long value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<Int>::max()) value = std::numeric_limits<Int>::max();
    field = static_cast<Int>(value);
    return true;
  }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  const char* at_;
};

}  // namespace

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
