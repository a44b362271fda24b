// The start pairs (see start_pairs.h).
//
// Tests: tests/pattern/start_pairs_test.cpp.
#include "pattern/start_pairs.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/byte_block.h"
#include "base/byte_runs.h"
#include "pattern/state_set.h"

namespace varlok {
namespace {

constexpr unsigned kContexts = 16;
using WideStates = StateSet<kRecogniserWords>;

// The bytes (other than NUL) that a live state of live takes.
void taken_by(const RecogniserTables& t, const WideStates& live, bool (&set)[256]) {
  for (unsigned b = 0; b < 256; ++b) set[b] = b != 0 && takes_byte(live, t.moves[b]);
}

}  // namespace

StartPairs derive_start_pairs(const RecogniserTables& t) {
  StartPairs pairs{};
  std::uint64_t any_pass[kRecogniserWords] = {};
  WideStates at_start{};  // live where a match starts, at any boundary
  WideStates start{};
  start.word(0) = 1;
  for (unsigned ctx = 0; ctx < kContexts; ++ctx) {
    for (std::size_t i = 0; i < kRecogniserWords; ++i) any_pass[i] |= t.passable[ctx][i];
    add_states(at_start, pass_boundary(start, t.passable[ctx]));
  }
  if (has_state(at_start, t.end_word, t.end_bit)) return pairs;  // a match may take no byte
  bool first[256];
  taken_by(t, at_start, first);
  WideStates after_first{};
  for (unsigned b = 1; b < 256; ++b) {
    if (first[b]) add_states(after_first, after_byte(at_start, t.moves[b]));
  }
  after_first = pass_boundary(after_first, any_pass);
  if (has_state(after_first, t.end_word, t.end_bit)) return pairs;  // or only one
  bool second[256];
  taken_by(t, after_first, second);
  // More values than this pass too many positions to pay.
  constexpr unsigned kMostValues = 32;
  pairs.active = hold_as_runs(first, ByteRuns::kRuns, kMostValues, pairs.first) &&
                 hold_as_runs(second, ByteRuns::kRuns, kMostValues, pairs.second);
  return pairs;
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
