// Tests for line selection: what folding changes, that the line itself is
// never changed, where the searched copy ends, and how a bad pattern is
// reported. The whole-program cases are in tests/e2e/selection_test.cpp.
#include "selection/line_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "pattern/program.h"

namespace varlok {
namespace {

class LineSelectionTest : public testing::Test {
 protected:
  void SetUp() override { reset_pattern_engine(); }
  // Prepares a pattern from a writable copy, as the driver does with argv.
  void prepare(const std::string& pattern, bool fold) {
    pattern_text_ = pattern;
    prepare_pattern(pattern_text_.data(), fold);
  }
  std::string pattern_text_;
};

TEST(FoldCase, ChangesOnlyAsciiCapitals) {
  // The neighbours of 'A'-'Z' and 'a'-'z', digits and bytes over 127 stay.
  std::string text = "@AZ[`az{09 \xC1\xE1\x80\xFF";
  fold_case(text.data());
  EXPECT_EQ(text, "@az[`az{09 \xC1\xE1\x80\xFF");
}

TEST_F(LineSelectionTest, FoldingChangesThePatternButNeverTheLine) {
  prepare("ZIP", true);
  EXPECT_EQ(pattern_text_, "zip");
  const std::string line = "\"A:\",\"D/\",\"FOO.ZIP\",1,2,8,3,\"x\"\n";
  std::string copy = line;
  EXPECT_TRUE(select_line(copy.c_str(), true));
  EXPECT_EQ(copy, line);
  EXPECT_FALSE(select_line(copy.c_str(), false));  // the program is the folded "zip"
}

TEST_F(LineSelectionTest, ANulByteEndsTheSearchedCopy) {
  prepare("ZIP", false);
  const char line[] = "abc\0ZIP\n";
  EXPECT_FALSE(select_line(line, false));
  EXPECT_TRUE(select_line(line + 4, false));
}

TEST_F(LineSelectionTest, TheWholeLongestLineIsSearched) {
  prepare("Z$", false);
  std::string line(254, 'a');
  line += 'Z';  // the 255th character, with no newline after it
  EXPECT_TRUE(select_line(line.c_str(), false));
}

TEST_F(LineSelectionTest, ABadPatternIsReportedAndSelectsNothing) {
  testing::internal::CaptureStderr();
  prepare("[abc", false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Regular Expression Error: Missing ]\n");
  EXPECT_FALSE(select_line("abc\n", false));
  EXPECT_FALSE(select_line("[abc\n", false));
}

TEST_F(LineSelectionTest, AGoodPatternWritesNothing) {
  testing::internal::CaptureStderr();
  prepare(".*", false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(select_line("x\n", false));
  EXPECT_FALSE(select_line("", false));  // an empty subject offers no start
}

}  // namespace
}  // namespace varlok
