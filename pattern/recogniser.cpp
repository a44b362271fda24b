// The recogniser (see recogniser.h): its tables, built from the program, the
// pass over a subject, and for a program of several words of states the
// pass through the step cache.
//
// Why a cache for the long programs: the pass over the words costs each
// byte all of the set's words, so a set that stays large over a line (the
// live states of "aa*" 150 times grow for 150 bytes of "a") costs eight
// words a byte. Stepping only the words that hold live states would still
// cost their number; a known step from the cache costs one table read
// whatever it is (micro_pattern: 2221 ns the pass over the words, 308 ns
// through the cache, 82 ns a program of ten on the same 250 "a").
//
//   "a*b": state 0 the closure (stays on "a", passable), state 1 OP_CHAR b
//   (steps on "b"), state 2 OP_END. Subject "xab": live {0,1} at every
//   boundary; "b" steps state 1 to 2, the end state: a match.
//
// Tests: tests/pattern/recogniser_differential_test.cpp.
#include "pattern/recogniser.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/path_counters.h"
#include "pattern/instruction_rules.h"
#include "pattern/match_starts.h"
#include "pattern/state_set.h"
#include "pattern/step_cache.h"

namespace varlok {
namespace {

// Boundary context bits: the subject's start, a word character before, and
// the kind of the byte after.
constexpr unsigned kAtStart = 1;
constexpr unsigned kWordBefore = 2;
constexpr unsigned kKindShift = 2;

Boundary boundary_of(unsigned ctx) {
  return {(ctx & kAtStart) != 0, (ctx & kWordBefore) != 0,
          static_cast<ByteKind>(ctx >> kKindShift)};
}

// The context a byte leaves for the boundary after it: a word character
// before, or not.
unsigned context_after(const RecogniserTables& t, unsigned char byte) {
  return (t.kind[byte] & kWordByte) != 0 ? kWordBefore : 0;
}

template <std::size_t W>
bool holds_end(const StateSet<W>& live, const RecogniserTables& t) {
  return has_state(live, t.end_word, t.end_bit);
}

// The first start byte or terminator from s on.
const unsigned char* next_start(const RecogniserTables& t, const unsigned char* s) {
  while (t.starts[*s] == 0) ++s;
  return s;
}

// Where nothing is live and the byte at s is not a start byte: the next
// start byte after it, or null when no match can start any more, since the
// terminator comes first or the program has no start past the first
// position.
inline const unsigned char* skip_to_start(const RecogniserTables& t, const unsigned char* s) {
  if (!t.later_starts) return nullptr;
  if (t.few_starts[0] != '\0') {
    const char* const from = reinterpret_cast<const char*>(s + 1);
    const char* const hit = t.few_starts[1] == '\0' ? std::strchr(from, t.few_starts[0])
                                                    : std::strpbrk(from, t.few_starts);
    return reinterpret_cast<const unsigned char*>(hit);  // null: the terminator came first
  }
  return next_start(t, s + 1);
}

// The pass over W words of states, with the passable mask of each boundary
// looked up by its context, or (ContextFree) the same one everywhere, from
// s in the subject that starts at subject, with live the states live there
// (the start state among them).
template <std::size_t W, bool ContextFree>
int run(const RecogniserTables& t, const unsigned char* subject, const unsigned char* s,
        StateSet<W> live = start_state<W>()) {
  unsigned char c = *s;
  if (c == '\0' && !t.bol_led) return 0;  // no start at the end
  unsigned before = s == subject ? kAtStart : context_after(t, s[-1]);
  for (;;) {
    const StateSet<W> entering = live;
    live = pass_boundary(
        live, ContextFree ? t.passable[0] : t.passable[before | unsigned{t.kind[c]} << kKindShift]);
    if (holds_end(live, t)) return 1;
    if (c == '\0') return 0;
    live = after_byte(live, t.moves[c]);
    const unsigned char taken = c;
    c = *++s;
    if (!any_state(live) && t.starts[c] == 0) {
      s = skip_to_start(t, s);
      if (s == nullptr) return 0;
      c = *s;
    }
    if constexpr (!ContextFree) before = context_after(t, s[-1]);
    live.word(0) |= c != '\0' ? 1u : 0u;  // a new start at every character
    if constexpr (ContextFree) {
      // The byte took the live states back to what they were before it,
      // so every further byte of its run does too: on to the run's last
      // byte, which is taken as usual.
      if (c == taken && same_states(live, entering)) {
        while (s[1] == c) ++s;
      }
    }
  }
}

// Notes that the step cache was full, and gives it up when it keeps
// filling while few bytes are read per step it learns.
void note_cache_full() {
  StepCache& k = recogniser_cache;
  ++k.fills;
  const std::uint64_t bytes = k.bytes_read - k.bytes_at_fill;
  const std::uint64_t learned = k.learned - k.learned_at_fill;
  k.poor_fills = bytes < StepCache::kBytesPerEntry * learned ? k.poor_fills + 1 : 0;
  if (k.poor_fills >= StepCache::kPoorFills) k.given_up = true;
  k.bytes_at_fill = k.bytes_read;
  k.learned_at_fill = k.learned;
  empty_step_cache();
}

// The step from the cache entry at row on byte c, worked out by the pass's
// own rules and kept: the start state joins at every character, and at the
// terminator only at the first position of a program led by OP_BOL; the
// boundary before c passes states on in its context, and holds the end
// state (a match), or, at the terminator, gives no match; else c moves the
// states, and the step leads to the entry of the set that gives, with the
// context c leaves. When the cache is full it is emptied first, and row
// means nothing after.
template <std::size_t W>
[[gnu::noinline]] std::uint32_t learn_step(const RecogniserTables& t, std::uint32_t row,
                                           unsigned char c) {
  StepCache& k = recogniser_cache;
  const unsigned before = k.context[row / k.classes];
  StateSet<W> live = states_at<W>(entry_set(row));
  live.word(0) |= c != '\0' || (before == kAtStart && t.bol_led) ? 1u : 0u;
  live = pass_boundary(live, t.passable[before | unsigned{t.kind[c]} << kKindShift]);
  std::uint32_t step = kStepNoMatch;
  if (holds_end(live, t)) {
    step = kStepMatch;
  } else if (c != '\0') {
    live = after_byte(live, t.moves[c]);
    const unsigned after = t.context_free ? 0 : context_after(t, c);
    step = find_or_add_entry(live.data(), after);
    if (step == kStepUnknown) {
      // Full: the entry at row goes with the rest, so the step is not kept.
      note_cache_full();
      return find_or_add_entry(live.data(), after);
    }
  }
  k.steps[row + t.byte_class[c]] = step;
  ++k.learned;
  count_path(Path::learned_steps);
  return step;
}

// The pass through the step cache: one table read a byte where the step is
// known. Where no state is live, it skips as the pass over the words does.
template <std::size_t W>
[[gnu::noinline]] int run_cached(const RecogniserTables& t, const unsigned char* const subject) {
  StepCache& k = recogniser_cache;
  const std::uint32_t* const steps = k.steps;
  // Steps below this one lead to an entry with nothing live.
  const std::uint32_t idle_end = entry_row(kFixedEntries - 1);
  const unsigned char* s = subject;
  const unsigned char* last = s;  // the furthest byte read, for the cache's count
  std::uint32_t at = entry_row(kFirstPositionEntry);
  int result = 0;
  for (;;) {
    const unsigned char c = *s;
    std::uint32_t next = steps[at + t.byte_class[c]];
    if (next >= kStepNoMatch) {
      if (next == kStepUnknown) {
        next = learn_step<W>(t, at, c);
        // The entry at may have gone with a full cache, and a row now
        // holds another: no run is crossed on a step just learned.
        at = kStepUnknown;
      }
      if (next >= kStepNoMatch) {
        result = next == kStepMatch ? 1 : 0;
        last = s;
        break;
      }
    }
    ++s;
    if (next < idle_end) {
      if (t.starts[*s] == 0) {
        last = s;
        s = skip_to_start(t, s);
        if (s == nullptr) break;
        const bool word_before = !t.context_free && context_after(t, s[-1]) == kWordBefore;
        next = entry_row(word_before ? kIdleAfterWordEntry : kIdleEntry);
      }
    } else if (next == at) {
      // A step back to the same entry: every further byte of the run of c
      // takes it too, so on to the run's end.
      while (*s == c) ++s;
    }
    at = next;
  }
  const auto bytes = static_cast<std::uint64_t>(last - subject) + 1;
  k.bytes_read += bytes;
  count_path(Path::cached_bytes, bytes);
  return result;
}

// The pass for a program of more than one word of states: through the step
// cache, unless the program gave it up. Kept out of line so that the
// one-word pass, inlined where it is asked, stays as lean as it is.
[[gnu::noinline]] int run_several_words(const RecogniserTables& t, const unsigned char* s) {
  if (!recogniser_cache.ready) lay_out_step_cache(t.words, t.classes);
  return with_word_count(t.words, [&](auto words) {
    constexpr std::size_t kWords = decltype(words)::value;
    if (!recogniser_cache.given_up) return run_cached<kWords>(t, s);
    return t.context_free ? run<kWords, true>(t, s, s) : run<kWords, false>(t, s, s);
  });
}

// Fills t.classes and t.byte_class (program.h): each byte is compared with
// the first byte of each class found so far.
void note_byte_classes(RecogniserTables& t) {
  unsigned char first_of[256];
  first_of[0] = 0;
  t.byte_class[0] = 0;
  t.classes = 1;
  for (unsigned b = 1; b < 256; ++b) {
    unsigned found = t.classes;
    for (unsigned k = 1; k < t.classes && found == t.classes; ++k) {
      const unsigned r = first_of[k];
      if ((t.context_free || t.kind[r] == t.kind[b]) &&
          std::memcmp(t.moves[r], t.moves[b], t.words * sizeof t.moves[0][0]) == 0) {
        found = k;
      }
    }
    if (found == t.classes) first_of[t.classes++] = static_cast<unsigned char>(b);
    t.byte_class[b] = static_cast<unsigned char>(found);
  }
}

// Fills t.starts. A match starts at a position past the first only when the
// start state, passed on by that boundary, takes the byte there, or reaches
// the end state at once; the terminator is never a start.
template <std::size_t W>
void note_start_bytes(RecogniserTables& t) {
  StateSet<W> from_start{};  // live after the start state's first boundary
  bool start_matches = false;
  for (unsigned ctx = 0; ctx < kBoundaryContexts; ++ctx) {
    if ((ctx & kAtStart) != 0 || ctx >> kKindShift == kTerminator) continue;
    const StateSet<W> live = pass_boundary(start_state<W>(), t.passable[ctx]);
    start_matches = start_matches || holds_end(live, t);
    add_states(from_start, live);
  }
  unsigned count = 0;  // the start bytes other than the terminator
  for (unsigned b = 0; b < 256; ++b) {
    t.starts[b] = b == 0 || start_matches || takes_byte(from_start, t.moves[b]) ? 1 : 0;
    if (b == 0 || t.starts[b] == 0) continue;
    if (count < sizeof t.few_starts - 1) t.few_starts[count] = static_cast<char>(b);
    ++count;
  }
  t.later_starts = count > 0;
  t.few_starts[count < sizeof t.few_starts ? count : 0] = '\0';
}

// Fills t.first_start_matches: the start state, passed on by the first
// boundary, holds the end state in every context that boundary can have.
// Only a program led by OP_BOL is tried in an empty subject.
template <std::size_t W>
void note_first_start(RecogniserTables& t) {
  t.first_start_matches = true;
  for (unsigned ctx = kAtStart; ctx < kBoundaryContexts; ctx += 4) {
    const unsigned after = ctx >> kKindShift;
    if (after > kTerminator || (after == kTerminator && !t.bol_led)) continue;
    const StateSet<W> live = pass_boundary(start_state<W>(), t.passable[ctx]);
    t.first_start_matches = t.first_start_matches && holds_end(live, t);
  }
}

}  // namespace

bool build_recogniser_tables(const unsigned char* program, const unsigned char* byte_map,
                             RecogniserTables& t) {
  // The states first, for the words they take: only those words of each
  // table are cleared, filled and read.
  unsigned states = 0;
  for (const unsigned char* ap = program;; ap += instruction_size(ap)) {
    const InstructionKind kind = kind_of(ap[0]);
    if (kind == InstructionKind::group) continue;
    // An instruction that is not a fixed set of bytes or a test.
    if (kind == InstructionKind::reference || kind == InstructionKind::invalid) return false;
    if (++states > kRecogniserStates) return false;
    if (kind == InstructionKind::end) break;
  }
  t.words = std::bit_ceil((states + 63) / 64);  // of 1, 2, 4, 8 and 16, the fewest that hold them
  for (auto& moves : t.moves) std::memset(moves, 0, t.words * sizeof moves[0]);
  std::memset(t.passable, 0, sizeof t.passable);
  t.bol_led = program[0] == OP_BOL;
  const auto read = [byte_map](unsigned b) {
    return byte_map != nullptr ? byte_map[b] : static_cast<unsigned char>(b);
  };
  for (unsigned b = 0; b < 256; ++b) t.kind[b] = byte_kind(read(b));
  unsigned state = 0;
  for (const unsigned char* ap = program;; ap += instruction_size(ap)) {
    const InstructionKind kind = kind_of(ap[0]);
    if (kind == InstructionKind::group) continue;
    const unsigned word = state / 64;
    const std::uint64_t bit = std::uint64_t{1} << (state % 64);
    if (kind == InstructionKind::end) {
      t.end_word = word;
      t.end_bit = bit;
      break;
    }
    const bool closure = kind == InstructionKind::closure;
    const unsigned char* item = closure ? ap + 1 : ap;
    if (kind_of(item[0]) == InstructionKind::item) {
      for (unsigned b = 1; b < 256; ++b) {
        if (item_accepts(item, read(b))) t.moves[b][word][closure ? 1 : 0] |= bit;
      }
    }
    for (unsigned ctx = 0; ctx < kBoundaryContexts; ++ctx) {
      if (closure || (kind == InstructionKind::test && test_holds(ap[0], boundary_of(ctx)))) {
        t.passable[ctx][word] |= bit;
      }
    }
    ++state;
  }
  t.context_free = true;
  for (unsigned ctx = 1; ctx < kBoundaryContexts; ++ctx) {
    if (std::memcmp(t.passable[ctx], t.passable[0], sizeof t.passable[0]) != 0) {
      t.context_free = false;
    }
  }
  t.classes = 0;
  if (t.words > 1) note_byte_classes(t);
  reset_step_cache();  // laid out again for these tables at the first pass
  with_word_count(t.words, [&t](auto words) {
    note_start_bytes<decltype(words)::value>(t);
    note_first_start<decltype(words)::value>(t);
  });
  return true;
}

void set_recogniser_byte_map(const unsigned char* map) {
  recogniser_byte_map = map;
  derive_program_facts();
}

int recognise(const char* subject) {
  const RecogniserTables& t = program_facts.recogniser;
  if (t.first_start_matches) return t.bol_led || *subject != '\0' ? 1 : 0;
  const auto* s = reinterpret_cast<const unsigned char*>(subject);
  if (t.words != 1) return run_several_words(t, s);
  return t.context_free ? run<1, true>(t, s, s) : run<1, false>(t, s, s);
}

int recognise_from_literal(const char* subject, const char* place, bool literal_there) {
  const ProgramFacts& facts = program_facts;
  const RecogniserTables& t = facts.recogniser;
  const auto* s = reinterpret_cast<const unsigned char*>(subject);
  const auto* from = reinterpret_cast<const unsigned char*>(place);
  StateSet<1> live = start_state<1>();
  if (literal_there && facts.literal_states != 0) {
    // On past the literal, with the states it leaves live; at the
    // terminator no start joins them, and only its boundary is left.
    from += facts.literal.length;
    live.only = facts.literal_states;
    if (*from == '\0') {
      const unsigned after = context_after(t, from[-1]) | unsigned{kTerminator} << kKindShift;
      return holds_end(pass_boundary(live, t.passable[t.context_free ? 0 : after]), t) ? 1 : 0;
    }
    live.only |= 1u;
  }
  return t.context_free ? run<1, true>(t, s, from, live) : run<1, false>(t, s, from, live);
}

}  // namespace varlok
