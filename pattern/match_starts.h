// Where a match of the program in the recogniser's tables can start: the
// start state, and the states it passes on to at a boundary of any context,
// with the states some boundary lets pass. The start pairs and the
// required bytes are both worked out from these.
//
//   "a*b": start {0}; at any start {0, 1} (the closure passes); passable
//   somewhere {0}
//
// Tests: tests/pattern/start_pairs_test.cpp,
// tests/pattern/required_bytes_test.cpp.
#ifndef VARLOK_PATTERN_MATCH_STARTS_H
#define VARLOK_PATTERN_MATCH_STARTS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "pattern/program.h"
#include "pattern/state_set.h"

namespace varlok {

// The boundary contexts the tables hold a passable mask for.
inline constexpr unsigned kBoundaryContexts =
    static_cast<unsigned>(std::extent_v<decltype(RecogniserTables::passable)>);

// Only the start state.
template <std::size_t W>
StateSet<W> start_state() {
  StateSet<W> s{};
  s.word(0) = 1;
  return s;
}

template <std::size_t W>
struct MatchStarts {
  StateSet<W> live;                // live where a match starts, at any boundary
  std::uint64_t passable[W] = {};  // the states some boundary lets pass
};

template <std::size_t W>
MatchStarts<W> match_starts(const RecogniserTables& t) {
  MatchStarts<W> starts{};
  for (unsigned ctx = 0; ctx < kBoundaryContexts; ++ctx) {
    for (std::size_t i = 0; i < W; ++i) starts.passable[i] |= t.passable[ctx][i];
    add_states(starts.live, pass_boundary(start_state<W>(), t.passable[ctx]));
  }
  return starts;
}

}  // namespace varlok

#endif  // VARLOK_PATTERN_MATCH_STARTS_H
