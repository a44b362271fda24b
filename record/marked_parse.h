// The marked parse of the usual index line: its items taken from the
// line's marks (base/line_index.h), the texts copied into the record with
// a fixed number of block stores. Shared by the record parse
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
#include "base/line_index.h"
#include "base/word_scan.h"
#include "record/index_record.h"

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

// The parse of the usual line from its marks (base/line_index.h): the
// texts copied into the record with a fixed number of block stores, the
// numbers converted, from the offsets the marks hold; nothing is looked
// for. Only for a line that has the usual form (line_index::find_record):
// for it, the cursor parse gives the same fields.
//
// Given a kept directory key (see directory_key) whose texts the record
// already holds, a line with that key leaves the record's directory texts
// as they are rather than copying the same bytes again.
//
//   "P","N","F",1,22,7,4444,"d"   quotes 1, 3, 5 at 2, 6, 10, commas at
//                                 13 16 18 23, the description's end at 26
class MarkedParse {
 public:
  // kept has 64 readable bytes, of which kept_length (0 for none) are a key.
  MarkedParse(const char* line, const line_index::RecordItems& items, IndexRecord& record,
              const char* kept, unsigned kept_length)
      : line_(line), marks_(items), record_(record), kept_key_(kept), kept_key_length_(kept_length) {}

  // Copies the texts and converts the numbers.
  void run() {
    const unsigned quote1 = marks_.quote1;
    const unsigned quote3 = marks_.quote3;
    const unsigned quote5 = marks_.quote5;
    key_length_ = quote3 + 1;
    lengths_.dir_prefix = quote1 - 1;
    lengths_.dir_name = quote3 - quote1 - 3;
    lengths_.file_name = quote5 - quote3 - 3;
    same_directory_ =
        key_length_ == kept_key_length_ && same_directory_key(line_, kept_key_, key_length_);
    if (!same_directory_) {
      block::put_known_text<1>(record_.dir_prefix, line_ + 1, lengths_.dir_prefix);
      block::put_known_text<2>(record_.dir_name, line_ + quote1 + 3, lengths_.dir_name);
    }
    block::put_known_text<1>(record_.file_name, line_ + quote3 + 3, lengths_.file_name);

    const unsigned comma0 = quote5 + 1;
    const unsigned comma1 = marks_.comma[0];
    const unsigned comma2 = marks_.comma[1];
    const unsigned comma3 = marks_.comma[2];
    const unsigned comma4 = marks_.comma[3];
    const unsigned digits0 = comma1 - comma0 - 1;
    const unsigned digits2 = comma3 - comma2 - 1;
    // A single digit, which the extra number and the type code nearly always
    // are, is its own value; the branch on it is taken the same way line
    // after line.
    const auto value = [this](unsigned comma, unsigned digits) {
      const word::Word w = word::load_word(line_ + comma + 1);
      return digits == 1 ? static_cast<std::uint32_t>(w & 0x0f) : word::digits_value(w, digits);
    };
    constexpr std::uint32_t kShortMax = std::numeric_limits<std::int16_t>::max();
    const std::uint32_t extra_number = value(comma0, digits0);
    const std::uint32_t type_code = value(comma2, digits2);
    record_.extra_number =
        static_cast<std::int16_t>(extra_number < kShortMax ? extra_number : kShortMax);
    // The length and the date, the wide ones, together.
    const word::TwoValues length_and_date =
        word::two_digits_values(word::load_word(line_ + comma1 + 1), length_digit_count(),
                                word::load_word(line_ + comma3 + 1), date_digit_count());
    record_.length = static_cast<std::int32_t>(length_and_date.first);
    record_.type_code = static_cast<std::int16_t>(type_code < kShortMax ? type_code : kShortMax);
    record_.date = static_cast<std::int32_t>(length_and_date.second);

    // Nearly every description is under 48 bytes, and copied as three
    // blocks; one under 64 as four.
    const char* const description = line_ + comma4 + 2;
    const unsigned length = marks_.description_end - comma4 - 2;
    lengths_.description = length;
    if (length < 48) {
      block::put_known_text<3>(record_.description, description, length);
    } else if (length < 64) {
      block::put_known_text<4>(record_.description, description, length);
    } else {
      std::memcpy(record_.description, description, length);
      record_.description[length] = '\0';
    }
  }

  // After a successful run(): the lengths of the texts; the bytes from the
  // line's start to the directory name's closing quote (both texts of the
  // directory and what frames them), and how many; whether they are the
  // kept key; where the length's and the date's digits lie in the line,
  // and how many.
  TextLengths lengths() const { return lengths_; }
  const char* directory_key() const { return line_; }
  unsigned directory_key_length() const { return key_length_; }
  bool same_directory() const { return same_directory_; }
  const char* length_digits() const { return line_ + marks_.comma[0] + 1; }
  unsigned length_digit_count() const {
    return static_cast<unsigned>(marks_.comma[1] - marks_.comma[0] - 1);
  }
  const char* date_digits() const { return line_ + marks_.comma[2] + 1; }
  unsigned date_digit_count() const {
    return static_cast<unsigned>(marks_.comma[3] - marks_.comma[2] - 1);
  }

 private:
  const char* line_;
  const line_index::RecordItems marks_;
  IndexRecord& record_;
  const char* kept_key_;
  unsigned kept_key_length_;
  bool same_directory_ = false;
  TextLengths lengths_;
  unsigned key_length_ = 0;
};

}  // namespace varlok

#endif  // VARLOK_RECORD_MARKED_PARSE_H
