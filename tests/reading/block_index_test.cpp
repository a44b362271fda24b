// Tests for reading/block_index.cpp and base/line_index.h: the
// descriptions of a block's lines, made sixteen and 32 bytes a step,
// against a description written a byte at a time from the reader's and the
// parse's rules, for blocks of every size from 1 to 300 bytes and around
// 256 KiB, of usual lines, lines of every damage the usual form can take,
// CR LF ends, lone carriage returns, NULs and long lines. A line given on
// its own, ended, is looked at by find_record against the same rules.
#include "reading/block_index.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/line_index.h"
#include "base/wide_lanes.h"

namespace varlok {
namespace {

constexpr std::ptrdiff_t kPiece = 255;
// The reader's padding: set bytes after the block's own.
constexpr std::size_t kPadding = 512;

struct Expected {
  bool quick = false;  // the quick read takes the line
  std::ptrdiff_t length = 0;
  bool carriage_return = false;
  bool record = false;
  line_index::RecordItems items{};
};

// The line at p as the rules say, p[0] to p[room - 1] being the block's
// bytes before its stop.
Expected by_rules(const char* p, std::ptrdiff_t room, bool crlf) {
  Expected e;
  std::ptrdiff_t span = kPiece;
  e.length = kPiece;
  for (std::ptrdiff_t i = 0; i < kPiece; ++i) {
    if (p[i] == '\n') {
      e.length = span = i + 1;
      break;
    }
    if (crlf && p[i] == '\r') {
      if (p[i + 1] != '\n') return e;  // a lone carriage return: the plain read
      e.length = i + 1;
      span = i + 2;
      e.carriage_return = true;
      break;
    }
  }
  if (span > room) return e;
  e.quick = true;
  // The usual form, on the line as it is handed over: NUL-ended after its
  // characters.
  std::string line(p, static_cast<std::size_t>(e.length));
  if (e.carriage_return) line.back() = '\n';
  const auto at = [&line](std::size_t i) { return i < line.size() ? line[i] : '\0'; };
  if (at(0) != '"') return e;
  unsigned quote[6] = {0, 0, 0, 0, 0, 0};
  std::size_t i = 1;
  for (int k = 1; k <= 5; ++k) {
    while (i < 64 && at(i) != '"' && at(i) != '\0') ++i;
    if (i >= 64 || at(i) != '"') return e;
    quote[k] = static_cast<unsigned>(i++);
  }
  if (quote[2] != quote[1] + 2 || at(quote[1] + 1) != ',' || quote[4] != quote[3] + 2 ||
      at(quote[3] + 1) != ',') {
    return e;
  }
  const std::size_t numbers = quote[5] + 1;
  if (at(numbers) != ',') return e;
  unsigned comma[4] = {0, 0, 0, 0};
  std::size_t j = numbers + 1;
  for (unsigned& c : comma) {
    std::size_t digits = 0;
    while (at(j) >= '0' && at(j) <= '9') ++j, ++digits;
    if (digits == 0 || digits > 8 || at(j) != ',' || j - numbers >= 64) return e;
    c = static_cast<unsigned>(j++);
  }
  if (at(j) != '"') return e;
  const std::size_t description = j + 1;
  std::size_t end = description;
  while (at(end) != '"' && at(end) != '\0') ++end;
  if (end == description && at(end) == '\0') return e;
  e.record = true;
  e.items = {quote[1], quote[3], quote[5], {comma[0], comma[1], comma[2], comma[3]},
             static_cast<unsigned>(end)};
  return e;
}

// Lines of the usual form and damaged ones, from a few pieces.
std::string some_line(std::mt19937& random) {
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const auto text = [&](std::size_t most) {
    static const std::string kLetters = "ABCDEFGHIJ.:/-_ 0123456789";
    std::string t;
    for (std::size_t n = pick(most + 1); n > 0; --n) t += kLetters[pick(kLetters.size())];
    return t;
  };
  const auto number = [&] { return std::string(pick(10), static_cast<char>('0' + pick(10))); };
  std::string line = '"' + text(8) + "\",\"" + text(24) + "\",\"" + text(14) + "\"," + number() +
                     ',' + number() + ',' + number() + ',' + number() + ",\"" + text(60);
  if (pick(8) != 0) line += '"';
  if (pick(10) == 0) line += text(200);  // past the piece's 255 characters
  // One damage in three: a byte of the line made a quote, comma, digit,
  // NUL, carriage return or letter.
  if (pick(3) == 0 && !line.empty()) {
    static const std::string kDamage("\",9\0\rx", 6);
    line[pick(line.size())] = kDamage[pick(kDamage.size())];
  }
  line += pick(4) == 0 ? "\r\n" : "\n";
  return line;
}

std::string some_block(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string block;
  while (block.size() < size) block += some_line(random);
  block.resize(size);
  return block;
}

// Every description of the block against the rules, walking the block as
// the helper does: a line the quick read does not take has none, and the
// walk goes on after the next newline.
void check_block(const std::string& bytes, bool wide) {
  std::vector<char> block(bytes.begin(), bytes.end());
  block.resize(bytes.size() + kPadding, '\0');
  const char* const stop = block.data() + bytes.size();
  const bool crlf = bytes.find('\r') != std::string::npos;
  std::vector<LineMarks> table(bytes.size() + 1);
  const std::size_t count =
      describe_block(block.data(), stop, crlf, table.data(), table.size(), wide);
  std::size_t next = 0;
  const char* p = block.data();
  while (p < stop) {
    const Expected e = by_rules(p, stop - p, crlf);
    const auto start = static_cast<std::uint32_t>(p - block.data());
    if (!e.quick) {
      const std::size_t newline = bytes.find('\n', start);
      if (newline == std::string::npos) break;
      p = block.data() + newline + 1;
      continue;
    }
    ASSERT_LT(next, count) << "no description for the line at " << start;
    const LineMarks& m = table[next++];
    ASSERT_EQ(m.start, start);
    ASSERT_EQ(m.length, e.length) << "at " << start;
    ASSERT_EQ((m.flags & LineMarks::kCarriageReturn) != 0, e.carriage_return) << "at " << start;
    ASSERT_TRUE(m.looked_at());
    ASSERT_EQ(m.is_record(), e.record) << "at " << start;
    if (e.record) {
      const line_index::RecordItems got = line_index::items_of(m);
      EXPECT_EQ(got.quote1, e.items.quote1);
      EXPECT_EQ(got.quote3, e.items.quote3);
      EXPECT_EQ(got.quote5, e.items.quote5);
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(got.comma[k], e.items.comma[k]);
      ASSERT_EQ(got.description_end, e.items.description_end) << "at " << start;
    }
    p += m.span();
  }
  EXPECT_EQ(next, count);
}

class BlockIndex : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !wide_lanes_available()) GTEST_SKIP() << "no wide lanes on this processor";
  }
};

