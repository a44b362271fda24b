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

// True, for a program that selects_in_place, when no match takes a newline
// as its second byte. Then, in a stretch whose every carriage return stands
// right before a newline (or at its end), a match's first two bytes stand
// side by side in the raw input too (a newline, the last byte of a line,
// cannot be followed by a second one), so the lines without a start pair
// can be passed over although the carriage returns keep the others from
// being decided where they lie.
bool no_start_pair_ends_in_newline();

// The start of the first line of [begin, end), which starts a line, that
// holds a start pair or runs on past end; end when there is none. For such
// a stretch, with no_start_pair_ends_in_newline().
//
//   "A\r\nQ1X\r\n" with [QXZ][0-9][A-Z]  ->  at "Q1X\r\n"
const char* pass_lines_without_start_pair(const char* begin, const char* end);

}  // namespace varlok

#endif  // VARLOK_SELECTION_IN_PLACE_SELECTION_H
