// Tests for base/stripe_marks.cpp: both forms of the classification
// against a byte-at-a-time one of the same bytes, filled whole and a few
// stripes at a time, at every size from 1 to 300 and around the reader's
// block; and LineMarks at every offset.
#include "base/stripe_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/wide_lanes.h"

namespace varlok {
namespace {

using Classify = StripeStops (*)(const char*, std::size_t, std::size_t, StripeMarks*);

struct Form {
  const char* name;
  Classify classify;
  bool wide;
};
const Form kForms[] = {{"narrow", classify_stripes_narrow, false},
                       {"wide", classify_stripes_wide, true},
                       {"chosen", classify_stripes, false}};

std::size_t stripes_of(std::size_t size) {
  return (size + kStripeBytes - 1) / kStripeBytes;
}

// size bytes, about two in three of them of a class the pass marks or a
// neighbour of one ('/', ':' and '+' beside the digits and the comma, high
// bytes), then filler up to the stripe's end.
std::vector<char> dense_bytes(std::size_t size, unsigned seed) {
  static const char kBytes[] = {'\n', '\r', '"', ',',    '\x1a', '\0',   '0', '9',  '/',
                                ':',  '+',  'a', '\xff', '\x80', '\xb0', ' ', '\t', '!'};
  std::mt19937 random(seed);
  std::vector<char> bytes(stripes_of(size) * kStripeBytes, 'x');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = kBytes[random() % sizeof kBytes];
  return bytes;
}

// The marks of each stripe, a byte at a time, and what the pass meets.
struct Reference {
  std::vector<StripeMarks> marks;
  StripeStops stops;
};
Reference classified_a_byte_at_a_time(const std::vector<char>& bytes) {
  Reference r{std::vector<StripeMarks>(bytes.size() / kStripeBytes, StripeMarks{0, 0, 0, 0}),
              {false, false}};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    StripeMarks& m = r.marks[i / kStripeBytes];
    const std::uint64_t bit = std::uint64_t{1} << (i % kStripeBytes);
    if (b == '\n' || b == '\r') m.line_ends |= bit;
    if (b == '"' || b == '\0') m.quotes_or_nuls |= bit;
    if (b == ',') m.commas |= bit;
    if ((b >= '0' && b <= '9') || b == ',') m.digits_or_commas |= bit;
    r.stops.carriage_return |= b == '\r';
    r.stops.ctrl_z |= b == '\x1a';
  }
  return r;
}

// A stripe never written: a write past the range asked for shows.
constexpr StripeMarks kUnwritten = {1, 2, 3, 4};

void expect_same(const StripeMarks& got, const StripeMarks& want, const std::string& where) {
  EXPECT_EQ(got.line_ends, want.line_ends) << where << ": line ends";
  EXPECT_EQ(got.quotes_or_nuls, want.quotes_or_nuls) << where << ": quotes or NULs";
  EXPECT_EQ(got.commas, want.commas) << where << ": commas";
  EXPECT_EQ(got.digits_or_commas, want.digits_or_commas) << where << ": digits or commas";
}

// The forms filled whole, and forward a few stripes at a time with some
// stripes passed over, as the reader fills a block its loop reads; each
// must give the byte-at-a-time marks for the stripes it filled, and leave
// the others alone.
void expect_classified(std::size_t size, unsigned seed) {
  const std::vector<char> bytes = dense_bytes(size, seed);
  const Reference want = classified_a_byte_at_a_time(bytes);
  const std::size_t stripes = want.marks.size();
  for (const Form& form : kForms) {
    if (form.wide && !wide_lanes_available()) continue;
    const std::string name = std::string(form.name) + " form, size " + std::to_string(size);
    std::vector<StripeMarks> whole(stripes + 1, kUnwritten);
    const StripeStops met = form.classify(bytes.data(), 0, stripes, whole.data());
    EXPECT_EQ(met.carriage_return, want.stops.carriage_return) << name;
    EXPECT_EQ(met.ctrl_z, want.stops.ctrl_z) << name;
    for (std::size_t s = 0; s < stripes; ++s) {
      expect_same(whole[s], want.marks[s], name + " whole, stripe " + std::to_string(s));
    }
    expect_same(whole[stripes], kUnwritten, name + " whole, past the end");

    std::vector<StripeMarks> pieces(stripes + 1, kUnwritten);
    std::vector<bool> filled(stripes, false);
    std::mt19937 random(seed + 1);
    for (std::size_t first = 0; first < stripes;) {
      const std::size_t last = std::min<std::size_t>(stripes, first + 1 + random() % 9);
      form.classify(bytes.data(), first, last, pieces.data());
      for (std::size_t s = first; s < last; ++s) filled[s] = true;
      first = last + random() % 3;  // sometimes passes stripes over
    }
    for (std::size_t s = 0; s <= stripes; ++s) {
      const bool was_filled = s < stripes && filled[s];
      expect_same(pieces[s], was_filled ? want.marks[s] : kUnwritten,
                  name + " in pieces, stripe " + std::to_string(s));
    }
  }
}

TEST(StripeMarks, AgreeWithAByteAtATimeClassificationAtEverySmallSize) {
  for (std::size_t size = 1; size <= 300; ++size) {
    expect_classified(size, static_cast<unsigned>(size));
    if (HasFailure()) return;
  }
}

TEST(StripeMarks, AgreeAroundTheReadersBlockSize) {
  constexpr std::size_t kBlock = std::size_t{256} * 1024;
  // The block, one byte either side, and the block with the reader's
  // padding after it (the most a block's stripes cover).
  for (const std::size_t size : {kBlock - 1, kBlock, kBlock + 1, kBlock + 2 * kLineBufferSize}) {
    expect_classified(size, 7);
  }
}

TEST(StripeMarks, OneStopByteInAnyLaneIsMet) {
  for (const char stop : {'\r', '\x1a'}) {
    for (std::size_t at = 0; at < 2 * kStripeBytes; ++at) {
      std::vector<char> bytes(2 * kStripeBytes, 'x');
      bytes[at] = stop;
      for (const Form& form : kForms) {
        if (form.wide && !wide_lanes_available()) continue;
        StripeMarks marks[2];
        const StripeStops met = form.classify(bytes.data(), 0, 2, marks);
        EXPECT_EQ(met.carriage_return, stop == '\r') << form.name << " at " << at;
        EXPECT_EQ(met.ctrl_z, stop == '\x1a') << form.name << " at " << at;
      }
    }
  }
}

// Bit i of each mask from every offset of every line start is the class of
// the byte there, up to the line's length.
TEST(StripeMarks, LineMarksFromAnyStartAndOffsetAreTheBytesThere) {
  const std::vector<char> bytes = dense_bytes(12 * kStripeBytes, 11);
  const Reference want = classified_a_byte_at_a_time(bytes);
  std::vector<StripeMarks> marks(want.marks.size());
  classify_stripes(bytes.data(), 0, marks.size(), marks.data());
  const auto bit_of = [&](std::uint64_t StripeMarks::*mask, std::size_t i) {
    return (want.marks[i / kStripeBytes].*mask >> (i % kStripeBytes)) & 1;
  };
  for (std::size_t at = 0; at < 5 * kStripeBytes; ++at) {
    const LineMarks line(marks.data(), at, kLineBufferSize - 1);
    EXPECT_EQ(line.length(), kLineBufferSize - 1);
    for (std::size_t offset = 0; offset < kLineBufferSize; offset += 7) {
      const std::uint64_t got[] = {line.quotes_or_nuls(offset), line.commas(offset),
                                   line.digits_or_commas(offset)};
      std::uint64_t StripeMarks::*const masks[] = {
          &StripeMarks::quotes_or_nuls, &StripeMarks::commas, &StripeMarks::digits_or_commas};
      for (std::size_t m = 0; m < 3; ++m) {
        for (std::size_t i = 0; i < 64; ++i) {
          ASSERT_EQ((got[m] >> i) & 1, bit_of(masks[m], at + offset + i))
              << "line at " << at << ", offset " << offset << ", mask " << m << ", bit " << i;
        }
      }
    }
  }
}

TEST(StripeMarks, ALineBufferIsClassifiedWhereItLies) {
  // Quotes at 0 3 5 8 10 12 22 24, the NUL at 26 and NULs after it;
  // commas at 13 15 17 19 21, digits between them.
  char line[kLineBufferSize] = "\"A:\",\"B/\",\"F\",1,2,3,4,\"d\"\n";
  const BufferLineMarks classified(line);
  const LineMarks marks = classified.marks();
  std::uint64_t quotes = ~std::uint64_t{0} << 26;
  for (const unsigned at : {0, 3, 5, 8, 10, 12, 22, 24}) quotes |= std::uint64_t{1} << at;
  EXPECT_EQ(marks.quotes_or_nuls(0), quotes);
  EXPECT_EQ(marks.commas(13), 0b101010101u);
  EXPECT_EQ(marks.digits_or_commas(13), 0b111111111u);
  EXPECT_EQ(marks.quotes_or_nuls(192), ~std::uint64_t{0});
}

}  // namespace
}  // namespace varlok
