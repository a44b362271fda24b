// The worked example of the listing: four index lines and the exact listing
// they give, shared by the layout's unit test and the end-to-end runs of the
// real binary so that both hold the program to the same text.
//
// Used by tests/record/listing_format_test.cpp and tests/e2e/startup_test.cpp.
#ifndef VARLOK_TESTS_WORKED_EXAMPLE_H
#define VARLOK_TESTS_WORKED_EXAMPLE_H

#include <string>

namespace varlok::testing_fixture {

inline constexpr const char* kWorkedLines[] = {
    "\"VOL1:\",\"TEXTUTIL/\",\"WCOUNT.COM\",3,10240,8,881102,\"Counts words and lines\"\n",
    "\"VOL1:\",\"TEXTUTIL/\",\"SORT-LINES.TXT\",3,20736,7,881215,\"Sorts the lines of a file\"\n",
    "\"VOL1:\",\"GAMES/\",\"MAZE.EXE\",2,51200,8,890110,\"Maze game, with editor\"\n",
    "\"VOL1:\",\"TEXTUTIL/\",\"DETAB.DOC\",1,896,7,880301,\"\"\n",
};

inline std::string worked_index() {
  std::string index;
  for (const char* line : kWorkedLines) index += line;
  return index;
}

inline const std::string kWorkedListing =
    "ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING\n"
    "\n"
    "NOTE: Type B is Binary; Type A is ASCII\n"
    "\n"
    "Directory VOL1:TEXTUTIL/\n"
    " Filename   Type Length   Date    Description\n"
    "==============================================\n"
    "WCOUNT.COM    B   10240  881102  Counts words and lines\n"
    "SORT-LINES.T  A   20736  881215  Sorts the lines of a file\n"
    "\n"
    "Directory VOL1:GAMES/\n"
    " Filename   Type Length   Date    Description\n"
    "==============================================\n"
    "MAZE.EXE      B   51200  890110  Maze game, with editor\n"
    "\n"
    "Directory VOL1:TEXTUTIL/\n"
    " Filename   Type Length   Date    Description\n"
    "==============================================\n"
    "DETAB.DOC     A     896  880301  \n";

}  // namespace varlok::testing_fixture

#endif  // VARLOK_TESTS_WORKED_EXAMPLE_H
