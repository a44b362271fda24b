// The bit masks the marked parse (marked_parse.h) works from, in two forms
// that give the same bits: sixteen bytes a step (NarrowMarks, byte_block.h),
// on every processor and build, and 32 bytes a step (WideMarks, AVX2), for
// x86-64 builds other than Windows, whose g++ does not align the stack for
// 32-byte spills. WideMarks may be called only from a function built for
// AVX2, and only where wide_lanes_available() says the processor has it.
//
//   NarrowMarks::texts<48>(line)   the quotes and NULs of its first 48 bytes
//   WideMarks::texts<64>(line)     the same for 64 bytes, in two loads
//
// Each mask covers Bytes (16 to 64) bytes from p, all readable; bit i
// stands for p[i].
//
// Tests: tests/record/record_row_differential_test.cpp,
// tests/record/listing_format_test.cpp.
#ifndef VARLOK_RECORD_MARKED_LANES_H
#define VARLOK_RECORD_MARKED_LANES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/wide_lanes.h"

#if VARLOK_WIDE_BUILD
#include <immintrin.h>
#endif

namespace varlok {

// Two masks of the same bytes.
struct MarkPair {
  std::uint64_t first;
  std::uint64_t second;
};

struct NarrowMarks {
  // The shortest windows worth a first look: the first three texts and the
  // description nearly always end within 48 bytes, the numbers within 32.
  static constexpr std::size_t kTextWindow = 48;
  static constexpr std::size_t kNumberWindow = 32;
  static constexpr std::size_t kNumberRetry = 48;
  static constexpr std::size_t kDescriptionWindow = 48;

  // Quotes, and NULs.
  template <std::size_t Bytes>
  static MarkPair texts(const char* p) {
    return {block::mark_bits<Bytes / block::kBlockSize>(p, [](block::Bytes b) { return b == '"'; }),
            block::mark_bits<Bytes / block::kBlockSize>(p, [](block::Bytes b) { return b == 0; })};
  }
  // Commas, and digits or commas.
  template <std::size_t Bytes>
  static MarkPair numbers(const char* p) {
    return {block::mark_bits<Bytes / block::kBlockSize>(p, [](block::Bytes b) { return b == ','; }),
            block::mark_bits<Bytes / block::kBlockSize>(
                p, [](block::Bytes b) { return ((b >= '0') & (b <= '9')) | (b == ','); })};
  }
  // Quotes or NULs.
  template <std::size_t Bytes>
  static std::uint64_t ends(const char* p) {
    return block::mark_bits<Bytes / block::kBlockSize>(
        p, [](block::Bytes b) { return (b == '"') | (b == 0); });
  }
};

#if VARLOK_WIDE_BUILD

// One load of 32 bytes covers the usual numbers, and two the whole 64-byte
// windows of the texts and the description: a look at 48 bytes first
// would save nothing.
struct WideMarks {
  static constexpr std::size_t kTextWindow = 64;
  static constexpr std::size_t kNumberWindow = 32;
  static constexpr std::size_t kNumberRetry = 64;
  static constexpr std::size_t kDescriptionWindow = 64;

  template <std::size_t Bytes>
  [[gnu::target("avx2")]] static MarkPair texts(const char* p) {
    static_assert(Bytes == 64);
    const Lanes low = load(p);
    const Lanes high = load(p + 32);
    return {bits(low == '"', high == '"'), bits(low == 0, high == 0)};
  }
  template <std::size_t Bytes>
  [[gnu::target("avx2")]] static MarkPair numbers(const char* p) {
    static_assert(Bytes == 32 || Bytes == 64);
    const Lanes low = load(p);
    const Lanes low_commas = low == ',';
    if constexpr (Bytes == 32) {
      return {bits(low_commas), bits(low_commas | digits(low))};
    } else {
      const Lanes high = load(p + 32);
      const Lanes high_commas = high == ',';
      return {bits(low_commas, high_commas),
              bits(low_commas | digits(low), high_commas | digits(high))};
    }
  }
  template <std::size_t Bytes>
  [[gnu::target("avx2")]] static std::uint64_t ends(const char* p) {
    static_assert(Bytes == 64);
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
  [[gnu::target("avx2")]] static std::uint64_t bits(Lanes marks) {
    __m256i m;
    std::memcpy(&m, &marks, sizeof m);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
  }
  [[gnu::target("avx2")]] static std::uint64_t bits(Lanes low, Lanes high) {
    return bits(low) | bits(high) << 32;
  }
  [[gnu::target("avx2")]] static Lanes digits(Lanes b) { return (b >= '0') & (b <= '9'); }
};

#endif

}  // namespace varlok

#endif  // VARLOK_RECORD_MARKED_LANES_H
