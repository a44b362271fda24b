// Tests for listing/byte_block.h: the bit masks against a loop over the
// bytes, the word-arithmetic move-mask against the vector one, and the known
// length copy at every length, for what it writes and what it leaves alone.
#include "listing/byte_block.h"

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
  for (std::size_t length = 0; length <= 126; ++length) {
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
}

TEST(ByteBlock, FirstBytesKeepsTheCountClampedToTheBlock) {
  const char from[] = "ABCDEFGHIJKLMNOP";
  for (int count : {-20, -1, 0, 1, 7, 15, 16, 17, 100}) {
    char out[kBlockSize];
    store_block(out, first_bytes(from, count));
    const int kept = count < 0 ? 0 : count > 16 ? 16 : count;
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(out[i], i < kept ? from[i] : '\0') << "count " << count << " byte " << i;
    }
  }
}

}  // namespace
}  // namespace varlok::block
