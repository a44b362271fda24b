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
// Tests: tests/listing/index_record_test.cpp.
#ifndef VARLOK_LISTING_INDEX_RECORD_H
#define VARLOK_LISTING_INDEX_RECORD_H

#include <cstddef>
#include <cstdint>

namespace varlok {

// Every text field can hold any run a line can supply (a line has at most
// 255 characters), so no text is ever cut by the parse.
inline constexpr std::size_t kTextFieldSize = 256;

struct IndexRecord {
  char dir_prefix[kTextFieldSize] = {};
  char dir_name[kTextFieldSize] = {};
  char file_name[kTextFieldSize] = {};
  std::int16_t extra_number = 0;
  std::int32_t length = 0;
  std::int16_t type_code = 0;
  std::int32_t date = 0;
  char description[kTextFieldSize] = {};
};

// Fills record from the NUL-terminated line (an embedded NUL ends it).
// Numbers outside their field's range are clamped to it.
void parse_record(const char* line, IndexRecord& record);

// The same for a line at the start of a buffer of kLineScanSize bytes, all
// of them initialised, as the driver's line buffer is. Faster: the usual
// line is parsed from masks of its quotes and commas, read a block at a
// time from anywhere in the buffer, past the line's end too.
inline constexpr std::size_t kLineScanSize = 256;
void parse_record_in_buffer(const char (&line)[kLineScanSize], IndexRecord& record);

}  // namespace varlok

#endif  // VARLOK_LISTING_INDEX_RECORD_H
