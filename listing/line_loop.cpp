// The two line loops (see line_loop.h).
//
//   pattern "ZIP", input of 1,000 lines of which 3 hold "ZIP": the fast loop
//   reads, searches, parses and prints those 3 and passes over the others
//   with a few memchr calls per block
//
// Tests: tests/listing/fast_path_differential_test.cpp.
#include "listing/line_loop.h"

#include "listing/index_record.h"
#include "listing/line_prefilter.h"
#include "listing/line_selection.h"
#include "listing/listing_format.h"

namespace varlok {

static_assert(kLineBufferSize == kLineScanSize, "the record parse reads the whole line buffer");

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
  for (;;) {
    if (filter.active()) reader.skip_lines_without(filter);
    const int length = reader.read_line(line);
    if (length < 0) break;
    if (!select_line(line, static_cast<std::size_t>(length), fold)) continue;
    parse_record_in_buffer(line, record);
    print_record(out, record, state);
  }
}

}  // namespace varlok
