// Path counters: how many lines took each path of the listing's fast code,
// for measuring whether a fast path carries its share of a real index.
// Built in only with the CMake option VARLOK_PATH_COUNTERS (the counters
// preset); otherwise count_path() is empty and compiles to nothing. The
// counts are written to standard error when the process exits.
//
//   count_path(Path::quick_read);   // one more line read by the quick path
//   if constexpr (kCountingPaths) count_path(Path::lines_skipped, lines);
//
// At exit, a counting build prints one line per path:
//
//   path quick_read 999993
//   path plain_read 7
#ifndef VARLOK_BASE_PATH_COUNTERS_H
#define VARLOK_BASE_PATH_COUNTERS_H

#include <cstddef>
#include <cstdint>

namespace varlok {

enum class Path : std::uint8_t {
  quick_read,         // line reader: the fixed-step read of a line in the block
  plain_read,         // line reader: every other line, a byte at a time
  lines_skipped,      // lines passed over unread, before the next candidate
  literal_compared,   // literal candidates compared whole (16 bytes or fewer)
  literal_automaton,  // literal candidates read by the literal's automaton
  literal_decided,    // candidate lines decided by the literal's search
  empty_match,        // candidate lines decided by an empty match at their start
  anchored,           // candidate lines decided by the recogniser from the literal's first place
  anchored_searched,  // of those, the lines read into a copy, searched for that place again
  recogniser,         // candidate lines decided by the recogniser
  backtracker,        // candidate lines decided by re_exec
  marked_parse,       // record parse from quote and comma masks
  cursor_parse,       // record parse item by item
  row_fast,           // row by fixed-width stores: numbers fit their columns
  row_plain,          // row a character at a time: a wider or negative number
  cached_bytes,       // subject bytes the recogniser passed through its step cache
  learned_steps,      // of the steps those bytes took, the ones worked out anew
  count_of_paths
};

#if VARLOK_PATH_COUNTERS
inline constexpr bool kCountingPaths = true;
extern std::uint64_t path_counts[static_cast<std::size_t>(Path::count_of_paths)];
inline void count_path(Path path, std::uint64_t lines = 1) {
  path_counts[static_cast<std::size_t>(path)] += lines;
}
#else
inline constexpr bool kCountingPaths = false;
inline void count_path(Path /*path*/, std::uint64_t /*lines*/ = 1) {}
#endif

}  // namespace varlok

#endif  // VARLOK_BASE_PATH_COUNTERS_H
