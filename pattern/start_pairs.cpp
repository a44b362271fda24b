// The start pairs (see start_pairs.h).
//
// Tests: tests/pattern/start_pairs_test.cpp.
#include "pattern/start_pairs.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/byte_block.h"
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

const char* find_start_pair(const StartPairs& pairs, const char* from, const char* to) {
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  for (; to - from > kStep; from += kStep) {
    const std::uint32_t both =
        block::mask_bits(lanes_in_runs(pairs.first, from) & lanes_in_runs(pairs.second, from + 1));
    if (both != 0) return from + std::countr_zero(both);
  }
  for (; to - from >= 2; ++from) {
    if (in_runs(pairs.first, static_cast<unsigned char>(from[0])) &&
        in_runs(pairs.second, static_cast<unsigned char>(from[1]))) {
      return from;
    }
  }
  return to;
}

}  // namespace varlok
