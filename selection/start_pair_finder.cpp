// The start-pair finder (see start_pair_finder.h).
//
// Tests: tests/selection/candidate_finders_test.cpp.
#include "selection/start_pair_finder.h"

#include "base/byte_runs.h"
#include "base/wide_lanes.h"
#include "pattern/start_pairs.h"

namespace varlok {

StartPairFinder::StartPairFinder(const StartPairs& pairs) : pairs_(pairs) {
  pairs_.first.tables = nibble_tables(pairs_.first);
  pairs_.second.tables = nibble_tables(pairs_.second);
  past_carriage_returns_ = pairs_;
  ByteRuns& second = past_carriage_returns_.second;
  if (second.count == ByteRuns::kRuns) {
    past_carriage_returns_.active = false;
    return;
  }
  // A run of one value, in the form every run of the set is tested in.
  const auto value = static_cast<unsigned>(('\r' & second.mask[0]) | second.case_bit[0]);
  set_run(second, second.count, value, value);
  ++second.count;
  second.tables = nibble_tables(second);
}

const char* StartPairFinder::find(const char* begin, const char* end, bool carriage_returns) const {
  const StartPairs& pairs = carriage_returns ? past_carriage_returns_ : pairs_;
  if (!pairs.active) return begin;
  if (wide_) return find_run_pair_wide(pairs.first, pairs.second, begin, end);
  return find_start_pair(pairs, begin, end);
}

}  // namespace varlok
