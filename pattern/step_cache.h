// The recogniser's cache of steps, for programs of more than one word of
// states: a lazily built automaton over the recogniser's own step. An entry
// is a set of live states and the context of the boundary after them (the
// subject's start, a word character before, or neither); for each byte
// class it holds the entry the next byte leads to, once a subject has asked
// for that step, or that the boundary before the byte reaches the end state
// (a match), or that the subject ended without one. A step that is known
// costs one table read, whatever the number of words; an unknown one is
// worked out by the recogniser's step (recogniser.cpp, from state_set.h)
// and kept.
//
//   "aa*" 150 times, then "b", on 250 "a" then "cb": the first line learns
//   about 150 entries, one per "a" while the live states grow; every later
//   line reads them back, one table read a byte.
//
// The storage is static and fixed: sets of states, rows of steps and a hash
// table of the sets, all in recogniser_cache (defined with the rest of the
// engine's state in program.cpp), nothing allocated. When an entry no
// longer fits, the cache is emptied and starts again from the entries it
// always holds. A program whose lines keep filling it (few bytes read per
// entry learned, several fills in a row) gives the cache up, and its lines
// go through the words of states byte by byte, the recogniser's plain pass;
// reset_step_cache() starts it afresh.
//
// Tests: tests/pattern/recogniser_differential_test.cpp.
#ifndef VARLOK_PATTERN_STEP_CACHE_H
#define VARLOK_PATTERN_STEP_CACHE_H

#include <cstddef>
#include <cstdint>

namespace varlok {

// A step's value: the row offset (in steps) of the entry it leads to, the
// entry's number times the program's byte classes, or one of these three,
// above every row.
inline constexpr std::uint32_t kStepNoMatch = 0xFFFFFFFDu;
inline constexpr std::uint32_t kStepMatch = 0xFFFFFFFEu;
inline constexpr std::uint32_t kStepUnknown = 0xFFFFFFFFu;

// The entries every fill starts with, by number, each with no state live
// (the start state joins in each step): after a byte that is not a word
// character (or after any byte, for a program without context tests),
// after a word character, and at the subject's first position.
inline constexpr unsigned kIdleEntry = 0;
inline constexpr unsigned kIdleAfterWordEntry = 1;
inline constexpr unsigned kFirstPositionEntry = 2;
inline constexpr unsigned kFixedEntries = 3;

// The cache's layout and counts, all put back to these values by a reset.
struct StepCacheState {
  bool ready = false;     // laid out for the program now in the recogniser's tables
  bool given_up = false;  // the program's lines go through the plain pass
  unsigned words = 0;     // words of each set
  unsigned classes = 0;
  unsigned capacity = 0;  // entries that fit, for these words and classes
  unsigned entries = 0;   // entries now held
  unsigned poor_fills = 0;
  std::uint64_t fills = 0;            // times it was emptied because it was full
  std::uint64_t learned = 0;          // steps worked out
  std::uint64_t bytes_read = 0;       // subject bytes read through the cache in all
  std::uint64_t bytes_at_fill = 0;    // bytes_read when it was last emptied
  std::uint64_t learned_at_fill = 0;  // learned then
};

struct StepCache : StepCacheState {
  static constexpr std::size_t kSetWords = std::size_t{12} * 1024;  // 96 KiB of sets of states
  static constexpr std::size_t kSteps = std::size_t{32} * 1024;     // 128 KiB of steps
  static constexpr unsigned kMostEntries = 4096;
  // The hash table, at most half full.
  static constexpr std::size_t kSlots = std::size_t{2} * kMostEntries;
  // Fills in a row, each with fewer than kBytesPerEntry subject bytes read
  // per entry learned, after which the cache is given up.
  static constexpr unsigned kPoorFills = 3;
  static constexpr std::size_t kBytesPerEntry = 10;

  std::uint16_t slots[kSlots];  // entry number + 1, or 0 for a free slot
  unsigned char context[kMostEntries];
  std::uint64_t sets[kSetWords];
  std::uint32_t steps[kSteps];
};
extern StepCache recogniser_cache;

// Empties the cache and forgets its layout and its counts; the next pass
// lays it out for the program then in the tables.
void reset_step_cache();

// Lays the cache out for sets of the given words and the given byte
// classes, and empties it.
void lay_out_step_cache(unsigned words, unsigned classes);

// Empties the cache down to its fixed entries (their sets empty, their
// steps unknown); the layout stays.
void empty_step_cache();

// The entry holding the set of words (cache.words of them) at states with
// the context, added with unknown steps if it is not there; kStepUnknown
// when it is not there and the cache is full.
std::uint32_t find_or_add_entry(const std::uint64_t* states, unsigned context);

// The entry's row offset in steps, and the set of the entry at a row.
inline std::uint32_t entry_row(unsigned entry) {
  return entry * recogniser_cache.classes;
}
inline const std::uint64_t* entry_set(std::uint32_t row) {
  return recogniser_cache.sets +
         std::size_t{row / recogniser_cache.classes} * recogniser_cache.words;
}

}  // namespace varlok

#endif  // VARLOK_PATTERN_STEP_CACHE_H
