// Tests for reading/stop_byte_scan.cpp: the AVX2 scan against the two
// memchr passes and the rules, for a stop byte at every offset of ranges
// that end at, before and after a 256-byte step, among bytes that differ
// from a stop byte in one bit or share its low four bits.
#include "reading/stop_byte_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wide_lanes.h"

namespace varlok {
namespace {

// The rule: the first '\r' or Ctrl-Z, a byte at a time.
const char* first_stop_by_bytes(const char* from, const char* to) {
  for (; from != to; ++from) {
    if (*from == '\r' || *from == '\x1a') return from;
  }
  return to;
}

// Bytes that are no stop byte: the newline, the NUL, bytes one bit away
// from '\r' or Ctrl-Z, bytes with their low four bits, and with the high
// bit set.
const std::string kNearMisses =
    std::string("\n\0\x0c\x0f\x1b\x18\x1d\x0a\x8d\x9a\xfa\xed\x3d\x7d", 14);

std::string filler(std::size_t size) {
  std::string text(size, 'A');
  for (std::size_t i = 0; i < size; ++i) text[i] = kNearMisses[i % kNearMisses.size()];
  return text;
}

TEST(StopByteScan, NearMissesAreNoStopBytes) {
  const std::string text = filler(1000);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  EXPECT_EQ(first_cr_or_ctrl_z_plain(begin, end), end);
  EXPECT_EQ(first_cr_or_ctrl_z(begin, end), end);
  if (wide_lanes_available()) {
    EXPECT_EQ(first_cr_or_ctrl_z_wide(begin, end), end);
  }
}

// Each stop byte at each offset of each size, alone and with the other
// stop byte somewhere after it; every form must find the first.
TEST(StopByteScan, FindsTheFirstStopByteAtEveryOffset) {
  for (const std::size_t size : {0, 1, 31, 32, 33, 255, 256, 257, 511, 512, 600}) {
    for (std::size_t at = 0; at <= size; ++at) {
      for (const char stop : {'\r', '\x1a'}) {
        for (const bool other_after : {false, true}) {
          std::string text = filler(size);
          if (at < size) text[at] = stop;
          if (other_after && at + 3 < size) text[size - 1] = stop == '\r' ? '\x1a' : '\r';
          const char* const begin = text.data();
          const char* const end = begin + text.size();
          const char* const want = first_stop_by_bytes(begin, end);
          ASSERT_EQ(want - begin, static_cast<std::ptrdiff_t>(at < size ? at : size));
          ASSERT_EQ(first_cr_or_ctrl_z_plain(begin, end), want) << size << " " << at;
          ASSERT_EQ(first_cr_or_ctrl_z(begin, end), want) << size << " " << at;
          if (wide_lanes_available()) {
            ASSERT_EQ(first_cr_or_ctrl_z_wide(begin, end), want) << size << " " << at;
          }
        }
      }
    }
  }
}

// A range that starts at any alignment and stops short of bytes that are
// stop bytes: nothing past its end is reported.
TEST(StopByteScan, LooksAtNothingPastTheRange) {
  std::string text = filler(700) + std::string(64, '\r');
  for (std::size_t from = 0; from < 40; ++from) {
    for (const std::size_t length : {0, 5, 32, 256, 300, 600}) {
      const char* const begin = text.data() + from;
      const char* const end = begin + length;
      EXPECT_EQ(first_cr_or_ctrl_z(begin, end), end) << from << " " << length;
      if (wide_lanes_available()) {
        EXPECT_EQ(first_cr_or_ctrl_z_wide(begin, end), end);
      }
    }
  }
}

}  // namespace
}  // namespace varlok
