// The two line loops (see line_loop.h).
//
//   pattern "ZIP", input of 1,000 lines of which 3 hold "ZIP": the fast loop
//   reads, decides, parses and prints those 3 and passes over the others
//   unread, found by the literal finder in the reader's buffered input
//
// Tests: tests/listing/fast_path_differential_test.cpp.
#include "listing/line_loop.h"

#include <algorithm>
#include <cstdint>

#include "base/find_byte.h"
#include "base/path_counters.h"
#include "record/index_record.h"
#include "record/listing_format.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

// The most characters the reader delivers as one line.
constexpr std::ptrdiff_t kPiece = kLineBufferSize - 1;

// Moves the reader to the start of the line that holds the plan's next
// candidate, passing over the lines before it unread; on to the next
// stretch while a stretch holds none, and there is nothing left to pass
// over when the reader is at its end. Returns the candidate, or null at
// the end.
const char* skip_to_candidate(LineReader& reader, const SelectionPlan& plan) {
  for (;;) {
    const LineReader::Window window = reader.window();
    if (window.begin == window.end) return nullptr;
    const char* const candidate =
        plan.next_candidate(window.begin, window.end, window.has_carriage_returns);
    const char* const start =
        start_of_line_holding(window.begin, candidate, window.has_carriage_returns);
    if constexpr (kCountingPaths) {
      count_path(Path::lines_skipped,
                 static_cast<std::uint64_t>(std::count(window.begin, start, '\n')));
    }
    reader.skip_to(start);
    if (start != window.end) return candidate;
  }
}

}  // namespace

const char* start_of_line_holding(const char* from, const char* at, bool carriage_returns) {
  const char* const line = line_start(from, at);
  if (!carriage_returns) return line + (at - line) / kPiece * kPiece;
  const char* piece = line;
  std::ptrdiff_t characters = 0;
  for (const char* p = line; p != at; ++p) {
    if (*p == '\r' || ++characters < kPiece) continue;
    piece = p + 1;
    characters = 0;
  }
  return piece;
}

void list_lines(LineReader& reader, const SelectionPlan& plan, TextOutput& out, LinePath path) {
  // Cleared once: the record parse reads past the line's terminator, and
  // what it finds there (older lines) must at least be set bytes.
  char line[kLineBufferSize] = {};
  IndexRecord record;
  ListingState state;
  if (path == LinePath::plain) {
    while (reader.read_line_plain(line) >= 0) {
      if (!select_line(line, plan.fold())) continue;
      parse_record(line, record);
      print_record(out, record, state);
    }
    return;
  }
  // A read ahead pays where the loop reads every line: its work on a block
  // is then several times the kernel's copy of the next one. Where the
  // finder passes lines over, the loop gets through a block in little more
  // than the copy takes, and taking the block from the reader thread's
  // cache costs it more than the copy it is spared.
  reader.allow_read_ahead(!plan.passes_lines_over());
  // The parse's masks as wide as the finders' scans: the plan's one choice.
  const auto list_line = plan.wide_lanes() ? list_record_in_buffer_wide : list_record_in_buffer;
  for (;;) {
    const char* const candidate =
        plan.passes_lines_over() ? skip_to_candidate(reader, plan) : nullptr;
    const LineReader::Line got = reader.read_line(line);
    if (got.length < 0) break;
    if (!plan.decide(got.text, static_cast<std::size_t>(got.length), candidate)) continue;
    list_line(out, got.text, record, state);
  }
}

}  // namespace varlok
