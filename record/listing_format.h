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

#include "output/text_output.h"
#include "record/index_record.h"

namespace varlok {

// The host name of the archive whose index is listed; it opens the title.
inline constexpr char archive_host[] = "ARCHIVE.MURVEX.ORG";

// Which directory section the listing is in.
struct ListingState {
  bool has_directory = false;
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
