// Tests for the wide block scans (base/wide_lanes.cpp), each against a
// plain scan of what it promises, over generated stretches of every length
// up to 200 bytes held in heap blocks of their own size, so that the
// sanitizer build catches a load outside them. Skipped where the processor
// or build has no wide forms.
#include "base/wide_lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/byte_runs.h"

namespace varlok {
namespace {

class WideLanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!wide_lanes_available()) GTEST_SKIP() << "no wide lanes on this processor";
  }

  // Stretches of every length up to 200 over a few bytes, the rare ones
  // now and then.
  static std::vector<std::string> stretches(unsigned seed, const std::string& common,
                                            const std::string& rare) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (std::size_t size = 0; size <= 200; ++size) {
      for (int round = 0; round < 6; ++round) {
        std::string text;
        const unsigned rare_share = 1 + rng() % 40;
        while (text.size() < size) {
          text +=
              rng() % 100 < rare_share ? rare[rng() % rare.size()] : common[rng() % common.size()];
        }
        out.push_back(text);
      }
    }
    return out;
  }
};

std::unique_ptr<char[]> exact_copy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + (text.empty() ? 1 : 0)]);
  text.copy(copy.get(), text.size());
  return copy;
}

TEST_F(WideLanesTest, MaskedByteIsTheFirstThatMatches) {
  const struct {
    unsigned char bits, value;
  } tests[] = {{0x20, 'z'}, {0x80, 0x80 | '#'}, {0xA0, 0xA0 | 'q'}, {0, '\n'}};
  for (const auto& test : tests) {
    for (const std::string& text : stretches(3u, "abyZ\n.", "zZ#\xA3q\xD1Q")) {
      const auto copy = exact_copy(text);
      std::size_t want = 0;
      while (want < text.size() &&
             (static_cast<unsigned char>(text[want]) | test.bits) != test.value) {
        ++want;
      }
      const char* got =
          find_masked_byte_wide(copy.get(), copy.get() + text.size(), test.bits, test.value);
      ASSERT_EQ(static_cast<std::size_t>(got - copy.get()), want)
          << "bits " << unsigned{test.bits} << " value " << unsigned{test.value} << " size "
          << text.size();
    }
  }
}

// Every position of a stretch, group after group and then the few that are
// left, with the partner before the needle, after it, or far after it.
TEST_F(WideLanesTest, PairHitsAreEveryPassingPosition) {
  const block::PairTest tests[] = {{1, 0x20, 'z', 0x20, 'i'},
                                   {-1, 0, 'P', 0x20, 'i'},
                                   {5, 0, 'E', 0, '"'},
                                   {-3, 0x80, 0x80 | 'X', 0, '.'}};
  for (const block::PairTest& test : tests) {
    const std::size_t before =
        test.second_offset < 0 ? static_cast<std::size_t>(-test.second_offset) : 0;
    const std::size_t after =
        test.second_offset > 0 ? static_cast<std::size_t>(test.second_offset) : 0;
    for (const std::string& text : stretches(5u, "ab.\"", "zZiIPE\xD8X.")) {
      if (text.size() < before + after) continue;
      const auto copy = exact_copy(text);
      const char* const base = copy.get();
      const auto passes = [&](std::size_t p) {
        const auto first = static_cast<unsigned char>(text[p]);
        const auto second = static_cast<unsigned char>(text[p + test.second_offset]);
        return (first | test.first_bits) == test.first_value &&
               (second | test.second_bits) == test.second_value;
      };
      std::vector<std::size_t> want;
      for (std::size_t p = before; p + after < text.size(); ++p) {
        if (passes(p)) want.push_back(p);
      }
      std::vector<std::size_t> got;
      const char* from = base + before;
      const char* const to = base + text.size() - after;
      for (;;) {
        const block::Hits hits = pair_hits_wide(from, to, test);
        ASSERT_GE(hits.from, from);
        if (hits.bits == 0) {
          ASSERT_LT(to - hits.from, 32) << "size " << text.size();
          from = hits.from;
          break;
        }
        ASSERT_TRUE(hits.span == 32 || hits.span == 64);
        ASSERT_LE(hits.from + hits.span, to);
        // No passing position between the last group and this one.
        for (const char* p = from; p < hits.from; ++p) {
          ASSERT_FALSE(passes(static_cast<std::size_t>(p - base))) << "size " << text.size();
        }
        for (std::uint64_t bits = hits.bits; bits != 0; bits &= bits - 1) {
          got.push_back(static_cast<std::size_t>(hits.from - base) +
                        static_cast<std::size_t>(std::countr_zero(bits)));
        }
        if (hits.span < 64) {
          ASSERT_EQ(hits.bits >> hits.span, 0u);
        }
        from = hits.from + hits.span;
      }
      for (; from < to; ++from) {
        if (passes(static_cast<std::size_t>(from - base)))
          got.push_back(static_cast<std::size_t>(from - base));
      }
      ASSERT_EQ(got, want) << "offset " << test.second_offset << " size " << text.size();
    }
  }
}

