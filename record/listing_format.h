// The listing layout: the title block, a heading block for each directory
// section and one row per listed record.
//
//   ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING
//
//   NOTE: Type B is Binary; Type A is ASCII
//
//   Directory VOL1:GAMES/
//    Filename   Type Length   Date    Description
//   ==============================================
//   MAZE.EXE      B   51200  890110  Maze game, with editor
//
// Tests: tests/record/listing_format_test.cpp.
#ifndef VARLOK_RECORD_LISTING_FORMAT_H
#define VARLOK_RECORD_LISTING_FORMAT_H

#include <cstdint>

#include "output/text_output.h"
#include "record/index_record.h"

namespace varlok {

// The host name of the archive whose index is listed; it opens the title.
inline constexpr char archive_host[] = "ARCHIVE.MURVEX.ORG";

// The most bytes of a directory key: from a line's first quote to the
// closing quote of its directory name, both texts and what frames them,
// as the marked parse finds them in the line's first 64 bytes.
inline constexpr std::size_t kDirectoryKeySize = 64;

// Which directory section the listing is in: its two texts and their
// lengths, and, when the line that last matched them took the marked
// parse, the directory key of that line (key_length 0 when none is kept).
// Two usual lines have the same directory texts exactly when they have the
// same key, so the usual line's section check compares one short text.
struct ListingState {
  bool has_directory = false;
  std::uint32_t prefix_length = 0;
  std::uint32_t name_length = 0;
  std::uint32_t key_length = 0;
  char key[kDirectoryKeySize] = {};
  char last_prefix[kLineBufferSize] = {};
  char last_name[kLineBufferSize] = {};
};

// 'A' (ASCII) for type code 7, 'B' (binary) for any other.
inline char type_letter(const IndexRecord& record) {
  return record.type_code == 7 ? 'A' : 'B';
}

void print_title(TextOutput& out);

// Writes a heading block when the record opens a new section (updating
// state), then the record's row.
void print_record(TextOutput& out, const IndexRecord& record, ListingState& state);

// Parses the line (given as to parse_record_in_buffer) into record and
// prints it as print_record does. The usual line, which the marked parse
// takes, is printed from the lengths that parse found: its section check
// compares texts of known length and its row is written without looking
// for the ends of its texts. Any other line takes parse_record and
// print_record. record and state are the pair the earlier lines were
// listed with: a usual line with the directory key state keeps leaves
// the record's directory texts as they are, since they are the same.
void list_record_in_buffer(TextOutput& out, const char* line, IndexRecord& record,
                           ListingState& state);
// The same, with the marked parse's masks made 32 bytes a step (AVX2,
// record/marked_lanes.h) and built for AVX2, BMI1 and BMI2, for where
// wide_lanes_available() says the processor has them; in a build without
// them, list_record_in_buffer.
// Both give the same bytes for every line.
void list_record_in_buffer_wide(TextOutput& out, const char* line, IndexRecord& record,
                                ListingState& state);

// The longest row: format_row writes at most this many bytes.
inline constexpr std::size_t kRowSize = 12 + 2 + 1 + 1 + 11 + 2 + 11 + 2 + kLineBufferSize + 1;

// Writes the record's row at row, which has kRowSize bytes of room, and
// returns its end: by fixed-width stores when the length and the date fit
// their columns (nearly every row), else by format_row_plain.
char* format_row(char* row, const IndexRecord& record);
// The same row a character at a time, straight from the row's template
// "%-12.12s  %c %7ld  %6ld  %s\n"; the twin the tests hold format_row to.
char* format_row_plain(char* row, const IndexRecord& record);

}  // namespace varlok

#endif  // VARLOK_RECORD_LISTING_FORMAT_H
