// Tests for base/word_scan.h: each word operation against the byte loop
// it replaces, over every byte value at every position of the word, with the
// bytes that make borrows and carries run across byte edges.
#include "base/word_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace varlok::word {
namespace {

Word word_of(const unsigned char (&bytes)[kWordSize]) {
  char raw[kWordSize];
  std::memcpy(raw, bytes, kWordSize);
  return load_word(raw);
}

TEST(WordScan, LoadPutsTheFirstByteLowestAndStoreReversesIt) {
  const char text[] = "MAZE.EXE";
  const Word w = load_word(text);
  EXPECT_EQ(w & 0xff, static_cast<Word>('M'));
  EXPECT_EQ(w >> 56, static_cast<Word>('E'));
  char back[kWordSize + 1] = {};
  store_word(back, w);
  EXPECT_STREQ(back, "MAZE.EXE");
}

// first_byte(bytes_equal(w, c)) is the index of the first c, whatever the
// other bytes are: a target byte is put at each position, behind every kind
// of byte before it, with bytes after it that would fool a careless test.
TEST(WordScan, BytesEqualFindsTheFirstMatchExactly) {
  // 0x22 is the double quote.
  for (int target : {0, 0x22, 0x01, 0x80, 0xff}) {
    for (std::size_t at = 0; at < kWordSize; ++at) {
      for (int before = 0; before < 256; ++before) {
        if (before == target) continue;
        unsigned char bytes[kWordSize];
        for (std::size_t i = 0; i < kWordSize; ++i) {
          // Below the target: the byte under test. Above it: the target's
          // neighbour values, which a borrow out of the target byte hits.
          bytes[i] = static_cast<unsigned char>(i < at    ? before
                                                : i == at ? target
                                                          : (target + static_cast<int>(i)) % 256);
        }
        const Word w = word_of(bytes);
        const Word mask = target == 0 ? zero_bytes(w) : bytes_equal(w, static_cast<char>(target));
        ASSERT_NE(mask, 0u) << "target " << target << " at " << at;
        EXPECT_EQ(first_byte(mask), at) << "target " << target << " before " << before;
      }
    }
  }
}

TEST(WordScan, FirstBytesKeepsThatManyAndClearsTheRest) {
  const Word w = load_word("ABCDEFGH");
  for (std::size_t count = 0; count < kWordSize; ++count) {
    char back[kWordSize + 1] = {};
    store_word(back, first_bytes(w, count));
    EXPECT_EQ(std::string(back, kWordSize),
              std::string("ABCDEFGH", count) + std::string(kWordSize - count, '\0'));
  }
}

TEST(WordScan, NoMatchGivesAnEmptyMask) {
  const char text[] = "ABCDEFGH";
  EXPECT_EQ(zero_bytes(load_word(text)), 0u);
  EXPECT_EQ(bytes_equal(load_word(text), '"'), 0u);
  EXPECT_NE(bytes_equal(load_word(text), 'H'), 0u);
}

// leading_digits against isdigit, for every byte value right after a run of
// each length, and for a run of eight.
TEST(WordScan, LeadingDigitsStopsAtTheFirstNonDigit) {
  for (std::size_t run = 0; run < kWordSize; ++run) {
    for (int stop = 0; stop < 256; ++stop) {
      unsigned char bytes[kWordSize];
      for (std::size_t i = 0; i < kWordSize; ++i) {
        // Digits, the byte under test, then 0xff bytes whose carries must not
        // matter.
        bytes[i] = static_cast<unsigned char>(i < run    ? '0' + static_cast<int>(i) % 10
                                              : i == run ? stop
                                                         : 0xff);
      }
      const bool digit = stop >= '0' && stop <= '9';
      const std::size_t want = digit ? run + 1 : run;
      EXPECT_EQ(leading_digits(word_of(bytes)), want) << "run " << run << " byte " << stop;
    }
  }
  const char eight[] = "12345678";
  EXPECT_EQ(leading_digits(load_word(eight)), kWordSize);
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
