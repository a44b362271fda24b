// Parsing of one index line into an IndexRecord (see index_record.h).
//
//   "\"A:\",\"\",\"X\",1,+5,-3,0x10,\"d\"\n" sets dir_prefix "A:", dir_name
//   "", file_name "X", extra_number 1, length 5, type_code -3, date 0, and
//   stops at the 'x', so description keeps its old value.
//
// The usual line, short and well formed, is parsed from bit masks of its
// quotes and commas instead (MarkedParse): its items are found all at
// once rather than each from where the one before it ended, and the texts
// are copied with a fixed number of stores. Every other line, and every line
// given on its own rather than in a whole line buffer, takes the cursor
// parse below.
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

// A left-to-right cursor over the line with one character of look-ahead.
// The line's end (its first NUL) is found once, so that texts and numbers
// can be read a word at a time wherever eight bytes of the line remain; at
// the end the cursor sees the NUL, which no literal or digit test accepts.
class Cursor {
 public:
  explicit Cursor(const char* line) : line_(line), at_(line), end_(line + std::strlen(line)) {}

  bool literal(char c) {
    if (*at_ != c) return false;
    ++at_;
    return true;
  }

  // Every character up to the next double quote (left in place), or the rest
  // of the line. False only when the line has no character left.
  bool text(char (&field)[kLineBufferSize]) {
    if (at_ == end_) return false;
    constexpr std::size_t kWord = word::kWordSize;
    const char* p = at_;
    char* to = field;
    // The field keeps at most 255 characters (only a caller passing a longer
    // line has more); the copy stops there.
    const char* const stop = end_ - at_ > kMaxText ? at_ + kMaxText : end_;
    // Whole words while eight bytes remain. The word that holds the quote is
    // stored with the quote and what follows it cleared, so the terminator
    // comes with the text's last bytes in one store, and the printer's word
    // loads of the field do not wait on a separate byte store.
    while (stop - p >= static_cast<std::ptrdiff_t>(kWord)) {
      const word::Word w = word::load_word(p);
      const word::Word quote = word::bytes_equal(w, '"');
      if (quote != 0) {
        const std::size_t n = word::first_byte(quote);
        word::store_word(to, word::first_bytes(w, n));
        at_ = p + n;
        return true;
      }
      word::store_word(to, w);
      p += kWord;
      to += kWord;
    }
    const auto left = static_cast<std::size_t>(stop - p);
    if (left != 0 && stop - line_ >= static_cast<std::ptrdiff_t>(kWord) &&
        to + kWord <= field + kLineBufferSize) {
      // The last few bytes as the word that ends at stop, shifted down past
      // the bytes already copied: one step instead of a byte loop whose end
      // the processor cannot predict. The zeros shifted in are no quote, and
      // the first of them is the terminator.
      const word::Word w = word::load_word(stop - kWord) >> (8 * (kWord - left));
      const word::Word quote = word::bytes_equal(w, '"');
      const std::size_t n = quote != 0 ? word::first_byte(quote) : left;
      word::store_word(to, word::first_bytes(w, n));
      p += n;
    } else {
      while (p != stop && *p != '"') *to++ = *p++;
      *to = '\0';
    }
    if (p != end_ && *p != '"') {
      // Cut at 255 characters: the rest of the run is passed over.
      const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end_ - p));
      p = quote != nullptr ? static_cast<const char*>(quote) : end_;
    }
    at_ = p;
    return true;
  }

  // Optional white space, optional sign, one or more decimal digits. A value
  // beyond the field's range is clamped to it; all the digits are consumed
  // either way, so an over-long number cannot wrap round to a small one.
  // Inlined into the parse: the word path is a few instructions, and the
  // byte path below stays out of line.
  template <typename Int>
  [[gnu::always_inline]] bool number(Int& field) {
    // The usual number, one to seven digits with a non-digit after them
    // inside the line, is read as one word.
    if (end_ - at_ >= static_cast<std::ptrdiff_t>(word::kWordSize)) {
      const word::Word w = word::load_word(at_);
      const std::size_t digits = word::leading_digits(w);
      if (digits != 0 && digits != word::kWordSize) {
        std::uint32_t value = word::digits_value(w, digits);
        constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<Int>::max());
        if (value > kMax) value = kMax;
        field = static_cast<Int>(value);
        at_ += digits;
        return true;
      }
    }
    std::int64_t value = 0;
    if (!number_by_bytes(std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max(), value)) {
      return false;
    }
    field = static_cast<Int>(value);
    return true;
  }

  // number() for every other form, a byte at a time, into value clamped to
  // [low, high]. One copy serves every field type, so that number() itself
  // stays small enough to be inlined.
  [[gnu::noinline]] bool number_by_bytes(std::int64_t low, std::int64_t high, std::int64_t& value) {
    const char* p = at_;
    while (is_space(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!is_digit(*p)) {
      at_ = p;
      return false;
    }
    // Leading zeros change nothing. Then up to 18 digits fit in 64 bits
    // unchecked; a number with more is far beyond every field's range and
    // only its digits are skipped.
    const std::int64_t cap = -low;
    while (*p == '0') ++p;
    std::int64_t magnitude = 0;
    const char* const stop = p + 18;
    for (; p != stop && is_digit(*p); ++p) magnitude = magnitude * 10 + (*p - '0');
    if (is_digit(*p)) {
      magnitude = cap;
      while (is_digit(*p)) ++p;
    }
    at_ = p;
    // Clamp to the field: capped one past the largest negative value first.
    if (magnitude > cap) magnitude = cap;
    value = negative ? -magnitude : magnitude;
    if (value > high) value = high;
    return true;
  }

 private:
  static bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
  // Blank, tab, line feed, vertical tab, form feed, carriage return.
  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  static constexpr std::ptrdiff_t kMaxText = kLineBufferSize - 1;

  const char* const line_;
  const char* at_;
  const char* const end_;
};

// Index of the lowest set bit of bits, or 64 when there is none.
unsigned lowest(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

// Every item of the usual line, found from bit masks of three windows of
// the line buffer: the first 64 bytes, which must hold the first three
// texts; 48 bytes from the comma after the file name, which then hold the
// four numbers; and 64 bytes from the description's first character, which
// must hold its end. The windows lie within the first 192 bytes.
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
  MarkedParse(const char (&line)[kLineBufferSize], IndexRecord& record)
      : line_(line), record_(record) {}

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

  // The description runs to its closing quote or to the line's end.
  bool description() {
    const unsigned length = lowest(
        block::mark_bits<4>(description_, [](block::Bytes b) { return (b == '"') | (b == 0); }));
    if (length == 64 || (length == 0 && description_[0] != '"')) return false;
    block::put_known_text<4>(record_.description, description_, length);
    return true;
  }

  const char (&line_)[kLineBufferSize];
  IndexRecord& record_;
  const char* numbers_ = nullptr;
  const char* description_ = nullptr;
};

}  // namespace

void parse_record_in_buffer(const char (&line)[kLineBufferSize], IndexRecord& record) {
  if (MarkedParse(line, record).run()) {
    count_path(Path::marked_parse);
    return;
  }
  count_path(Path::cursor_parse);
  parse_record(&line[0], record);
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