TEST_P(BlockIndex, EveryBlockSizeUpTo300) {
  for (std::size_t size = 1; size <= 300; ++size) {
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
      SCOPED_TRACE(testing::Message() << "size " << size << " seed " << seed);
      check_block(some_block(size, seed), GetParam());
      if (HasFatalFailure()) return;
    }
  }
}

TEST_P(BlockIndex, AroundAWholeBlock) {
  for (const std::size_t size : {std::size_t{262143}, std::size_t{262144}, std::size_t{262145}}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    check_block(some_block(size, static_cast<std::uint32_t>(size)), GetParam());
  }
}

TEST_P(BlockIndex, StopsAtTheTablesEnd) {
  const std::string line = "\"P\",\"D\",\"F\",1,2,3,4,\"d\"\n";
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += line;
  std::vector<char> block(bytes.begin(), bytes.end());
  block.resize(bytes.size() + kPadding, '\0');
  std::vector<LineMarks> table(10);
  EXPECT_EQ(describe_block(block.data(), block.data() + bytes.size(), false, table.data(), 10,
                           GetParam()),
            10u);
  EXPECT_EQ(table[9].start, 9 * line.size());
  EXPECT_TRUE(table[9].is_record());
}

INSTANTIATE_TEST_SUITE_P(Lanes, BlockIndex, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "wide" : "narrow"; });

// A line given ended, as the listing looks at one the reader has not:
// find_record on the line in a buffer whose bytes past its NUL are litter.
TEST(FindRecord, AnEndedLineAsTheRulesSay) {
  std::mt19937 random(7);
  for (int n = 0; n < 20000; ++n) {
    std::string line = some_line(random);
    line.erase(line.find_last_not_of("\r\n") + 1);
    line += '\n';
    if (line.size() > static_cast<std::size_t>(kPiece)) line.resize(kPiece);
    char buffer[256];
    std::memset(buffer, '"', sizeof buffer);
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\0';
    const Expected e = by_rules(buffer, 256, false);
    line_index::RecordItems got{};
    ASSERT_EQ((line_index::find_record<NarrowLanes, true>(buffer, 0, got)), e.record) << line;
    if (e.record) {
      ASSERT_EQ(got.quote5, e.items.quote5) << line;
      ASSERT_EQ(got.comma[3], e.items.comma[3]) << line;
      ASSERT_EQ(got.description_end, e.items.description_end) << line;
    }
  }
}

}  // namespace
}  // namespace varlok
