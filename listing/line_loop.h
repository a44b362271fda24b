// The line loop of a listing: find a candidate, skip to its line, read it,
// decide it, parse it, print it.
//
// Two paths give the same bytes. The plain one follows the rules step by
// step: each line is read a byte at a time, handed to select_line and
// parsed by parse_record. The fast one asks the run's selection plan
// (selection/selection_plan.h) for the next candidate in the reader's
// buffered input, passes over the lines before it unread, reads the line
// that holds it (read_line, which hands a line over where it lies in the
// block when it can), has the plan decide it, and parses and prints it
// where it is (list_record_in_buffer). The listing uses the fast path; the
// plain one is its reference in tests.
//
//   list_lines(reader, prepare_pattern(pattern, fold), out)   writes the rows
//
// Tests: tests/listing/fast_path_differential_test.cpp, the end-to-end suite.
#ifndef VARLOK_LISTING_LINE_LOOP_H
#define VARLOK_LISTING_LINE_LOOP_H

#include "output/text_output.h"
#include "reading/line_reader.h"
#include "selection/selection_plan.h"

namespace varlok {

enum class LinePath { fast, plain };

// Lists every selected line of the reader's input by the plan, made for
// the program now compiled.
void list_lines(LineReader& reader, const SelectionPlan& plan, TextOutput& out,
                LinePath path = LinePath::fast);

// The start of the line the reader delivers that holds at, in a raw
// stretch from from on, which starts such a line and holds carriage returns
// only where carriage_returns is set: past the last newline before at, and
// past the 255-character pieces of a longer line that end at or before it
// (a carriage return counts for no character). For at at the stretch's
// end, the start of the first line that does not lie wholly in it, or the
// end itself.
//
//   "ab\ncd" with at on "d"  ->  on "c"
//   300 bytes without a newline, at on byte 280  ->  on byte 255
const char* start_of_line_holding(const char* from, const char* at, bool carriage_returns);

}  // namespace varlok

#endif  // VARLOK_LISTING_LINE_LOOP_H
