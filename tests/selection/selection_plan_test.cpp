// Tests for selection/selection_plan.cpp: the finder and decider that each
// kind of program gets, and that the plan's decision is the rule's
// (select_line) on lines of every kind, by every decider.
#include "selection/selection_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "base/wide_lanes.h"
#include "pattern/program.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

class SelectionPlanTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_pattern_engine(); }
  void TearDown() override { reset_pattern_engine(); }
  SelectionPlan prepare(const std::string& pattern, bool fold) {
    pattern_text_ = pattern;
    return prepare_pattern(pattern_text_.data(), fold);
  }
  std::string pattern_text_;
};

using F = SelectionPlan::Finder;
using D = SelectionPlan::Decider;

TEST_F(SelectionPlanTest, EachProgramGetsItsFinderAndDecider) {
  const struct {
    const char* pattern;
    bool fold;
    F finder;
    D decider;
  } cases[] = {
      {"ZIP", false, F::literal, D::literal},  // the program is its literal
      {"zip", true, F::literal, D::literal},
      {"Z\\(I\\)P", false, F::literal, D::literal},
      {"Z", false, F::one_byte, D::literal},
      {"q", true, F::one_byte, D::literal},    // both cases in one pass
      {"^ZIP", false, F::literal, D::prefix},  // "^" and the literal
      {"^q", true, F::one_byte, D::prefix},
      {"^\\(Z\\)IP", false, F::literal, D::prefix},
      {"^ZIP$", false, F::literal, D::recogniser},
      {"^Z[I]P", false, F::literal, D::recogniser},
      // Every match starts where the literal stands: the recogniser from
      // its place.
      {",8,8[0-9][0-9][0-9][0-9][0-9],", false, F::literal, D::anchored},
      {"ZIP\\>", false, F::literal, D::anchored},
      {"\\<print", false, F::literal, D::anchored},
      {"x[0-9]", true, F::one_byte, D::anchored},
      {"a*,8,8", false, F::literal, D::recogniser},  // a match may start before it
      {"[0-9],8,8", false, F::literal, D::recogniser},
      {"^ZIP.*x", false, F::literal, D::recogniser},
      {"\\(Z\\)IP\\1", false, F::literal, D::backtracker},
      {"a[#]", false, F::literal, D::recogniser},  // a class of one member joins the literal
      {"[#]", false, F::one_byte, D::recogniser},
      {"[QXZ][0-9][A-Z]", false, F::start_pairs, D::recogniser},
      {"[qxz][0-9][a-z]", true, F::start_pairs, D::recogniser},
      // A rare class late in the pattern; the common one that leads it is
      // no finder.
      {"[A-Z][A-Z]*[#%]", false, F::required_bytes, D::recogniser},
      {"[a-z]*[xq]", true, F::required_bytes, D::recogniser},
      {".*[aeiou]", false, F::every_line, D::recogniser},  // vowels stand in every line
      // A match of nothing at the first character of every line that has one.
      {".*", false, F::every_line, D::any_character},
      {"[^,]*", false, F::every_line, D::any_character},
      {"\\(x*\\)y*", true, F::every_line, D::any_character},
      {"^", false, F::every_line, D::any_line},  // an empty line too
      {"^.*", true, F::every_line, D::any_line},
      {"x*^", false, F::one_byte, D::recogniser},  // "^" not first is a literal
      {"x*\\<", false, F::every_line, D::recogniser},
      {"x*$", false, F::every_line, D::recogniser},
      {"\\(a\\)\\1", false, F::one_byte, D::backtracker},
      {"\\(ZI\\)P\\1", false, F::literal, D::backtracker},
      {"\\(.\\)\\1", false, F::every_line, D::backtracker},
      {"a\nb", false, F::no_line, D::literal},  // a newline ends every line
      {"\r", false, F::no_line, D::literal},    // the reader drops carriage returns
      {"a*\r", false, F::no_line, D::recogniser},
      {"[ab", false, F::every_line, D::backtracker},  // a compile error: the empty program
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    const SelectionPlan plan = prepare(c.pattern, c.fold);
    EXPECT_EQ(plan.finder(), c.finder) << c.pattern;
    EXPECT_EQ(plan.decider(), c.decider) << c.pattern;
    EXPECT_EQ(plan.fold(), c.fold) << c.pattern;
    EXPECT_EQ(plan.passes_lines_over(), c.finder != F::every_line) << c.pattern;
    // The wide scans wherever the processor has them, unless a test keeps
    // the plan to the sixteen-lane ones.
    EXPECT_EQ(plan.wide_lanes(), wide_lanes_available()) << c.pattern;
    keep_to_narrow_lanes(true);
    EXPECT_FALSE(prepare(c.pattern, c.fold).wide_lanes()) << c.pattern;
    keep_to_narrow_lanes(false);
  }
  testing::internal::GetCapturedStderr();
}

