// The prefilter: finds, in a stretch of raw input, where a line that can be
// selected may be, so that the lines before it are skipped unread.
//
// It searches for the compiled program's required literal (one of its
// facts; see pattern/required_literal.h). With -i a line is searched
// folded, so a literal letter is found in either case in the raw input; a
// literal holding a capital letter can then never be matched, and no line
// is a candidate. The search looks sixteen positions at a time for the
// literal's rarest character and a second one of its characters at its own
// offset (under -i its neighbour, each in either case) and checks the rest
// where both agree; the last few positions of a stretch and a literal of
// one character are searched with memchr.
//
//   literal "zip", fold:  find in "A.EXE\nPKZIP.DOC\n"  ->  at "ZIP"
//
// The reader drops every carriage return, so the literal is matched with
// the carriage returns of the raw input passed over: "ZI\rP" holds "ZIP".
// In a stretch with carriage returns the second byte is the needle's
// neighbour, with a carriage return agreeing too: in an occurrence with
// carriage returns passed over, the byte next to the needle is either that
// neighbour or a carriage return. Each candidate is then compared with the
// carriage returns passed over. The neighbour is compared with the bits in
// which it differs from a carriage return set, which costs nothing more
// than the exact test and lets a few other bytes agree ('I' or CR: also
// TAB and 'M'). In an index with CR LF ends, where a carriage return
// stands only at a line's end, there are hardly more candidates.
// The caller keeps to stretches that hold no Ctrl-Z (the input ends there).
//
// Tests: tests/selection/line_prefilter_test.cpp and
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_SELECTION_LINE_PREFILTER_H
#define VARLOK_SELECTION_LINE_PREFILTER_H

#include <cstddef>

#include "pattern/program.h"

namespace varlok {

class LinePrefilter {
 public:
  // From the program in pattern_program, searched with or without folding.
  static LinePrefilter from_program(bool fold);

  // False when the program proves nothing: every line must be read.
  bool active() const { return active_; }

  // The start of the first occurrence of the literal that lies wholly in
  // [begin, end), or null; with carriage_returns, carriage returns within
  // an occurrence are passed over. Without an active filter: begin.
  const char* find(const char* begin, const char* end, bool carriage_returns = false) const;

 private:
  bool matches_at(const char* at) const;
  // The start of the occurrence, carriage returns passed over, whose needle
  // stands at needle, or null.
  const char* occurrence_around(const char* needle, const char* begin, const char* end) const;
  // Tests sixteen positions at a time (64 where they fit) for the needle
  // and a second byte of the literal (exact_pair_), each in either case
  // under fold when it is a letter, and compares the whole literal only
  // where both agree. PastCarriageReturns: the second byte is the needle's
  // neighbour, a carriage return agrees with it too (carriage_return_pair_),
  // and a candidate is also compared with carriage returns passed over.
  // Moves from past the positions tested; the first occurrence found, or
  // null.
  template <bool PastCarriageReturns>
  const char* find_pair_blocks(const char*& from, const char* to, const char* begin,
                               const char* end) const;
  // How the block search tests a second byte of the literal beside the
  // needle: the byte at offset from it, with bits set, equals value.
  struct PairTest {
    std::ptrdiff_t offset = 0;
    unsigned char bits = 0;
    unsigned char value = 0;
  };
  static PairTest pair_test(const RequiredLiteral& literal, std::size_t needle, std::size_t partner,
                            bool fold, bool carriage_returns);

  bool active_ = false;
  bool never_ = false;  // no line can hold the literal
  bool fold_ = false;
  std::size_t needle_ = 0;  // index of the character memchr looks for
  PairTest exact_pair_;
  // The needle's neighbour, with a carriage return agreeing too.
  PairTest carriage_return_pair_;
  unsigned char needle_twin_ = 0;  // its other case under fold, or itself
  RequiredLiteral literal_;
};

}  // namespace varlok

#endif  // VARLOK_SELECTION_LINE_PREFILTER_H
