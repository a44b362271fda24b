// The required bytes (see required_bytes.h).
//
// Tests: tests/pattern/required_bytes_test.cpp.
#include "pattern/required_bytes.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/byte_runs.h"
#include "pattern/match_starts.h"
#include "pattern/state_set.h"

namespace varlok {
namespace {

// More runs or values than these pass too many positions to pay.
constexpr unsigned kMostRuns = 4;
constexpr unsigned kMostValues = 8;

template <std::size_t W>
RequiredBytes derive(const RecogniserTables& t) {
  RequiredBytes required{};
  const MatchStarts<W> starts = match_starts<W>(t);
  // How many bytes each state that no boundary passes steps on.
  unsigned short takes[W * 64] = {};
  for (unsigned b = 1; b < 256; ++b) {
    for (std::size_t i = 0; i < W; ++i) {
      for (std::uint64_t bits = t.moves[b][i][0] & ~starts.passable[i]; bits != 0;
           bits &= bits - 1) {
        ++takes[i * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
      }
    }
  }
  std::size_t rarest = W * 64;
  for (std::size_t state = 0; state < W * 64; ++state) {
    if (takes[state] != 0 && (rarest == W * 64 || takes[state] < takes[rarest])) rarest = state;
  }
  if (rarest == W * 64) return required;
  const std::size_t word = rarest / 64;
  const std::uint64_t bit = std::uint64_t{1} << (rarest % 64);
  bool set[256];
  for (unsigned b = 0; b < 256; ++b) set[b] = b != 0 && (t.moves[b][word][0] & bit) != 0;
  required.active = hold_as_runs(set, kMostRuns, kMostValues, required.runs);
  required.leads = has_state(starts.live, static_cast<unsigned>(word), bit);
  return required;
}

}  // namespace

RequiredBytes derive_required_bytes(const RecogniserTables& t) {
  return with_word_count(t.words, [&t](auto words) { return derive<decltype(words)::value>(t); });
}

}  // namespace varlok
