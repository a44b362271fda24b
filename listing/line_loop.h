// The line loop of a listing: read a line, select it, parse and print it.
//
// Two paths give the same bytes. The plain one follows the rules step by
// step: each line is read a byte at a time, handed to select_line and
// parsed by parse_record. The fast one reads whole blocks (read_line), skips
// lines that cannot hold the program's required literal before reading them
// (LinePrefilter) or, for a program without one that has start pairs,
// decides lines in the reader's block and reads only the selected ones
// (decide_lines_in_place), has every other line decided where it is, by
// the recogniser for every program it holds (select_line with the line's
// length), and parses it where the reader hands it over, in its block or
// in the line buffer (parse_record_in_buffer).
// The listing uses
// the fast path; the plain one is its reference in tests.
//
//   list_lines(reader, false, out, LinePath::fast)   writes the rows
//
// Tests: tests/listing/fast_path_differential_test.cpp, the end-to-end suite.
#ifndef VARLOK_LISTING_LINE_LOOP_H
#define VARLOK_LISTING_LINE_LOOP_H

#include "output/text_output.h"
#include "reading/line_reader.h"

namespace varlok {

enum class LinePath { fast, plain };

// Lists every selected line of the reader's input; the pattern has been
// prepared (prepare_pattern) with the same fold flag.
void list_lines(LineReader& reader, bool fold, TextOutput& out, LinePath path = LinePath::fast);

}  // namespace varlok

#endif  // VARLOK_LISTING_LINE_LOOP_H
