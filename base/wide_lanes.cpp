// The wide block scans (see wide_lanes.h).
//
// Each scan tests two vectors of 32 bytes and branches once for the 64:
// one or of the two marks and one test for "none", the usual outcome; the
// bit mask of a group is made only where some position passes.
//
// Tests: tests/base/wide_lanes_test.cpp.
#include "base/wide_lanes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if VARLOK_WIDE_BUILD
#include <immintrin.h>
#endif

namespace varlok {

#if VARLOK_WIDE_BUILD

namespace {

constexpr std::ptrdiff_t kWide = 32;

[[gnu::target("avx2")]] inline __m256i load_wide(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline __m256i splat_wide(unsigned char c) {
  return _mm256_set1_epi8(static_cast<char>(c));
}

[[gnu::target("avx2")]] inline std::uint64_t bits_of(__m256i marks) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(marks));
}

[[gnu::target("avx2")]] inline bool none(__m256i marks) {
  return _mm256_testz_si256(marks, marks) != 0;
}

// Each of the 32 bytes at p that equals want once bits are set, as a set
// lane.
[[gnu::target("avx2")]] inline __m256i masked_equal(const char* p, __m256i bits, __m256i want) {
  return _mm256_cmpeq_epi8(_mm256_or_si256(load_wide(p), bits), want);
}

// The masked-byte test in 32 lanes: each byte that equals want once bits
// are set, as a set lane.
struct WideMaskedByte {
  __m256i bits, want;
  [[gnu::target("avx2")]] __m256i operator()(const char* p) const {
    return masked_equal(p, bits, want);
  }
};

// A pair test in 32 lanes: each position from p that passes it, as a set
// lane; with Bits, each byte has its bits set before the compare.
template <bool Bits>
struct WidePair {
  __m256i first_bits, first, second_bits, second;
  std::ptrdiff_t offset;
  [[gnu::target("avx2")]] __m256i operator()(const char* p) const {
    if constexpr (Bits) {
      return _mm256_and_si256(masked_equal(p, first_bits, first),
                              masked_equal(p + offset, second_bits, second));
    }
    return _mm256_and_si256(_mm256_cmpeq_epi8(load_wide(p), first),
                            _mm256_cmpeq_epi8(load_wide(p + offset), second));
  }
};

// The first group of 32 or 64 positions from from on, below to, where
// marks (32 lanes from a position) sets a lane: 128 positions a step, one
// branch for the four vectors, then 64 and 32. No bits, with from at the
// first untested position, when fewer than 32 are left.
template <typename Marks>
[[gnu::target("avx2")]] inline block::Hits first_marked(const char* from, const char* to,
                                                        const Marks& marks) {
  for (; to - from >= 4 * kWide; from += 4 * kWide) {
    const __m256i a = marks(from);
    const __m256i b = marks(from + kWide);
    const __m256i c = marks(from + 2 * kWide);
    const __m256i d = marks(from + 3 * kWide);
    if (none(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)))) continue;
    const std::uint64_t low = bits_of(a) | bits_of(b) << 32;
    if (low != 0) return {from, low, 2 * kWide};
    return {from + 2 * kWide, bits_of(c) | bits_of(d) << 32, 2 * kWide};
  }
  for (; to - from >= 2 * kWide; from += 2 * kWide) {
    const __m256i low = marks(from);
    const __m256i high = marks(from + kWide);
    if (none(_mm256_or_si256(low, high))) continue;
    return {from, bits_of(low) | bits_of(high) << 32, 2 * kWide};
  }
  if (to - from >= kWide) {
    const std::uint64_t found = bits_of(marks(from));
    if (found != 0) return {from, found, kWide};
    from += kWide;
  }
  return {from, 0, 0};
}

// The runs' bounds in 32 lanes, made once per scan.
struct WideRuns {
  unsigned count;
  __m256i mask, case_bit, high;
  __m256i below[ByteRuns::kRuns];
  __m256i last[ByteRuns::kRuns];
};

[[gnu::target("avx2")]] inline WideRuns widen(const ByteRuns& runs) {
  WideRuns wide;  // only the runs' own bounds are set, and read
  wide.count = runs.count;
  wide.mask = splat_wide(static_cast<unsigned char>(runs.mask[0]));
  wide.case_bit = splat_wide(static_cast<unsigned char>(runs.case_bit[0]));
  wide.high = splat_wide(0x80);
  for (unsigned i = 0; i < runs.count; ++i) {
    wide.below[i] = splat_wide(static_cast<unsigned char>(runs.below[i][0]));
    wide.last[i] = splat_wide(static_cast<unsigned char>(runs.last[i][0]));
  }
  return wide;
}

// lanes_in_runs for 32 bytes.
[[gnu::target("avx2")]] inline __m256i lanes_in(const WideRuns& runs, const char* p) {
  const __m256i v = _mm256_xor_si256(
      _mm256_or_si256(_mm256_and_si256(load_wide(p), runs.mask), runs.case_bit), runs.high);
  __m256i in = _mm256_setzero_si256();
  for (unsigned i = 0; i < runs.count; ++i) {
    in = _mm256_or_si256(in, _mm256_andnot_si256(_mm256_cmpgt_epi8(v, runs.last[i]),
                                                 _mm256_cmpgt_epi8(v, runs.below[i])));
  }
  return in;
}

// The nibble tables in 32 lanes, each half a copy of the sixteen entries
// (the byte shuffle looks up within each half).
struct WideNibbles {
  __m256i low, high, nibble;
};

