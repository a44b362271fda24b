// Parsing of one index line into an IndexRecord (see index_record.h).
//
//   "\"A:\",\"\",\"X\",1,+5,-3,0x10,\"d\"\n" sets dir_prefix "A:", dir_name
//   "", file_name "X", extra_number 1, length 5, type_code -3, date 0, and
//   stops at the 'x', so description keeps its old value.
//
// Two paths. The usual line, well formed, is parsed from the bit masks of
// its quotes and commas that the structural pass made (MarkedParse): its
// items are found by counting bits, and the texts are copied with a fixed
// number of stores. Every other line, and every line given without marks,
// takes the cursor parse, a byte at a time, which is also the reference the
// tests compare the marked parse with.
//
// Tests: tests/record/index_record_test.cpp,
// tests/record/record_row_differential_test.cpp.
#include "record/index_record.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/byte_block.h"
#include "base/path_counters.h"
#include "base/structural_pass.h"
#include "base/word_scan.h"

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

// Index of the lowest set bit of bits, or 64 when there is none.
unsigned lowest(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

// The usual line parsed from the marks of its quotes, commas and NULs that
// the structural pass made, in three windows of 64 bytes: from the line's
// start, which must hold the first three texts; from the comma after the
// file name, which then holds the four numbers; and from the description's
// first character, which must hold its end. Each item's place is a count of
// bits, and the texts are copied with a fixed number of block stores; the
// loops have fixed trip counts, so that nothing but the line's form decides
// a branch.
//
// Applies only when the line has the whole form, with numbers of one to
// eight plain digits and a description that is either closed by a quote or
// not empty; run() returns false for every other line. Each step writes its
// fields as soon as it has checked its part of the line, because the cursor
// parse, which takes the items in order, would write the same values to
// them before reaching anything after: when a later step hands the line to
// the cursor parse, that parse writes those fields again, identically. A
// NUL ends the line for the cursor parse, so none may come before the end
// of what a step takes.
//
//   "P","N","F",1,22,7,4444,"d"   quotes at 0 2 4 6 8 10, commas at 11 13
//                                 16 18 23, quote at 24, "d" ends at 26
class MarkedParse {
 public:
  MarkedParse(const structure::MarkedLine& line, IndexRecord& record)
      : line_(line), text_(line.text), length_(line.length), record_(record) {}

  bool run() { return length_ != 0 && text_[0] == '"' && texts() && numbers() && description(); }

 private:
  // The marks of class c for the 64 bytes from at, those past the line's
  // end cleared.
  std::uint64_t window(structure::Class c, std::size_t at) const {
    const std::uint64_t bits = line_.bits(c, at);
    const std::size_t left = at < length_ ? length_ - at : 0;
    return left >= 64 ? bits : bits & ((std::uint64_t{1} << left) - 1);
  }

  // The first three texts: quotes 1 and 2, and 3 and 4, frame the ","
  // between them; quote 5 closes the file name. No NUL may come before it.
  bool texts() {
    std::uint64_t quotes = window(structure::kQuote, 0) & ~std::uint64_t{1};
    unsigned quote[6] = {0, 0, 0, 0, 0, 0};
    for (std::size_t i = 1; i < 6; ++i) {
      quote[i] = lowest(quotes);
      quotes &= quotes - 1;
    }
    if (quote[5] == 64 || window(structure::kStop, 0) << (63 - quote[5]) != 0) return false;
    if (quote[2] != quote[1] + 2 || text_[quote[1] + 1] != ',' || quote[4] != quote[3] + 2 ||
        text_[quote[3] + 1] != ',') {
      return false;
    }
    block::put_known_text<1>(record_.dir_prefix, text_ + 1, quote[1] - 1);
    block::put_known_text<2>(record_.dir_name, text_ + quote[2] + 1, quote[3] - quote[2] - 1);
    block::put_known_text<1>(record_.file_name, text_ + quote[4] + 1, quote[5] - quote[4] - 1);
    numbers_ = quote[5] + 1;
    return true;
  }

  // Whether the count bytes at p (one to eight) are all decimal digits: a
  // digit is 0x30 to 0x39, high half 3, and still 3 after adding 6, which
  // carries out of no byte whose high half is 3.
  static bool all_digits(word::Word w, unsigned count) {
    const word::Word used = ~word::Word{0} >> (8 * (word::kWordSize - count));
    constexpr word::Word kHigh = word::kOnes * 0xf0;
    constexpr word::Word kThrees = word::kOnes * 0x30;
    return ((((w & kHigh) ^ kThrees) | (((w + word::kOnes * 6) & kHigh) ^ kThrees)) & used) == 0;
  }

  // The numbers: each between two of the five commas that start at the one
  // right after quote 5, the last of them followed by the description's
  // opening quote; each of one to eight digits, all of them inside one
  // word. A quote or a NUL among them is not a digit.
  bool numbers() {
    std::uint64_t commas = window(structure::kComma, numbers_);
    if ((commas & 1) == 0) return false;
    unsigned comma[5];
    for (unsigned& c : comma) {
      c = lowest(commas);
      commas &= commas - 1;
    }
    if (comma[4] == 64 || numbers_ + comma[4] + 1 >= length_ ||
        text_[numbers_ + comma[4] + 1] != '"') {
      return false;
    }
    unsigned widest = 0;
    unsigned digits[4];
    word::Word words[4];
    bool ok = true;
    for (std::size_t i = 0; i < 4; ++i) {
      digits[i] = comma[i + 1] - comma[i] - 1;
      widest |= digits[i] - 1;  // beyond 7 for an empty or a long number
      words[i] = word::load_word(text_ + numbers_ + comma[i] + 1);
    }
    if (widest >= word::kWordSize) return false;
    for (std::size_t i = 0; i < 4; ++i) ok &= all_digits(words[i], digits[i]);
    if (!ok) return false;
    constexpr std::uint32_t kShortMax = std::numeric_limits<std::int16_t>::max();
    const std::uint32_t extra_number = word::digits_value(words[0], digits[0]);
    const std::uint32_t type_code = word::digits_value(words[2], digits[2]);
    record_.extra_number =
        static_cast<std::int16_t>(extra_number < kShortMax ? extra_number : kShortMax);
    record_.length = static_cast<std::int32_t>(word::digits_value(words[1], digits[1]));
    record_.type_code = static_cast<std::int16_t>(type_code < kShortMax ? type_code : kShortMax);
    record_.date = static_cast<std::int32_t>(word::digits_value(words[3], digits[3]));
    description_ = numbers_ + comma[4] + 2;
    return true;
  }

  // The description runs to its closing quote, to a NUL or to the line's
  // end, within 64 bytes; a run that would begin at the line's end does not
  // supply it.
  bool description() {
    const std::uint64_t ends =
        window(structure::kQuote, description_) | window(structure::kStop, description_);
    const std::size_t left = length_ - description_;
    const std::size_t length = ends != 0 ? lowest(ends) : left;
    if (length >= 64) return false;
    if (length == 0 && (left == 0 || text_[description_] != '"')) return length == left;
    block::put_known_text<4>(record_.description, text_ + description_, length);
    return true;
  }

  const structure::MarkedLine line_;
  const char* text_;
  std::size_t length_;
  IndexRecord& record_;
  std::size_t numbers_ = 0;
  std::size_t description_ = 0;
};

}  // namespace

void parse_record(const structure::MarkedLine& line, IndexRecord& record) {
  if (MarkedParse(line, record).run()) {
    count_path(Path::marked_parse);
    return;
  }
  count_path(Path::cursor_parse);
  parse_record(line.text, record);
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
