// A deliberately simple second matcher, for the differential test only. It
// reads the pattern text itself (no byte program) and searches by brute
// force: at each start it walks through every vector of closure run lengths
// in backtracking order (first closure longest first, a later closure through
// all its lengths before an earlier one gives one back) and runs the pattern
// straight through with exactly those lengths; the first vector that gets to
// the end is the match.
//
//   RefResult r = reference_search("\\(a*\\)b\\1", "aabaa");
//   r.matched, r.begin == 0, r.end == 5, r.group_end[1] == 2
//
// Used by: tests/pattern/differential_test.cpp.
#ifndef VARLOK_TESTS_PATTERN_REFERENCE_MATCHER_H
#define VARLOK_TESTS_PATTERN_REFERENCE_MATCHER_H

#include <string>

namespace varlok::pattern_test {

struct RefResult {
  bool parsed = false;  // false: the pattern is outside the syntax understood here
  int closures = 0;     // closures in the pattern
  int groups = 0;       // groups in the pattern
  bool matched = false;
  int begin = -1;  // whole match, as offsets, when matched
  int end = -1;
  int group_begin[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int group_end[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Searches subject (no NUL bytes inside) for pattern, a pattern that the
// compiler accepts.
RefResult reference_search(const std::string& pattern, const std::string& subject);

}  // namespace varlok::pattern_test

#endif  // VARLOK_TESTS_PATTERN_REFERENCE_MATCHER_H
