// Tests for base/byte_block.h: the bit masks against a loop over the
// bytes, the word-arithmetic move-mask against the vector one, the table of
// leading marks, and the known length copy at every length, for what it
// writes and what it leaves alone.
#include "base/byte_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace varlok::block {
namespace {

// Random bytes, biased towards the ones the parser looks for.
void fill(char* bytes, std::size_t size, std::mt19937& random) {
  static const char kBytes[] = {'"', ',', '\0', '0', '9', 'A', '\n', '\x80', '\xff', '\x7f'};
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = random() % 2 == 0 ? kBytes[random() % sizeof kBytes] : static_cast<char>(random());
  }
}

TEST(ByteBlock, MaskBitsTakesEachMarkedByteInOrder) {
  std::mt19937 random(11);
  for (int n = 0; n < 20000; ++n) {
    std::uint32_t want = random() & 0xffff;
    Bytes marks{};
    for (std::size_t i = 0; i < kBlockSize; ++i) marks[i] = (want >> i & 1) != 0 ? -1 : 0;
    ASSERT_EQ(mask_bits(marks), want);
    ASSERT_EQ(mask_bits_by_words(marks), want);
  }
}

TEST(ByteBlock, MarkBitsMatchesAByteLoop) {
  std::mt19937 random(12);
  char bytes[64];
  for (int n = 0; n < 5000; ++n) {
    fill(bytes, sizeof bytes, random);
    std::uint64_t quotes = 0;
    std::uint64_t commas = 0;
    std::uint64_t stops = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      quotes |= std::uint64_t{bytes[i] == '"'} << i;
      commas |= std::uint64_t{bytes[i] == ','} << i;
      stops |= std::uint64_t{bytes[i] == '"' || bytes[i] == '\0'} << i;
    }
    ASSERT_EQ(mark_bits<4>(bytes, [](Bytes b) { return b == '"'; }), quotes);
    ASSERT_EQ(mark_bits<3>(bytes, [](Bytes b) { return b == ','; }), commas & 0xffffffffffff);
    ASSERT_EQ(mark_bits<4>(bytes, [](Bytes b) { return (b == '"') | (b == 0); }), stops);
  }
}

// The copy of a text of each length, into a field filled with a sentinel:
// the text, then NULs up to the next block edge, and nothing written past
// that edge.
template <std::size_t Blocks>
void check_every_length() {
  std::mt19937 random(13);
  char from[256];
  for (std::size_t length = 0; length <= 127; ++length) {
    fill(from, sizeof from, random);
    char field[256];
    std::memset(field, '#', sizeof field);
    put_known_text<Blocks>(field, from, length);
    const std::size_t edge = (length / kBlockSize + 1) * kBlockSize;
    const std::size_t written = length < Blocks * kBlockSize ? Blocks * kBlockSize : edge;
    ASSERT_EQ(std::memcmp(field, from, length), 0) << "length " << length;
    for (std::size_t i = length; i < written; ++i) {
      ASSERT_EQ(field[i], '\0') << "length " << length << " byte " << i;
    }
    for (std::size_t i = written; i < sizeof field; ++i) {
      ASSERT_EQ(field[i], '#') << "length " << length << " byte " << i;
    }
  }
}

TEST(ByteBlock, PutKnownTextCopiesEveryLengthAndEndsItWithNuls) {
  check_every_length<1>();
  check_every_length<2>();
  check_every_length<4>();
  check_every_length<8>();
}

TEST(ByteBlock, BytesBelowMarksThePositionsBeforeTheCount) {
  for (std::size_t count = 0; count <= 128; ++count) {
    for (std::size_t offset = 0; offset <= 112; ++offset) {
      const Bytes marks = bytes_below(count, offset);
      for (std::size_t j = 0; j < kBlockSize; ++j) {
        ASSERT_EQ(marks[j], offset + j < count ? -1 : 0)
            << "count " << count << " offset " << offset << " byte " << j;
      }
    }
  }
}

}  // namespace
}  // namespace varlok::block
