// The structural pass: one vector pass over a block of input classifies
// every byte that the line reader or the record parse looks for, into bit
// masks of 64 bytes each: newlines, carriage returns, double quotes, commas,
// and the bytes that end the input or a subject, Ctrl-Z and NUL. Bit i of a mask stands for byte i
// of its 64, on every processor (block::mask_bits turns the byte order of big-endian ones round).
// After the pass, finding a line's end or a record's quotes and commas is a matter of counting
// bits, and no byte is compared twice.
//
//   classify("\"A\",\"B\"\n", 8, marks)   quote bits 0 2 4 6, comma bit 3,
//                                         newline bit 7
//
// MarkedLine is a line as the reader delivers it, with the marks of its
// bytes: where the line lies in the classified block (or in a buffer the
// reader classified for it), the marks of that place are the line's.
//
// Tests: tests/base/structural_pass_test.cpp.
#ifndef VARLOK_BASE_STRUCTURAL_PASS_H
#define VARLOK_BASE_STRUCTURAL_PASS_H

#include <cstddef>
#include <cstdint>

#include "base/byte_block.h"

namespace varlok::structure {

// kStop: Ctrl-Z or NUL. A line as the reader delivers it holds no Ctrl-Z,
// so there the class is its NULs.
enum Class : std::uint8_t { kNewline, kCarriageReturn, kQuote, kComma, kStop, kClasses };

// The bytes one Marks covers.
inline constexpr std::size_t kStretch = 64;

// One stretch of 64 bytes, classified: bit i of bits[c] is set when byte i
// is of class c.
struct Marks {
  std::uint64_t bits[kClasses];
};

// How many Marks classify writes for n bytes.
constexpr std::size_t stretches(std::size_t n) {
  return (n + kStretch - 1) / kStretch;
}

// The classes in two groups, for their two readers: the line reader needs
// the line classes of every line it reads, the record parse the record
// classes only of the lines that are listed. Each group can be made on its
// own, so that a line that is read but not listed costs only the first.
inline constexpr Class kLineClasses[] = {kNewline, kCarriageReturn};
inline constexpr Class kRecordClasses[] = {kQuote, kComma, kStop};

// Classifies the n bytes at p into the line classes of stretches(n) Marks
// at out, leaving their record classes as they are; bits for the bytes
// past n in the last stretch are clear. Reads whole stretches, so the bytes
// up to the next multiple of 64 past p + n must be readable. Without
// carriage_returns, the caller knows the bytes hold none, and their marks
// are cleared without a look.
template <bool CarriageReturns = true>
inline void classify_lines(const char* p, std::size_t n, Marks* out) {
  const std::size_t count = stretches(n);
  for (std::size_t s = 0; s < count; ++s) {
    std::uint64_t newlines = 0;
    std::uint64_t returns = 0;
    for (std::size_t b = 0; b < kStretch / block::kBlockSize; ++b) {
      const block::Bytes x = block::load_block(p + s * kStretch + b * block::kBlockSize);
      const std::size_t shift = b * block::kBlockSize;
      newlines |= std::uint64_t{block::mask_bits(x == '\n')} << shift;
      if constexpr (CarriageReturns) {
        returns |= std::uint64_t{block::mask_bits(x == '\r')} << shift;
      }
    }
    const std::size_t left = n - s * kStretch;
    const std::uint64_t keep =
        left >= kStretch ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    out[s].bits[kNewline] = newlines & keep;
    out[s].bits[kCarriageReturn] = returns & keep;
  }
}

// The same for the record classes, leaving the line classes as they are.
inline void classify_record(const char* p, std::size_t n, Marks* out) {
  const std::size_t count = stretches(n);
  for (std::size_t s = 0; s < count; ++s) {
    std::uint64_t quotes = 0;
    std::uint64_t commas = 0;
    std::uint64_t stops = 0;
    for (std::size_t b = 0; b < kStretch / block::kBlockSize; ++b) {
      const block::Bytes x = block::load_block(p + s * kStretch + b * block::kBlockSize);
      const std::size_t shift = b * block::kBlockSize;
      quotes |= std::uint64_t{block::mask_bits(x == '"')} << shift;
      commas |= std::uint64_t{block::mask_bits(x == ',')} << shift;
      stops |= std::uint64_t{block::mask_bits((x == '\x1a') | (x == 0))} << shift;
    }
    const std::size_t left = n - s * kStretch;
    const std::uint64_t keep =
        left >= kStretch ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    out[s].bits[kQuote] = quotes & keep;
    out[s].bits[kComma] = commas & keep;
    out[s].bits[kStop] = stops & keep;
  }
}

// Every class of the n bytes at p, as the two above.
inline void classify(const char* p, std::size_t n, Marks* out) {
  classify_lines(p, n, out);
  classify_record(p, n, out);
}

// classify a byte at a time, straight from the classes: the twin the tests
// compare the vector pass with. Reads only the n bytes.
inline void classify_plain(const char* p, std::size_t n, Marks* out) {
  for (std::size_t s = 0; s < stretches(n); ++s) out[s] = Marks{};
  for (std::size_t i = 0; i < n; ++i) {
    int c = kClasses;
    switch (p[i]) {
      case '\n':
        c = kNewline;
        break;
      case '\r':
        c = kCarriageReturn;
        break;
      case '"':
        c = kQuote;
        break;
      case ',':
        c = kComma;
        break;
      case '\x1a':
        c = kStop;
        break;
      case '\0':
        c = kStop;
        break;
      default:
        break;
    }
    if (c != kClasses) out[i / kStretch].bits[c] |= std::uint64_t{1} << (i % kStretch);
  }
}

// The 64 bits of class c from bit at on: bit i of the result is byte at + i.
// Reads marks[at / 64] and the one after it.
inline std::uint64_t bits_from(const Marks* marks, Class c, std::size_t at) {
  const Marks* const m = marks + at / kStretch;
  const std::size_t shift = at % kStretch;
  // The second shift in two steps, so that a shift of 0 needs no branch.
  return (m[0].bits[c] >> shift) | ((m[1].bits[c] << 1) << (kStretch - 1 - shift));
}

// A line of text with the marks of its bytes: byte i of text is bit
// first_bit + i of marks. text[length] is a NUL, which the marks need not
// show.
struct MarkedLine {
  const char* text = nullptr;
  std::size_t length = 0;
  const Marks* marks = nullptr;
  std::size_t first_bit = 0;

  std::uint64_t bits(Class c, std::size_t at) const { return bits_from(marks, c, first_bit + at); }
};

}  // namespace varlok::structure

#endif  // VARLOK_BASE_STRUCTURAL_PASS_H
