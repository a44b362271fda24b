// Parsing of one index line into an IndexRecord (see index_record.h).
//
//   "\"A:\",\"\",\"X\",1,+5,-3,0x10,\"d\"\n" sets dir_prefix "A:", dir_name
//   "", file_name "X", extra_number 1, length 5, type_code -3, date 0, and
//   stops at the 'x', so description keeps its old value.
//
// Two paths. The usual line, short and well formed, is parsed from bit
// masks of its quotes and commas (MarkedParse): its items are found all at
// once, and the texts are copied with a fixed number of stores. Every other
// line, and every line given on its own rather than with readable bytes
// after it, takes the cursor parse, a byte at a time, which is also the reference the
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

// Every item of the usual line, found from bit masks of three windows of
// the line and the bytes after it: the first 64 bytes, which must hold the first three
// texts; 48 bytes from the comma after the file name, which then hold the
// four numbers; and 64 bytes from the description's first character, which
// hold its end, or else the blocks after them up to the line's end. The
// first two windows lie within the first 192 bytes, the last within 256.
//
// Applies only when the line has the whole form, with numbers of one to
// eight plain digits and a description that is either closed by a quote or
// not empty; run() returns false for every other line. Each step writes its
// fields as soon as it has checked its part of the line, because the cursor
// parse, which takes the items in order, would write the same values to
// them before reaching anything after: when a later step hands the line to
// the cursor parse, that parse writes those fields again, identically.
//
//   "P","N","F",1,22,7,4444,"d"   quotes at 0 2 4 6 8 10, commas at 11 13
//                                 16 18 23, quote at 24, "d" ends at 26
class MarkedParse {
 public:
  MarkedParse(const char* line, IndexRecord& record) : line_(line), record_(record) {}

  bool run() { return line_[0] == '"' && texts() && numbers() && description(); }

 private:
  // The first three texts: quotes 1 and 2, and 3 and 4, frame the ","
  // between them; quote 5 closes the file name. No NUL may come before it.
  bool texts() {
    std::uint64_t quotes =
        block::mark_bits<4>(line_, [](block::Bytes b) { return b == '"'; }) & ~std::uint64_t{1};
    const std::uint64_t zeros = block::mark_bits<4>(line_, [](block::Bytes b) { return b == 0; });
    unsigned quote[6] = {0, 0, 0, 0, 0, 0};
    for (std::size_t i = 1; i < 6; ++i) {
      quote[i] = lowest(quotes);
      quotes &= quotes - 1;
    }
    if (quote[5] == 64 || zeros << (63 - quote[5]) != 0) return false;
    if (quote[2] != quote[1] + 2 || line_[quote[1] + 1] != ',' || quote[4] != quote[3] + 2 ||
        line_[quote[3] + 1] != ',') {
      return false;
    }
    block::put_known_text<1>(record_.dir_prefix, line_ + 1, quote[1] - 1);
    block::put_known_text<2>(record_.dir_name, line_ + quote[2] + 1, quote[3] - quote[2] - 1);
    block::put_known_text<1>(record_.file_name, line_ + quote[4] + 1, quote[5] - quote[4] - 1);
    numbers_ = line_ + quote[5] + 1;
    return true;
  }

  // The numbers: each between two of the five commas that start at the one
  // right after quote 5, the last of them followed by the description's
  // opening quote. Every byte up to that last comma must be a digit or a
  // comma, which leaves no room for a quote or a NUL, and each number has
  // one to eight digits, all of them inside one word.
  bool numbers() {
    std::uint64_t commas = block::mark_bits<3>(numbers_, [](block::Bytes b) { return b == ','; });
    const std::uint64_t digits_or_commas = block::mark_bits<3>(
        numbers_, [](block::Bytes b) { return ((b >= '0') & (b <= '9')) | (b == ','); });
    if ((commas & 1) == 0) return false;
    unsigned comma[5];
    for (unsigned& c : comma) {
      c = lowest(commas);
      commas &= commas - 1;
    }
    if (comma[4] == 64 || numbers_[comma[4] + 1] != '"') return false;
    const std::uint64_t span = (std::uint64_t{2} << comma[4]) - 1;
    unsigned widest = 0;
    unsigned digits[4];
    for (std::size_t i = 0; i < 4; ++i) {
      digits[i] = comma[i + 1] - comma[i] - 1;
      widest |= digits[i] - 1;  // beyond 7 for an empty or a long number
    }
    if ((digits_or_commas & span) != span || widest >= word::kWordSize) return false;
    const auto value = [&](std::size_t i) {
      return word::digits_value(word::load_word(numbers_ + comma[i] + 1), digits[i]);
    };
    constexpr std::uint32_t kShortMax = std::numeric_limits<std::int16_t>::max();
    const std::uint32_t extra_number = value(0);
    const std::uint32_t type_code = value(2);
    record_.extra_number =
        static_cast<std::int16_t>(extra_number < kShortMax ? extra_number : kShortMax);
    record_.length = static_cast<std::int32_t>(value(1));
    record_.type_code = static_cast<std::int16_t>(type_code < kShortMax ? type_code : kShortMax);
    record_.date = static_cast<std::int32_t>(value(3));
    description_ = numbers_ + comma[4] + 2;
    return true;
  }

  // The description runs to its closing quote or to the line's end. One of
  // under 64 bytes (nearly all) is copied as four blocks; a longer one is
  // looked for a block at a time up to the line's end, within the 256
  // bytes, and copied whole.
  bool description() {
    const auto is_end = [](block::Bytes b) { return (b == '"') | (b == 0); };
    const unsigned length = lowest(block::mark_bits<4>(description_, is_end));
    if (length == 0 && description_[0] != '"') return false;
    if (length < 64) {
      block::put_known_text<4>(record_.description, description_, length);
      return true;
    }
    // The line's terminator lies within its 256 bytes, so a block there
    // holds the end; the blocks are those of the 256 bytes, the last one
    // ending with them.
    const auto from = static_cast<std::size_t>(description_ - line_) + 64;
    for (std::size_t at = from / block::kBlockSize * block::kBlockSize; at < kLineBufferSize;
         at += block::kBlockSize) {
      std::uint32_t ends = block::mask_bits(is_end(block::load_block(line_ + at)));
      if (at < from) ends &= ~std::uint32_t{0} << (from - at);
      if (ends != 0) {
        const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends));
        const std::size_t size = end - static_cast<std::size_t>(description_ - line_);
        std::memcpy(record_.description, description_, size);
        record_.description[size] = '\0';
        return true;
      }
    }
    return false;
  }

  const char* line_;
  IndexRecord& record_;
  const char* numbers_ = nullptr;
  const char* description_ = nullptr;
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
