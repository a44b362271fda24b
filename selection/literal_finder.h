// The candidate finder for a required literal of two bytes or more: the
// first occurrence of the literal in a stretch of raw input.
//
// Sixteen positions at a time (64 where they fit) it tests the literal's
// rarest byte, the needle, together with a second byte of the literal at its
// own offset. Where both agree, a literal of up to sixteen bytes is
// compared whole, which costs at most those sixteen at each position. A
// longer one is read by the literal's automaton (the Knuth-Morris-Pratt
// one: the state is how many bytes of the literal the last bytes read end
// with), from the candidate until an occurrence ends, or until, past the
// candidate, it is back in its first state; the block search goes on after
// that. No byte is given to the automaton twice, so a run of the literal's
// own bytes (121 blanks in a blank-padded text, 200 "a" in lines of 199)
// costs its length, not its length times the literal's; and while the bytes
// go on with the literal it takes sixteen at a step, and a byte the
// literal lacks puts it back in its first state at once.
//
//   literal "zip" under -i: find in "A.EXE\nPKZIP.DOC\n"  ->  at "ZIP"
//
// The reader drops every carriage return, so in a stretch with carriage
// returns the literal is matched with them passed over ("ZI\rP" holds
// "ZIP"): the automaton skips them, and the second byte of the block test
// is the needle's neighbour with a carriage return agreeing too (the
// neighbour's bits in which it differs from a carriage return are set
// before the compare, which lets a few other bytes agree: 'I' or CR, also
// TAB and 'M').
//
// Bytes are compared as keys: folded under -i, and with the literal's free
// bits set (bit 7 where the literal holds a class of one member, which also
// takes that byte plus 128). The block test is a superset of that (one
// value with some bits set, a single compare per block, not a set of
// runs); the automaton is exact.
//
// Tests: tests/selection/candidate_finders_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_SELECTION_LITERAL_FINDER_H
#define VARLOK_SELECTION_LITERAL_FINDER_H

#include <cstddef>
#include <cstdint>

#include "base/byte_block.h"
#include "base/wide_lanes.h"
#include "pattern/program.h"

namespace varlok {

// How often a byte stands in an index line, roughly: lower is rarer, and
// 20 or less is rare. The quotes, commas, blanks and digits of every record
// come first, then the common letters; under fold a letter is found in
// either case.
int commonness(unsigned char c, bool fold);

// False when no line can hold the literal: a line holds no carriage return,
// a newline only as its last byte, and under fold no capital letter.
bool literal_can_occur(const RequiredLiteral& literal, bool fold);

class LiteralFinder {
 public:
  LiteralFinder() = default;
  // For a literal of two bytes or more, searched folded under fold.
  LiteralFinder(const RequiredLiteral& literal, bool fold);

  // The start of the first occurrence that lies wholly in [begin, end),
  // carriage returns within it passed over when carriage_returns is set;
  // end when there is none.
  const char* find(const char* begin, const char* end, bool carriage_returns) const;
  // Makes find test 32 positions at once (base/wide_lanes.h), where the
  // processor has the wide forms; the plan chooses.
  void use_wide_lanes(bool wide) { wide_ = wide; }
  // True when text starts with the literal (a NUL in text never agrees).
  bool starts(const char* text) const {
    for (std::size_t i = 0; i < length_; ++i) {
      if (key(static_cast<unsigned char>(text[i])) != keys_[i]) return false;
    }
    return true;
  }

 private:
  // The block test of the needle with the literal's byte at index beside
  // it (base/byte_block.h).
  block::PairTest pair_test(std::size_t index, bool or_carriage_return) const;

  unsigned char key(unsigned char c) const { return key_of_[c]; }
  // The keys of sixteen bytes.
  block::Bytes keys_of(block::Bytes raw) const;
  // The start of the occurrence whose needle stands at needle, within
  // [begin, end), or null.
  template <bool CarriageReturns>
  const char* occurrence_at(const char* needle, const char* begin, const char* end) const;
  // The automaton's run for the candidate whose needle stands at at, in
  // [clear, end): found is the start of the occurrence that ends first, or
  // end when the stretch ends first, or null when the automaton is back in
  // its first state at or after past, with clear moved past the bytes it
  // has read. For the last positions of a stretch, at is the first of them
  // and past is end.
  struct Resume {
    const char* found;
    const char* clear;
  };
  template <bool CarriageReturns>
  [[gnu::noinline]] Resume read_from(const char* at, const char* past, const char* clear,
                                     const char* end) const;
  // Runs the automaton from its first state at from; the start of the
  // occurrence that ends first, or end when the stretch ends first, or null
  // when the automaton is back in its first state at a byte at or after
  // past, with from moved past that byte.
  template <bool CarriageReturns>
  const char* run_automaton(const char*& from, const char* past, const char* end) const;
  // Wide: the groups come from pair_hits_wide, the last positions of a
  // stretch from the sixteen-lane test. Bits: that test sets bits before
  // its compare.
  template <bool CarriageReturns, bool Bits, bool Wide>
  const char* search(const char* begin, const char* end) const;

  std::size_t length_ = 0;
  std::size_t needle_ = 0;  // the index of the rarest byte
  bool fold_ = false;
  unsigned char free_bits_ = 0;
  bool wide_ = false;
  block::PairTest exact_pair_{};
  block::PairTest carriage_return_pair_{};  // the neighbour, or a carriage return
  bool exact_bits_ = false;                 // the exact test sets bits
  unsigned char key_of_[256] = {};          // each byte's key
  // The literal's keys, with room for a block read from any of them.
  unsigned char keys_[RequiredLiteral::kCapacity + 16] = {};
  unsigned char in_literal_[256] = {};  // 1 for the keys the literal holds
  // border_[i]: the longest proper prefix of keys_[0..i] that is also its
  // suffix, the state the automaton falls back to.
  std::uint16_t border_[RequiredLiteral::kCapacity] = {};
};

}  // namespace varlok

#endif  // VARLOK_SELECTION_LITERAL_FINDER_H
