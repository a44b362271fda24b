// The start pairs (see start_pairs.h).
//
// Tests: tests/pattern/start_pairs_test.cpp.
#include "pattern/start_pairs.h"

#include <cstddef>

#include "base/byte_runs.h"
#include "pattern/match_starts.h"
#include "pattern/state_set.h"

namespace varlok {
namespace {

// The bytes (other than NUL) that a live state of live takes.
template <std::size_t W>
void taken_by(const RecogniserTables& t, const StateSet<W>& live, bool (&set)[256]) {
  for (unsigned b = 0; b < 256; ++b) set[b] = b != 0 && takes_byte(live, t.moves[b]);
}

template <std::size_t W>
StartPairs derive(const RecogniserTables& t) {
  StartPairs pairs{};
  const MatchStarts<W> starts = match_starts<W>(t);
  const StateSet<W>& at_start = starts.live;
  if (has_state(at_start, t.end_word, t.end_bit)) return pairs;  // a match may take no byte
  bool first[256];
  taken_by(t, at_start, first);
  StateSet<W> after_first{};
  for (unsigned b = 1; b < 256; ++b) {
    if (first[b]) add_states(after_first, after_byte(at_start, t.moves[b]));
  }
  after_first = pass_boundary(after_first, starts.passable);
  if (has_state(after_first, t.end_word, t.end_bit)) return pairs;  // or only one
  bool second[256];
  taken_by(t, after_first, second);
  // More values than this pass too many positions to pay.
  constexpr unsigned kMostValues = 32;
  pairs.active = hold_as_runs(first, ByteRuns::kRuns, kMostValues, pairs.first) &&
                 hold_as_runs(second, ByteRuns::kRuns, kMostValues, pairs.second);
  return pairs;
}

}  // namespace

StartPairs derive_start_pairs(const RecogniserTables& t) {
  return with_word_count(t.words, [&t](auto words) { return derive<decltype(words)::value>(t); });
}

}  // namespace varlok
