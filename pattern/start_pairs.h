// The start pairs of a program: the sets of first and second bytes of every
// match, so that a search over many lines at once can pass over the
// stretches that hold no such pair, sixteen positions at a time, and hand
// only the lines that do to the recogniser.
//
//   "[QXZ][0-9][A-Z]": first Q, X, Z; second 0-9. In "AQ.X7B\n" only the
//   pair "X7" at offset 3.
//
// Worked out from the recogniser's tables, so that the byte map (-i) is in
// them: the states live at a match's start, at any boundary, take the first
// byte; those they reach, passed on over any boundary, the second. That is
// a superset of what a match can take, which is all the search needs.
//
// Tests: tests/pattern/start_pairs_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_PATTERN_START_PAIRS_H
#define VARLOK_PATTERN_START_PAIRS_H

#include "base/byte_runs.h"
#include "pattern/program.h"

namespace varlok {

StartPairs derive_start_pairs(const RecogniserTables& tables);

// The first position p in [from, to - 1) with p[0] in first and p[1] in
// second, or to when there is none. Reads only bytes in [from, to).
inline const char* find_start_pair(const StartPairs& pairs, const char* from, const char* to) {
  return find_run_pair(pairs.first, pairs.second, from, to);
}

}  // namespace varlok

#endif  // VARLOK_PATTERN_START_PAIRS_H
