// The candidate finder for a required literal of one byte: the first place
// in a stretch of raw input where that byte stands. Under -i a letter is
// looked for in both cases in the same pass, sixteen bytes at a time; so is
// a byte whose eighth bit is free (the one member of a class, which also
// takes that byte plus 128). Any other byte is one memchr.
//
//   'z' under -i:  find in "A.EXE\nPKZIP\n"  ->  at "Z"
//
// A carriage return is never the byte, so a stretch with carriage returns
// is searched as it is.
//
// Where every match starts with the byte, or takes it second, a neighbour
// test may pass over the places where the byte stands without the match's
// other start byte beside it: "X[0-9]" passes over the "X" of "XE" and
// stops at "X1". The byte is still found by the scan above, so a rare byte
// costs no more than before and a common one no longer sends every line
// that holds it to the decider. A carriage return beside the byte passes
// the test (the reader drops it, and the byte after it may be the one), as
// do the stretch's first and last byte, whose neighbour lies outside it.
//
// Tests: tests/selection/candidate_finders_test.cpp.
#ifndef VARLOK_SELECTION_BYTE_FINDER_H
#define VARLOK_SELECTION_BYTE_FINDER_H

#include <cstddef>

#include "base/byte_runs.h"

namespace varlok {

class ByteFinder {
 public:
  ByteFinder() = default;
  // A subject byte b counts as the byte when (b | free_bits) equals
  // (byte | free_bits); under fold a letter's case bit is free too.
  ByteFinder(unsigned char byte, unsigned char free_bits, bool fold);

  // Makes find pass over the places where the byte at offset 1 (after it)
  // or -1 (before it) is not in runs.
  void test_neighbour(const ByteRuns& runs, int offset) {
    neighbour_ = runs;
    neighbour_offset_ = offset;
  }

  // Makes find look for a byte with free bits in 32 lanes at once
  // (base/wide_lanes.h), where the processor has the wide forms; the plan
  // chooses.
  void use_wide_lanes(bool wide) { wide_ = wide; }

  // The first position of [begin, end) that holds the byte and whose
  // neighbour passes the test, or end.
  const char* find(const char* begin, const char* end, bool carriage_returns) const;
  // True when the byte stands in text before its first NUL: one strchr for
  // each of two forms, or a strpbrk for the byte in each form its free bits
  // allow.
  bool in_text(const char* text) const;
  // True when b counts as the byte.
  bool is_byte(unsigned char b) const { return b != 0 && (b | free_bits_) == value_; }
  // True when text starts with the byte.
  bool starts(const char* text) const { return is_byte(static_cast<unsigned char>(text[0])); }

 private:
  unsigned char value_ = 0;  // the byte with its free bits set
  unsigned char free_bits_ = 0;
  // Each byte that counts, as a string: at most four (the case bit and the
  // eighth bit free), none of them NUL.
  char forms_[5] = {};
  bool wide_ = false;
  int neighbour_offset_ = 0;  // 0: no neighbour test
  ByteRuns neighbour_{};

  // True when the byte at at, in [begin, end), passes the neighbour test.
  bool passes(const char* at, const char* begin, const char* end, bool carriage_returns) const;
  template <bool Neighbour>
  const char* find(const char* begin, const char* end, bool carriage_returns) const;
};

}  // namespace varlok

#endif  // VARLOK_SELECTION_BYTE_FINDER_H
