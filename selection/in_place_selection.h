// Line selection in the reader's buffered input: each line of a stretch is
// decided by the recogniser where it lies, and the lines it rejects are
// passed over unread, so that only the selected ones are copied, parsed and
// printed. The stretch is one the text rules pass through unchanged (no
// carriage return, no Ctrl-Z: a LineReader::window without carriage
// returns); a line there is the one
// read_line would deliver when it ends with a newline within 255 characters,
// so the recogniser's answer on it is select_line's. A line that does not
// (a longer one, or one cut off by the stretch's end) is left to read_line
// and select_line.
//
//   "A.EXE\nQ1X.ZIP\n" with [QXZ][0-9][A-Z]  ->  passes "A.EXE\n", stops
//   at "Q1X.ZIP\n", selected
//
// Tests: tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_SELECTION_IN_PLACE_SELECTION_H
#define VARLOK_SELECTION_IN_PLACE_SELECTION_H

#include "pattern/program.h"

namespace varlok {

// True when the recogniser decides the prepared program, read with the
// fold flag the pattern was prepared with: select_line then asks it too.
bool selects_in_place(bool fold);

struct InPlaceVerdict {
  const char* stop;  // the first line not rejected, or end
  bool selected;     // the line at stop is selected (else it is undecided)
};

// Decides the lines of [begin, end), which starts a line, from the first
// on, and stops at the first one selected or left undecided.
InPlaceVerdict decide_lines_in_place(const char* begin, const char* end);

// For a program that selects_in_place: its start pairs with a carriage
// return added to the second bytes, into pairs. The reader drops carriage
// returns, so in the raw input a match's first byte stands before its
// second or before a carriage return; the lines that hold neither can be
// passed over in a stretch with carriage returns, though those keep the
// other lines from being decided where they lie. False when the second
// bytes have no run left for it.
bool start_pairs_past_carriage_returns(StartPairs& pairs);

// The start of the first line of [begin, end), which starts a line, that
// holds one of pairs or runs on past end; end when there is none.
//
//   "A\r\nQ\r1X\r\n" with [QXZ][0-9][A-Z] and a carriage return  ->  at "Q"
const char* pass_lines_without_start_pair(const StartPairs& pairs, const char* begin,
                                          const char* end);

}  // namespace varlok

#endif  // VARLOK_SELECTION_IN_PLACE_SELECTION_H
