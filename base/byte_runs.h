// A set of byte values as a few runs of consecutive values, tested sixteen
// bytes at a time: the kernel behind every skip that looks for "a byte of
// this set" in a block (the first and second bytes of the start pairs, the
// required bytes).
//
//   set {'Q', 'X'..'Z'}: runs Q..Q and X..Z; lanes_in_runs on "AXBQ..." sets
//   lanes 1 and 3
//
// Byte b is in the runs when v = (b & mask) | case_bit lies in one of them:
// a mask of 0x7F tests the low seven bits (a class's bytes from 128 on
// repeat those below), a case bit of 0x20 a letter in either case. The
// lanes are signed, so v and the bounds are kept less 128: a signed
// comparison then orders them as the unsigned bytes they stand for. No run
// starts at value 0, so its lower bound is one strict comparison.
//
// Tests: tests/base/byte_runs_test.cpp.
#ifndef VARLOK_BASE_BYTE_RUNS_H
#define VARLOK_BASE_BYTE_RUNS_H

#include "base/byte_block.h"

namespace varlok {

// The bytes a set of runs holds (as in_runs tests them, byte 0 included)
// as two tables looked up by a byte's low and high four bits, for the
// 32-lane scans (base/wide_lanes.h): b is held when low[b & 15] &
// high[b >> 4] is not 0. The high halves with the same set of low halves
// form a group, and each group has a bit; held is false when there are
// more than eight groups, and the runs are then tested.
//
//   {'Q', 'X', 'Z'}: high[5] 1, low[1] = low[8] = low[10] 1, all else 0
struct NibbleTables {
  bool held = false;
  unsigned char low[16] = {};
  unsigned char high[16] = {};
};

struct ByteRuns {
  static constexpr unsigned kRuns = 8;  // the most runs a set is held in
  unsigned char count;                  // 0: the set is not held here
  block::Bytes mask;
  block::Bytes case_bit;
  block::Bytes below[kRuns];  // each run's first value less one, less 128
  block::Bytes last[kRuns];   // and its last value, less 128
  NibbleTables tables;        // the same set, where nibble_tables has filled them
};

// Makes run i the values low (at least 1) to last.
inline void set_run(ByteRuns& runs, unsigned i, unsigned low, unsigned last) {
  runs.below[i] = block::splat(static_cast<unsigned char>((low - 1) ^ 0x80u));
  runs.last[i] = block::splat(static_cast<unsigned char>(last ^ 0x80u));
}

// Each of the sixteen bytes from p that is in the set, as a set lane (-1).
inline block::Bytes lanes_in_runs(const ByteRuns& runs, const char* p) {
  const block::Bytes v = ((block::load_block(p) & runs.mask) | runs.case_bit) ^ block::splat(0x80);
  block::Bytes in{};
  for (unsigned i = 0; i < runs.count; ++i) {
    in |= (v > runs.below[i]) & ~(v > runs.last[i]);
  }
  return in;
}

// True when byte c is in the set: the lane test on one byte.
inline bool in_runs(const ByteRuns& runs, unsigned char c) {
  const auto v = static_cast<signed char>(((c & runs.mask[0]) | runs.case_bit[0]) ^ 0x80);
  for (unsigned i = 0; i < runs.count; ++i) {
    if (v > runs.below[i][0] && !(v > runs.last[i][0])) return true;
  }
  return false;
}

// The first position of [from, to) whose byte is in the set, or to: sixteen
// lanes at a time, the last few bytes one at a time. Reads only bytes in
// [from, to).
const char* find_in_runs(const ByteRuns& runs, const char* from, const char* to);

// The first p in [from, to - 1) with p[0] in first and p[1] in second, or
// to; sixteen positions at a time, then a pair at a time. Reads only bytes
// in [from, to).
const char* find_run_pair(const ByteRuns& first, const ByteRuns& second, const char* from,
                          const char* to);

// The nibble tables of the runs as they are now.
NibbleTables nibble_tables(const ByteRuns& runs);

// Holds a superset of set in runs (their tables not filled): the runs of its bytes as they are, of
// their low seven bits, or of those with the case bit set too, whichever
// needs the fewest, the more exact form first; while there are more than
// most_runs (at most kRuns), the two nearest each other are joined. The
// terminator, byte 0, is no member (a caller tests it apart). False, with
// runs.count 0, for an empty set and for one that needs more than
// most_values values, which would pass too many bytes for a skip to pay.
bool hold_as_runs(const bool (&set)[256], unsigned most_runs, unsigned most_values, ByteRuns& runs);

}  // namespace varlok

#endif  // VARLOK_BASE_BYTE_RUNS_H