ByteRuns runs_of(const std::string& members, unsigned most_runs = ByteRuns::kRuns) {
  bool set[256] = {};
  for (unsigned char c : members) set[c] = true;
  ByteRuns runs{};
  EXPECT_TRUE(hold_as_runs(set, most_runs, 64, runs)) << members;
  return runs;
}

// The tables hold exactly the bytes the runs do, byte 0 included (a set
// of blanks held with the case bit takes it), or are not held at all for
// a set of more than eight groups of high halves.
TEST_F(WideLanesTest, NibbleTablesHoldWhatTheRunsHold) {
  const struct {
    std::string members;
    bool held;
  } cases[] = {
      {"QXZ", true},
      {"qxzQXZ", true},
      {"0123456789\n", true},
      {"#%", true},
      {std::string("\xD1\xE1 @", 4), true},
      {std::string("\x01\x11\x21\x31\x41\x51\x61\x71", 8), true},  // one group
      {"!1AQaq\x81\x91", true},
      // Nine high halves, each with its own low halves.
      {std::string("\x01\x12\x23\x34\x45\x56\x67\x78\x89", 9), false},
  };
  for (const auto& c : cases) {
    const ByteRuns runs = runs_of(c.members);
    const NibbleTables tables = nibble_tables(runs);
    ASSERT_EQ(tables.held, c.held) << c.members;
    if (!tables.held) continue;
    for (unsigned b = 0; b < 256; ++b) {
      EXPECT_EQ((tables.low[b & 15] & tables.high[b >> 4]) != 0,
                in_runs(runs, static_cast<unsigned char>(b)))
          << c.members << " byte " << b;
    }
  }
}

// The runs of a class and of a pair of classes, against the sixteen-lane
// scans and the one-byte test, through the tables and without them.
TEST_F(WideLanesTest, RunScansAgreeWithTheNarrowOnes) {
  // Each set with its tables, and as its runs alone, tested run by run.
  const ByteRuns first_runs = runs_of("QXYZqxz\xD1");
  const ByteRuns second_runs = runs_of("0123456789\n");
  ByteRuns first = first_runs;
  ByteRuns second = second_runs;
  first.tables = nibble_tables(first);
  second.tables = nibble_tables(second);
  ASSERT_TRUE(first.tables.held && second.tables.held);
  for (const std::string& text : stretches(9u, "abc ,\"", "QXZqx7\n\xD1\x80\x91")) {
    const auto copy = exact_copy(text);
    const char* const from = copy.get();
    const char* const to = from + text.size();
    const char* const want = find_in_runs(first, from, to);
    ASSERT_EQ(find_in_runs_wide(first, from, to), want) << "size " << text.size();
    ASSERT_EQ(find_in_runs_wide(first_runs, from, to), want) << "size " << text.size();
    std::size_t pair = text.size();
    for (std::size_t p = 0; p + 1 < text.size() && pair == text.size(); ++p) {
      if (in_runs(first, static_cast<unsigned char>(text[p])) &&
          in_runs(second, static_cast<unsigned char>(text[p + 1]))) {
        pair = p;
      }
    }
    const auto pair_at = [&](const ByteRuns& a, const ByteRuns& b) {
      return static_cast<std::size_t>(find_run_pair_wide(a, b, from, to) - from);
    };
    ASSERT_EQ(pair_at(first, second), pair) << "size " << text.size();
    ASSERT_EQ(pair_at(first_runs, second), pair) << "size " << text.size();
    ASSERT_EQ(pair_at(first_runs, second_runs), pair) << "size " << text.size();
  }
}

}  // namespace
}  // namespace varlok
