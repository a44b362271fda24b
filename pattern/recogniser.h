// The recogniser: answers only whether the program in pattern_program
// matches anywhere in a subject, in one left-to-right pass with a fixed
// amount of work per byte. It gives re_exec's result (never the registers)
// for every valid program without a back reference; line selection asks it
// first.
//
// It is a bit-parallel simulation of the program as an automaton (Shift-And):
// state k is "before instruction k", groups left out, and a set of 64-bit
// words holds the set of live states (state_set.h). The program is a straight
// line whose only loops are closures of one character, so a byte moves each
// live one-character item one state on and keeps each live closure where it
// is: two table masks, a shift and an or. Between bytes, states that need no
// character (a closure taken zero times, a zero-width test that holds at
// this boundary) pass on to the next; a run of them is crossed at once by
// one addition, whose carry runs through the passable bits. So a byte costs
// a handful of word operations and no branch on the program, and the time
// is linear in the subject for every such program, however many closures it
// holds.
//
//   re_compile("\\<b[a-z]*\\>");  recognise("ab bc") == 1
//
// A program of up to 63 instructions besides groups (64 states with its
// OP_END) takes one word, and the pass is compiled for that word alone; a
// longer one takes 2, 4, 8 or 16 words, up to the most a 1024-byte program
// can hold. Such a program runs through the step cache (step_cache.h): each
// step from a set of states on a class of bytes is worked out once, by the
// same word operations, and then read back, one table read a byte however
// many words the set takes. A program whose lines keep filling the cache
// gives it up and takes the pass over the words.
//
// A back reference (its text is not a fixed set of bytes), an instruction
// the matcher would stop the process on, or the empty program keeps the
// backtracker (re_exec).
//
// The rules that decide the answer are re_exec's: a match may start at every
// character of the subject but never at its terminator, except that a
// program led by OP_BOL is tried once at the first position, an empty subject
// included; OP_CHAR compares all eight bits, classes and the word test the
// low seven; nothing but OP_EOL and OP_END accepts the terminator.
//
// recogniser_byte_map, set by set_recogniser_byte_map, makes the recogniser
// read every subject byte b as map[b], in its item and word tests alike: the
// answer is re_exec's on the mapped subject, without a mapped copy of it.
//
// Tests: tests/pattern/recogniser_differential_test.cpp (against the
// backtracker), tests/pattern/match_test.cpp, fuzz/pattern_engine_case.h.
#ifndef VARLOK_PATTERN_RECOGNISER_H
#define VARLOK_PATTERN_RECOGNISER_H

#include <cstddef>

#include "pattern/program.h"

namespace varlok {

// Fills tables for the valid, reference-free program; false for a program
// it cannot hold.
bool build_recogniser_tables(const unsigned char* program, const unsigned char* byte_map,
                             RecogniserTables& tables);

// Makes the recogniser read subject byte b as map[b] (256 entries, kept,
// not copied; null: as it is) and rebuilds its tables.
void set_recogniser_byte_map(const unsigned char* map);

// True when the recogniser decides the program now in pattern_program.
inline bool recogniser_holds_program() {
  return current_program_facts().recognisable;
}

// re_exec's result for the mapped subject, when recogniser_holds_program().
int recognise(const char* subject);

// recognise(subject) for a program whose every match starts where its
// literal stands (ProgramFacts::literal_leads), of one word of states, and
// place a position before the subject's terminator with no match starting
// before it: the literal's first place, or a place a finder stopped at
// before that. The pass starts there, with the context of the byte before
// it, and reads nothing ahead of it; when literal_there (the literal
// stands at place, its bytes read through the byte map) and the facts give
// the states it leaves live (literal_states), it starts past the literal
// with those.
//
//   ",8,8[0-9]" in "\"A.ZIP\",8,8,880101": from the "8" after ",8,8",
//   matching one byte on, never having read the name.
int recognise_from_literal(const char* subject, const char* place, bool literal_there);

}  // namespace varlok

#endif  // VARLOK_PATTERN_RECOGNISER_H
