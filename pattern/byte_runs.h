// A set of bytes as a few runs of consecutive values, tested sixteen bytes
// at a time: the recogniser's start bytes and the start pairs' first and
// second bytes both skip through a subject this way.
//
//   runs {'Q'..'Q', 'X'..'Z'}: lanes_in_runs on "AXBQ..." -> lanes 1 and 3 set
//
// Byte b is in the set when ((b & mask) | case_bit) - low[i] <= span[i] for
// some run i, unsigned, so that a byte below low wraps above: a mask of 0x7F
// tests the low seven bits (a class's bytes from 128 on repeat those below),
// a case bit of 0x20 a letter in either case.
//
// Tests: tests/pattern/recogniser_differential_test.cpp,
// tests/pattern/start_pairs_test.cpp.
#ifndef VARLOK_PATTERN_BYTE_RUNS_H
#define VARLOK_PATTERN_BYTE_RUNS_H

#include <bit>
#include <cstdint>
#include <cstring>

namespace varlok {

struct ByteRuns {
  static constexpr unsigned kRuns = 8;
  static constexpr unsigned kLanes = 16;
  unsigned char count;  // 0: no runs (the set is not held here)
  alignas(kLanes) unsigned char mask[kLanes];
  alignas(kLanes) unsigned char case_bit[kLanes];
  alignas(kLanes) unsigned char low[kRuns][kLanes];
  alignas(kLanes) unsigned char span[kRuns][kLanes];
};

using Lanes [[gnu::vector_size(16)]] = unsigned char;

inline Lanes load_lanes(const void* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline bool any_lane(Lanes v) {
  std::uint64_t words[2];
  std::memcpy(words, &v, sizeof words);
  return (words[0] | words[1]) != 0;
}

// Sets the mask and case bit that every run of the set is tested with.
inline void set_run_form(ByteRuns& runs, unsigned char mask, unsigned char case_bit) {
  std::memset(runs.mask, mask, sizeof runs.mask);
  std::memset(runs.case_bit, case_bit, sizeof runs.case_bit);
}

// Makes run i the values low to last.
inline void set_run(ByteRuns& runs, unsigned i, unsigned low, unsigned last) {
  std::memset(runs.low[i], static_cast<int>(low), ByteRuns::kLanes);
  std::memset(runs.span[i], static_cast<int>(last - low), ByteRuns::kLanes);
}

// Each of the sixteen bytes from p that is in the set, as a set lane.
inline Lanes lanes_in_runs(const ByteRuns& runs, const void* p) {
  const Lanes v = (load_lanes(p) & load_lanes(runs.mask)) | load_lanes(runs.case_bit);
  Lanes in{};
  for (unsigned i = 0; i < runs.count; ++i) {
    in |= std::bit_cast<Lanes>((v - load_lanes(runs.low[i])) <= load_lanes(runs.span[i]));
  }
  return in;
}

// True when byte c is in the set.
inline bool in_runs(const ByteRuns& runs, unsigned char c) {
  const auto b = static_cast<unsigned char>((c & runs.mask[0]) | runs.case_bit[0]);
  for (unsigned i = 0; i < runs.count; ++i) {
    if (static_cast<unsigned char>(b - runs.low[i][0]) <= runs.span[i][0]) return true;
  }
  return false;
}

}  // namespace varlok

#endif  // VARLOK_PATTERN_BYTE_RUNS_H
