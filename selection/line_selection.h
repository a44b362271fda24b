// Line selection: the one place where the listing meets the pattern engine.
//
// The pattern is folded (for -i) and compiled once, which gives the run's
// selection plan (selection_plan.h). select_line is the rule itself, the
// plain twin of the plan's decisions: each line is copied into a fixed
// subject buffer, folded likewise, and searched by re_exec. The line itself
// is never changed, so the listing always shows the index's own text.
//
//   prepare_pattern("zip", true);
//   select_line("\"VOL1:\",\"ARC/\",\"PK.ZIP\",...\n", true)  -> true
//
// Tests: tests/selection/line_selection_test.cpp and the end-to-end suite.
#ifndef VARLOK_SELECTION_LINE_SELECTION_H
#define VARLOK_SELECTION_LINE_SELECTION_H

#include "base/line_buffer.h"
#include "selection/selection_plan.h"

namespace varlok {

// 'A'..'Z' as 'a'..'z'; every other byte as it is.
constexpr char fold_char(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Replaces 'A'..'Z' by 'a'..'z' in place; no other byte changes.
void fold_case(char* text);

// Folds (when fold is set) and compiles the pattern, and returns the plan
// for selecting lines with it; a compile error is written to standard error
// as "Regular Expression Error: %s\n". The pattern text is changed in place
// when folded.
SelectionPlan prepare_pattern(char* pattern, bool fold);

// True when the compiled pattern matches somewhere in the line. The line is
// NUL-terminated and at most 255 characters long.
bool select_line(const char* line, bool fold);

}  // namespace varlok

#endif  // VARLOK_SELECTION_LINE_SELECTION_H