[[gnu::target("avx2")]] inline WideNibbles widen(const NibbleTables& tables) {
  __m128i low;
  __m128i high;
  std::memcpy(&low, tables.low, sizeof low);
  std::memcpy(&high, tables.high, sizeof high);
  return {_mm256_broadcastsi128_si256(low), _mm256_broadcastsi128_si256(high), splat_wide(0x0F)};
}

// Each of the 32 bytes at p that is not in the set, as a set lane.
[[gnu::target("avx2")]] inline __m256i lanes_out(const WideNibbles& set, const char* p) {
  const __m256i v = load_wide(p);
  const __m256i low = _mm256_and_si256(v, set.nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), set.nibble);
  const __m256i groups =
      _mm256_and_si256(_mm256_shuffle_epi8(set.low, low), _mm256_shuffle_epi8(set.high, high));
  return _mm256_cmpeq_epi8(groups, _mm256_setzero_si256());
}

}  // namespace

bool wide_lanes_available() {
  // BMI1 and BMI2 too, which the marked parse's wide form is built for
  // (record/listing_format.cpp): the processors with AVX2 have them, and
  // one that lacked them would keep the sixteen-lane forms.
  static const bool available = __builtin_cpu_supports("avx2") != 0 &&
                                __builtin_cpu_supports("bmi") != 0 &&
                                __builtin_cpu_supports("bmi2") != 0;
  return available;
}

[[gnu::target("avx2")]] const char* find_masked_byte_wide(const char* from, const char* to,
                                                          unsigned char bits, unsigned char value) {
  const block::Hits hits =
      first_marked(from, to, WideMaskedByte{splat_wide(bits), splat_wide(value)});
  if (hits.bits != 0) return hits.from + std::countr_zero(hits.bits);
  from = hits.from;
  while (from != to && (static_cast<unsigned char>(*from) | bits) != value) ++from;
  return from;
}

[[gnu::target("avx2")]] block::Hits pair_hits_wide(const char* from, const char* to,
                                                   const block::PairTest& test) {
  const __m256i first_bits = splat_wide(test.first_bits);
  const __m256i first = splat_wide(test.first_value);
  const __m256i second_bits = splat_wide(test.second_bits);
  const __m256i second = splat_wide(test.second_value);
  // Without bits to set, each compare takes its bytes from memory: a
  // quarter fewer instructions a step.
  if (test.first_bits == 0 && test.second_bits == 0) {
    return first_marked(
        from, to, WidePair<false>{first_bits, first, second_bits, second, test.second_offset});
  }
  return first_marked(from, to,
                      WidePair<true>{first_bits, first, second_bits, second, test.second_offset});
}

[[gnu::target("avx2")]] const char* find_in_runs_wide(const ByteRuns& runs, const char* from,
                                                      const char* to) {
  if (runs.tables.held) {
    const WideNibbles wide = widen(runs.tables);
    for (; to - from >= kWide; from += kWide) {
      const std::uint64_t in = ~bits_of(lanes_out(wide, from)) & 0xFFFFFFFFu;
      if (in != 0) return from + std::countr_zero(in);
    }
    return find_in_runs(runs, from, to);
  }
  const WideRuns wide = widen(runs);
  for (; to - from >= kWide; from += kWide) {
    const std::uint64_t in = bits_of(lanes_in(wide, from));
    if (in != 0) return from + std::countr_zero(in);
  }
  return find_in_runs(runs, from, to);
}

[[gnu::target("avx2")]] const char* find_run_pair_wide(const ByteRuns& first,
                                                       const ByteRuns& second, const char* from,
                                                       const char* to) {
  if (first.tables.held && second.tables.held) {
    const WideNibbles wide_first = widen(first.tables);
    const WideNibbles wide_second = widen(second.tables);
    for (; to - from > kWide; from += kWide) {
      // A position is out when either byte is.
      const __m256i out =
          _mm256_or_si256(lanes_out(wide_first, from), lanes_out(wide_second, from + 1));
      const std::uint64_t both = ~bits_of(out) & 0xFFFFFFFFu;
      if (both != 0) return from + std::countr_zero(both);
    }
  }
  const WideRuns wide_first = widen(first);
  const WideRuns wide_second = widen(second);
  for (; to - from > kWide; from += kWide) {
    const std::uint64_t both =
        bits_of(_mm256_and_si256(lanes_in(wide_first, from), lanes_in(wide_second, from + 1)));
    if (both != 0) return from + std::countr_zero(both);
  }
  return find_run_pair(first, second, from, to);
}

#else

// Without the wide forms nothing chooses them; these keep their promises
// one byte at a time so that every build links the same names.
bool wide_lanes_available() {
  return false;
}

const char* find_masked_byte_wide(const char* from, const char* to, unsigned char bits,
                                  unsigned char value) {
  while (from != to && (static_cast<unsigned char>(*from) | bits) != value) ++from;
  return from;
}

block::Hits pair_hits_wide(const char* from, const char* /*to*/, const block::PairTest& /*test*/) {
  return {from, 0, 0};
}

const char* find_in_runs_wide(const ByteRuns& runs, const char* from, const char* to) {
  return find_in_runs(runs, from, to);
}

const char* find_run_pair_wide(const ByteRuns& first, const ByteRuns& second, const char* from,
                               const char* to) {
  return find_run_pair(first, second, from, to);
}

#endif

}  // namespace varlok
