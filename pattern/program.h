// The compiled pattern program and the engine's static state.
//
// A pattern is compiled (compile.cpp) into a byte program that the matcher
// (match.cpp) steps through without decoding: each instruction is one opcode
// byte followed by its operand bytes, and the opcode alone gives the size.
//
//   "ab*c"  ->  01 61  0C 01 62 00  01 63  00
//               CHAR a CLOSURE(CHAR b) CHAR c END
//
// A closure is OP_CLOSURE, one operand instruction (CHAR, ANY, CLASS or
// NCLASS) and an OP_END that makes the operand a one-instruction program of
// its own. A class carries a 16-byte bitmap of 7-bit codes; a byte of 128 or
// more uses the bit of its low seven bits.
//
// All engine state lives here, in static storage, so nothing is allocated
// while compiling or matching; the recogniser's step cache (step_cache.h) is
// defined with it in program.cpp. reset_pattern_engine() puts every item
// back to its start value; tests call it between cases.
//
// Tests: tests/pattern/program_test.cpp.
#ifndef VARLOK_PATTERN_PROGRAM_H
#define VARLOK_PATTERN_PROGRAM_H

#include <cstddef>
#include <cstdint>

#include "base/byte_runs.h"
#include "pattern/state_set.h"

namespace varlok {

enum Opcode : unsigned char {
  OP_END = 0,
  OP_CHAR = 1,
  OP_ANY = 2,
  OP_CLASS = 3,
  OP_NCLASS = 4,
  OP_BOL = 5,
  OP_EOL = 6,
  OP_GROUP_BEGIN = 7,
  OP_GROUP_END = 8,
  OP_WORD_BEGIN = 9,
  OP_WORD_END = 10,
  OP_BACKREF = 11,
  OP_CLOSURE = 12,
};

inline constexpr std::size_t kProgramSize = 1024;
inline constexpr std::size_t kClassBytes = 16;
inline constexpr int kMaxGroups = 9;
inline constexpr int kRegisterCount = 10;

// The compiled program; its first byte OP_END is the empty program.
extern unsigned char pattern_program[kProgramSize];
// 1 while pattern_program holds the program of a successful compile.
extern std::int16_t program_valid;
// Members of the class being compiled; all zero between classes.
extern unsigned char class_bits[kClassBytes];
// Numbers of the groups still open during a compile, innermost last.
extern std::int16_t group_stack[kMaxGroups];
extern int group_stack_depth;

// Match registers: entry 0 is the whole match, 1 to 9 the groups.
extern const char* group_begin[kRegisterCount];
extern const char* group_end[kRegisterCount];
// First character of the subject of the current search.
extern const char* subject_start;

// 1 for the digits, the ASCII letters and the underscore.
extern const unsigned char word_chars[128];

// Nesting of match_at calls now, and the deepest nesting the last search
// reached. A search never goes deeper than the program's closures plus one;
// tests hold the matcher to that through match_depth_peak.
extern int match_depth;
extern int match_depth_peak;

// What the matchers and line selection need to know about the program in
// pattern_program, derived from it once (program_facts.cpp): by re_compile,
// and otherwise by the first user that finds them stale, so that a program
// written into the buffer by hand runs by the same rules. Whoever writes the
// buffer by hand calls forget_program_facts() afterwards.
struct RequiredLiteral {
  // Every OP_CHAR takes two program bytes, so no run is longer than this.
  static constexpr std::size_t kCapacity = kProgramSize / 2;
  std::size_t length = 0;  // 0: the program proves no literal
  unsigned char text[kCapacity] = {};
  // Bits in which a subject byte may differ from the text and still count:
  // 0x80 when the run holds a class of one member, which takes that byte
  // and the byte plus 128 (classes test the low seven bits).
  unsigned char free_bits = 0;
};

// The recogniser's tables (recogniser.h). A state is "before instruction k"
// of the program's instructions, groups left out, and the last state is the
// program's OP_END. A set of states takes words of 64 bits (state_set.h):
// 1, 2, 4, 8 or 16 of them, enough for the most states a program of
// kProgramSize bytes can have (every instruction but OP_END one byte long).
inline constexpr std::size_t kRecogniserWords = 16;
inline constexpr std::size_t kRecogniserStates = kRecogniserWords * 64;
struct RecogniserTables {
  unsigned words;  // words in each set of states; the rest of each table is not read
  // For byte b and word i: moves[b][i][0] the states whose one-character
  // item accepts b (they step on), moves[b][i][1] the closures whose operand
  // accepts it (they stay). The two words a byte needs lie side by side.
  std::uint64_t moves[256][kRecogniserWords][2];
  // Each byte's kind for the word and end tests: 0 other, 1 a word
  // character, 2 the terminator.
  unsigned char kind[256];
  // The states a boundary lets pass without a character (closures, and the
  // zero-width tests whose condition holds there), by boundary context: bit 0
  // the subject's start, bit 1 a word character before, bits 2-3 the kind of
  // the byte after.
  std::uint64_t passable[16][kRecogniserWords];
  // 1 for the bytes at which a match can start (the start state, passed on
  // over what needs no character, takes the byte), and for the terminator;
  // 1 for every byte when a match can start without taking one. Where no
  // state is live, the pass skips the other bytes.
  unsigned char starts[256];
  bool later_starts;  // a byte other than the terminator is a start byte
  // The start bytes other than the terminator when there are at most three
  // (a letter in both cases, say), as a string; empty when there are more
  // or none. The skip is then a strchr, or a strpbrk; else a byte at a
  // time.
  char few_starts[4];
  unsigned end_word;  // the OP_END state: bit end_bit of word end_word
  std::uint64_t end_bit;
  // For a program of more than one word: bytes that every set of states
  // takes to the same next set share a class (the same masks in every word,
  // and the same kind where the program has context tests), and the step
  // cache (step_cache.h) keeps one step per class. The terminator is class
  // 0, on its own. Not filled for a program of one word.
  unsigned classes;
  unsigned char byte_class[256];
  bool context_free;  // the same passable mask at every boundary
  bool bol_led;       // the program starts with OP_BOL
  // A start at the subject's first position reaches the end state before it
  // takes a byte, whatever that byte is (".*", "x*"): the answer is then
  // whether that start is tried at all.
  bool first_start_matches;
};

// The two bytes every match of the program begins with (pattern/start_pairs.h):
// a match takes a first byte and a second one, the first in first, the
// second in second. Not active when a match may take fewer than two bytes,
// or a set needs more runs than ByteRuns holds.
struct StartPairs {
  bool active;
  ByteRuns first;
  ByteRuns second;
};

// A set of bytes of which every match takes one (pattern/required_bytes.h):
// those of the one-character item that takes the fewest. Not active when
// every item takes too many for a search to pay.
struct RequiredBytes {
  bool active;
  bool leads;  // the item may take a match's first byte
  ByteRuns runs;
};

struct ProgramFacts {
  bool current = false;  // derived from the program now in pattern_program
  // Every instruction up to the program's OP_END is one the matcher runs
  // without stopping the process, and the OP_END lies inside the buffer.
  bool valid = false;
  bool has_back_reference = false;
  bool recognisable = false;  // the recogniser decides the program
  // A recognisable program of closures and group marks alone matches the
  // empty string at any subject's first character, so every subject with
  // one; led by OP_BOL as well, which is tried once at the first position,
  // every subject, an empty one included.
  bool matches_any_character = false;
  bool matches_any_subject = false;
  RequiredLiteral literal;
  // Every match starts where the literal stands (required_literal.h).
  bool literal_leads = false;
  // Where literal_leads holds for a program of one word of states whose
  // leading run holds no zero-width test: the states live once the literal
  // is read from its place, state k for each start inside it whose first k
  // bytes end the literal, and the state after it; 0 for any other program.
  //   "aab": states 3 (after "aab") and 0 only; "aba": states 3 and 1
  std::uint64_t literal_states = 0;
  // At the offset of an OP_BACKREF: 1 when its group's OP_GROUP_END stands
  // after it, so that the group is still open where the reference runs.
  unsigned char reference_in_open_group[kProgramSize] = {};
  RecogniserTables recogniser{};
  StartPairs start_pairs{};        // when recognisable
  RequiredBytes required_bytes{};  // when recognisable
};
extern ProgramFacts program_facts;

// Byte map the recogniser reads each subject byte through, 256 entries, or
// null for the bytes as they are; kept over compiles, cleared by the reset.
extern const unsigned char* recogniser_byte_map;

// Derives program_facts from pattern_program (program_facts.cpp).
void derive_program_facts();
// Marks the facts stale after a hand-written change to pattern_program.
inline void forget_program_facts() {
  program_facts.current = false;
}
// The facts of the program now in pattern_program.
inline const ProgramFacts& current_program_facts() {
  if (!program_facts.current) derive_program_facts();
  return program_facts;
}

// Byte index and mask of character c in a class bitmap.
constexpr std::size_t class_byte(unsigned char c) {
  return (c & 0x78u) >> 3;
}
constexpr unsigned char class_mask(unsigned char c) {
  return static_cast<unsigned char>(1u << (c & 7u));
}
inline bool class_has(const unsigned char* bitmap, unsigned char c) {
  return (bitmap[class_byte(c)] & class_mask(c)) != 0;
}

// Size of a single-character instruction, the only kind a closure wraps:
// OP_CHAR 2, OP_ANY 1, OP_CLASS and OP_NCLASS 17; 0 for every other opcode.
constexpr std::size_t atom_size(unsigned char op) {
  switch (op) {
    case OP_CHAR:
      return 2;
    case OP_ANY:
      return 1;
    case OP_CLASS:
    case OP_NCLASS:
      return 1 + kClassBytes;
    default:
      return 0;
  }
}

// Size of the instruction at ap; a closure counts with its operand and the
// operand's OP_END. 0 when ap holds no valid instruction (an opcode above
// OP_CLOSURE, or a closure over anything but a single-character instruction).
constexpr std::size_t instruction_size(const unsigned char* ap) {
  switch (ap[0]) {
    case OP_END:
    case OP_ANY:
    case OP_BOL:
    case OP_EOL:
    case OP_WORD_BEGIN:
    case OP_WORD_END:
      return 1;
    case OP_CHAR:
    case OP_GROUP_BEGIN:
    case OP_GROUP_END:
    case OP_BACKREF:
      return 2;
    case OP_CLASS:
    case OP_NCLASS:
      return 1 + kClassBytes;
    case OP_CLOSURE:
      return atom_size(ap[1]) == 0 ? 0 : 1 + atom_size(ap[1]) + 1;
    default:
      return 0;
  }
}

// True when the instruction at offset at (inside the buffer) is one the
// matcher runs without stopping the process, and lies wholly inside the
// buffer. Every walk over a program that may have been written by hand
// stops at the first instruction for which this is false.
inline bool instruction_fits(const unsigned char* program, std::size_t at) {
  if (program[at] == OP_CLOSURE && at + 1 >= kProgramSize) return false;
  const std::size_t size = instruction_size(program + at);
  if (size == 0 || at + size > kProgramSize) return false;
  const unsigned char op = program[at];
  if (op == OP_GROUP_BEGIN || op == OP_GROUP_END || op == OP_BACKREF) {
    return program[at + 1] >= 1 && program[at + 1] <= kMaxGroups;
  }
  return true;
}

// Puts every item of the engine's state back to its start value.
void reset_pattern_engine();

}  // namespace varlok

#endif  // VARLOK_PATTERN_PROGRAM_H
