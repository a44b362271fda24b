// Tests for base/word_scan.h: each word operation against the decimal or
// byte-by-byte result it stands for, at every position of the word, with
// values at the edges where carries run across bytes.
#include "base/word_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace varlok::word {
namespace {

TEST(WordScan, LoadPutsTheFirstByteLowestAndStoreReversesIt) {
  const char text[] = "MAZE.EXE";
  const Word w = load_word(text);
  EXPECT_EQ(w & 0xff, static_cast<Word>('M'));
  EXPECT_EQ(w >> 56, static_cast<Word>('E'));
  char back[kWordSize + 1] = {};
  store_word(back, w);
  EXPECT_STREQ(back, "MAZE.EXE");
}

// first_byte is the index of the lowest byte with any bit set, whatever
// the bytes above it hold.
TEST(WordScan, FirstByteIsTheLowestMarkedByte) {
  std::mt19937 random(6);
  for (std::size_t at = 0; at < kWordSize; ++at) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      const Word above = at + 1 < kWordSize ? Word{random()} << (8 * (at + 1)) : 0;
      EXPECT_EQ(first_byte(Word{1} << (8 * at + bit) | above), at) << "bit " << bit;
    }
  }
}

TEST(WordScan, DigitsValueMatchesTheDecimalValue) {
  struct Case {
    const char* text;
    std::size_t count;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"0,......", 1, 0},        {"7,......", 1, 7},
      {"51200,8,", 5, 51200},    {"890110,\"", 6, 890110},
      {"0000012,", 7, 12},       {"9999999,", 7, 9999999},
      {"12345678", 8, 12345678}, {"99999999", 8, 99999999},
      {"10000000", 8, 10000000}, {"05\xff\xff\xff\xff\xff\xff", 2, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(digits_value(load_word(c.text), c.count), c.value) << c.text;
  }
  // And a few thousand random runs of every length, with junk after them.
  std::mt19937 random(7);
  for (int n = 0; n < 4000; ++n) {
    const std::size_t count = 1 + static_cast<std::size_t>(random() % kWordSize);
    char text[kWordSize];
    std::string digits;
    for (std::size_t i = 0; i < kWordSize; ++i) {
      text[i] = i < count ? static_cast<char>('0' + random() % 10) : static_cast<char>(random());
      if (i < count) digits += text[i];
    }
    EXPECT_EQ(digits_value(load_word(text), count), std::stoul(digits)) << digits;
  }
}

// two_digits_values against digits_value on each of its runs: every pair of
// lengths, with the largest and smallest digits at each end and junk after
// them, where a lane of the paired form could overflow or take a neighbour.
TEST(WordScan, TwoDigitsValuesAreTheValuesOfEachRun) {
  std::mt19937 random(9);
  const auto run = [&random](std::size_t count, char fill) {
    char text[kWordSize];
    for (std::size_t i = 0; i < kWordSize; ++i) {
      text[i] = i >= count  ? static_cast<char>(random())
                : fill != 0 ? fill
                            : static_cast<char>('0' + random() % 10);
    }
    return load_word(text);
  };
  for (std::size_t a_count = 1; a_count <= kWordSize; ++a_count) {
    for (std::size_t b_count = 1; b_count <= kWordSize; ++b_count) {
      for (const char fill : {'9', '0', '\0', '\0', '\0'}) {
        const Word a = run(a_count, fill);
        const Word b = run(b_count, fill == '9' ? '0' : fill);
        const TwoValues got = two_digits_values(a, a_count, b, b_count);
        EXPECT_EQ(got.first, digits_value(a, a_count)) << a_count << " " << b_count;
        EXPECT_EQ(got.second, digits_value(b, b_count)) << a_count << " " << b_count;
      }
    }
  }
  const TwoValues example = two_digits_values(load_word("51200,8,"), 5, load_word("99999999"), 8);
  EXPECT_EQ(example.first, 51200U);
  EXPECT_EQ(example.second, 99999999U);
}

// eight_digits against snprintf's "%08u": the edges of every lane split
// (multiples of 10, 100 and 10,000 and the values next to them), then
// random values over the whole range.
TEST(WordScan, EightDigitsAreTheDecimalDigitsFirstLowest) {
  std::vector<std::uint32_t> values = {0, 99999999};
  for (std::uint32_t power = 1; power <= 10000000; power *= 10) {
    for (std::uint32_t v : {power - 1, power, power + 1, 9 * power, 9 * power + power - 1}) {
      values.push_back(v);
    }
  }
  std::mt19937 random(8);
  for (int n = 0; n < 20000; ++n)
    values.push_back(static_cast<std::uint32_t>(random() % 100000000));
  for (std::uint32_t v : values) {
    char want[kWordSize + 1];
    std::snprintf(want, sizeof want, "%08u", static_cast<unsigned>(v));
    char got[kWordSize + 1] = {};
    store_word(got, eight_digits(v) + kOnes * '0');
    ASSERT_STREQ(got, want) << v;
    ASSERT_EQ(digits_value(eight_digits(v) + kOnes * '0', kWordSize), v);
  }
}

}  // namespace
}  // namespace varlok::word
