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
#include <type_traits>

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
  // The line has been looked at for the usual form (kRecord says the
  // outcome); until then only its length and end are known.
  static constexpr std::uint8_t kLooked = 4;

  std::ptrdiff_t span() const { return length + (flags & kCarriageReturn); }
  bool is_record() const { return (flags & kRecord) != 0; }
  bool looked_at() const { return (flags & kLooked) != 0; }

  // A line of length characters (1 to 255), not yet looked at.
  static LineMarks of_length(std::size_t length) {
    LineMarks marks{};
    marks.length = static_cast<std::uint8_t>(length);
    return marks;
  }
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
  // Bytes (32 or 64) bytes from p.
  template <std::size_t Bytes = 64>
  static std::uint64_t numbers_commas(const char* p) {
    return block::mark_bits<Bytes / block::kBlockSize>(p, [](block::Bytes b) { return b == ','; });
  }
  template <std::size_t Bytes = 64>
  static std::uint64_t digits_or_commas(const char* p) {
    return block::mark_bits<Bytes / block::kBlockSize>(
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
  template <std::size_t Bytes = 64>
  [[gnu::target("avx2")]] static std::uint64_t numbers_commas(const char* p) {
    if constexpr (Bytes == 32) return bits(load(p) == ',');
    return bits(load(p) == ',', load(p + 32) == ',');
  }
  template <std::size_t Bytes = 64>
  [[gnu::target("avx2")]] static std::uint64_t digits_or_commas(const char* p) {
    if constexpr (Bytes == 32) return bits(digits(load(p)));
    return bits(digits(load(p)), digits(load(p + 32)));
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
  [[gnu::target("avx2")]] static Lanes digits(Lanes b) {
    return ((b >= '0') & (b <= '9')) | (b == ',');
  }
  [[gnu::target("avx2")]] static std::uint64_t bits(Lanes marks) {
    __m256i m;
    std::memcpy(&m, &marks, sizeof m);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
  }
  [[gnu::target("avx2")]] static std::uint64_t bits(Lanes low, Lanes high) {
    return bits(low) | bits(high) << 32;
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

// Where the usual line's items lie, as offsets from its start: quotes 1,
// 3 and 5, the commas after the first number's, and the description's end.
struct RecordItems {
  unsigned quote1;
  unsigned quote3;
  unsigned quote5;
  unsigned comma[4];
  unsigned description_end;
};

// The commas after the first number's, as offsets from the numbers' first
// comma, and whether they were found.
struct NumberCommas {
  unsigned comma1;
  unsigned comma2;
  unsigned comma3;
  unsigned comma4;
  bool found;
};

// The commas of the numbers at numbers, within Bytes (32 or 64) bytes and
// left bytes of the line: found when they hold four numbers of one to
// eight digits and the description's opening quote follows.
template <typename Lanes, bool Ended, std::size_t Bytes>
[[gnu::always_inline]] inline NumberCommas find_numbers(const char* numbers,
                                                        std::ptrdiff_t left) {
  std::uint64_t commas = Lanes::template numbers_commas<Bytes>(numbers);
  if constexpr (!Ended) commas &= bits_below(left);
  NumberCommas found{0, 0, 0, 0, false};
  if ((commas & 1) == 0) return found;
  commas &= commas - 1;
  found.comma1 = lowest(commas);
  commas &= commas - 1;
  found.comma2 = lowest(commas);
  commas &= commas - 1;
  found.comma3 = lowest(commas);
  commas &= commas - 1;
  found.comma4 = lowest(commas);
  const unsigned last = found.comma4;
  if (last >= Bytes || numbers[last + 1] != '"') return found;
  if (!Ended && static_cast<std::ptrdiff_t>(last) + 1 >= left) return found;
  const std::uint64_t span = (std::uint64_t{2} << last) - 1;
  // Beyond 7 for an empty or a long number.
  const unsigned widest = (found.comma1 - 2) | (found.comma2 - found.comma1 - 2) |
                          (found.comma3 - found.comma2 - 2) | (last - found.comma3 - 2);
  found.found = (Lanes::template digits_or_commas<Bytes>(numbers) & span) == span && widest < 8;
  return found;
}

// The quotes and NULs of the 64 bytes at p, of which left are the line's;
// unless Ended, the line's end counts as a NUL and nothing after it.
template <typename Lanes, bool Ended>
[[gnu::always_inline]] inline std::uint64_t text_ends(const char* p, std::ptrdiff_t left) {
  const std::uint64_t ends = Lanes::text_ends(p);
  if constexpr (Ended) return ends;
  return (ends & bits_below(left)) | (left < 64 ? std::uint64_t{1} << left : 0);
}

// True, with the items set, when the line at p, as the reader hands it over
// (length characters ended by a NUL, the 256 bytes from p readable), has
// the usual form: a quote first; quotes 1 to 5 within its first 64 bytes
// and no NUL before quote 5; "," between quotes 1 and 2 and between 3 and
// 4; a comma right after quote 5 and four more within the 64 bytes from
// it, with nothing but digits between them and one to eight of them each;
// the description's opening quote after the last comma; and a description
// closed by a quote or not empty. Ended: the NUL is there. Else the line
// may still lie unended in its block, and no byte from its length on, nor
// a carriage return before its newline, is looked at.
template <typename Lanes, bool Ended>
[[gnu::always_inline]] inline bool find_record(const char* p, std::ptrdiff_t length,
                                               RecordItems& items) {
  if (p[0] != '"') return false;
  const std::uint64_t inside = Ended ? ~std::uint64_t{0} : bits_below(length);
  std::uint64_t quotes = Lanes::quotes(p) & inside & ~std::uint64_t{1};
  unsigned quote[6] = {0, 0, 0, 0, 0, 0};
  for (std::size_t i = 1; i < 6; ++i) {
    quote[i] = lowest(quotes);
    quotes &= quotes - 1;
  }
  if (quote[5] == 64 || (Lanes::zeros(p) & inside) << (63 - quote[5]) != 0) return false;
  if (quote[2] != quote[1] + 2 || p[quote[1] + 1] != ',' || quote[4] != quote[3] + 2 ||
      p[quote[3] + 1] != ',') {
    return false;
  }
  const unsigned numbers_at = quote[5] + 1;
  const char* const numbers = p + numbers_at;
  // The numbers nearly always end within 32 bytes, which take fewer steps
  // than 64; only a line where they do not is looked at in all 64, which
  // finds the same for a line that fits the 32.
  const std::ptrdiff_t left = length - numbers_at;
  NumberCommas commas = find_numbers<Lanes, Ended, 32>(numbers, left);
  if (!commas.found) commas = find_numbers<Lanes, Ended, 64>(numbers, left);
  if (!commas.found) return false;
  // The description runs to its closing quote, a NUL or the line's end,
  // which lies within the line's 256 bytes; so do the windows looked at.
  const std::ptrdiff_t description_at = numbers_at + commas.comma4 + 2;
  std::ptrdiff_t end = description_at;
  if (const std::uint64_t ends = text_ends<Lanes, Ended>(p + end, length - end); ends != 0) {
    end += lowest(ends);
  } else {
    for (end += 64;; end += 64) {
      constexpr auto kLastWindow = static_cast<std::ptrdiff_t>(kLineBufferSize) - 64;
      const std::ptrdiff_t from = end < kLastWindow ? end : kLastWindow;
      const std::uint64_t later =
          text_ends<Lanes, Ended>(p + from, length - from) & ~bits_below(end - from);
      if (later != 0) {
        end = from + lowest(later);
        break;
      }
      end = from;
    }
  }
  if (end == description_at && (p[end] == '\0' || (!Ended && end == length))) return false;
  items = {quote[1],
           quote[3],
           quote[5],
           {numbers_at + commas.comma1, numbers_at + commas.comma2, numbers_at + commas.comma3,
            numbers_at + commas.comma4},
           static_cast<unsigned>(end)};
  return true;
}

// The items marks holds, for a line that has the usual form.
inline RecordItems items_of(const LineMarks& marks) {
  return {marks.quote1,
          marks.quote3,
          marks.quote5,
          {marks.comma[0], marks.comma[1], marks.comma[2], marks.comma[3]},
          marks.description_end};
}

// Sets kLooked, and kRecord and the offsets when the line at p (as for
// find_record, with marks.length characters, not yet ended) has the usual
// form.
template <typename Lanes>
[[gnu::always_inline]] inline void describe_record(const char* p, LineMarks& marks) {
  marks.flags |= LineMarks::kLooked;
  RecordItems items;
  if (!find_record<Lanes, false>(p, marks.length, items)) return;
  marks.quote1 = static_cast<std::uint8_t>(items.quote1);
  marks.quote3 = static_cast<std::uint8_t>(items.quote3);
  marks.quote5 = static_cast<std::uint8_t>(items.quote5);
  marks.comma[0] = static_cast<std::uint8_t>(items.comma[0]);
  marks.comma[1] = static_cast<std::uint8_t>(items.comma[1]);
  marks.comma[2] = static_cast<std::uint8_t>(items.comma[2]);
  marks.comma[3] = static_cast<std::uint8_t>(items.comma[3]);
  marks.description_end = static_cast<std::uint8_t>(items.description_end);
  marks.flags |= LineMarks::kRecord;
}

}  // namespace line_index

}  // namespace varlok

#endif  // VARLOK_BASE_LINE_INDEX_H
