// A line's description: where the line ends in its block and, for a line of
// the usual index form, where its items lie, so that the reader hands the
// line over and the record parse copies its fields without looking for
// either again. One describer makes it, on the reader's helper thread for a
// whole block read ahead (describe_block) or on the loop's thread for one
// line at a time; a reader of a description does not know which.
//
//   "P","N","F",1,22,7,4444,"d"\n   length 28, quotes 1 3 5 at 2 6 10,
//                                   commas 1-4 at 13 16 18 23, the
//                                   description's end at 26
//
// The masks are made sixteen bytes a step (NarrowLanes, byte_block.h) or 32
// (WideLanes, AVX2, only in a function built for it and where
// wide_lanes_available() says so); both give the same bits, so the same
// description.
//
// Tests: tests/base/line_index_test.cpp.
#ifndef VARLOK_BASE_LINE_INDEX_H
#define VARLOK_BASE_LINE_INDEX_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/line_buffer.h"
#include "base/wide_lanes.h"

#if VARLOK_WIDE_BUILD
#include <immintrin.h>
#endif

namespace varlok {

// Sixteen bytes of a line, made once and read as they are.
struct LineMarks {
  // Where the line starts, as an offset into its block.
  std::uint32_t start;
  // The characters delivered, 1 to 255: up to and with the newline, or a
  // 255-character piece; a carriage return before the newline is not one.
  std::uint8_t length;
  std::uint8_t flags;
  // Offsets from the line's start: quotes 1, 3 and 5 (quote 2 and 4 stand
  // two bytes after 1 and 3), the commas after the first number's, and the
  // description's end (its closing quote or the line's terminator).
  std::uint8_t quote1;
  std::uint8_t quote3;
  std::uint8_t quote5;
  std::uint8_t comma[4];
  std::uint8_t description_end;
  std::uint8_t unused[2];

  // The line took a carriage return and a newline: one byte more than its
  // characters.
  static constexpr std::uint8_t kCarriageReturn = 1;
  // The line has the usual form, and the offsets are set.
  static constexpr std::uint8_t kRecord = 2;

  std::ptrdiff_t span() const { return length + (flags & kCarriageReturn); }
  bool is_record() const { return (flags & kRecord) != 0; }
};
static_assert(sizeof(LineMarks) == 16);

// The bit masks of 64 bytes from p (all readable) that the describer needs,
// bit i for p[i], in the two forms.
struct NarrowLanes {
  template <bool CrLf>
  static std::uint64_t line_ends(const char* p) {
    return block::mark_bits<4>(p, [](block::Bytes b) {
      if constexpr (CrLf) return (b == '\n') | (b == '\r');
      return b == '\n';
    });
  }
  static std::uint64_t quotes(const char* p) {
    return block::mark_bits<4>(p, [](block::Bytes b) { return b == '"'; });
  }
  static std::uint64_t zeros(const char* p) {
    return block::mark_bits<4>(p, [](block::Bytes b) { return b == 0; });
  }
  static std::uint64_t commas(const char* p) {
    return block::mark_bits<4>(p, [](block::Bytes b) { return b == ','; });
  }
  static std::uint64_t digits_or_commas(const char* p) {
    return block::mark_bits<4>(
        p, [](block::Bytes b) { return ((b >= '0') & (b <= '9')) | (b == ','); });
  }
  static std::uint64_t text_ends(const char* p) {
    return block::mark_bits<4>(p, [](block::Bytes b) { return (b == '"') | (b == 0); });
  }
};

#if VARLOK_WIDE_BUILD
struct WideLanes {
  template <bool CrLf>
  [[gnu::target("avx2")]] static std::uint64_t line_ends(const char* p) {
    const Lanes low = load(p);
    const Lanes high = load(p + 32);
    if constexpr (CrLf) {
      return bits((low == '\n') | (low == '\r'), (high == '\n') | (high == '\r'));
    }
    return bits(low == '\n', high == '\n');
  }
  [[gnu::target("avx2")]] static std::uint64_t quotes(const char* p) {
    return bits(load(p) == '"', load(p + 32) == '"');
  }
  [[gnu::target("avx2")]] static std::uint64_t zeros(const char* p) {
    return bits(load(p) == 0, load(p + 32) == 0);
  }
  [[gnu::target("avx2")]] static std::uint64_t commas(const char* p) {
    return bits(load(p) == ',', load(p + 32) == ',');
  }
  [[gnu::target("avx2")]] static std::uint64_t digits_or_commas(const char* p) {
    const Lanes low = load(p);
    const Lanes high = load(p + 32);
    return bits(((low >= '0') & (low <= '9')) | (low == ','),
                ((high >= '0') & (high <= '9')) | (high == ','));
  }
  [[gnu::target("avx2")]] static std::uint64_t text_ends(const char* p) {
    const Lanes low = load(p);
    const Lanes high = load(p + 32);
    return bits((low == '"') | (low == 0), (high == '"') | (high == 0));
  }

 private:
  using Lanes [[gnu::vector_size(32)]] = signed char;

  [[gnu::target("avx2")]] static Lanes load(const char* p) {
    Lanes b;
    std::memcpy(&b, p, sizeof b);
    return b;
  }
  [[gnu::target("avx2")]] static std::uint64_t bits(Lanes low, Lanes high) {
    __m256i l;
    __m256i h;
    std::memcpy(&l, &low, sizeof l);
    std::memcpy(&h, &high, sizeof h);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(l)) |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(h))} << 32;
  }
};
#endif

