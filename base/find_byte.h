// The first occurrence of a byte in a range, as a pointer that is the range's
// end when there is none: the form the line reader and the candidate
// finders want from memchr; and the start of the line around a position,
// which the line loop skips to.
//
//   find_byte(p, p + 5, '\n')   the newline in p[0..4], or p + 5
//   line_start(s, s + 3) on "A\nBC"   s + 2, the "B"
//
// Tests: tests/reading/line_reader_test.cpp, tests/listing/line_loop_test.cpp.
#ifndef VARLOK_BASE_FIND_BYTE_H
#define VARLOK_BASE_FIND_BYTE_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"

namespace varlok {

// The first c in [from, to), or to.
inline const char* find_byte(const char* from, const char* to, unsigned char c) {
  const void* hit = std::memchr(from, c, static_cast<std::size_t>(to - from));
  return hit != nullptr ? static_cast<const char*>(hit) : to;
}

// The start of the line that holds at: just past the last newline before
// it, but not before from. Looks back sixteen bytes at a time while that
// many lie between from and at, once the byte just before at is no newline
// (a candidate at a line's start, the usual case for some patterns).
inline const char* line_start(const char* from, const char* at) {
  if (at == from || at[-1] == '\n') return at;
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  const block::Bytes newlines = block::splat('\n');
  for (; at - from >= kStep; at -= kStep) {
    const std::uint32_t found = block::mask_bits(block::load_block(at - kStep) == newlines);
    if (found != 0) return at - kStep + std::bit_width(found);
  }
  while (at > from && at[-1] != '\n') --at;
  return at;
}

}  // namespace varlok

#endif  // VARLOK_BASE_FIND_BYTE_H
