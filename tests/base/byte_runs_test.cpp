// Tests for base/byte_runs.h: which sets the builder holds and in which
// form, that the runs it builds hold every member (and nothing else when no
// runs had to be joined), and that the sixteen-lane test agrees with the
// one-byte test at every lane.
#include "base/byte_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>

#include "base/byte_block.h"

namespace varlok {
namespace {

struct SetCase {
  const char* name;
  std::string members;  // bytes, as unsigned values
  unsigned most_runs;
  unsigned most_values;
  bool held;
  unsigned count;  // runs, when held
  bool exact;      // the runs hold the members and nothing else
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.name;
}

class ByteRunsBuilder : public ::testing::TestWithParam<SetCase> {};

void fill_set(const std::string& members, bool (&set)[256]) {
  for (bool& in : set) in = false;
  for (char m : members) set[static_cast<unsigned char>(m)] = true;
}

TEST_P(ByteRunsBuilder, HoldsASupersetOfTheSet) {
  const SetCase& c = GetParam();
  bool set[256];
  fill_set(c.members, set);
  ByteRuns runs{};
  ASSERT_EQ(hold_as_runs(set, c.most_runs, c.most_values, runs), c.held);
  if (!c.held) {
    EXPECT_EQ(runs.count, 0);
    return;
  }
  EXPECT_EQ(runs.count, c.count);
  bool other_byte_held = false;
  for (unsigned b = 1; b < 256; ++b) {
    const bool in = in_runs(runs, static_cast<unsigned char>(b));
    if (set[b]) {
      EXPECT_TRUE(in) << "member " << b;
    }
    other_byte_held = other_byte_held || (in && !set[b]);
  }
  EXPECT_EQ(other_byte_held, !c.exact);
  EXPECT_FALSE(in_runs(runs, 0)) << "the terminator";
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ByteRunsBuilder,
    ::testing::Values(
        SetCase{"OneByte", "x", 8, 32, true, 1, true},
        SetCase{"TwoRuns", "QXYZ", 8, 32, true, 2, true},
        SetCase{"TopByte", "\xFF", 8, 32, true, 1, true},
        SetCase{"LowestByte", "\x01", 8, 32, true, 1, true},
        // Both halves alike: one run of the low seven bits.
        SetCase{"ClassByLowSevenBits", "abc\xE1\xE2\xE3", 8, 32, true, 1, true},
        // Both cases of a letter: one run with the case bit, which holds the
        // same letters from 128 on too.
        SetCase{"LetterInBothCases", "qQ", 8, 32, true, 1, false},
        // 0x80 shares the low seven bits of the terminator: not that form.
        SetCase{"ByteOf128", "\x80", 8, 32, true, 1, true},
        // Eleven runs, the nearest joined into eight.
        SetCase{"JoinedRuns", "acegikmoqsu", 8, 32, true, 8, false},
        SetCase{"JoinedToOne", "aeiou", 1, 32, true, 1, false},
        SetCase{"Empty", "", 8, 32, false, 0, false},
        SetCase{"TooManyValues", "abcdefghijklmnopqrstuvwxyz", 8, 20, false, 0, false},
        SetCase{"TheTerminatorIsNoMember", std::string(1, '\0') + "a", 8, 32, false, 0, false}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

// The lane test, at every lane of blocks of random bytes, against the
// one-byte test, for sets of every form.
TEST(ByteRunsLanes, EveryLaneAgreesWithTheOneByteTest) {
  std::mt19937 random(19);
  const std::string sets[] = {"QXZ",          "0123456789",   "qQxX", "abc\xE1\xE2\xE3",
                              "\x80\xFF\x01", "acegikmoqsuwy"};
  for (const std::string& members : sets) {
    bool set[256];
    fill_set(members, set);
    ByteRuns runs{};
    ASSERT_TRUE(hold_as_runs(set, ByteRuns::kRuns, 256, runs));
    char bytes[block::kBlockSize];
    for (int n = 0; n < 2000; ++n) {
      for (char& b : bytes) {
        b = random() % 2 == 0 ? members[random() % members.size()] : static_cast<char>(random());
      }
      const block::Bytes lanes = lanes_in_runs(runs, bytes);
      for (std::size_t i = 0; i < block::kBlockSize; ++i) {
        ASSERT_EQ(lanes[i] != 0, in_runs(runs, static_cast<unsigned char>(bytes[i])))
            << "byte " << static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
        ASSERT_TRUE(lanes[i] == 0 || lanes[i] == -1);
      }
    }
  }
}

// find_in_runs at every size up to 40 bytes, each held in a heap block of
// its own size so that the sanitizer build catches a read past either end:
// exactly the first byte the one-byte test takes, or the end.
TEST(ByteRunsSearch, FindsTheFirstMemberOrTheEnd) {
  std::mt19937 random(23);
  for (const std::string members : {"#%", "qQxX", "\x80\xFF\x01"}) {
    bool set[256];
    fill_set(members, set);
    ByteRuns runs{};
    ASSERT_TRUE(hold_as_runs(set, 4, 8, runs));
    for (std::size_t size = 0; size <= 40; ++size) {
      for (int n = 0; n < 50; ++n) {
        const std::unique_ptr<char[]> text(new char[size + 1]);
        for (std::size_t i = 0; i < size; ++i) {
          text[i] = random() % 8 == 0 ? members[random() % members.size()] : '.';
        }
        std::size_t first = 0;
        while (first < size && !in_runs(runs, static_cast<unsigned char>(text[first]))) ++first;
        ASSERT_EQ(find_in_runs(runs, text.get(), text.get() + size), text.get() + first)
            << "size " << size << " members " << members;
      }
    }
  }
}

}  // namespace
}  // namespace varlok
