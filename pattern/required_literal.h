// What a compiled program proves about every subject it can match: a run of
// characters that each match must hold, one after another. A program is a
// straight line of instructions, so every match passes each instruction
// outside a closure exactly once; OP_CHAR instructions with only zero-width
// instructions (groups, word anchors) between them consume adjacent
// characters. A class of one member counts as its byte, with bit 7 free
// (classes test the low seven bits). The longest such run is the required
// literal:
//
//   "[QXZ][A-Z]*\.EXE"  ->  ".EXE"      "a*\(ab\)c"  ->  "abc"
//   ".*"                ->  (none)      "x[0-9]y"    ->  "x"
//   "a[#]"              ->  "a#", bit 7 free
//
// A subject without the literal cannot match, so a caller may reject it
// without a search. The literal of the current program is one of its facts
// (program_facts.literal). The analysis gives up (no literal) on a program that
// holds anything the matcher would stop the run on when it reached it (an
// unknown opcode, a bad closure operand, a group number outside 1-9, no
// OP_END within the buffer): a skipped subject must never hide that stop.
//
// Tests: tests/pattern/required_literal_test.cpp.
#ifndef VARLOK_PATTERN_REQUIRED_LITERAL_H
#define VARLOK_PATTERN_REQUIRED_LITERAL_H

#include <cstddef>

#include "pattern/program.h"

namespace varlok {

// The longest required run of the program (the first of equal ones).
RequiredLiteral required_literal(const unsigned char* program);

// True when the program is its literal and nothing else: OP_CHAR
// instructions (groups between them at most) up to its OP_END, so that a
// subject matches exactly when it holds the literal before its first NUL.
// With after_line_start, the same after a leading OP_BOL: a subject
// matches exactly when it starts with the literal.
//
//   "ZIP", "Z\(I\)P"  ->  true      "^ZIP", "Z[I]P", "ZIP*"  ->  false
//   after_line_start: "^ZIP", "^\(Z\)IP"  ->  true    "ZIP", "^ZIP$", "^Z*"  ->  false
bool program_is_its_literal(const unsigned char* program, bool after_line_start = false);

// True when every match of the program starts where its literal stands:
// the literal is the run of OP_CHAR instructions that the program's first
// instruction that consumes a character begins, with only groups and
// zero-width tests before it, and no OP_BOL among them (a match then
// starts at the subject's start alone). A class of one member at the
// run's start is not taken for its byte here.
//
//   ",8,8[0-9]", "\<print", "\(ZI\)P.*x"  ->  true
//   "a*,8,8", "x[0-9]ZIP", "^ZIP.*x", ".*"     ->  false
bool literal_leads(const unsigned char* program, const RequiredLiteral& literal);

}  // namespace varlok

#endif  // VARLOK_PATTERN_REQUIRED_LITERAL_H
