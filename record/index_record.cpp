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

// The usual line parsed from the marks of its quotes and commas, which the
// structural pass found: each item's place is a count of bits, and the
// texts are copied with a fixed number of block stores.
//
// Applies only when the line has the whole form, holds no NUL, has texts
// of fewer than 128 bytes and numbers of one to eight plain digits; run()
// returns false for every other line. Each step writes its fields as soon
// as it has checked its part of the line, because the cursor parse, which
// takes the items in order, would write the same values to them before
// reaching anything after: when a later step hands the line to the cursor
// parse, that parse writes those fields again, identically.
//
//   "P","N","F",1,22,7,4444,"d"   quotes at 0 2 4 6 8 10, commas at 11 13
//                                 16 18 23, quote at 24, "d" ends at 26
class MarkedParse {
 public:
  MarkedParse(const structure::MarkedLine& line, IndexRecord& record)
      : line_(line), text_(line.text), length_(line.length), record_(record) {
    // The first 128 bytes' quotes and commas, where the usual line's items
    // all lie, looked up once.
    quotes_[0] = line_.bits(structure::kQuote, 0);
    quotes_[1] = line_.bits(structure::kQuote, 64);
    commas_[0] = line_.bits(structure::kComma, 0);
    commas_[1] = line_.bits(structure::kComma, 64);
  }

  bool run() {
    return length_ > 0 && text_[0] == '"' && no_stop_before(length_) && texts() && numbers() &&
           description();
  }

 private:
  static constexpr std::size_t kNone = kLineBufferSize;
  static constexpr std::size_t kLongestText = 127;

  // The first byte of class c at or after from and before the line's end,
  // or kNone; first holds the class's bits of the first 128 bytes.
  std::size_t next(const std::uint64_t (&first)[2], structure::Class c, std::size_t from) const {
    std::size_t at = kNone;
    if (from < 64 && (first[0] & (~std::uint64_t{0} << from)) != 0) {
      at = static_cast<std::size_t>(std::countr_zero(first[0] & (~std::uint64_t{0} << from)));
    } else if (from < 128 && (first[1] & (~std::uint64_t{0} << (from < 64 ? 0 : from - 64))) != 0) {
      at = 64 + static_cast<std::size_t>(std::countr_zero(
                    first[1] & (~std::uint64_t{0} << (from < 64 ? 0 : from - 64))));
    } else {
      for (from = from < 128 ? 128 : from; from < length_; from += 64) {
        const std::uint64_t bits = line_.bits(c, from);
        if (bits != 0) {
          at = from + static_cast<std::size_t>(std::countr_zero(bits));
          break;
        }
      }
    }
    return at < length_ ? at : kNone;
  }

  // Whether no NUL stands before end: the cursor parse would end there, and
  // must have the whole line.
  bool no_stop_before(std::size_t end) const {
    for (std::size_t from = 0; from < end; from += 64) {
      const std::uint64_t bits = line_.bits(structure::kStop, from);
      if (end - from < 64 ? (bits & ((std::uint64_t{1} << (end - from)) - 1)) != 0 : bits != 0) {
        return false;
      }
    }
    return true;
  }

  // Whether the bytes at and after the closing quote at are ",\"" inside
  // the line.
  bool quote_comma_quote(std::size_t at) const {
    return at + 2 < length_ && text_[at + 1] == ',' && text_[at + 2] == '"';
  }

  // The first three texts, each closed by a quote, the first two followed by
  // "," and the quote of the next.
  bool texts() {
    const std::size_t prefix_end = next(quotes_, structure::kQuote, 1);
    if (!quote_comma_quote(prefix_end)) return false;
    const std::size_t name_start = prefix_end + 3;
    const std::size_t name_end = next(quotes_, structure::kQuote, name_start);
    if (!quote_comma_quote(name_end)) return false;
    const std::size_t file_start = name_end + 3;
    const std::size_t file_end = next(quotes_, structure::kQuote, file_start);
    if (file_end + 1 >= length_ || text_[file_end + 1] != ',') return false;
    if (prefix_end - 1 > kLongestText || name_end - name_start > kLongestText ||
        file_end - file_start > kLongestText) {
      return false;
    }
    block::put_known_text<1>(record_.dir_prefix, text_ + 1, prefix_end - 1);
    block::put_known_text<2>(record_.dir_name, text_ + name_start, name_end - name_start);
    block::put_known_text<1>(record_.file_name, text_ + file_start, file_end - file_start);
    numbers_ = file_end + 2;
    return true;
  }

  // The value of the digits bytes (one to eight, all decimal digits) at p,
  // or false.
  static bool digits_at(const char* p, std::size_t digits, std::uint32_t& value) {
    if (digits - 1 >= word::kWordSize) return false;
    const word::Word w = word::load_word(p);
    const word::Word used =
        digits == word::kWordSize ? ~word::Word{0} : (word::Word{1} << (8 * digits)) - 1;
    // A digit is 0x30 to 0x39: high half 3, and still 3 after adding 6,
    // which carries out of no byte whose high half is 3.
    constexpr word::Word kHigh = word::kOnes * 0xf0;
    constexpr word::Word kThrees = word::kOnes * 0x30;
    if ((((w & kHigh) ^ kThrees) & used) != 0 ||
        ((((w + word::kOnes * 6) & kHigh) ^ kThrees) & used) != 0) {
      return false;
    }
    value = word::digits_value(w, digits);
    return true;
  }

  // The four numbers, each ended by the next comma, the last one followed by
  // the description's opening quote.
  bool numbers() {
    std::size_t start = numbers_;
    std::uint32_t value[4];
    for (std::uint32_t& v : value) {
      const std::size_t comma = next(commas_, structure::kComma, start);
      if (comma == kNone || !digits_at(text_ + start, comma - start, v)) return false;
      start = comma + 1;
    }
    if (start >= length_ || text_[start] != '"') return false;
    constexpr std::uint32_t kShortMax = std::numeric_limits<std::int16_t>::max();
    record_.extra_number = static_cast<std::int16_t>(value[0] < kShortMax ? value[0] : kShortMax);
    record_.length = static_cast<std::int32_t>(value[1]);
    record_.type_code = static_cast<std::int16_t>(value[2] < kShortMax ? value[2] : kShortMax);
    record_.date = static_cast<std::int32_t>(value[3]);
    description_ = start + 1;
    return true;
  }

  // The description runs to its closing quote or to the line's end; a line
  // that ends right after its opening quote does not supply it.
  bool description() {
    const std::size_t close = next(quotes_, structure::kQuote, description_);
    const std::size_t end = close == kNone ? length_ : close;
    if (end - description_ > kLongestText) return false;
    if (end > description_ || close != kNone) {
      block::put_known_text<4>(record_.description, text_ + description_, end - description_);
    }
    return true;
  }

  const structure::MarkedLine line_;
  const char* text_;
  std::size_t length_;
  IndexRecord& record_;
  std::uint64_t quotes_[2];
  std::uint64_t commas_[2];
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
