// Tests for selection/line_prefilter.cpp: where the literal search finds an
// occurrence in a stretch of raw input, with and without folding, as a
// table; and the programs for which it proves nothing.
#include "selection/line_prefilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pattern/compile.h"
#include "pattern/program.h"
#include "selection/line_selection.h"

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
      // Long enough for the block search, where a carriage return next to
      // the needle makes a candidate too.
      {"X\n", false, std::string(20, 'a') + "X\r\n", 20},
      {"ZIP", false, std::string(20, 'x') + "\r\nZIP\r\n", 22},
      {"ZIP", false, "ZI\rP" + std::string(14, 'x') + "ZIP\r\n", 0},
      {"ZIP", false, std::string(14, 'x') + "Z\r\rIP\r\n", 14},
      {"ZIP", false, std::string(14, 'x') + "Z\rIP\r\n", 14},
      {"PIZ", false, std::string(14, 'x') + "PI\rZ\r\n", 14},  // the needle last
      {"zip", true, std::string(14, 'x') + "Z\rI\rP\r\n", 14},
      {"AXB", false, std::string(14, 'x') + "A\rXB\r\n", 14},  // the neighbour before
      {"AXB", false, std::string(14, 'x') + "AX\rB\r\n", 14},
      // Bytes that agree with the neighbour test but are not the literal.
      {"ZIP", false, std::string(14, 'x') + "ZMP\tZ\tP\r\nZIP\r\n", 23},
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

// The needle is searched sixteen positions at a time (64 where they fit)
// with a second byte of the literal: its neighbour under -i, else the rarest
// other one at its own offset. The literal (in mixed case under -i) at every
// offset of stretches of every length up to 140, among near misses ("Z"
// before a wrong letter, and "@" and "[", which the case bit turns into
// other letters' neighbours, "X" and "Z" two apart); each stretch in a heap
// block of its own size, so that the sanitizer build catches a block read
// past it.
TEST_F(LinePrefilterTest, EveryOccurrenceIsFoundInBlocks) {
  const char* filler = "xZq@[zaZ.X-Z";
  const struct {
    const char* pattern;
    bool fold;
    std::string literal;
  } cases[] = {{"zip", true, "zip"},      {"az", true, "az"},          {"z\\.x", true, "z.x"},
               {"XYZZY", false, "XYZZY"}, {"Z\\.EXE", false, "Z.EXE"}, {"a\"b", false, "a\"b"}};
  for (const auto& [pattern, fold, literal] : cases) {
    SCOPED_TRACE(pattern);
    ASSERT_EQ(re_compile(pattern), nullptr);
    const LinePrefilter filter = LinePrefilter::from_program(fold);
    ASSERT_TRUE(filter.active());
    const auto seen = [fold = fold](char c) { return fold ? fold_char(c) : c; };
    for (std::size_t size = literal.size(); size <= 140; ++size) {
      for (std::size_t at = 0; at + literal.size() <= size + 1; ++at) {
        const bool placed = at + literal.size() <= size;
        const std::unique_ptr<char[]> text(new char[size]);
        for (std::size_t i = 0; i < size; ++i) text[i] = filler[(i * 7 + size) % 12];
        for (std::size_t i = 0; placed && i < literal.size(); ++i) {
          const char c = literal[i];
          const bool upper = fold && (i + at) % 2 == 0 && c >= 'a' && c <= 'z';
          text[at + i] = upper ? static_cast<char>(c - 32) : c;
        }
        // The filler alone may hold the literal only before the placed one.
        const char* hit = filter.find(text.get(), text.get() + size);
        const char* want = nullptr;
        for (std::size_t i = 0; want == nullptr && i + literal.size() <= size; ++i) {
          bool same = true;
          for (std::size_t k = 0; k < literal.size(); ++k) {
            same = same && seen(text[i + k]) == literal[k];
          }
          if (same) want = text.get() + i;
        }
        EXPECT_EQ(hit, want) << "size " << size << " at " << at;
        if (placed) {
          EXPECT_NE(hit, nullptr) << "size " << size << " at " << at;
        }
      }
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
