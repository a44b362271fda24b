// One index record and its parse from an index line.
//
// A record line holds eight items: three quoted texts, four bare numbers and
// a quoted description, separated by commas:
//
//   "VOL1:","GAMES/","MAZE.EXE",2,51200,8,890110,"Maze game, with editor"
//
// The parse takes the items left to right and stops at the first one that
// does not fit; the fields from there on keep the values they already held,
// so the same record is reused for every line of a run.
//
// Tests: tests/record/index_record_test.cpp.
#ifndef VARLOK_RECORD_INDEX_RECORD_H
#define VARLOK_RECORD_INDEX_RECORD_H

#include <cstddef>
#include <cstdint>

#include "base/line_buffer.h"

namespace varlok {

// Every text field is as large as a line, so no text is ever cut by the parse.
struct IndexRecord {
  char dir_prefix[kLineBufferSize] = {};
  char dir_name[kLineBufferSize] = {};
  char file_name[kLineBufferSize] = {};
  std::int16_t extra_number = 0;
  std::int32_t length = 0;
  std::int16_t type_code = 0;
  std::int32_t date = 0;
  char description[kLineBufferSize] = {};
};

// Fills record from the NUL-terminated line (an embedded NUL ends it).
// Numbers outside their field's range are clamped to it.
void parse_record(const char* line, IndexRecord& record);

// The same for a line followed by its terminator and more set bytes, 256
// from the line's start in all, as in the driver's line buffer or where the
// reader hands a line over in its input block. Faster: the usual line is
// parsed from masks of its quotes and commas, read a block at a time from
// anywhere in those 256 bytes, past the line's end too.
void parse_record_in_buffer(const char* line, IndexRecord& record);

}  // namespace varlok

#endif  // VARLOK_RECORD_INDEX_RECORD_H
