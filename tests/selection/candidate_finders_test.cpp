// Tests for the candidate finders (selection/byte_finder.cpp,
// literal_finder.cpp, start_pair_finder.cpp), each against a plain scan
// written from what it promises: where the literal search finds the first
// occurrence, as a table and over generated stretches (runs of one byte,
// carriage returns, both cases), and that no finder ever returns a place
// after the first one where a match can begin. Each finder test runs with
// the sixteen-lane scans and, where the processor has them, the wide ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>

#include "base/byte_runs.h"
#include "base/wide_lanes.h"
#include "pattern/compile.h"
#include "pattern/program.h"
#include "selection/byte_finder.h"
#include "selection/line_selection.h"
#include "selection/literal_finder.h"
#include "selection/selection_plan.h"
#include "selection/start_pair_finder.h"

namespace varlok {
namespace {

class CandidateFindersTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_pattern_engine(); }
  void TearDown() override { reset_pattern_engine(); }

  // The literal of the pattern, compiled as prepare_pattern compiles it.
  static RequiredLiteral literal_of(const std::string& pattern, bool fold) {
    std::string text = pattern;
    prepare_pattern(text.data(), fold);
    return current_program_facts().literal;
  }
};

enum class Lanes { narrow, wide };

void PrintTo(Lanes lanes, std::ostream* out) {
  *out << (lanes == Lanes::wide ? "wide" : "narrow");
}

// The finder tests, once for each kind of block scan the plan can choose.
class FinderLanesTest : public CandidateFindersTest, public ::testing::WithParamInterface<Lanes> {
 protected:
  void SetUp() override {
    CandidateFindersTest::SetUp();
    if (wide() && !wide_lanes_available()) GTEST_SKIP() << "no wide lanes on this processor";
    keep_to_narrow_lanes(!wide());
  }
  void TearDown() override {
    keep_to_narrow_lanes(false);
    CandidateFindersTest::TearDown();
  }
  static bool wide() { return GetParam() == Lanes::wide; }
  // The finder with the block scans of this run.
  template <typename Finder>
  static Finder with_lanes(Finder finder) {
    finder.use_wide_lanes(wide());
    return finder;
  }
};

INSTANTIATE_TEST_SUITE_P(Lanes, FinderLanesTest, ::testing::Values(Lanes::narrow, Lanes::wide),
                         [](const ::testing::TestParamInfo<Lanes>& info) {
                           return info.param == Lanes::wide ? "Wide" : "Narrow";
                         });

// A copy of text in a heap block of its own size, so that the sanitizer
// build catches a read past either end.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + (text.empty() ? 1 : 0)]);
  text.copy(copy.get(), text.size());
  return copy;
}

// The offset of the first occurrence of the literal wholly inside text, its
// bytes compared folded under fold and with the free bits set, carriage
// returns passed over when carriage_returns is set; text.size() for none.
std::size_t plain_first_occurrence(const RequiredLiteral& literal, bool fold,
                                   const std::string& text, bool carriage_returns) {
  const auto key = [&](unsigned char c) {
    return static_cast<unsigned char>((fold ? fold_char(static_cast<char>(c)) : c) |
                                      literal.free_bits);
  };
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (carriage_returns && text[start] == '\r') continue;
    std::size_t at = start;
    std::size_t i = 0;
    for (; i < literal.length && at < text.size(); ++at) {
      if (carriage_returns && text[at] == '\r') continue;
      if (key(static_cast<unsigned char>(text[at])) != key(literal.text[i])) break;
      ++i;
    }
    if (i == literal.length) return start;
  }
  return text.size();
}

long found_at(const LiteralFinder& finder, const std::string& text, bool carriage_returns) {
  const auto copy = exact_copy(text);
  const char* end = copy.get() + text.size();
  const char* hit = finder.find(copy.get(), end, carriage_returns);
  return hit == end ? -1 : hit - copy.get();
}

