// The in-place line decisions (see in_place_selection.h).
//
// Tests: tests/listing/fast_path_differential_test.cpp.
#include "selection/in_place_selection.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/byte_runs.h"
#include "base/find_byte.h"
#include "base/line_buffer.h"
#include "base/path_counters.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
#include "pattern/start_pairs.h"
#include "selection/line_selection.h"

namespace varlok {

bool selects_in_place(bool fold) {
  return recogniser_reads_folded(fold) && recogniser_holds_program() &&
         current_program_facts().start_pairs.active;
}

const char* pass_lines_without_start_pair(const StartPairs& pairs, const char* begin,
                                          const char* end) {
  const char* const stop = line_start(begin, find_start_pair(pairs, begin, end));
  if constexpr (kCountingPaths) {
    count_path(Path::in_place_rejected, static_cast<std::uint64_t>(std::count(begin, stop, '\n')));
  }
  return stop;
}

InPlaceVerdict decide_lines_in_place(const char* begin, const char* end) {
  // A line the reader delivers whole holds at most 255 characters, its
  // newline included.
  constexpr auto kMostBytes = static_cast<std::ptrdiff_t>(kLineBufferSize - 1);
  const StartPairs& pairs = current_program_facts().start_pairs;
  const char* line = begin;
  for (;;) {
    // Every line before the one that holds the next start pair is rejected;
    // that one, unless it runs on past end, is decided.
    line = pass_lines_without_start_pair(pairs, line, end);
    if (line == end) return {line, false};
    const char* const reach = end - line > kMostBytes ? line + kMostBytes : end;
    const char* const newline = find_byte(line, reach, '\n');
    if (newline == reach) return {line, false};
    if (recognise_until(line, newline + 1, end) != 0) return {line, true};
    count_path(Path::in_place_rejected);
    line = newline + 1;
  }
}

bool start_pairs_past_carriage_returns(StartPairs& pairs) {
  pairs = current_program_facts().start_pairs;
  ByteRuns& second = pairs.second;
  if (second.count == ByteRuns::kRuns) return false;
  // A run of one value, in the form every run of the set is tested in.
  const auto value = static_cast<unsigned>(('\r' & second.mask[0]) | second.case_bit[0]);
  set_run(second, second.count, value, value);
  ++second.count;
  return true;
}

}  // namespace varlok
