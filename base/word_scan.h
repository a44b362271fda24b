// Word-at-a-time byte work for the record parser and the row printer: eight
// bytes are loaded into one 64-bit word, first byte lowest, and converted
// together with a few arithmetic steps, so that the usual record's numbers
// cost no branch on their number of digits.
//
//   load_word("MAZE.EXE")                          0x4558452e455a414d
//   digits_value(load_word("51200,8,"), 5)         51200
//   eight_digits(51200)                            bytes 0 0 0 5 1 2 0 0
//   first_byte(0x0000000000008000)                 1
//
// Callers keep every load and store inside their own arrays; nothing here
// reads past the eight bytes it is given.
//
// Tests: tests/base/word_scan_test.cpp.
#ifndef VARLOK_BASE_WORD_SCAN_H
#define VARLOK_BASE_WORD_SCAN_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace varlok::word {

using Word = std::uint64_t;
inline constexpr std::size_t kWordSize = sizeof(Word);

inline constexpr Word kOnes = 0x0101010101010101;

// The eight bytes at p, the byte at p in the lowest eight bits.
inline Word load_word(const char* p) {
  Word w;
  std::memcpy(&w, p, kWordSize);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Stores w at p as load_word would read it back.
inline void store_word(char* p, Word w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, kWordSize);
}

// Index (0 to 7) of the lowest byte with any bit set in mask; mask is not 0.
inline std::size_t first_byte(Word mask) {
  return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

// The value of the first count (1 to 8) bytes of w, all decimal digits.
inline std::uint32_t digits_value(Word w, std::size_t count) {
  // Move the digits to the top so that the cleared bytes below act as
  // leading zeros, then add neighbours pairwise: 2, 4, then 8 digits wide.
  Word v = (w & 0x0f0f0f0f0f0f0f0f) << (8 * (kWordSize - count));
  v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ff;
  v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffff;
  v = (v * 10000 + (v >> 32)) & 0x00000000ffffffff;
  return static_cast<std::uint32_t>(v);
}

// The eight decimal digits of value (below 100,000,000), leading zeros
// included, one per byte as 0 to 9 (add '0' to each for the characters),
// the first digit lowest: the inverse of digits_value. Each step splits
// every lane of the word in two at once, dividing by a multiply and a
// shift that are exact over the lane's range: 8 digits into two lanes of 4,
// those into lanes of 2, then into single digits.
inline Word eight_digits(std::uint32_t value) {
  const Word fours = Word{value / 10000} | Word{value % 10000} << 32;
  // x / 100 is (x * 10486) >> 20 for x below 10,000 (x * 10486 < 2^27).
  const Word hundreds = ((fours * 10486) >> 20) & 0x0000007f0000007f;
  const Word twos = hundreds | (fours - hundreds * 100) << 16;
  // x / 10 is (x * 103) >> 10 for x below 100 (x * 103 < 2^14).
  const Word tens = ((twos * 103) >> 10) & 0x000f000f000f000f;
  return tens | (twos - tens * 10) << 8;
}

}  // namespace varlok::word

#endif  // VARLOK_BASE_WORD_SCAN_H
