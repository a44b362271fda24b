// Thirty-two bytes at a time, on x86-64 processors with AVX2: the wide
// forms of the block scans that bound the candidate finders, each the twin
// of a sixteen-lane scan (byte_block.h, byte_runs.h) that stays the plain
// form on every other processor and build.
//
//   find_masked_byte_wide(p, p + 70, 0x20, 'z')   the first 'Z' or 'z'
//   pair_hits_wide(p, to, {1, 0x20, 'z', 0x20, 'i'})   positions of "zi" in
//                                                      either case, as bits
//
// These functions are built for AVX2 (not in Windows builds, whose g++ does
// not align the stack for 32-byte spills) and may be called only where
// wide_lanes_available() says so. A build without them links a byte-at-a-
// time or sixteen-lane equivalent of each, and a pair_hits_wide that tests
// no position and leaves them all to the caller's own test. Every
// load lies in the range given (for pair_hits_wide, that range moved by
// the pair's offset).
//
// Tests: tests/base/wide_lanes_test.cpp.
#ifndef VARLOK_BASE_WIDE_LANES_H
#define VARLOK_BASE_WIDE_LANES_H

#include <cstddef>
#include <cstdint>

#include "base/byte_runs.h"

// Whether this build has the wide forms: x86-64 with g++ or clang, outside
// Windows, whose g++ does not align the stack for 32-byte spills. The one
// condition for every file that holds a wide form.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define VARLOK_WIDE_BUILD 1
#else
#define VARLOK_WIDE_BUILD 0
#endif

namespace varlok {

// True when this build has the wide forms and this processor runs them
// (AVX2, and BMI1 and BMI2 for the marked parse's wide form): probed once.
bool wide_lanes_available();

// The first p in [from, to) with (*p | bits) == value, or to.
const char* find_masked_byte_wide(const char* from, const char* to, unsigned char bits,
                                  unsigned char value);

// The first group of 32 or 64 positions from from on, all below to, where
// some position passes the test: its start, the passing positions as bits
// and its span. No bits, with from at the first untested position, when
// fewer than 32 positions are left.
block::Hits pair_hits_wide(const char* from, const char* to, const block::PairTest& test);

// The first position of [from, to) whose byte is in the runs, or to: by
// the runs' nibble tables where they are held, else run by run.
const char* find_in_runs_wide(const ByteRuns& runs, const char* from, const char* to);

// The first p in [from, to - 1) with p[0] in first and p[1] in second, or
// to. Reads only bytes in [from, to).
const char* find_run_pair_wide(const ByteRuns& first, const ByteRuns& second, const char* from,
                               const char* to);

}  // namespace varlok

#endif  // VARLOK_BASE_WIDE_LANES_H
