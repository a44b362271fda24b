// Tests for selection/line_prefilter.cpp: where the literal search finds an
// occurrence in a stretch of raw input, with and without folding, as a
// table; and the programs for which it proves nothing.
#include "selection/line_prefilter.h"

#include <gtest/gtest.h>

#include <string>

#include "pattern/compile.h"
#include "pattern/program.h"

namespace varlok {
namespace {

class LinePrefilterTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_pattern_engine(); }
  void TearDown() override { reset_pattern_engine(); }
};

// The offset of the first occurrence, or -1.
long find_in(const LinePrefilter& filter, const std::string& text, bool carriage_returns) {
  const char* hit = filter.find(text.data(), text.data() + text.size(), carriage_returns);
  return hit == nullptr ? -1 : hit - text.data();
}

TEST_F(LinePrefilterTest, FindsTheFirstWholeOccurrence) {
  const struct {
    const char* pattern;
    bool fold;
    std::string text;
    long offset;
  } cases[] = {
      {"ZIP", false, "A.EXE\nPKZIP.DOC\n", 8},
      {"ZIP", false, "pkzip.doc\n", -1},
      {"zip", true, "A.EXE\nPKZIP.DOC\n", 8},  // either case under -i
      {"zip", true, "pkZiP\n", 2},
      {"zip", false, "PKZIP\n", -1},
      {"ZIP", true, "PKZIP\n", -1},  // a folded line holds no capital
      {"ZIP", false, "ZI", -1},      // cut by the end of the stretch
      {"ZIP", false, "ZIZIZIP", 4},  // a failed check goes on after it
      {"[QXZ][A-Z]*\\.EXE", false, "X.EX\nQR.EXE\n", 7},
      {"\xE1", true, "a\xC1\xE1", 2},  // bytes above 127 are not folded
      {"a\"b", false, "\"a\"b", 1},    // the rare 'b' is the needle
      // Carriage returns are dropped by the reader, so they join a literal
      // (in a stretch that the reader says holds some).
      {"ZIP", false, "A\nZI\rP\n", 2},
      {"ZIP", false, "Z\r\rI\rP", 0},
      {"ZIP", false, "\rZIP\r\n", 1},
      {"zip", true, "z\rI\rp", 0},
      {"ZIP", false, "ZI\r", -1},     // still cut by the end of the stretch
      {"\rZIP", false, "\rZIP", -1},  // a line never holds a carriage return
      {"X\n", false, "AX\r\nB", 1},   // a CR LF end holds the newline
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(re_compile(c.pattern), nullptr);
    const LinePrefilter filter = LinePrefilter::from_program(c.fold);
    ASSERT_TRUE(filter.active());
    // The search that passes over carriage returns finds the same in a
    // text without any as the one that does not.
    EXPECT_EQ(find_in(filter, c.text, true), c.offset) << c.text;
    if (c.text.find('\r') == std::string::npos) {
      EXPECT_EQ(find_in(filter, c.text, false), c.offset) << c.text;
    }
  }
}

TEST_F(LinePrefilterTest, InactiveWithoutARequiredLiteral) {
  for (const char* pattern : {".*", "[ab]*c*", "^"}) {
    ASSERT_EQ(re_compile(pattern), nullptr);
    EXPECT_FALSE(LinePrefilter::from_program(false).active()) << pattern;
  }
  EXPECT_NE(re_compile("[ab"), nullptr);
  EXPECT_FALSE(LinePrefilter::from_program(false).active());
}

}  // namespace
}  // namespace varlok
