// Line selection: the one place where the listing meets the pattern engine.
//
// The pattern is folded (for -i) and compiled once; every line read is
// copied into a fixed subject buffer, folded likewise, and searched. The
// line itself is never changed, so the listing always shows the index's own
// text.
//
//   prepare_pattern("zip", true);
//   select_line("\"VOL1:\",\"ARC/\",\"PK.ZIP\",...\n", true)  -> true
//
// Tests: tests/selection/line_selection_test.cpp and the end-to-end suite.
#ifndef VARLOK_SELECTION_LINE_SELECTION_H
#define VARLOK_SELECTION_LINE_SELECTION_H

#include <cstddef>

#include "base/line_buffer.h"

namespace varlok {

// 'A'..'Z' as 'a'..'z'; every other byte as it is.
constexpr char fold_char(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Replaces 'A'..'Z' by 'a'..'z' in place; no other byte changes.
void fold_case(char* text);

// Folds (when fold is set) and compiles the pattern; a compile error is
// written to standard error as "Regular Expression Error: %s\n". The pattern
// text is changed in place when folded.
void prepare_pattern(char* pattern, bool fold);

// True when the compiled pattern matches somewhere in the line. The line is
// NUL-terminated and at most 255 characters long.
bool select_line(const char* line, bool fold);

// The same for a line whose length (NUL bytes included) the reader knows.
// The recogniser (pattern/recogniser.h) decides the line where it is, folded
// through its byte map under -i, for every program it holds; a program with
// a back reference is searched by re_exec, in the line itself without
// folding (the copy would hold the line's bytes up to its first NUL, where
// the search stops anyway) and in a folded copy with it.
bool select_line(const char* line, std::size_t length, bool fold);

// True when the recogniser reads each line as fold asks (folded or not):
// then select_line with a length asks it for every program it holds.
bool recogniser_reads_folded(bool fold);

}  // namespace varlok

#endif  // VARLOK_SELECTION_LINE_SELECTION_H
