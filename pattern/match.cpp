// The pattern matcher: a recursive backtracking search of one subject for the
// program in pattern_program. This file holds the plain matcher (match_at,
// re_exec_plain); re_exec runs the memoised twin in match_memo.cpp, and both
// share the steps and the search loop of match_steps.h.
//
// A search picks the start positions, leftmost first: a program led by
// OP_BOL is tried at the subject's first position only (an empty subject
// included); one led by OP_CHAR c only where the character is c; every
// other start is a character of the subject, never its terminator. match_at
// runs the program from one position, one instruction after another. The only branch point is
// the closure: it takes the longest run its operand accepts and runs the rest
// of the program after it, then after every shorter run down to the empty
// one, and returns the first success. That gives the leftmost match and, at
// that start, the first success in backtracking order, each closure longest
// first. Each closure on the current path adds one level of match_at, so the
// nesting stays within the program's closures plus one (match_depth_peak
// records it). Nothing is allocated and the subject is never copied.
//
//   re_compile("a*ab"); re_exec("aaab") == 1, match [0,4): the closure takes
//   "aaa", fails, gives one "a" back.
//
// Character rules: OP_CHAR compares all eight bits; classes and the word test
// use the low seven bits (0xE1 is in every class holding "a", and is a word
// character); no instruction but OP_EOL and OP_END accepts the terminator.
//
// A back reference to a group that is still open where the reference stands
// (the program has the group's OP_GROUP_END after the reference, as in
// "\(a\(b\1\)\)") matches the text the group has matched so far: from
// group_begin[n] up to the current position. group_end[n] is not looked at
// then, since it can only hold a stale value from an earlier attempt or
// search. The text lies in the subject before the current position, so the
// comparison never reads outside the subject.
//
// Faults in the program end the process through re_fatal: an opcode above
// OP_CLOSURE ("re_exec: bad dfa."), a closure over anything but a
// single-character instruction ("closure: bad dfa."), and, since such an
// operand would index past the registers, a group or reference number outside
// 1-9 ("re_exec: bad dfa." with the instruction's opcode). The compiler writes
// none of these.
//
// Tests: tests/pattern/match_test.cpp (matches and registers, depth, fatal
// programs) and tests/pattern/differential_test.cpp (against a reference
// matcher).
#include "pattern/match.h"

#include <cstdio>
#include <cstdlib>

#include "pattern/match_memo.h"
#include "pattern/match_steps.h"
#include "pattern/program.h"

namespace varlok {
namespace {

using match_steps::closure_rest;
using match_steps::closure_run_end;
using match_steps::retry_each;
using match_steps::run_program;

// OP_CLOSURE at ap, at subject position s: the longest run first, then
// every shorter one, each followed by the rest of the program.
const char* match_closure(const char* s, const unsigned char* ap) {
  const unsigned char* operand = ap + 1;
  const char* const start = s;
  s = closure_run_end(s, operand);
  return retry_each<match_at>(s, start, closure_rest(operand));
}

}  // namespace

const char* match_at(const char* s, const unsigned char* ap) {
  return run_program<match_closure>(s, ap);
}

int re_exec_plain(const char* subject) {
  return match_steps::search(subject, match_at);
}

void re_fatal(const char* message, unsigned char opcode) {
  std::fprintf(stderr, "%s [opcode %o]\n", message, static_cast<unsigned>(opcode));
  std::exit(1);
}

}  // namespace varlok
