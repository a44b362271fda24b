// What each instruction means, written once for both deciders: whether a
// one-character item accepts a byte, and whether a zero-width test holds at
// a boundary between two bytes. The backtracker (match.cpp) asks them at
// the subject position it stands on; the recogniser (recogniser.cpp) asks
// them once per byte value and boundary context while it builds its tables.
//
//   item_accepts(01 61, 'a') == true; item_accepts(03 {a-c}, 0xE1) == true
//   test_holds(OP_WORD_END, {false, true, kOtherByte}) == true  ("ab|,")
//
// Tests: tests/pattern/match_test.cpp runs its tables through both.
#ifndef VARLOK_PATTERN_INSTRUCTION_RULES_H
#define VARLOK_PATTERN_INSTRUCTION_RULES_H

#include "pattern/program.h"

namespace varlok {

// How the instruction with opcode op is run.
enum class InstructionKind : unsigned char {
  item,       // takes one character: OP_CHAR, OP_ANY, OP_CLASS, OP_NCLASS
  test,       // a zero-width test: OP_BOL, OP_EOL, OP_WORD_BEGIN, OP_WORD_END
  group,      // records a position: OP_GROUP_BEGIN, OP_GROUP_END
  reference,  // OP_BACKREF
  closure,    // OP_CLOSURE, over one item
  end,        // OP_END
  invalid,    // an opcode the compiler never writes
};

constexpr InstructionKind kind_of(unsigned char op) {
  switch (op) {
    case OP_CHAR:
    case OP_ANY:
    case OP_CLASS:
    case OP_NCLASS:
      return InstructionKind::item;
    case OP_BOL:
    case OP_EOL:
    case OP_WORD_BEGIN:
    case OP_WORD_END:
      return InstructionKind::test;
    case OP_GROUP_BEGIN:
    case OP_GROUP_END:
      return InstructionKind::group;
    case OP_BACKREF:
      return InstructionKind::reference;
    case OP_CLOSURE:
      return InstructionKind::closure;
    case OP_END:
      return InstructionKind::end;
    default:
      return InstructionKind::invalid;
  }
}

// True when the item at ap accepts character c. OP_CHAR compares all eight
// bits, a class the low seven; no item accepts the terminator.
inline bool item_accepts(const unsigned char* ap, unsigned char c) {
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

// What a zero-width test sees of a boundary: the byte after it, as a kind.
enum ByteKind : unsigned char { kOtherByte = 0, kWordByte = 1, kTerminator = 2 };

inline ByteKind byte_kind(unsigned char c) {
  if (c == '\0') return kTerminator;
  return word_chars[c & 0x7Fu] != 0 ? kWordByte : kOtherByte;
}

struct Boundary {
  bool at_start;     // at the subject's first position
  bool word_before;  // not at the start, and a word character before
  ByteKind after;    // the byte after the boundary
};

// True when the test op holds at the boundary b.
constexpr bool test_holds(unsigned char op, Boundary b) {
  switch (op) {
    case OP_BOL:
      return b.at_start;
    case OP_EOL:
      return b.after == kTerminator;
    case OP_WORD_BEGIN:
      return !b.word_before && b.after == kWordByte;
    default:  // OP_WORD_END
      return b.word_before && b.after != kWordByte;
  }
}

}  // namespace varlok

#endif  // VARLOK_PATTERN_INSTRUCTION_RULES_H
