// The counts and their report at exit (see path_counters.h).
#include "base/path_counters.h"

#if VARLOK_PATH_COUNTERS

#include <cstdio>
#include <iterator>

namespace varlok {
namespace {

constexpr const char* kPathNames[] = {
    "quick_read",      "plain_read",    "lines_skipped", "literal_compared",  "literal_automaton",
    "literal_decided", "empty_match",   "anchored",      "anchored_searched", "recogniser",
    "backtracker",     "marked_parse",  "cursor_parse",  "row_fast",          "row_plain",
    "cached_bytes",    "learned_steps",
};
static_assert(std::size(kPathNames) == static_cast<std::size_t>(Path::count_of_paths));

// Destroyed at exit, after the listing's own output is flushed.
struct Report {
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report() {
    for (std::size_t i = 0; i < std::size(kPathNames); ++i) {
      std::fprintf(stderr, "path %s %llu\n", kPathNames[i],
                   static_cast<unsigned long long>(path_counts[i]));
    }
  }
};
const Report report;

}  // namespace

std::uint64_t path_counts[static_cast<std::size_t>(Path::count_of_paths)] = {};

}  // namespace varlok

#endif  // VARLOK_PATH_COUNTERS
