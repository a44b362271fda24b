// One fuzz case of the whole line loop, in process: run_listing itself reads
// arbitrary index bytes from an in-memory file on standard input and writes
// the listing to another on standard output; the listing is then compared
// with one built here by a reference line splitter and the reference parse
// and layout of record_row_case.h.
//
// Input layout: a flags byte (bit 0: -i, bit 1: a pattern operand follows),
// then, with bit 1, the pattern up to the first NUL byte; the rest is the
// index:
//
//   "\x03zip\0\"A:\",\"D/\",\"PK.ZIP\",1,2,8,3,\"x\"\n"  ->  varlok -i -- zip
//
// Which lines are selected is left to select_line with the program that the
// run compiled, so the run's candidate finder and decider (its selection
// plan) are checked against the rule itself; everything else (reading, the
// text rules, the 255-character pieces, parsing, sections, rows, the exit
// status) is checked too. The corpus holds a seed for each finder and
// decider on LF and CR LF lines, long lines, an input without a newline and
// runs of one byte (fuzz/corpus/line_loop/route-*).
//
// Returns null when the case passes, or the fault found. Used by
// fuzz/line_loop_fuzz.cpp. Tests: tests/fuzz_regressions_test.cpp.
#ifndef VARLOK_FUZZ_LINE_LOOP_CASE_H
#define VARLOK_FUZZ_LINE_LOOP_CASE_H

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/record_row_case.h"
#include "listing/driver.h"
#include "listing/option_scanner.h"
#include "pattern/program.h"
#include "record/listing_format.h"
#include "selection/line_selection.h"

namespace varlok::fuzz {

inline const std::string kTitleBlock = std::string(archive_host) +
                                       " PUBLIC DOMAIN LISTING\n\n"
                                       "NOTE: Type B is Binary; Type A is ASCII\n";

// The lines that reading the index gives: carriage returns dropped, Ctrl-Z
// ends the input, a line ends after its newline or at 255 characters.
inline std::vector<std::string> reference_lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size && data[i] != 0x1a; ++i) {
    if (data[i] == '\r') continue;
    line += static_cast<char>(data[i]);
    if (data[i] == '\n' || line.size() == 255) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Puts fd on target for the life of the object, then restores target.
class Redirect {
 public:
  Redirect(int fd, int target) : target_(target), saved_(dup(target)) { dup2(fd, target); }
  ~Redirect() {
    dup2(saved_, target_);
    close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int target_;
  int saved_;
};

inline const char* run_line_loop_case(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return nullptr;
  static MemoryFile input;
  static MemoryFile output;
  const bool fold = (data[0] & 1) != 0;
  const bool has_pattern = (data[0] & 2) != 0;
  std::size_t at = 1;
  std::string pattern = ".*";
  if (has_pattern) {
    std::size_t length = 0;
    while (at + length < size && data[at + length] != 0) ++length;
    pattern.assign(reinterpret_cast<const char*>(data + at), length);
    at += length < size - at ? length + 1 : length;
  }

  // Backtracking costs grow with the closures' run lengths multiplied; a
  // pattern with many closures over 255-character lines could run for
  // minutes, as designed. The pattern target searches those with a budget.
  std::size_t closures = 0;
  for (char c : pattern) closures += c == '*' || c == '+';
  if (closures > 2) return nullptr;

  std::string words[] = {"varlok", "-i", "--", pattern};
  std::vector<char*> argv = {words[0].data()};
  if (fold) argv.push_back(words[1].data());
  if (has_pattern) {
    argv.push_back(words[2].data());
    argv.push_back(words[3].data());
  }
  argv.push_back(nullptr);

  reset_option_scanner();
  reset_pattern_engine();
  input.reset(data + at, size - at);
  output.clear();
  int status;
  {
    Redirect in(input.fd(), STDIN_FILENO);
    Redirect out(output.fd(), STDOUT_FILENO);
    status = run_listing(static_cast<int>(argv.size() - 1), argv.data());
  }
  if (status != 0) return "run_listing ended with a status other than 0";

  // The expected listing, line by line, with the program the run compiled.
  ReferenceListing expected(kTitleBlock);
  ReferenceRecord record;
  for (const std::string& line : reference_lines(data + at, size - at)) {
    if (!select_line(line.c_str(), fold)) continue;
    reference_parse(std::string(line.c_str()), record);
    expected.add(record);
  }
  if (output.contents() != expected.text()) return "the listing differs from the reference listing";
  return nullptr;
}

}  // namespace varlok::fuzz

#endif  // VARLOK_FUZZ_LINE_LOOP_CASE_H
