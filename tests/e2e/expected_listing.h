// Builders for the expected listing texts of the end-to-end tables. Rows
// are produced by the listing's own printf template, an oracle that is
// independent of the hand-written formatter in record/listing_format.cpp.
//
//   kTitle + heading("VOL1:GAMES/") + row("MAZE.EXE", 'B', 51200, 890110, "Maze")
#ifndef VARLOK_TESTS_E2E_EXPECTED_LISTING_H
#define VARLOK_TESTS_E2E_EXPECTED_LISTING_H

#include <cstdio>
#include <string>

namespace varlok::e2e {

inline const std::string kTitle =
    "ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING\n"
    "\n"
    "NOTE: Type B is Binary; Type A is ASCII\n";

inline const std::string kUsage =
    "Usage: varlok [-f filename] [-Fip] [regex-pattern] [ < /path/murvex.idx]\n"
    "The murvex.idx file is taken from the standard input, \n"
    "or from the file specified by the -f option.\n"
    "The -F option selects the input file identied by the IDX variable.\n"
    "The -i option makes pattern matching case-insensitive.\n"
    "The -p option will gate the printout to your pager.\n"
    "For example: varlok -Fip \"pattern\"\n";

// The heading block of a section; directory is the prefix and name joined.
inline std::string heading(const std::string& directory) {
  return "\nDirectory " + directory +
         "\n"
         " Filename   Type Length   Date    Description\n"
         "==============================================\n";
}

inline std::string row(const std::string& file_name, char type_letter, long length, long date,
                       const std::string& description) {
  char text[600];
  std::snprintf(text, sizeof text, "%-12.12s  %c %7ld  %6ld  %s\n", file_name.c_str(), type_letter,
                length, date, description.c_str());
  return text;
}

}  // namespace varlok::e2e

#endif  // VARLOK_TESTS_E2E_EXPECTED_LISTING_H
