// The one-byte finder (see byte_finder.h).
//
// Tests: tests/selection/candidate_finders_test.cpp.
#include "selection/byte_finder.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/find_byte.h"
#include "base/wide_lanes.h"

namespace varlok {

ByteFinder::ByteFinder(unsigned char byte, unsigned char free_bits, bool fold) {
  // The free bits are cleared first, so that a letter whose eighth bit is set but free is still
  // recognised; setting 0x20 then lets one range test cover both cases.
  const auto letter = static_cast<unsigned char>((byte & ~free_bits) | 0x20);
  free_bits_ =
      static_cast<unsigned char>(free_bits | (fold && letter >= 'a' && letter <= 'z' ? 0x20 : 0));
  value_ = static_cast<unsigned char>(byte | free_bits_);
  std::size_t forms = 0;
  // Counting up from 1 keeps NUL out and puts a capital before its small letter: 'z' under fold
  // has free bits 0x20 and value 0x7A, which gives "Zz". The bound leaves the last element as the
  // terminator that strpbrk needs.
  for (unsigned b = 1; b < 256 && forms < sizeof forms_ - 1; ++b) {
    if ((b | free_bits_) == value_) forms_[forms++] = static_cast<char>(b);
  }
}

bool ByteFinder::in_text(const char* text) const {
  // Two forms (a letter under -i) cost less as two strchr than as one
  // strpbrk, the capital first: an index holds its names in capitals.
  if (forms_[1] == '\0') return std::strchr(text, forms_[0]) != nullptr;
  if (forms_[2] == '\0') {
    return std::strchr(text, forms_[0]) != nullptr || std::strchr(text, forms_[1]) != nullptr;
  }
  return std::strpbrk(text, forms_) != nullptr;
}

bool ByteFinder::passes(const char* at, const char* begin, const char* end,
                        bool carriage_returns) const {
  const char* const beside = at + neighbour_offset_;
  // With an offset of 1 or -1 the neighbour lies at most one byte outside the stretch, so
  // comparing with end for equality is enough.
  if (beside < begin || beside == end) return true;
  const auto c = static_cast<unsigned char>(*beside);
  return (carriage_returns && c == '\r') || in_runs(neighbour_, c);
}

const char* ByteFinder::find(const char* begin, const char* end, bool carriage_returns) const {
  // The choice is made once here, so that without a neighbour test counts is constantly true and
  // costs nothing per hit.
  return neighbour_offset_ == 0 ? find<false>(begin, end, carriage_returns)
                                : find<true>(begin, end, carriage_returns);
}

template <bool Neighbour>
const char* ByteFinder::find(const char* begin, const char* end, bool carriage_returns) const {
  const auto counts = [&](const char* at) {
    return !Neighbour || passes(at, begin, end, carriage_returns);
  };
  if (free_bits_ == 0) {
    const char* at = find_byte(begin, end, value_);
    while (at != end && !counts(at)) at = find_byte(at + 1, end, value_);
    return at;
  }
  if (wide_) {
    const char* at = find_masked_byte_wide(begin, end, free_bits_, value_);
    while (at != end && !counts(at)) at = find_masked_byte_wide(at + 1, end, free_bits_, value_);
    return at;
  }
  const block::Bytes bits = block::splat(free_bits_);
  const block::Bytes value = block::splat(value_);
  const char* at = begin;
  for (;;) {
    const block::Hits group = block::first_marked(
        at, end, [&](const char* p) { return (block::load_block(p) | bits) == value; });
    at = group.from;
    if (group.bits == 0) break;
    // Hits are taken from the lowest bit up, so the first one that counts is the earliest in the
    // stretch; when none does, the search resumes after the whole group.
    for (std::uint64_t hits = group.bits; hits != 0; hits &= hits - 1) {
      const char* const hit = at + std::countr_zero(hits);
      if (counts(hit)) return hit;
    }
    at += group.span;
  }
  // What the block search left over is tested byte by byte under the same two conditions.
  for (; at != end; ++at) {
    if ((static_cast<unsigned char>(*at) | free_bits_) == value_ && counts(at)) return at;
  }
  return end;
}

}  // namespace varlok
