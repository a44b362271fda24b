// The pattern compiler: one left-to-right pass from pattern text to the byte
// program in pattern_program (see program.h for the byte code).
//
//   re_compile("x+")  ->  nullptr, pattern_program = 01 78 0C 01 78 00
//   re_compile("[ab") ->  "Missing ]", pattern_program[0] = OP_END
//
// Tests: tests/pattern/compile_test.cpp, tests/pattern/differential_test.cpp.
#ifndef VARLOK_PATTERN_COMPILE_H
#define VARLOK_PATTERN_COMPILE_H

namespace varlok {

// Compiles a NUL-terminated pattern (or null). Returns null on success, or a
// static message text. A null or empty pattern keeps the previous program
// when there is a valid one.
const char* re_compile(const char* pattern);

// Adds character c to class_bits, by its low seven bits.
void set_class_bit(unsigned char c);

}  // namespace varlok

#endif  // VARLOK_PATTERN_COMPILE_H
