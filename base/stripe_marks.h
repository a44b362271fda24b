// The marks of an input block, made by one vector pass over its bytes and
// read by both the line reader and the record parse: for each stripe of 64
// bytes, four bit masks (bit i stands for byte i of the stripe, on every
// byte order) of its line ends, its quotes or NULs, its commas, and its
// digits or commas.
//
//   classify_stripes(p, 0, 1, marks) on "\"A\",1\n..."   quotes_or_nuls bits
//                                                        0 and 2, commas 3,
//                                                        digits_or_commas 3
//                                                        and 4, line_ends 5
//
// The pass has two forms that give the same bits: 32 bytes a step on x86-64
// processors with AVX2 (where wide_lanes_available() says so, base/
// wide_lanes.h), and sixteen bytes a step (byte_block.h) on every other
// processor and build. classify_stripes chooses between them, in one place.
// The reader fills a block's stripes either all at once, on the helper
// thread that read the block, or a few at a time as its lines are read;
// the readers of the marks do not know which.
//
// LineMarks reads the marks of one line: 64 bits at any offset from its
// start.
//
// Tests: tests/base/stripe_marks_test.cpp.
#ifndef VARLOK_BASE_STRIPE_MARKS_H
#define VARLOK_BASE_STRIPE_MARKS_H

#include <cstddef>
#include <cstdint>

#include "base/line_buffer.h"

namespace varlok {

inline constexpr std::size_t kStripeBytes = 64;

struct StripeMarks {
  std::uint64_t line_ends;  // '\n' or '\r'
  std::uint64_t quotes_or_nuls;
  std::uint64_t commas;
  std::uint64_t digits_or_commas;
};

// What the pass met besides its marks: a carriage return or a Ctrl-Z in
// the stripes it classified.
struct StripeStops {
  bool carriage_return;
  bool ctrl_z;
};

// Classifies the stripes [first, last) of bytes into marks[first, last):
// the bytes [64 * first, 64 * last) must all be readable.
StripeStops classify_stripes(const char* bytes, std::size_t first, std::size_t last,
                             StripeMarks* marks);
// Keeps classify_stripes to the sixteen-byte form while narrow is true,
// for the tests that compare the forms through the reader; off at start.
void keep_classification_narrow(bool narrow);
// The two forms, sixteen bytes a step and 32 (the latter to be called only
// where wide_lanes_available() says so).
StripeStops classify_stripes_narrow(const char* bytes, std::size_t first, std::size_t last,
                                    StripeMarks* marks);
StripeStops classify_stripes_wide(const char* bytes, std::size_t first, std::size_t last,
                                  StripeMarks* marks);

// The marks of a line that starts at byte at of a block and has length
// bytes: each of its masks holds 64 bits from an offset from the line's
// start, bit i for byte offset + i, as the bytes there were classified:
// past the line's end they are the next line's, which the reader need not
// change to end the line, so a reader of the marks bounds what it finds by
// the length. The six stripes from the line's first must be readable.
class LineMarks {
 public:
  LineMarks() = default;  // no marks: held() is false
  LineMarks(const StripeMarks* stripes, std::size_t at, std::size_t length)
      : stripes_(stripes + at / kStripeBytes),
        shift_(static_cast<std::uint32_t>(at % kStripeBytes)),
        length_(static_cast<std::uint32_t>(length)) {}

  bool held() const { return stripes_ != nullptr; }
  std::size_t length() const { return length_; }

  std::uint64_t quotes_or_nuls(std::size_t offset) const {
    return bits<&StripeMarks::quotes_or_nuls>(offset);
  }
  std::uint64_t commas(std::size_t offset) const { return bits<&StripeMarks::commas>(offset); }
  std::uint64_t digits_or_commas(std::size_t offset) const {
    return bits<&StripeMarks::digits_or_commas>(offset);
  }

 private:
  // The 64 bits of one mask from the line's byte offset on, from two
  // stripes; the second's shift is split so that none is by 64.
  template <std::uint64_t StripeMarks::*Mask>
  std::uint64_t bits(std::size_t offset) const {
    const std::size_t from = shift_ + offset;
    const StripeMarks* const stripe = stripes_ + from / kStripeBytes;
    const unsigned shift = from % kStripeBytes;
    return stripe[0].*Mask >> shift | (stripe[1].*Mask << 1) << (kStripeBytes - 1 - shift);
  }

  // The line's first stripe, where in it the line starts, and its length:
  // two words, which a call passes in two registers.
  const StripeMarks* stripes_ = nullptr;
  std::uint32_t shift_ = 0;
  std::uint32_t length_ = 0;
};

// The marks of a line given in a line buffer (terminated by a NUL within
// its 256 bytes, all readable), classified there for it.
class BufferLineMarks {
 public:
  explicit BufferLineMarks(const char* line);
  LineMarks marks() const { return {stripes_, 0, kLineBufferSize - 1}; }

 private:
  static constexpr std::size_t kClassified = kLineBufferSize / kStripeBytes;
  // The stripe a LineMarks reads past the buffer is left empty.
  StripeMarks stripes_[kClassified + 1];
};

}  // namespace varlok

#endif  // VARLOK_BASE_STRIPE_MARKS_H
