// The recogniser (see recogniser.h): its tables, built from the program, and
// the pass over a subject.
//
//   "a*b": state 0 the closure (stays on "a", passable), state 1 OP_CHAR b
//   (steps on "b"), state 2 OP_END. Subject "xab": live {0,1} at every
//   boundary; "b" steps state 1 to 2, the end state: a match.
//
// Tests: tests/pattern/recogniser_differential_test.cpp.
#include "pattern/recogniser.h"

#include <cstdint>

namespace varlok {
namespace {

// Boundary context bits: the subject's start, a word character before, and
// the kind of the byte after.
constexpr unsigned kAtStart = 1;
constexpr unsigned kWordBefore = 2;
constexpr unsigned kKindShift = 2;
constexpr unsigned kContexts = 16;
enum ByteKind : unsigned char { kOtherByte = 0, kWordByte = 1, kTerminator = 2 };

// True when the one-character instruction at ap accepts byte c.
bool item_accepts(const unsigned char* ap, unsigned char c) {
  if (c == '\0') return false;
  switch (ap[0]) {
    case OP_CHAR:
      return c == ap[1];
    case OP_ANY:
      return true;
    default:  // OP_CLASS, OP_NCLASS
      return class_has(ap + 1, c) == (ap[0] == OP_CLASS);
  }
}

// True when the zero-width test op holds at a boundary of context ctx.
bool test_holds(unsigned char op, unsigned ctx) {
  const bool start = (ctx & kAtStart) != 0;
  const bool word_before = (ctx & kWordBefore) != 0;
  const unsigned after = ctx >> kKindShift;
  switch (op) {
    case OP_BOL:
      return start;
    case OP_EOL:
      return after == kTerminator;
    case OP_WORD_BEGIN:
      return !word_before && after == kWordByte;
    default:  // OP_WORD_END
      return word_before && after != kWordByte;
  }
}

unsigned char byte_kind(unsigned char c) {
  if (c == '\0') return kTerminator;
  return is_word_char(c) ? kWordByte : kOtherByte;
}

// The pass, with the passable mask of each boundary looked up by its
// context, or (ContextFree) the same one everywhere.
template <bool ContextFree>
int run(const RecogniserTables& t, const unsigned char* s) {
  unsigned char c = *s;
  if (c == '\0' && !t.bol_led) return 0;  // no start at the end
  std::uint64_t live = 1;
  unsigned before = kAtStart;
  for (;;) {
    const std::uint64_t pass =
        ContextFree ? t.passable[0] : t.passable[before | unsigned{t.kind[c]} << kKindShift];
    live |= ((live & pass) + pass) ^ pass;
    if ((live & t.end_state) != 0) return 1;
    if (c == '\0') return 0;
    const RecogniserByte& m = t.bytes[c];
    live = ((live & m.step) << 1) | (live & m.stay);
    if constexpr (!ContextFree) before = (t.kind[c] & kWordByte) != 0 ? kWordBefore : 0;
    c = *++s;
    live |= c != '\0' ? 1u : 0u;  // a new start at every character
  }
}

}  // namespace

bool build_recogniser_tables(const unsigned char* program, const unsigned char* byte_map,
                             RecogniserTables& t) {
  t = RecogniserTables{};
  t.bol_led = program[0] == OP_BOL;
  for (unsigned b = 0; b < 256; ++b) {
    t.kind[b] = byte_kind(byte_map != nullptr ? byte_map[b] : static_cast<unsigned char>(b));
  }
  unsigned state = 0;
  for (const unsigned char* ap = program;; ap += instruction_size(ap)) {
    const unsigned char op = ap[0];
    if (op == OP_GROUP_BEGIN || op == OP_GROUP_END) continue;
    const std::uint64_t bit = std::uint64_t{1} << state;
    if (op == OP_END) {
      t.end_state = bit;
      break;
    }
    if (state + 1 == kRecogniserStates) return false;  // no state left for OP_END
    const bool closure = op == OP_CLOSURE;
    const unsigned char* item = closure ? ap + 1 : ap;
    if (atom_size(item[0]) != 0) {
      for (unsigned b = 1; b < 256; ++b) {
        const unsigned char read = byte_map != nullptr ? byte_map[b] : static_cast<unsigned char>(b);
        if (!item_accepts(item, read)) continue;
        (closure ? t.bytes[b].stay : t.bytes[b].step) |= bit;
      }
    }
    for (unsigned ctx = 0; ctx < kContexts; ++ctx) {
      if (closure || (atom_size(op) == 0 && test_holds(op, ctx))) t.passable[ctx] |= bit;
    }
    ++state;
  }
  t.context_free = true;
  for (unsigned ctx = 1; ctx < kContexts; ++ctx) {
    if (t.passable[ctx] != t.passable[0]) t.context_free = false;
  }
  return true;
}

void set_recogniser_byte_map(const unsigned char* map) {
  recogniser_byte_map = map;
  derive_program_facts();
}

int recognise(const char* subject) {
  const RecogniserTables& t = program_facts.recogniser;
  const auto* s = reinterpret_cast<const unsigned char*>(subject);
  return t.context_free ? run<true>(t, s) : run<false>(t, s);
}

}  // namespace varlok