namespace line_index {

// The most characters a line delivers.
inline constexpr std::ptrdiff_t kMaxLength = kLineBufferSize - 1;

inline unsigned lowest(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

// Where the line at p ends, as the quick read takes it: its length and
// whether a carriage return before the newline is dropped; false for a
// line the quick read leaves to the plain one (it does not end within
// room bytes, or, with CrLf, a carriage return in it stands alone). The
// 256 bytes from p are readable. CrLf: the block holds carriage returns.
template <typename Lanes, bool CrLf>
[[gnu::always_inline]] inline bool describe_end(const char* p, std::ptrdiff_t room,
                                                LineMarks& marks) {
  std::ptrdiff_t end = 0;
  for (;; end += 64) {
    const std::uint64_t ends = Lanes::template line_ends<CrLf>(p + end);
    if (ends != 0) {
      end += lowest(ends);
      break;
    }
    if (end == kMaxLength + 1 - 64) {
      end = kMaxLength + 1;
      break;
    }
  }
  std::ptrdiff_t length = end + 1;
  std::ptrdiff_t span = end + 1;
  std::uint8_t flags = 0;
  if (end >= kMaxLength) {
    // No line end within 255 bytes: a 255-character piece.
    length = span = kMaxLength;
  } else if (CrLf && p[end] == '\r') {
    // A carriage return ends the line only with a newline right after it.
    if (p[end + 1] != '\n') return false;
    span = end + 2;
    flags = LineMarks::kCarriageReturn;
  }
  if (room < span) return false;
  marks.length = static_cast<std::uint8_t>(length);
  marks.flags = flags;
  return true;
}

// Bits 0 to count - 1 (all when count is 64 or more).
inline std::uint64_t bits_below(std::ptrdiff_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Sets kRecord and the offsets when the line at p, as the reader hands it
// over (marks.length characters, ended by a NUL; its bytes from there on,
// and a carriage return before its newline, are not looked at, so it may
// still lie unended in its block; the 320 bytes from p readable), has the
// usual form: a quote first; quotes 1 to 5 within its first 64 bytes and
// no NUL before quote 5; "," between quotes 1 and 2 and between 3 and 4; a
// comma right after quote 5 and four more within the 64 bytes from it,
// with nothing but digits between them and one to eight of them each; the
// description's opening quote after the last comma; and a description
// closed by a quote or not empty.
template <typename Lanes>
[[gnu::always_inline]] inline void describe_record(const char* p, LineMarks& marks) {
  const std::ptrdiff_t length = marks.length;
  if (p[0] != '"') return;
  const std::uint64_t inside = bits_below(length);
  std::uint64_t quotes = Lanes::quotes(p) & inside & ~std::uint64_t{1};
  unsigned quote[6] = {0, 0, 0, 0, 0, 0};
  for (std::size_t i = 1; i < 6; ++i) {
    quote[i] = lowest(quotes);
    quotes &= quotes - 1;
  }
  if (quote[5] == 64 || (Lanes::zeros(p) & inside) << (63 - quote[5]) != 0) return;
  if (quote[2] != quote[1] + 2 || p[quote[1] + 1] != ',' || quote[4] != quote[3] + 2 ||
      p[quote[3] + 1] != ',') {
    return;
  }
  const std::ptrdiff_t numbers_at = quote[5] + 1;
  const char* const numbers = p + numbers_at;
  const std::uint64_t numbers_inside = bits_below(length - numbers_at);
  std::uint64_t commas = Lanes::commas(numbers) & numbers_inside;
  if ((commas & 1) == 0) return;
  unsigned comma[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 1; i < 5; ++i) {
    commas &= commas - 1;
    comma[i] = lowest(commas);
  }
  if (comma[4] == 64 || numbers_at + comma[4] + 1 >= length || numbers[comma[4] + 1] != '"') {
    return;
  }
  const std::uint64_t span = (std::uint64_t{2} << comma[4]) - 1;
  if ((Lanes::digits_or_commas(numbers) & span) != span) return;
  // Beyond 7 for an empty or a long number.
  const unsigned widest = (comma[1] - comma[0] - 2) | (comma[2] - comma[1] - 2) |
                          (comma[3] - comma[2] - 2) | (comma[4] - comma[3] - 2);
  if (widest >= 8) return;
  // The description runs to its closing quote, a NUL or the line's end.
  const std::ptrdiff_t description_at = numbers_at + comma[4] + 2;
  std::ptrdiff_t end = description_at;
  for (;; end += 64) {
    const std::ptrdiff_t left = length - end;
    const std::uint64_t ends = (Lanes::text_ends(p + end) & bits_below(left)) |
                               (left < 64 ? std::uint64_t{1} << left : 0);
    if (ends != 0) {
      end += lowest(ends);
      break;
    }
  }
  if (end == description_at && (end == length || p[end] == '\0')) return;
  marks.quote1 = static_cast<std::uint8_t>(quote[1]);
  marks.quote3 = static_cast<std::uint8_t>(quote[3]);
  marks.quote5 = static_cast<std::uint8_t>(quote[5]);
  for (std::size_t i = 0; i < 4; ++i) {
    marks.comma[i] = static_cast<std::uint8_t>(numbers_at + comma[i + 1]);
  }
  marks.description_end = static_cast<std::uint8_t>(end);
  marks.flags |= LineMarks::kRecord;
}

}  // namespace line_index

}  // namespace varlok

#endif  // VARLOK_BASE_LINE_INDEX_H
