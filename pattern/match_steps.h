// The single steps of a search, shared by the plain matcher (match.cpp) and
// the memoised one (match_memo.cpp): every instruction but OP_END and
// OP_CLOSURE is one step that consumes a character or tests a position, and
// a closure first finds the longest run its operand accepts. Only the retry
// of the rest of the program after a closure differs between the two.
//
//   step(s, ap) on 01 61 at "ab"  ->  true, s at "b", ap past the OP_CHAR
//
// Tests: tests/pattern/match_test.cpp, tests/pattern/differential_test.cpp,
// tests/pattern/memo_differential_test.cpp.
#ifndef VARLOK_PATTERN_MATCH_STEPS_H
#define VARLOK_PATTERN_MATCH_STEPS_H

#include <cstring>
#include <functional>

#include "pattern/match.h"
#include "pattern/program.h"

namespace varlok::match_steps {

inline unsigned char at(const char* s) {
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

// True when the class instruction at ap accepts character c.
inline bool class_accepts(const unsigned char* ap, unsigned char c) {
  return c != '\0' && class_has(ap + 1, c) == (ap[0] == OP_CLASS);
}

inline bool word_before(const char* s) {
  return s != subject_start && is_word_char(at(s - 1));
}

// The group number operand of the instruction at ap, checked.
inline unsigned char group_number(const unsigned char* ap) {
  if (ap[1] < 1 || ap[1] > kMaxGroups) re_fatal("re_exec: bad dfa.", ap[0]);
  return ap[1];
}

// OP_BACKREF at ap, at subject position s: the position after the group's
// text, or null.
inline const char* match_reference(const char* s, const unsigned char* ap) {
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

// Runs the instruction at ap, anything but OP_END and OP_CLOSURE, at s.
// On success moves s past what it consumed and ap to the next instruction.
inline bool step(const char*& s, const unsigned char*& ap) {
  switch (ap[0]) {
    case OP_CHAR:
      if (*s == '\0' || at(s) != ap[1]) return false;
      ++s;
      ap += 2;
      return true;
    case OP_ANY:
      if (*s == '\0') return false;
      ++s;
      ap += 1;
      return true;
    case OP_CLASS:
    case OP_NCLASS:
      if (!class_accepts(ap, at(s))) return false;
      ++s;
      ap += 1 + kClassBytes;
      return true;
    case OP_BOL:
      ap += 1;
      return s == subject_start;
    case OP_EOL:
      ap += 1;
      return *s == '\0';
    case OP_GROUP_BEGIN:
      group_begin[group_number(ap)] = s;
      ap += 2;
      return true;
    case OP_GROUP_END:
      group_end[group_number(ap)] = s;
      ap += 2;
      return true;
    case OP_WORD_BEGIN:
      ap += 1;
      return !word_before(s) && is_word_char(at(s));
    case OP_WORD_END:
      ap += 1;
      return word_before(s) && !is_word_char(at(s));
    case OP_BACKREF:
      s = match_reference(s, ap);
      ap += 2;
      return s != nullptr;
    default:
      re_fatal("re_exec: bad dfa.", ap[0]);
  }
}

// The end of the longest run from s that the closure operand accepts.
inline const char* closure_run_end(const char* s, const unsigned char* operand) {
  switch (operand[0]) {
    case OP_ANY:
      return s + std::strlen(s);
    case OP_CHAR:
      while (*s != '\0' && at(s) == operand[1]) ++s;
      return s;
    case OP_CLASS:
    case OP_NCLASS:
      while (class_accepts(operand, at(s))) ++s;
      return s;
    default:
      re_fatal("closure: bad dfa.", operand[0]);
  }
}

// The rest of the program after the closure whose operand is at operand.
inline const unsigned char* closure_rest(const unsigned char* operand) {
  return operand + atom_size(operand[0]) + 1;  // past the operand's OP_END
}

// A matcher's signature: match_at(s, ap) and its memoised twin.
using Matcher = const char* (*)(const char*, const unsigned char*);

// The instruction loop of a matcher: runs the program from ap at s and
// returns the end of the match or null; a closure is handed to Closure,
// which returns the result of the whole rest of the program.
template <Matcher Closure>
inline const char* run_program(const char* s, const unsigned char* ap) {
  const DepthLevel level;
  for (;;) {
    if (ap[0] == OP_END) return s;
    if (ap[0] == OP_CLOSURE) return Closure(s, ap);
    if (!step(s, ap)) return nullptr;
  }
}

// The plain retries of a closure whose run ends at s: the rest of the
// program, by Match, after every run length from the longest down to none.
template <Matcher Match>
inline const char* retry_each(const char* s, const char* start, const unsigned char* rest) {
  for (;; --s) {
    if (const char* r = Match(s, rest); r != nullptr) return r;
    if (s == start) return nullptr;
  }
}

// A whole search: sets subject_start and the registers, chooses the start
// positions by the program's first instruction, leftmost first, and runs
// attempt(position, program) at each until one matches. Positions where the
// first instruction would fail at once are passed over without an attempt:
// those without the character of a program led by OP_CHAR. Shared by re_exec
// and re_exec_plain, each with its own matcher, so that the first level of
// the matcher inlines here.
template <typename Attempt>
int search(const char* subject, Attempt attempt) {
  subject_start = subject;
  for (const char*& begin : group_begin) begin = nullptr;
  match_depth_peak = 0;

  const unsigned char* const program = pattern_program;
  const char* start = subject;
  const char* end = nullptr;
  switch (program[0]) {
    case OP_END:
      return 0;
    case OP_BOL:
      end = attempt(start, program);
      break;
    case OP_CHAR:
      // An attempt where the character is not c fails at its first
      // instruction and leaves nothing behind, so only the positions that
      // hold c are tried; strchr finds them.
      for (; (start = std::strchr(start, program[1])) != nullptr && *start != '\0'; ++start) {
        end = attempt(start, program);
        if (end != nullptr) break;
      }
      if (start == nullptr) return 0;
      break;
    default:
      for (; *start != '\0'; ++start) {
        end = attempt(start, program);
        if (end != nullptr) break;
      }
  }
  if (end == nullptr) return 0;
  group_begin[0] = start;
  group_end[0] = end;
  return 1;
}

}  // namespace varlok::match_steps

#endif  // VARLOK_PATTERN_MATCH_STEPS_H
