// The structural pass against its byte-at-a-time twin: the same marks for
// every class, at every block size from 1 to 300 and around the reader's
// 256 KiB, on bytes dense with the classes it looks for; and bits_from at
// every offset.
#include "base/structural_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace varlok::structure {
namespace {

// n bytes, about half of them of one of the six classes, then room for the
// pass's whole-stretch reads.
std::vector<char> dense_bytes(std::size_t n, unsigned seed) {
  static const char kBytes[] = {'\n', '\r', '"',    ',',    '\x1a', '\0',
                                'a',  '0',  '\xff', '\x80', ' ',    '\t'};
  std::mt19937 random(seed);
  std::vector<char> bytes(n + kStretch, 'x');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = kBytes[random() % sizeof kBytes];
  return bytes;
}

void expect_same_marks(std::size_t n, unsigned seed) {
  const std::vector<char> bytes = dense_bytes(n, seed);
  // One stretch more than the pass writes, filled so that a write past
  // the end shows.
  std::vector<Marks> fast(stretches(n) + 1, Marks{{1, 1, 1, 1, 1}});
  std::vector<Marks> plain(stretches(n) + 1, Marks{{1, 1, 1, 1, 1}});
  classify(bytes.data(), n, fast.data());
  classify_plain(bytes.data(), n, plain.data());
  for (std::size_t s = 0; s < fast.size(); ++s) {
    for (int c = 0; c < kClasses; ++c) {
      ASSERT_EQ(fast[s].bits[c], plain[s].bits[c])
          << "size " << n << " stretch " << s << " class " << c;
    }
  }
  // The plain marks themselves, bit by bit against the bytes.
  for (std::size_t i = 0; i < n; ++i) {
    const char b = bytes[i];
    const bool is[kClasses] = {b == '\n', b == '\r', b == '"', b == ',', b == '\x1a' || b == '\0'};
    for (int c = 0; c < kClasses; ++c) {
      ASSERT_EQ((plain[i / kStretch].bits[c] >> (i % kStretch)) & 1, is[c] ? 1U : 0U)
          << "byte " << i << " class " << c;
    }
  }
}

TEST(StructuralPass, AgreesWithTheByteAtATimeClassesAtEverySmallSize) {
  for (std::size_t n = 1; n <= 300; ++n) expect_same_marks(n, static_cast<unsigned>(n));
}

TEST(StructuralPass, AgreesAroundTheReadersBlockSize) {
  constexpr std::size_t kBlock = std::size_t{256} * 1024;
  for (std::size_t n = kBlock - 65; n <= kBlock + 65; n += 13) expect_same_marks(n, 3);
}

TEST(StructuralPass, BitsFromAnyOffsetAreTheBytesFromThere) {
  constexpr std::size_t kSize = 300;
  const std::vector<char> bytes = dense_bytes(kSize, 9);
  std::vector<Marks> marks(stretches(kSize) + 1);
  classify(bytes.data(), kSize, marks.data());
  marks.back() = Marks{};
  for (std::size_t at = 0; at < kSize; ++at) {
    const std::uint64_t quotes = bits_from(marks.data(), kQuote, at);
    for (std::size_t i = 0; i < 64; ++i) {
      const bool quote = at + i < kSize && bytes[at + i] == '"';
      ASSERT_EQ((quotes >> i) & 1, quote ? 1U : 0U) << "from " << at << " bit " << i;
    }
  }
}

}  // namespace
}  // namespace varlok::structure
