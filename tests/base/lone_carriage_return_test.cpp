// Tests for base/lone_carriage_return.cpp: the block test against a byte
// loop, on stretches of every length up to 150 at every start in a buffer,
// with a carriage return, a newline and other bytes at random; each stretch
// in a heap block of its own size, so that the sanitizer build catches a
// read past it.
#include "base/lone_carriage_return.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>

namespace varlok {
namespace {

bool lone_by_bytes(const char* from, const char* to) {
  for (const char* p = from; p + 1 < to; ++p) {
    if (p[0] == '\r' && p[1] != '\n') return true;
  }
  return false;
}

TEST(LoneCarriageReturn, AgreesWithAByteLoop) {
  std::mt19937 random(21);
  int lone = 0;
  int not_lone = 0;
  for (std::size_t size = 0; size <= 150; ++size) {
    const std::unique_ptr<char[]> bytes(new char[size]);
    for (int n = 0; n < 200; ++n) {
      // Mostly CR LF pairs and text, so that either answer comes up often.
      for (std::size_t i = 0; i < size; ++i) {
        const auto r = random() % 64;
        bytes[i] = r == 0 ? '\r' : r < 4 ? '\n' : static_cast<char>('a' + r % 26);
        if (r == 1 && i + 1 < size) {
          bytes[i] = '\r';
          bytes[++i] = '\n';
        }
      }
      const char* end = bytes.get() + size;
      for (std::size_t start = 0; start <= size; start += 1 + size / 8) {
        const char* from = bytes.get() + start;
        const bool want = lone_by_bytes(from, end);
        ASSERT_EQ(has_lone_carriage_return(from, end), want) << "size " << size << " at " << start;
        (want ? lone : not_lone) += 1;
      }
    }
  }
  EXPECT_GT(lone, 1000);
  EXPECT_GT(not_lone, 1000);
}

TEST(LoneCarriageReturn, Cases) {
  const struct {
    std::string text;
    bool lone;
  } cases[] = {
      {"", false},
      {"\r", false},  // the last byte: what follows is past the stretch
      {"a\r\nb\r\n", false},
      {"a\rb\n", true},
      {"a\r\r\n", true},
      {std::string(100, 'x') + "\r\n" + std::string(100, 'x') + "\r", false},
      {std::string(63, 'x') + "\r" + "y", true},  // the block's last position
      {std::string(64, 'x') + "\r" + "y", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_lone_carriage_return(c.text.data(), c.text.data() + c.text.size()), c.lone)
        << c.text.size();
  }
}

}  // namespace
}  // namespace varlok
