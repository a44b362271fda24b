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
// Tests: tests/selection/candidate_finders_test.cpp.
#ifndef VARLOK_SELECTION_BYTE_FINDER_H
#define VARLOK_SELECTION_BYTE_FINDER_H

namespace varlok {

class ByteFinder {
 public:
  ByteFinder() = default;
  // A subject byte b counts as the byte when (b | free_bits) equals
  // (byte | free_bits); under fold a letter's case bit is free too.
  ByteFinder(unsigned char byte, unsigned char free_bits, bool fold);

  // The first position of [begin, end) that holds the byte, or end.
  const char* find(const char* begin, const char* end) const;
  // True when the byte stands in text before its first NUL: one strchr, or
  // a strpbrk for the byte in each form its free bits allow.
  bool in_text(const char* text) const;
  // True when text starts with the byte.
  bool starts(const char* text) const {
    return text[0] != '\0' && (static_cast<unsigned char>(text[0]) | free_bits_) == value_;
  }

 private:
  unsigned char value_ = 0;  // the byte with its free bits set
  unsigned char free_bits_ = 0;
  // Each byte that counts, as a string: at most four (the case bit and the
  // eighth bit free), none of them NUL.
  char forms_[5] = {};
};

}  // namespace varlok

#endif  // VARLOK_SELECTION_BYTE_FINDER_H