TEST_P(FinderLanesTest, LiteralFinderFindsTheFirstWholeOccurrence) {
  const struct {
    std::string pattern;
    bool fold;
    std::string text;
    long offset;
  } cases[] = {
      {"ZIP", false, "A.EXE\nPKZIP.DOC\n", 8},
      {"ZIP", false, "pkzip.doc\n", -1},
      {"zip", true, "A.EXE\nPKZIP.DOC\n", 8},  // either case under -i
      {"zip", true, "pkZiP\n", 2},
      {"zip", false, "PKZIP\n", -1},
      {"ZIP", false, "ZI", -1},      // cut by the end of the stretch
      {"ZIP", false, "ZIZIZIP", 4},  // a failed check goes on after it
      {"[QXZ][A-Z]*\\.EXE", false, "X.EX\nQR.EXE\n", 7},
      {"\xE1\xE2", true, "a\xC1\xE1\xE2", 2},  // bytes above 127 are not folded
      {"a\"b", false, "\"a\"b", 1},            // the rare 'b' is the needle
      {"a[#]", false, "a\xA3 a#", 0},          // a class of one member: bit 7 free
      // Carriage returns are dropped by the reader, so they join a literal.
      {"ZIP", false, "A\nZI\rP\n", 2},
      {"ZIP", false, "Z\r\rI\rP", 0},
      {"ZIP", false, "\rZIP\r\n", 1},
      {"zip", true, "z\rI\rp", 0},
      {"ZIP", false, "ZI\r", -1},
      {"X\n", false, "AX\r\nB", 1},  // a CR LF end holds the newline
      // Long enough for the block search, where a carriage return next to
      // the needle makes a candidate too.
      {"X\n", false, std::string(20, 'a') + "X\r\n", 20},
      {"ZIP", false, std::string(20, 'x') + "\r\nZIP\r\n", 22},
      {"ZIP", false, "ZI\rP" + std::string(14, 'x') + "ZIP\r\n", 0},
      {"ZIP", false, std::string(14, 'x') + "Z\r\rIP\r\n", 14},
      {"PIZ", false, std::string(14, 'x') + "PI\rZ\r\n", 14},  // the needle last
      {"zip", true, std::string(14, 'x') + "Z\rI\rP\r\n", 14},
      {"AXB", false, std::string(14, 'x') + "A\rXB\r\n", 14},  // the neighbour before
      {"AXB", false, std::string(14, 'x') + "AX\rB\r\n", 14},
      // Bytes that agree with the neighbour test but are not the literal.
      {"ZIP", false, std::string(14, 'x') + "ZMP\tZ\tP\r\nZIP\r\n", 23},
      // In a group of four blocks, a lone needle in the first block and the
      // occurrence in the fourth, or only a lone partner.
      {"zip", true, "Z" + std::string(50, 'x') + "zIp" + std::string(46, 'x'), 51},
      {"zip", true, std::string(60, 'x') + "I" + std::string(40, 'x'), -1},
      // In a group of eight, a lone needle in the first four and the
      // occurrence in the last four.
      {"zip", true, "xZ" + std::string(98, 'x') + "ZiP" + std::string(40, 'x'), 100},
      // Runs of the literal's own bytes, short and long (the automaton).
      {"aaaa", false, std::string(3, 'a') + "b" + std::string(90, 'a'), 4},
      {"abab", false, std::string(40, 'a') + "ababa", 40},
      {std::string(20, 'a'), false, std::string(19, 'a') + "\n" + std::string(20, 'a'), 20},
      {std::string(20, 'a'), false, std::string(19, 'a') + "\r" + std::string(5, 'a'), 0},
      {"abababababababababac", false, std::string(100, 'a') + "ababababababababababac", 102},
      // The automaton's sixteen-byte steps compare keys: folded under -i only.
      {std::string(33, 'a'), false, "a" + std::string(40, 'A'), -1},
      {std::string(33, 'a'), true, "a" + std::string(40, 'A'), 0},
      {std::string(33, 'a'), false, std::string(40, 'a'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const RequiredLiteral literal = literal_of(c.pattern, c.fold);
    ASSERT_GE(literal.length, 2u);
    const LiteralFinder finder = with_lanes(LiteralFinder(literal, c.fold));
    // The search that passes over carriage returns finds the same in a
    // text without any as the one that does not.
    EXPECT_EQ(found_at(finder, c.text, true), c.offset) << c.text;
    if (c.text.find('\r') == std::string::npos) {
      EXPECT_EQ(found_at(finder, c.text, false), c.offset) << c.text;
    }
  }
}

TEST_F(CandidateFindersTest, NoLineCanHoldSomeLiterals) {
  const struct {
    const char* pattern;
    bool fold;
    bool can_occur;
  } cases[] = {{"ZIP", false, true},    {"ZIP\n", false, true}, {"a\nb", false, false},
               {"\rZIP", false, false}, {"zip", true, true},    {"\xC1", true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(literal_can_occur(literal_of(c.pattern, c.fold), c.fold), c.can_occur) << c.pattern;
  }
  // A capital never stands in a folded line; only a hand-written program
  // can ask for one under -i.
  RequiredLiteral capital;
  capital.length = 2;
  capital.text[0] = 'z';
  capital.text[1] = 'I';
  EXPECT_FALSE(literal_can_occur(capital, true));
  EXPECT_TRUE(literal_can_occur(capital, false));
}

// Generated stretches over a few bytes, with long runs of one of them and
// carriage returns now and then, and literals over the same bytes (short
// ones compared whole, long ones read by the automaton): the finder gives
// exactly the plain scan's first occurrence.
TEST_P(FinderLanesTest, LiteralFinderAgreesWithAPlainScan) {
  std::mt19937 rng(7u);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::string alphabet = "aAbB #\n";
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    const bool fold = round % 2 == 0;
    std::string pattern;
    const std::size_t length = 2 + below(round % 5 == 0 ? 40 : 6);
    // Now and then a run of one byte, long enough for the automaton's
    // sixteen-byte steps.
    // The program stays within its 1024 bytes: two for a byte, seventeen
    // for a class.
    for (std::size_t i = 0, size = 0; i < length && size < 900; ++i) {
      const char c = alphabet[below(6)];
      const std::size_t repeat = below(4) == 0 ? 1 + below(30) : 1;
      for (std::size_t r = 0; r < repeat && size < 900; ++r) {
        const bool one_member_class = c == '#' && below(2) == 0;
        pattern += one_member_class ? std::string("[#]") : std::string(1, c);
        size += one_member_class ? 17 : 2;
      }
    }
    if (fold) fold_case(pattern.data());
    const RequiredLiteral literal = literal_of(pattern, fold);
    ASSERT_GE(literal.length, 2u) << pattern;
    const LiteralFinder finder = with_lanes(LiteralFinder(literal, fold));
    std::string text;
    while (text.size() < 200 + below(200)) {
      const char c = below(20) == 0 ? '\xA3' : alphabet[below(alphabet.size())];
      text.append(below(4) == 0 ? 1 + below(80) : 1, c);
      if (below(30) == 0) text += '\r';
      if (below(8) == 0) text.insert(below(text.size()), pattern.substr(0, below(length + 1)));
    }
    if (below(2) == 0)
      text.insert(below(text.size()), std::string(literal.text, literal.text + literal.length));
    for (bool carriage_returns : {false, true}) {
      std::string stretch = text;
      if (!carriage_returns) std::erase(stretch, '\r');
      const std::size_t want = plain_first_occurrence(literal, fold, stretch, carriage_returns);
      const long got = found_at(finder, stretch, carriage_returns);
      ASSERT_EQ(got < 0 ? stretch.size() : static_cast<std::size_t>(got), want)
          << "pattern \"" << pattern << "\" fold " << fold << " carriage returns "
          << carriage_returns << " text \"" << stretch << "\"";
      found += want < stretch.size() ? 1 : 0;
    }
  }
  EXPECT_GT(found, 1500) << "too few stretches hold the literal: the comparison says little";
}

// The one-byte finder at every offset of stretches up to 100 bytes (past
// two groups of 32 lanes and the bytes after them), among
// bytes of every kind: never past the first byte the pattern takes (under
// -i either case of a letter; with bit 7 free, as for a class of one
// member, also the byte plus 128), and exactly there when the byte is
// compared as it is; in_text finds it when no NUL stands before it.
TEST_P(FinderLanesTest, ByteFinderNeverPassesTheFirstByteThatCounts) {
  for (unsigned byte : {unsigned{'z'}, unsigned{'q'}, unsigned{'#'}, unsigned{'\n'}, 0xE1u}) {
    for (bool fold : {false, true}) {
      for (unsigned char free_bits : {0, 0x80}) {
        if (free_bits != 0 && byte >= 128) continue;  // a class member is below 128
        const ByteFinder finder =
            with_lanes(ByteFinder(static_cast<unsigned char>(byte), free_bits, fold));
        const auto takes = [&](unsigned char c) {
          const auto seen = fold ? static_cast<unsigned char>(fold_char(static_cast<char>(c))) : c;
          return free_bits != 0 ? (seen & 0x7F) == byte : seen == byte;
        };
        for (std::size_t size = 0; size <= 100; ++size) {
          for (unsigned other = 0; other < 256; other += 29) {
            std::string text(size, '.');
            if (size > 0) text[(size * 7) % size] = static_cast<char>(other);
            if (size > 2) text[size - 2] = static_cast<char>(byte ^ 0x20);
            if (size > 5) text[size - 5] = static_cast<char>(byte ^ 0x80);
            const auto copy = exact_copy(text);
            std::size_t first = 0;
            while (first < size && !takes(static_cast<unsigned char>(text[first]))) ++first;
            const auto got = static_cast<std::size_t>(
                finder.find(copy.get(), copy.get() + size, false) - copy.get());
            EXPECT_LE(got, first) << "byte " << byte << " fold " << fold << " free "
                                  << unsigned{free_bits} << " size " << size << " other " << other;
            if (free_bits == 0) {
              EXPECT_EQ(got, first);
            }
            // As the literal decider asks it: the byte before the text's
            // first NUL.
            EXPECT_EQ(finder.in_text(text.c_str()), first < std::min(text.find('\0'), size))
                << "byte " << byte << " fold " << fold << " free " << unsigned{free_bits}
                << " size " << size << " other " << other;
          }
        }
      }
    }
  }
}

// The start pairs finder never passes a place where a match can begin: a
// byte of the first set followed by one of the second, carriage returns
// passed over where they stand. Without carriage returns it finds exactly
// the first such pair.
TEST_P(FinderLanesTest, StartPairFinderHasNoFalseNegatives) {
  std::mt19937 rng(11u);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (const auto& [pattern, fold] :
       {std::pair{"[QXZ][0-9][A-Z]", false}, std::pair{"[qxz][0-9][a-z]", true},
        std::pair{"[acegikmoqsu]b", false}, std::pair{"[tl][\n\"]", false}}) {
    std::string text_of_pattern = pattern;
    prepare_pattern(text_of_pattern.data(), fold);
    const StartPairs& pairs = current_program_facts().start_pairs;
    ASSERT_TRUE(pairs.active) << pattern;
    const StartPairFinder finder = with_lanes(StartPairFinder(pairs));
    for (int round = 0; round < 500; ++round) {
      std::string text;
      const std::string bytes = "aQqXz7b\r\n\"tl.";
      while (text.size() < below(120)) text += bytes[below(bytes.size())];
      for (bool carriage_returns : {false, true}) {
        std::string stretch = text;
        if (!carriage_returns) std::erase(stretch, '\r');
        std::size_t first = stretch.size();
        for (std::size_t p = 0; p + 1 < stretch.size() && first == stretch.size(); ++p) {
          if (!in_runs(pairs.first, static_cast<unsigned char>(stretch[p]))) continue;
          std::size_t q = p + 1;
          while (carriage_returns && q < stretch.size() && stretch[q] == '\r') ++q;
          if (q < stretch.size() && in_runs(pairs.second, static_cast<unsigned char>(stretch[q]))) {
            first = p;
          }
        }
        const auto copy = exact_copy(stretch);
        const auto got = static_cast<std::size_t>(
            finder.find(copy.get(), copy.get() + stretch.size(), carriage_returns) - copy.get());
        if (carriage_returns) {
          EXPECT_LE(got, first) << pattern << " \"" << stretch << "\"";
        } else {
          EXPECT_EQ(got, first) << pattern << " \"" << stretch << "\"";
        }
      }
    }
  }
}

// A one-byte literal that every match starts with, or takes second, is
// found by the byte with the start pairs' other set as a neighbour test:
// never past the second byte of the first pair, carriage returns passed
// over where they stand, and past the places where the byte stands alone.
TEST_P(FinderLanesTest, OneByteWithItsNeighbourHasNoFalseNegatives) {
  const struct {
    const char* pattern;
    bool fold;
    const char* text;
    std::size_t want;  // in text without carriage returns
  } cases[] = {{"X[0-9]", false, "XE X\n1X1", 6},
               {"x[0-9]", true,
                "xeXx\xD8"
                "7",
                4},
               {"[0-9]Z", false, " Z ZZ 7.Z 7Z", 11},
               {"[0-9]z", true, " zZ\xB7z", 4},
               {"[XY]Q", false, " QQ AQ YQ", 8},
               {"X[0-9]", false, "XE", 2},
               // The neighbour of the stretch's first or last byte lies
               // outside it: that byte passes.
               {"[0-9]Z", false, "Z", 0},
               {"X[0-9]", false, "aX", 1}};
  std::mt19937 rng(5u);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (const auto& c : cases) {
    std::string pattern = c.pattern;
    const SelectionPlan plan = prepare_pattern(pattern.data(), c.fold);
    ASSERT_EQ(plan.finder(), SelectionPlan::Finder::one_byte) << c.pattern;
    ASSERT_EQ(plan.wide_lanes(), wide()) << c.pattern;
    const StartPairs& pairs = current_program_facts().start_pairs;
    ASSERT_TRUE(pairs.active) << c.pattern;
    const auto find = [&](const std::string& stretch, bool carriage_returns) {
      const auto copy = exact_copy(stretch);
      return static_cast<std::size_t>(
          plan.next_candidate(copy.get(), copy.get() + stretch.size(), carriage_returns) -
          copy.get());
    };
    EXPECT_EQ(find(c.text, false), c.want) << c.pattern;
    for (int round = 0; round < 400; ++round) {
      std::string text;
      const std::string bytes = "XxQZzY7E\r\n\xD8\xB7 ";
      while (text.size() < below(100)) text += bytes[below(bytes.size())];
      for (bool carriage_returns : {false, true}) {
        std::string stretch = text;
        if (!carriage_returns) std::erase(stretch, '\r');
        // The second byte of the first pair, carriage returns passed over.
        std::size_t second = stretch.size();
        for (std::size_t p = 0; p + 1 < stretch.size() && second == stretch.size(); ++p) {
          if (!in_runs(pairs.first, static_cast<unsigned char>(stretch[p]))) continue;
          std::size_t q = p + 1;
          while (carriage_returns && q < stretch.size() && stretch[q] == '\r') ++q;
          if (q < stretch.size() && in_runs(pairs.second, static_cast<unsigned char>(stretch[q]))) {
            second = q;
          }
        }
        EXPECT_LE(find(stretch, carriage_returns), second) << c.pattern << " \"" << stretch << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace varlok
