// A set of the recogniser's states, one bit per state in W 64-bit words:
// state k is bit k % 64 of word k / 64. The recogniser's per-byte work is
// the three operations here, so a program of up to 64 states costs one word
// of each and a longer one a word more per 64 states; a longer one's step
// cache (step_cache.h) works each of its steps out once with them.
//
//   W = 2: state 64 is bit 0 of word 1; shifted_one(state 63) is state 64
//
// Tests: tests/pattern/recogniser_differential_test.cpp, through the
// recogniser, with programs of one word and of several.
#ifndef VARLOK_PATTERN_STATE_SET_H
#define VARLOK_PATTERN_STATE_SET_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace varlok {

template <std::size_t W>
struct StateSet {
  std::uint64_t words[W];
  std::uint64_t& word(std::size_t i) { return words[i]; }
  std::uint64_t word(std::size_t i) const { return words[i]; }
  const std::uint64_t* data() const { return words; }
};

// One word as a plain scalar: a set that holds no array keeps the pass of
// the one-word programs free of a stack-protector check.
template <>
struct StateSet<1> {
  std::uint64_t only;
  std::uint64_t& word(std::size_t) { return only; }
  std::uint64_t word(std::size_t) const { return only; }
  const std::uint64_t* data() const { return &only; }
};

// The W words at p.
template <std::size_t W>
inline StateSet<W> states_at(const std::uint64_t* p) {
  StateSet<W> s;
  for (std::size_t i = 0; i < W; ++i) s.word(i) = p[i];
  return s;
}

template <std::size_t W>
inline bool any_state(const StateSet<W>& s) {
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < W; ++i) any |= s.word(i);
  return any != 0;
}

template <std::size_t W>
inline bool same_states(const StateSet<W>& a, const StateSet<W>& b) {
  std::uint64_t differ = 0;
  for (std::size_t i = 0; i < W; ++i) differ |= a.word(i) ^ b.word(i);
  return differ == 0;
}

// True when state bit of word is in s.
template <std::size_t W>
inline bool has_state(const StateSet<W>& s, unsigned word, std::uint64_t bit) {
  return (s.word(word) & bit) != 0;
}

template <std::size_t W>
inline void add_states(StateSet<W>& to, const StateSet<W>& from) {
  for (std::size_t i = 0; i < W; ++i) to.word(i) |= from.word(i);
}

// True when a live state takes the byte whose masks are at moves (below).
template <std::size_t W>
inline bool takes_byte(const StateSet<W>& live, const std::uint64_t (*moves)[2]) {
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < W; ++i) any |= live.word(i) & (moves[i][0] | moves[i][1]);
  return any != 0;
}

// A byte's move, by its masks, word i of each at moves[i]: each live state
// in the step mask (moves[i][0]) goes one state on, each live state in the
// stay mask (moves[i][1]) keeps its place. The shift by one crosses words
// as the top bit of word i, state 64 i + 63, becoming bit 0 of word i + 1.
template <std::size_t W>
inline StateSet<W> after_byte(const StateSet<W>& live, const std::uint64_t (*moves)[2]) {
  StateSet<W> next;
  std::uint64_t carried = 0;  // the top bit of the word below, moved on
  for (std::size_t i = 0; i < W; ++i) {
    const std::uint64_t stepping = live.word(i) & moves[i][0];
    next.word(i) = (stepping << 1) | carried | (live.word(i) & moves[i][1]);
    carried = stepping >> 63;
  }
  return next;
}

// The live states once a boundary has passed them on through the states
// pass lets through without a character: a run of such states, from a live
// one, is crossed at once by the carry of one addition, (live & pass) +
// pass, whose bits that differ from pass are the run and the state after
// it. Over several words it is a long addition: a run that reaches the top
// of word i carries out of it, and that carry is added into word i + 1,
// where it runs on through the passable states there.
template <std::size_t W>
inline StateSet<W> pass_boundary(const StateSet<W>& live, const std::uint64_t* pass) {
  StateSet<W> out;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < W; ++i) {
    const std::uint64_t entering = live.word(i) & pass[i];
    const std::uint64_t partial = entering + pass[i];
    const std::uint64_t sum = partial + carry;
    carry =
        static_cast<std::uint64_t>(partial < entering) | static_cast<std::uint64_t>(sum < partial);
    out.word(i) = live.word(i) | (sum ^ pass[i]);
  }
  return out;
}

// f(std::integral_constant<std::size_t, W>{}) for the word count words,
// one of 1, 2, 4, 8 and 16, so that f works on sets of exactly that size.
template <typename F>
inline auto with_word_count(unsigned words, F f) {
  switch (words) {
    case 1:
      return f(std::integral_constant<std::size_t, 1>{});
    case 2:
      return f(std::integral_constant<std::size_t, 2>{});
    case 4:
      return f(std::integral_constant<std::size_t, 4>{});
    case 8:
      return f(std::integral_constant<std::size_t, 8>{});
    default:
      return f(std::integral_constant<std::size_t, 16>{});
  }
}

}  // namespace varlok

#endif  // VARLOK_PATTERN_STATE_SET_H
