// The pattern matcher: a recursive backtracking search of one subject for the
// program in pattern_program.
//
//   re_compile("a*ab"); re_exec("aaab") == 1, group_begin[0] .. group_end[0]
//   covers the whole subject (the closure gives back one "a").
//
// Tests: tests/pattern/match_test.cpp, tests/pattern/differential_test.cpp.
#ifndef VARLOK_PATTERN_MATCH_H
#define VARLOK_PATTERN_MATCH_H

namespace varlok {

// Searches the NUL-terminated subject; 1 on a match, 0 otherwise. Sets
// subject_start and the match registers.
int re_exec(const char* subject);

// Runs the program from instruction ap (an instruction of pattern_program)
// at subject position s; returns the position after the matched text, or
// null. Reads subject_start (set by re_exec) for the anchors, and the
// program's facts at a back reference; writes the group registers.
const char* match_at(const char* s, const unsigned char* ap);

// Writes "%s [opcode %o]\n" to standard error and ends the process with
// status 1 through the normal exit path.
[[noreturn]] void re_fatal(const char* message, unsigned char opcode);

}  // namespace varlok

#endif  // VARLOK_PATTERN_MATCH_H
