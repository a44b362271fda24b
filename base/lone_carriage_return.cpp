// The lone carriage return test (see lone_carriage_return.h).
//
//   "xy\rz": at position 2 a carriage return, at 3 no newline  ->  lone
//
// Tests: tests/base/lone_carriage_return_test.cpp.
#include "base/lone_carriage_return.h"

#include <cstddef>
#include <cstring>

#include "base/byte_block.h"

namespace varlok {
namespace {

block::Bytes splat(char c) {
  block::Bytes b;
  std::memset(&b, c, sizeof b);
  return b;
}

// Byte i set where position i of the block at p is a lone carriage return;
// reads p[0] to p[16].
block::Bytes lone_in_block(const char* p) {
  return (block::load_block(p) == splat('\r')) & ~(block::load_block(p + 1) == splat('\n'));
}

}  // namespace

bool has_lone_carriage_return(const char* from, const char* to) {
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  // A block of positions needs the byte after its last one too.
  for (; to - from > 4 * kStep; from += 4 * kStep) {
    const block::Bytes lone = lone_in_block(from) | lone_in_block(from + kStep) |
                              lone_in_block(from + 2 * kStep) | lone_in_block(from + 3 * kStep);
    if (block::mask_bits(lone) != 0) return true;
  }
  for (; to - from > 1; ++from) {
    if (from[0] == '\r' && from[1] != '\n') return true;
  }
  return false;
}

}  // namespace varlok
