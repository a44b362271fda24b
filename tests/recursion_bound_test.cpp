// The matcher's recursion at the limits of the program buffer: the most
// closures that fit, searched over subjects of the longest line, never nest
// deeper than the closures plus one (match_depth_peak), whether the search
// succeeds at once or fails at every start.
//
//   ".*" x 341 = 1023 bytes + OP_END: 341 closures, peak 342 on 255 characters
//
// Covers pattern/match.cpp (recursion) and pattern/compile.cpp (the limit).
#include <gtest/gtest.h>

#include <string>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"

namespace varlok {
namespace {

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(RecursionBound, MostClosuresThatFitOverTheLongestLine) {
  const struct {
    std::string pattern;
    std::string subject;
    int closures;
    int result;
  } cases[] = {
      // Every closure but the first matches empty: one level per closure.
      {repeat(".*", 341), std::string(255, 'a'), 341, 1},
      // Empty runs everywhere, then the x fails: every start goes to full depth.
      {repeat("a*", 254) + "x", std::string(255, 'b'), 254, 0},
      // Class closures test their characters at the level they add.
      {repeat("[a-c]*", 53) + "\\(d\\)\\1", std::string(254, 'e') + "d", 53, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern.substr(0, 12));
    reset_pattern_engine();
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    EXPECT_EQ(re_exec(c.subject.c_str()), c.result);
    EXPECT_EQ(match_depth_peak, c.closures + 1);
    EXPECT_EQ(match_depth, 0);
  }
}

TEST(RecursionBound, OneClosureMoreDoesNotFit) {
  reset_pattern_engine();
  EXPECT_STREQ(re_compile(repeat(".*", 342).c_str()), "Pattern too long");
  EXPECT_EQ(pattern_program[0], OP_END);
  EXPECT_EQ(re_exec("abc"), 0);
}

}  // namespace
}  // namespace varlok
