// Tests for pattern/start_pairs.cpp: which programs have start pairs, and
// where the search finds the first one. That every match holds a pair is
// checked over generated programs in recogniser_differential_test.cpp.
#include "pattern/start_pairs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pattern/compile.h"
#include "pattern/program.h"
#include "pattern_test_support.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

class StartPairsTest : public pattern_test::FreshEngine {};

TEST_F(StartPairsTest, ActiveWhenEveryMatchTakesTwoBytesFromFewRuns) {
  const struct {
    const char* pattern;
    bool fold;
    bool active;
  } cases[] = {
      {"[QXZ][0-9][A-Z]", false, true},
      {"[qxz][0-9][a-z]", true, true},  // both cases of each letter
      {"a*bc", false, true},            // first a or b, second a, b or c
      {"\\<ab", false, true},
      {"ab$", false, true},
      {"a$", false, false},  // one byte may be the whole match
      {"x*", false, false},  // no byte at all
      {"a", false, false},
      {"[acegikmoqsu]b", false, true},  // eleven runs, the nearest joined
      {"[^b]c", false, false},          // a first byte of too many values
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string pattern = c.pattern;
    prepare_pattern(pattern.data(), c.fold);
    EXPECT_EQ(current_program_facts().start_pairs.active, c.active);
  }
}

TEST_F(StartPairsTest, FindsTheFirstPairInEveryBlockPosition) {
  std::string pattern = "[qxz][0-9][a-z]";
  prepare_pattern(pattern.data(), true);
  const StartPairs& pairs = current_program_facts().start_pairs;
  ASSERT_TRUE(pairs.active);
  // Near misses around one pair at each offset of stretches up to 50
  // bytes, each in a heap block of its own size; "q" and a digit across the
  // end of the stretch are no pair.
  for (std::size_t size = 2; size <= 50; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      const std::unique_ptr<char[]> text(new char[size]);
      for (std::size_t i = 0; i < size; ++i) text[i] = "9QaX.z\n1"[(i * 3 + size) % 8];
      // Break the filler's own pairs: no letter before a digit.
      for (std::size_t i = 0; i + 1 < size; ++i) {
        if (text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = '-';
      }
      const bool placed = at + 2 <= size;
      if (placed) {
        text[at] = at % 2 == 0 ? 'Z' : 'x';
        text[at + 1] = '7';
      }
      const char* want = placed ? text.get() + at : text.get() + size;
      EXPECT_EQ(find_start_pair(pairs, text.get(), text.get() + size), want)
          << "size " << size << " at " << at;
    }
  }
}

}  // namespace
}  // namespace varlok
