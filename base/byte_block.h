// Sixteen bytes at a time for the line reader, the record parser, the row
// printer and the literal finder: where the newlines, quotes, commas or
// NULs of up to 64 bytes lie, as a bit mask, copies of a text whose length
// is already known, and the positions that pass a test of two bytes.
// Written with the compilers' vector extension, which g++ and clang lower
// to the target's vector unit (SSE2, NEON) or to plain words; only the step
// from a byte mask to a bit mask names an instruction, SSE2's pmovmskb, and
// it has a word-arithmetic twin for other processors.
//
//   mark_bits<4>("\"A\",\"B\",...", is_quote)   bits 0, 2, 4, 6, ...
//   put_known_text<1>(field, "MAZE.EXE\",2", 8)   field "MAZE.EXE", NUL-filled
//
// Every load and store is a whole block of 16 bytes; the callers keep them
// inside their arrays (the record parser reads the 256 bytes from a line's
// start, the reader the 256 bytes ahead of it in its input block).
//
// Tests: tests/base/byte_block_test.cpp.
#ifndef VARLOK_BASE_BYTE_BLOCK_H
#define VARLOK_BASE_BYTE_BLOCK_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varlok::block {

using Bytes [[gnu::vector_size(16)]] = signed char;
inline constexpr std::size_t kBlockSize = sizeof(Bytes);

inline Bytes load_block(const char* p) {
  Bytes b;
  std::memcpy(&b, p, kBlockSize);
  return b;
}

inline void store_block(char* p, Bytes b) {
  std::memcpy(p, &b, kBlockSize);
}

// Byte c in every lane.
inline Bytes splat(unsigned char c) {
  Bytes b;
  std::memset(&b, c, kBlockSize);
  return b;
}

// Bit i set when byte i of marks (each 0 or -1) is set: the word-arithmetic
// form, for processors without a vector move-mask instruction.
inline std::uint32_t mask_bits_by_words(Bytes marks) {
  std::uint64_t half[2];
  std::memcpy(half, &marks, kBlockSize);
  if constexpr (std::endian::native == std::endian::big) {
    half[0] = __builtin_bswap64(half[0]);
    half[1] = __builtin_bswap64(half[1]);
  }
  // Each byte's high bit, multiplied so that byte i's bit lands on bit
  // 56 + i; no two partial products meet, so nothing carries.
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  constexpr std::uint64_t kGather = 0x0002040810204081;
  const auto low = static_cast<std::uint32_t>(((half[0] & kHighBits) * kGather) >> 56);
  const auto high = static_cast<std::uint32_t>(((half[1] & kHighBits) * kGather) >> 56);
  return low | high << 8;
}

inline std::uint32_t mask_bits(Bytes marks) {
#if defined(__SSE2__)
  __m128i m;
  std::memcpy(&m, &marks, kBlockSize);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
#else
  return mask_bits_by_words(marks);
#endif
}

// Bit i of the result is set when mark(block) sets byte i, for the
// Blocks * 16 (at most 64) bytes at p, which must all be readable.
//
//   mark_bits<1>("\"A\",\"B\"...", is_quote)   bits 0, 2, 4, 6
template <std::size_t Blocks, typename Mark>
inline std::uint64_t mark_bits(const char* p, Mark mark) {
  static_assert(Blocks * kBlockSize <= 64);
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < Blocks; ++i) {
    bits |= std::uint64_t{mask_bits(mark(load_block(p + i * kBlockSize)))} << (i * kBlockSize);
  }
  return bits;
}

// Byte j of the result is set (-1) when offset + j < count, and clear
// otherwise, for any count up to 128 and offset up to 112: one load from a
// table of 128 set bytes and 128 clear ones.
inline Bytes bytes_below(std::size_t count, std::size_t offset) {
  static constexpr auto kTable = [] {
    std::array<signed char, 256> t{};
    for (std::size_t i = 0; i < 128; ++i) t[i] = -1;
    return t;
  }();
  Bytes b;
  std::memcpy(&b, kTable.data() + 128 - count + offset, kBlockSize);
  return b;
}

// Copies the length (below 128) bytes at from into the field and ends them
// with NULs up to the next block edge, storing whole blocks only: the
// terminator is written with the text's last bytes, so a later load of the
// field does not wait on a separate byte store. A text shorter than Blocks
// blocks (at most eight) takes exactly that many stores, without a branch
// on its length. Reads up to length + 16 bytes from from (and at least
// Blocks blocks), and writes as many into the field.
template <std::size_t Blocks, std::size_t FieldSize>
inline void put_known_text(char (&field)[FieldSize], const char* from, std::size_t length) {
  // The blocks of a text of up to 127 bytes end by byte 128.
  static_assert(Blocks * kBlockSize <= 128 && FieldSize >= 128);
  if (length < Blocks * kBlockSize) {
    for (std::size_t i = 0; i < Blocks * kBlockSize; i += kBlockSize) {
      store_block(field + i, load_block(from + i) & bytes_below(length, i));
    }
    return;
  }
  for (std::size_t i = 0; i <= length; i += kBlockSize) {
    store_block(field + i, load_block(from + i) & bytes_below(length, i));
  }
}

// A test of two bytes at each position p: (p[0] | first_bits) ==
// first_value and (p[second_offset] | second_bits) == second_value.
struct PairTest {
  std::ptrdiff_t second_offset;
  unsigned char first_bits;
  unsigned char first_value;
  unsigned char second_bits;
  unsigned char second_value;
};

// A group of positions and those of them that pass a test, as bits.
struct Hits {
  const char* from;
  std::uint64_t bits;
  std::ptrdiff_t span;  // positions from from that were tested
};

// The first group of 16 or 64 positions from from on, all below to, where
// marks (sixteen lanes from a position) sets a lane: its start, the marked
// positions as bits and its span. No bits, with from at the first untested
// position, when fewer than 16 positions are left.
template <typename Marks>
[[gnu::always_inline]] inline Hits first_marked(const char* from, const char* to, Marks marks) {
  const auto hits_in = [&](const char* at) { return std::uint64_t{mask_bits(marks(at))}; };
  constexpr auto kStep = static_cast<std::ptrdiff_t>(kBlockSize);
  for (; to - from >= 4 * kStep; from += 4 * kStep) {
    const std::uint64_t hits = hits_in(from) | hits_in(from + kStep) << 16 |
                               hits_in(from + 2 * kStep) << 32 | hits_in(from + 3 * kStep) << 48;
    if (hits != 0) return {from, hits, 4 * kStep};
  }
  for (; to - from >= kStep; from += kStep) {
    const std::uint64_t hits = hits_in(from);
    if (hits != 0) return {from, hits, kStep};
  }
  return {from, 0, 0};
}

// first_marked for the positions that pass the test. Every load lies in
// [from, to) and in that range moved by the test's offset. Bits: the bytes
// have bits to set before the compare (without, each compare is two
// instructions fewer).
template <bool Bits>
[[gnu::always_inline]] inline Hits pair_hits(const char* from, const char* to,
                                             const PairTest& test) {
  const Bytes first_bits = splat(test.first_bits);
  const Bytes first = splat(test.first_value);
  const Bytes second_bits = splat(test.second_bits);
  const Bytes second = splat(test.second_value);
  return first_marked(from, to, [&](const char* at) {
    Bytes here = load_block(at);
    Bytes there = load_block(at + test.second_offset);
    if constexpr (Bits) {
      here |= first_bits;
      there |= second_bits;
    }
    return (here == first) & (there == second);
  });
}

}  // namespace varlok::block

#endif  // VARLOK_BASE_BYTE_BLOCK_H
