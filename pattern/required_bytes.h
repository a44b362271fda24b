// The required bytes of a program: a small set of bytes of which every
// match takes one, so that a search over many lines at once can pass over
// the stretches that hold none of them, sixteen positions at a time, when
// the program has no required literal and its start pairs are common.
//
//   "[A-Z][A-Z]*[#%]": the bytes of [#%] (and their low seven bits' twins
//   from 128 on); in "AB.EXE\nX%\n" only the "%" at offset 8.
//
// Worked out from the recogniser's tables, so that the byte map (-i) is in
// them. The program is a straight line: a match passes every state, and a
// one-character item that is never passed without a character (not a
// closure) must take one of the bytes it accepts. Of those items, the one
// that accepts the fewest bytes gives the set.
//
// Tests: tests/pattern/required_bytes_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_PATTERN_REQUIRED_BYTES_H
#define VARLOK_PATTERN_REQUIRED_BYTES_H

#include "pattern/program.h"

namespace varlok {

RequiredBytes derive_required_bytes(const RecogniserTables& tables);

}  // namespace varlok

#endif  // VARLOK_PATTERN_REQUIRED_BYTES_H
