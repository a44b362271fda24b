// Tests for start_of_line_holding (listing/line_loop.cpp): the line the
// reader delivers that holds a byte of raw input, against a model of the
// reader that hands each byte to the line whose read takes it (a line ends
// after its newline or its 255th character; a carriage return counts for
// no character and goes to the line being read).
#include "listing/line_loop.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace varlok {
namespace {

// For each offset of text, and for text.size() (a byte past the end), the
// offset where the line that takes it starts.
std::vector<std::size_t> model_line_starts(const std::string& text) {
  std::vector<std::size_t> starts;
  std::size_t start = 0;
  std::size_t characters = 0;
  bool ended = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (ended) {
      start = i;
      characters = 0;
      ended = false;
    }
    starts.push_back(start);
    if (i == text.size() || text[i] == '\r') continue;
    ++characters;
    ended = text[i] == '\n' || characters == 255;
  }
  return starts;
}

TEST(StartOfLineHolding, AgreesWithTheReaderOnEveryByte) {
  std::mt19937 rng(5u);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int round = 0; round < 400; ++round) {
    const bool carriage_returns = round % 2 == 1;
    std::string text;
    const std::size_t size = below(round % 10 == 0 ? 3000 : 700);
    while (text.size() < size) {
      const std::size_t kind = below(100);
      if (kind < 3) {
        text += '\n';
      } else if (kind < 8 && carriage_returns) {
        text.append(1 + below(3), '\r');
      } else {
        text.append(1 + below(kind < 20 ? 300 : 8), kind % 2 == 0 ? 'a' : 'b');
      }
    }
    const std::vector<std::size_t> want = model_line_starts(text);
    for (std::size_t at = 0; at <= text.size(); ++at) {
      const char* got = start_of_line_holding(text.data(), text.data() + at, carriage_returns);
      ASSERT_EQ(static_cast<std::size_t>(got - text.data()), want[at])
          << "at " << at << " of " << text.size() << " carriage returns " << carriage_returns;
    }
  }
}

TEST(StartOfLineHolding, Examples) {
  const std::string short_lines = "ab\ncd";
  EXPECT_EQ(start_of_line_holding(short_lines.data(), short_lines.data() + 4, false),
            short_lines.data() + 3);
  const std::string long_line(300, 'x');
  EXPECT_EQ(start_of_line_holding(long_line.data(), long_line.data() + 280, false),
            long_line.data() + 255);
  // At the end: the piece cut by it, or the end when the last piece is whole.
  EXPECT_EQ(start_of_line_holding(long_line.data(), long_line.data() + 300, false),
            long_line.data() + 255);
  EXPECT_EQ(start_of_line_holding(long_line.data(), long_line.data() + 255, false),
            long_line.data() + 255);
  const std::string with_returns = std::string(254, 'x') + "\r\rxy";
  EXPECT_EQ(start_of_line_holding(with_returns.data(), with_returns.data() + 257, true),
            with_returns.data() + 257);
}

}  // namespace
}  // namespace varlok
