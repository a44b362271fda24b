// The two line loops (see line_loop.h).
//
//   pattern "ZIP", input of 1,000 lines of which 3 hold "ZIP": the fast loop
//   reads, searches, parses and prints those 3 and passes over the others
//   unread, found by memchr in the reader's buffered input
//
// Tests: tests/listing/fast_path_differential_test.cpp.
#include "listing/line_loop.h"

#include <algorithm>
#include <cstdint>

#include "base/find_byte.h"
#include "base/path_counters.h"
#include "pattern/program.h"
#include "record/index_record.h"
#include "record/listing_format.h"
#include "selection/in_place_selection.h"
#include "selection/line_prefilter.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

// Moves the reader past whole lines in which the filter finds no occurrence
// of its literal: they could give no selected line. Stops at the start of
// the line that holds an occurrence, and at a line with a Ctrl-Z, which
// read_line then takes.
//
//   "A.EXE\nB.ZIP\n" with literal "ZIP"  ->  skips "A.EXE\n", stops at "B.ZIP\n"
void skip_lines_without_literal(LineReader& reader, const LinePrefilter& filter) {
  for (;;) {
    const LineReader::Window window = reader.window();
    if (window.begin == window.end) return;
    const char* const hit = filter.find(window.begin, window.end, window.has_carriage_returns);
    const char* const stop = hit != nullptr ? hit : window.end;
    // Back to the start of stop's line, but not before the window.
    const char* const start = line_start(window.begin, stop);
    if constexpr (kCountingPaths) {
      count_path(Path::prefilter_skipped,
                 static_cast<std::uint64_t>(std::count(window.begin, start, '\n')));
    }
    reader.skip_to(start);
    // Past the window's last line only when it ends there; otherwise an
    // occurrence, or a line that runs on past the window, is next.
    if (start != window.end) return;
  }
}

// Moves the reader past the lines that the recogniser rejects where they
// lie (decide_lines_in_place); true when it stops at a line it selected.
// The lines of a block with carriage returns are not the raw bytes, so
// read_line takes each of them that holds one of cr_pairs (the start pairs
// with a carriage return as a second byte); the others are passed over.
// Without cr_pairs every line of such a block is read.
bool skip_rejected_lines(LineReader& reader, const StartPairs* cr_pairs) {
  for (;;) {
    const LineReader::Window window = reader.window();
    if (window.begin == window.end) return false;
    if (window.has_carriage_returns) {
      if (cr_pairs == nullptr) return false;
      const char* const stop = pass_lines_without_start_pair(*cr_pairs, window.begin, window.end);
      reader.skip_to(stop);
      if (stop != window.end) return false;
      continue;
    }
    const InPlaceVerdict verdict = decide_lines_in_place(window.begin, window.end);
    reader.skip_to(verdict.stop);
    if (verdict.selected) count_path(Path::in_place_selected);
    if (verdict.selected || verdict.stop != window.end) return verdict.selected;
  }
}

}  // namespace

void list_lines(LineReader& reader, bool fold, TextOutput& out, LinePath path) {
  // Cleared once: the record parse reads past the line's terminator, and
  // what it finds there (older lines) must at least be set bytes.
  char line[kLineBufferSize] = {};
  IndexRecord record;
  ListingState state;
  if (path == LinePath::plain) {
    while (reader.read_line_plain(line) >= 0) {
      if (!select_line(line, fold)) continue;
      parse_record(line, record);
      print_record(out, record, state);
    }
    return;
  }
  const LinePrefilter filter = LinePrefilter::from_program(fold);
  const bool in_place = !filter.active() && selects_in_place(fold);
  StartPairs cr_pairs{};
  const StartPairs* const cr_pairs_if_any =
      in_place && start_pairs_past_carriage_returns(cr_pairs) ? &cr_pairs : nullptr;
  for (;;) {
    if (filter.active()) skip_lines_without_literal(reader, filter);
    const bool selected = in_place && skip_rejected_lines(reader, cr_pairs_if_any);
    const LineReader::Line got = reader.read_line(line);
    if (got.length < 0) break;
    if (!selected && !select_line(got.text, static_cast<std::size_t>(got.length), fold)) continue;
    parse_record_in_buffer(got.text, record);
    print_record(out, record, state);
  }
}

}  // namespace varlok
