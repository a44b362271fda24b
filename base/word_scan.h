// Word-at-a-time byte work for the record parser and the row printer: eight
// bytes are loaded into one 64-bit word, first byte lowest, and converted
// together with a few arithmetic steps, so that the usual record's numbers
// cost no branch on their number of digits.
//
//   load_word("MAZE.EXE")                          0x4558452e455a414d
//   digits_value(load_word("51200,8,"), 5)         51200
//   two_digits_values(load_word("51200,8,"), 5, load_word("7,"), 1)   51200, 7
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The values of two runs of digits, as digits_value(a, a_count) and
// digits_value(b, b_count) give them. With SSE2 both are worked out in one
// register: the digits widened to 16-bit lanes, then neighbours added
// pairwise by multiply-adds, 2, 4, then 8 digits wide.
struct TwoValues {
  std::uint32_t first;
  std::uint32_t second;
};
inline TwoValues two_digits_values(Word a, std::size_t a_count, Word b, std::size_t b_count) {
#if defined(__SSE2__)
  constexpr Word kDigitBits = 0x0f0f0f0f0f0f0f0f;
  const Word x = (a & kDigitBits) << (8 * (kWordSize - a_count));
  const Word y = (b & kDigitBits) << (8 * (kWordSize - b_count));
  const __m128i both = _mm_set_epi64x(static_cast<long long>(y), static_cast<long long>(x));
  const __m128i zero = _mm_setzero_si128();
  // Each weight pair puts the higher one on the even lane, which holds the
  // earlier, more significant digit or group.
  const __m128i tens = _mm_set1_epi32(1 << 16 | 10);
  const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(both, zero), tens),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(both, zero), tens));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(1 << 16 | 100));
  const __m128i values =
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(1 << 16 | 10000));
  return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(values)),
          static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(values, 4)))};
#else
  return {digits_value(a, a_count), digits_value(b, b_count)};
#endif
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
