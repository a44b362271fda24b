// The marked parse of the usual index line: its items found from bit
// masks of its quotes and commas where it lies, the texts copied into the
// record with a fixed number of block stores. Shared by the record parse
// (index_record.cpp), which falls back to the cursor parse, and the
// listing (listing_format.cpp), which prints the row from what the parse
// found without looking for the ends of its texts again.
//
// Tests: tests/record/index_record_test.cpp,
// tests/record/record_row_differential_test.cpp.
#ifndef VARLOK_RECORD_MARKED_PARSE_H
#define VARLOK_RECORD_MARKED_PARSE_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/byte_block.h"
#include "base/line_buffer.h"
#include "base/word_scan.h"
#include "record/index_record.h"
#include "record/marked_lanes.h"

namespace varlok {

// The lengths of a record's texts, as the marked parse found them, so that
// the listing need not look for their ends again.
struct TextLengths {
  std::uint32_t dir_prefix = 0;
  std::uint32_t dir_name = 0;
  std::uint32_t file_name = 0;
  std::uint32_t description = 0;
};

// The key_length bytes (below 64) at key and at kept are the same; 64 bytes
// are readable at each. Two blocks at a time: the usual key (two short
// texts) takes only the first two.
inline bool same_directory_key(const char* key, const char* kept, unsigned key_length) {
  const auto differ = [&](std::size_t at) {
    const auto low = block::mask_bits(block::load_block(key + at) == block::load_block(kept + at));
    const auto high = block::mask_bits(block::load_block(key + at + block::kBlockSize) ==
                                       block::load_block(kept + at + block::kBlockSize));
    return ~(low | high << block::kBlockSize);
  };
  constexpr unsigned kPair = 2 * block::kBlockSize;
  if (key_length <= kPair) {
    return (differ(0) & ((std::uint64_t{1} << key_length) - 1)) == 0;
  }
  return differ(0) == 0 && (differ(kPair) & ((std::uint64_t{1} << (key_length - kPair)) - 1)) == 0;
}

// Index of the lowest set bit of bits, or 64 when there is none.
inline unsigned lowest(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

// Every item of the usual line, found from bit masks of three windows of
// the line and the bytes after it, made by Marks (marked_lanes.h) sixteen
// or 32 bytes a step: the first 64 bytes, which must hold the first three
// texts; 48 bytes (64 for the 32-byte masks) from the comma after the file
// name, which then hold the four numbers, and of which only the first 37
// can hold them; and 64 bytes from the description's first character,
// which hold its end, or else the blocks after them up to the line's end.
// The first two windows lie within the first 128 bytes, the last within
// 256.
//
// Applies only when the line has the whole form, with numbers of one to
// eight plain digits and a description that is either closed by a quote or
// not empty; run() returns false for every other line. Each step writes its
// fields as soon as it has checked its part of the line, because the cursor
// parse, which takes the items in order, would write the same values to
// them before reaching anything after: when a later step hands the line to
// the cursor parse, that parse writes those fields again, identically.
//
// Given a kept directory key (see directory_key) whose texts the record
// already holds, a line with that key leaves the record's directory texts
// as they are rather than copying the same bytes again.
//
//   "P","N","F",1,22,7,4444,"d"   quotes at 0 2 4 6 8 10, commas at 11 13
//                                 16 18 23, quote at 24, "d" ends at 26
template <typename Marks>
class BasicMarkedParse {
 public:
  BasicMarkedParse(const char* line, IndexRecord& record) : line_(line), record_(record) {}
  // kept has 64 readable bytes, of which kept_length (0 for none) are a key.
  BasicMarkedParse(const char* line, IndexRecord& record, const char* kept, unsigned kept_length)
      : line_(line), record_(record), kept_key_(kept), kept_key_length_(kept_length) {}

  // The first three texts nearly always end within 48 bytes and the numbers
  // within 32, so where a shorter window takes fewer steps (Marks says)
  // each is looked for in that first; only a line where that fails is
  // looked at again in the whole window, which gives the same result for a
  // line that fits the shorter one.
  bool run() { return line_[0] == '"' && all_texts() && all_numbers() && description(); }

  // After a successful run(): the lengths of the texts.
  TextLengths lengths() const {
    return {lengths_.dir_prefix, lengths_.dir_name, lengths_.file_name, lengths_.description};
  }
  // The bytes from the line's start to the directory name's closing quote
  // (both texts of the directory and what frames them), and how many.
  const char* directory_key() const { return line_; }
  unsigned directory_key_length() const { return key_length_; }
  // True when the line's key is the kept one.
  bool same_directory() const { return same_directory_; }
  // Where the length's and the date's digits lie in the line, and how many.
  const char* length_digits() const { return numbers_ + comma1_ + 1; }
  unsigned length_digit_count() const { return comma2_ - comma1_ - 1; }
  const char* date_digits() const { return numbers_ + comma3_ + 1; }
  unsigned date_digit_count() const { return comma4_ - comma3_ - 1; }

 private:
  bool all_texts() {
    if (texts<Marks::kTextWindow>()) return true;
    if constexpr (Marks::kTextWindow < kTextBytes) return texts<kTextBytes>();
    return false;
  }
  bool all_numbers() { return numbers<Marks::kNumberWindow>() || numbers<Marks::kNumberRetry>(); }

  // The first three texts: quotes 1 and 2, and 3 and 4, frame the ","
  // between them; quote 5 closes the file name. No NUL may come before it.
  template <std::size_t Bytes>
  bool texts() {
    const MarkPair marks = Marks::template texts<Bytes>(line_);
    std::uint64_t quotes = marks.first & ~std::uint64_t{1};
    const std::uint64_t zeros = marks.second;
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
    key_length_ = quote[3] + 1;
    lengths_.dir_prefix = quote[1] - 1;
    lengths_.dir_name = quote[3] - quote[2] - 1;
    lengths_.file_name = quote[5] - quote[4] - 1;
    same_directory_ =
        key_length_ == kept_key_length_ && same_directory_key(line_, kept_key_, key_length_);
    if (!same_directory_) {
      block::put_known_text<1>(record_.dir_prefix, line_ + 1, lengths_.dir_prefix);
      block::put_known_text<2>(record_.dir_name, line_ + quote[2] + 1, lengths_.dir_name);
    }
    block::put_known_text<1>(record_.file_name, line_ + quote[4] + 1, lengths_.file_name);
    numbers_ = line_ + quote[5] + 1;
    return true;
  }

  // The numbers: each between two of the five commas that start at the one
  // right after quote 5, the last of them followed by the description's
  // opening quote. Every byte up to that last comma must be a digit or a
  // comma, which leaves no room for a quote or a NUL, and each number has
  // one to eight digits, all of them inside one word. The commas are kept
  // in registers, not an array: a vector subtraction over such an array
  // waited on the stores just made to it.
  template <std::size_t Bytes>
  bool numbers() {
    const MarkPair marks = Marks::template numbers<Bytes>(numbers_);
    std::uint64_t commas = marks.first;
    const std::uint64_t digits_or_commas = marks.second;
    if ((commas & 1) == 0) return false;
    const auto next_comma = [&commas] {
      commas &= commas - 1;
      return lowest(commas);
    };
    comma1_ = next_comma();
    comma2_ = next_comma();
    comma3_ = next_comma();
    comma4_ = next_comma();
    const unsigned comma1 = comma1_;
    const unsigned comma2 = comma2_;
    const unsigned comma3 = comma3_;
    const unsigned comma4 = comma4_;
    if (comma4 == 64 || numbers_[comma4 + 1] != '"') return false;
    const std::uint64_t span = (std::uint64_t{2} << comma4) - 1;
    const unsigned digits0 = comma1 - 1;
    const unsigned digits1 = comma2 - comma1 - 1;
    const unsigned digits2 = comma3 - comma2 - 1;
    const unsigned digits3 = comma4 - comma3 - 1;
    // Beyond 7 for an empty or a long number.
    const unsigned widest = (digits0 - 1) | (digits1 - 1) | (digits2 - 1) | (digits3 - 1);
    if ((digits_or_commas & span) != span || widest >= word::kWordSize) return false;
    // A single digit, which the extra number and the type code nearly always
    // are, is its own value; the branch on it is taken the same way line
    // after line.
    const auto value = [this](unsigned from, unsigned digits) {
      const word::Word w = word::load_word(numbers_ + from + 1);
      return digits == 1 ? static_cast<std::uint32_t>(w & 0x0f) : word::digits_value(w, digits);
    };
    constexpr std::uint32_t kShortMax = std::numeric_limits<std::int16_t>::max();
    const std::uint32_t extra_number = value(0, digits0);
    const std::uint32_t type_code = value(comma2, digits2);
    record_.extra_number =
        static_cast<std::int16_t>(extra_number < kShortMax ? extra_number : kShortMax);
    // The length and the date, the wide ones, together.
    const word::TwoValues length_and_date =
        word::two_digits_values(word::load_word(numbers_ + comma1 + 1), digits1,
                                word::load_word(numbers_ + comma3 + 1), digits3);
    record_.length = static_cast<std::int32_t>(length_and_date.first);
    record_.type_code = static_cast<std::int16_t>(type_code < kShortMax ? type_code : kShortMax);
    record_.date = static_cast<std::int32_t>(length_and_date.second);
    description_ = numbers_ + comma4 + 2;
    return true;
  }

  // The description runs to its closing quote or to the line's end. One of
  // under 48 bytes (nearly all) is copied as three blocks, one of under 64
  // as four; a longer one is looked for a block at a time up to the line's
  // end, within the 256 bytes, and copied whole.
  bool description() {
    unsigned length = lowest(Marks::template ends<Marks::kDescriptionWindow>(description_));
    if (length == 0 && description_[0] != '"') return false;
    if (length < 48) {
      block::put_known_text<3>(record_.description, description_, length);
      lengths_.description = length;
      return true;
    }
    if constexpr (Marks::kDescriptionWindow < kTextBytes) {
      length = lowest(Marks::template ends<kTextBytes>(description_));
    }
    if (length < 64) {
      block::put_known_text<4>(record_.description, description_, length);
      lengths_.description = length;
      return true;
    }
    // The line's terminator lies within its 256 bytes, so a block there
    // holds the end; the blocks are those of the 256 bytes, the last one
    // ending with them.
    const auto from = static_cast<std::size_t>(description_ - line_) + 64;
    for (std::size_t at = from / block::kBlockSize * block::kBlockSize; at < kLineBufferSize;
         at += block::kBlockSize) {
      const block::Bytes b = block::load_block(line_ + at);
      std::uint32_t ends = block::mask_bits((b == '"') | (b == 0));
      if (at < from) ends &= ~std::uint32_t{0} << (from - at);
      if (ends != 0) {
        const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends));
        const std::size_t size = end - static_cast<std::size_t>(description_ - line_);
        std::memcpy(record_.description, description_, size);
        record_.description[size] = '\0';
        lengths_.description = static_cast<std::uint32_t>(size);
        return true;
      }
    }
    return false;
  }

  // The whole windows of the texts and the description.
  static constexpr std::size_t kTextBytes = 64;

  const char* line_;
  IndexRecord& record_;
  const char* kept_key_ = nullptr;
  unsigned kept_key_length_ = 0;
  bool same_directory_ = false;
  // Set by run() as it goes, each before anything reads it, so left
  // uninitialised: the parse runs for every listed line.
  struct {
    std::uint32_t dir_prefix;
    std::uint32_t dir_name;
    std::uint32_t file_name;
    std::uint32_t description;
  } lengths_;
  unsigned key_length_;
  unsigned comma1_;
  unsigned comma2_;
  unsigned comma3_;
  unsigned comma4_;
  const char* numbers_;
  const char* description_;
};

using MarkedParse = BasicMarkedParse<NarrowMarks>;

}  // namespace varlok

#endif  // VARLOK_RECORD_MARKED_PARSE_H