// The recogniser from the literal's place holds programs of one word of
// states; a longer one keeps the recogniser over the whole line.
TEST_F(SelectionPlanTest, ALongProgramKeepsTheWholeLine) {
  EXPECT_EQ(prepare("ZIP" + std::string(60, '.'), false).decider(), D::anchored);
  EXPECT_EQ(prepare("ZIP" + std::string(61, '.'), false).decider(), D::recogniser);
}

// decide gives select_line's answer: by the literal's search and compare,
// the recogniser from the literal's place (from the finder's candidate and
// from its own search), the recogniser and the backtracker, folded and
// not, on lines with capitals, bytes over 127, a NUL inside or first, a
// 255-character piece without its newline, and a literal at several
// places, overlapping and after a NUL.
TEST_F(SelectionPlanTest, DecisionsAreTheRules) {
  const std::string lines[] = {
      "\"A:\",\"D/\",\"PK.ZIP\",1,2,8,3,\"x\"\n", "pk.zip archive\n", "Zip\xC1\xE1 zz\n",
      std::string("ab\0ZIP\n", 7), std::string(252, 'a') + "ZIP", "ZZ\n", std::string("\0ZIP\n", 5),
      "\n", "zIPPED\n", "Z", "", "\r",
      // The literal at several places, overlapping, after a NUL.
      ",8,8,8,812,\n", "x,8,8a,8,812,\n", std::string(",8,8\0,8,812,\n", 13),
      "zi zip zipzip zzip\n", "ZIPZIPZ\n",
      // A finder's place where a byte plus 128 stands (0xF8, 0xD8).
      "\3701 \3301 X\n"};
  for (const char* pattern : {"zip",       "ZIP",    "Z",          "\\(Z\\)\\1", "\\<zip\\>",
                              "[\xE1]",    "ip$",    ".*",         "^zip",       "^Z",
                              "^\\(z\\)i", "^",      "x*",         "^a*",        ",8,8[0-9][0-9],",
                              "zip\\>",    "\\<zip", "zz*ip",      "zipz*$",     "z[^i]",
                              "zip.*zip",  "x[0-9]", "\\(x*\\)y*", "x*$",        "x*\\<"}) {
    for (bool fold : {false, true}) {
      const SelectionPlan plan = prepare(pattern, fold);
      for (const std::string& line : lines) {
        const bool want = select_line(line.c_str(), fold);
        EXPECT_EQ(plan.decide(line.c_str(), line.size()), want)
            << "pattern " << pattern << " fold " << fold << " line " << line.c_str();
        // As the line loop asks, with the candidate the finder found in a
        // stretch that is the line itself.
        const char* const end = line.c_str() + line.size();
        const char* const candidate = plan.next_candidate(line.c_str(), end, false);
        if (candidate == end) continue;
        EXPECT_EQ(plan.decide(line.c_str(), line.size(), candidate), want)
            << "pattern " << pattern << " fold " << fold << " line " << line.c_str()
            << " candidate at " << candidate - line.c_str();
      }
    }
  }
}

}  // namespace
}  // namespace varlok
