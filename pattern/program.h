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
// while compiling or matching. reset_pattern_engine() puts every item back to
// its start value; tests call it between cases.
//
// Tests: tests/pattern/program_test.cpp.
#ifndef VARLOK_PATTERN_PROGRAM_H
#define VARLOK_PATTERN_PROGRAM_H

#include <cstddef>
#include <cstdint>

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

// State of the memoised matcher (match_memo.cpp). memo_failed: bit p of row
// c is set when the rest of the program after closure c failed at subject
// offset p; a row counts only while its memo_row_search equals memo_search,
// the number of the last search that switched the memo on. A search makes
// memo_retries_left closure retries plainly before it decides (memo_mode)
// whether the program allows the memo at all; the budget is spent below zero
// from then on.
inline constexpr std::size_t kMemoPositions = 256;
inline constexpr std::size_t kMemoClosures =
    kProgramSize / 3 + 1;  // a closure takes 3 bytes or more
enum MemoMode : unsigned char { kMemoUndecided, kMemoOn, kMemoOff };
extern std::uint64_t memo_failed[kMemoClosures][kMemoPositions / 64];
extern std::uint32_t memo_row_search[kMemoClosures];
extern std::uint32_t memo_search;
extern std::ptrdiff_t memo_retries_left;
extern MemoMode memo_mode;
// The number of the closure at each program offset, from 0, written when
// the memo switches on.
extern std::uint16_t memo_closure_number[kProgramSize];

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
inline bool is_word_char(unsigned char c) {
  return word_chars[c & 0x7Fu] != 0;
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

// Puts every item of the engine's state back to its start value.
void reset_pattern_engine();

}  // namespace varlok

#endif  // VARLOK_PATTERN_PROGRAM_H
