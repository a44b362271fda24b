// The pattern matcher: a recursive backtracking search of one subject for the
// program in pattern_program.
//
// A search picks the start positions, leftmost first: a program led by
// OP_BOL is tried at the subject's first position only (an empty subject
// included); one led by OP_CHAR c only where the character is c; every
// other start is a character of the subject, never its terminator. match_at
// runs the program from one position, one instruction after another, by
// the rules of instruction_rules.h. The only branch point is the closure: it
// takes the longest run its operand accepts and runs the rest of the
// program after it, then after every shorter run down to the empty one, and
// returns the first success. That gives the leftmost match and, at that
// start, the first success in backtracking order, each closure longest
// first. Each closure on the current path adds one level of match_at, so the
// nesting stays within the program's closures plus one (match_depth_peak
// records it). Nothing is allocated and the subject is never copied.
//
//   re_compile("a*ab"); re_exec("aaab") == 1, match [0,4): the closure takes
//   "aaa", fails, gives one "a" back.
//
// Nothing is remembered between retries: a closure retries the rest of the
// program for each of its run lengths, so the work grows with the product
// of the closures' run lengths. Line selection hands the backtracker only
// the programs the recogniser cannot decide, those with a back reference.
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
#include <cstring>
#include <functional>

#include "pattern/instruction_rules.h"
#include "pattern/program.h"

namespace varlok {
namespace {

unsigned char at(const char* s) {
  return static_cast<unsigned char>(*s);
}

// Counts one level of match_at for as long as it runs.
struct DepthLevel {
  DepthLevel() {
    if (++match_depth > match_depth_peak) match_depth_peak = match_depth;
  }
  ~DepthLevel() { --match_depth; }
  DepthLevel(const DepthLevel&) = delete;
  DepthLevel& operator=(const DepthLevel&) = delete;
};

// The boundary just before subject position s.
Boundary boundary_at(const char* s) {
  const bool at_start = s == subject_start;
  return {at_start, !at_start && byte_kind(at(s - 1)) == kWordByte, byte_kind(at(s))};
}

// The group number operand of the instruction at ap, checked.
unsigned char group_number(const unsigned char* ap) {
  if (ap[1] < 1 || ap[1] > kMaxGroups) re_fatal("re_exec: bad dfa.", ap[0]);
  return ap[1];
}

// OP_BACKREF at ap, at subject position s: the position after the group's
// text, or null.
const char* match_reference(const char* s, const unsigned char* ap) {
  const unsigned char n = group_number(ap);
  const char* text = group_begin[n];
  // A group whose OP_GROUP_END stands after the reference is still open
  // here: its text so far ends at s.
  const bool open = current_program_facts().reference_in_open_group[ap - pattern_program] != 0;
  const char* end = open ? s : group_end[n];
  // Registers the current path has not set (possible only in a program the
  // compiler never writes) match nothing rather than text outside the subject.
  const std::less_equal<const char*> not_after;
  if (text == nullptr || end == nullptr || !not_after(subject_start, text) ||
      !not_after(text, end) || !not_after(end, s)) {
    return nullptr;
  }
  for (; text != end; ++text, ++s) {
    if (*s != *text) return nullptr;  // also at the terminator: *text is none
  }
  return s;
}

// The end of the longest run from s that the closure operand accepts.
const char* closure_run_end(const char* s, const unsigned char* operand) {
  if (kind_of(operand[0]) != InstructionKind::item) re_fatal("closure: bad dfa.", operand[0]);
  if (operand[0] == OP_ANY) return s + std::strlen(s);  // every character takes it
  while (item_accepts(operand, at(s))) ++s;
  return s;
}

// OP_CLOSURE at ap, at subject position s: the longest run first, then
// every shorter one, each followed by the rest of the program, which starts
// past the operand's OP_END.
const char* match_closure(const char* s, const unsigned char* ap) {
  const unsigned char* operand = ap + 1;
  const unsigned char* rest = operand + atom_size(operand[0]) + 1;
  const char* const start = s;
  for (s = closure_run_end(s, operand);; --s) {
    if (const char* r = match_at(s, rest); r != nullptr) return r;
    if (s == start) return nullptr;
  }
}

}  // namespace

const char* match_at(const char* s, const unsigned char* ap) {
  const DepthLevel level;
  for (;;) {
    const unsigned char op = ap[0];
    switch (op) {
      case OP_END:
        return s;
      case OP_CLOSURE:
        return match_closure(s, ap);
      case OP_CHAR:
      case OP_ANY:
      case OP_CLASS:
      case OP_NCLASS:
        if (!item_accepts(ap, at(s))) return nullptr;
        ++s;
        ap += atom_size(op);
        break;
      case OP_BOL:
      case OP_EOL:
      case OP_WORD_BEGIN:
      case OP_WORD_END:
        if (!test_holds(op, boundary_at(s))) return nullptr;
        ap += 1;
        break;
      case OP_GROUP_BEGIN:
      case OP_GROUP_END:
        (op == OP_GROUP_BEGIN ? group_begin : group_end)[group_number(ap)] = s;
        ap += 2;
        break;
      case OP_BACKREF:
        s = match_reference(s, ap);
        if (s == nullptr) return nullptr;
        ap += 2;
        break;
      default:
        re_fatal("re_exec: bad dfa.", op);
    }
  }
}

int re_exec(const char* subject) {
  subject_start = subject;
  for (const char*& begin : group_begin) begin = nullptr;
  match_depth_peak = 0;

  const unsigned char* const program = pattern_program;
  const char* start = subject;
  const char* end = nullptr;
  const unsigned char first = program[0];
  if (first == OP_END) return 0;
  if (first == OP_BOL) {
    end = match_at(start, program);
  } else {
    // An attempt where the character is not c fails at the program's first
    // instruction OP_CHAR c and leaves nothing behind, so only the
    // positions that hold c are tried; strchr finds them.
    const char c = static_cast<char>(program[1]);
    for (;; ++start) {
      if (first == OP_CHAR) start = std::strchr(start, c);
      if (start == nullptr || *start == '\0') return 0;
      end = match_at(start, program);
      if (end != nullptr) break;
    }
  }
  if (end == nullptr) return 0;
  group_begin[0] = start;
  group_end[0] = end;
  return 1;
}

void re_fatal(const char* message, unsigned char opcode) {
  std::fprintf(stderr, "%s [opcode %o]\n", message, static_cast<unsigned>(opcode));
  std::exit(1);
}

}  // namespace varlok
