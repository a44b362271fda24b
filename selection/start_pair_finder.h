// The candidate finder for a program without a required literal whose
// matches all begin with a pair of bytes from two small sets (the start
// pairs, pattern/start_pairs.h): the first place in a stretch of raw input
// where such a pair stands.
//
//   "[QXZ][0-9][A-Z]": in "A.EXE\nQ1X.ZIP\n"  ->  at "Q1"
//
// The reader drops carriage returns, so in the raw input a match's first
// byte stands before its second or before a carriage return: where
// carriage returns stand, a carriage return counts as a second byte too.
// When the second set has no run left for it, every position there is a
// candidate.
//
// Tests: tests/selection/candidate_finders_test.cpp.
#ifndef VARLOK_SELECTION_START_PAIR_FINDER_H
#define VARLOK_SELECTION_START_PAIR_FINDER_H

#include "base/wide_lanes.h"
#include "pattern/program.h"

namespace varlok {

class StartPairFinder {
 public:
  StartPairFinder() = default;
  explicit StartPairFinder(const StartPairs& pairs);

  // Makes find test 32 positions at once (base/wide_lanes.h), where the
  // processor has the wide forms; the plan chooses.
  void use_wide_lanes(bool wide) { wide_ = wide; }

  // The first position of [begin, end) where a pair starts, or end.
  const char* find(const char* begin, const char* end, bool carriage_returns) const;

 private:
  StartPairs pairs_{};
  // The same with a carriage return among the second bytes; not active
  // when the second set has no run left for it.
  StartPairs past_carriage_returns_{};
  bool wide_ = false;
};

}  // namespace varlok

#endif  // VARLOK_SELECTION_START_PAIR_FINDER_H
