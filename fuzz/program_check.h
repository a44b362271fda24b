// An independent check of a compiled program, for the fuzz targets and their
// regression tests: walks pattern_program from its first byte by the sizes of
// the byte code and reports the first thing that a successful compile may
// never leave there.
//
//   re_compile("\\(a\\)b*");  check_compiled_program(&shape) == nullptr,
//   shape.closures == 1, shape.tagged_groups == 0b10
//
// Sizes are worked out here, not taken from the engine's own helpers, so a
// fault in those helpers cannot hide itself.
//
// Used by: fuzz/pattern_engine_case.h. Tests: tests/fuzz_regressions_test.cpp.
#ifndef VARLOK_FUZZ_PROGRAM_CHECK_H
#define VARLOK_FUZZ_PROGRAM_CHECK_H

#include <cstddef>

#include "pattern/program.h"

namespace varlok::fuzz {

struct ProgramShape {
  std::size_t closures = 0;    // OP_CLOSURE instructions in the program
  unsigned tagged_groups = 0;  // bit n set when group n is opened
  std::size_t back_references = 0;
  std::size_t length = 0;  // bytes up to and including the final OP_END
};

// Size of a closure operand without its OP_END; 0 for an opcode that a
// closure may not wrap.
constexpr std::size_t operand_size(unsigned char op) {
  switch (op) {
    case OP_CHAR:
      return 2;
    case OP_ANY:
      return 1;
    case OP_CLASS:
    case OP_NCLASS:
      return 1 + kClassBytes;
    default:
      return 0;
  }
}

// Null when pattern_program holds a well-formed program; otherwise the fault.
inline const char* check_compiled_program(ProgramShape* shape) {
  const unsigned char* program = pattern_program;
  *shape = ProgramShape{};
  int open_groups[kMaxGroups];
  int depth = 0;
  int next_group = 1;
  std::size_t at = 0;
  for (;;) {
    if (at >= kProgramSize) return "program runs past the end of pattern_program";
    const unsigned char op = program[at];
    if (op > OP_CLOSURE) return "opcode outside 0-12";
    if (op == OP_END) {
      if (depth != 0) return "program ends with a group still open";
      shape->length = at + 1;
      return nullptr;
    }
    std::size_t size = 1;
    if (op == OP_CLOSURE) {
      if (at + 1 >= kProgramSize) return "closure runs past the end of pattern_program";
      const std::size_t operand = operand_size(program[at + 1]);
      if (operand == 0) return "closure over an instruction other than CHAR, ANY, CLASS, NCLASS";
      size = 1 + operand + 1;
    } else if (op == OP_CLASS || op == OP_NCLASS) {
      size = 1 + kClassBytes;
    } else if (op == OP_CHAR || op == OP_GROUP_BEGIN || op == OP_GROUP_END || op == OP_BACKREF) {
      size = 2;
    }
    if (at + size > kProgramSize) return "instruction runs past the end of pattern_program";
    const unsigned char operand = size > 1 ? program[at + 1] : 0;
    switch (op) {
      case OP_CHAR:
        if (operand == 0) return "OP_CHAR of the terminator";
        break;
      case OP_BOL:
        if (at != 0) return "OP_BOL after the first instruction";
        break;
      case OP_EOL:
        if (at + 1 >= kProgramSize || program[at + 1] != OP_END) {
          return "OP_EOL before the last instruction";
        }
        break;
      case OP_GROUP_BEGIN:
        if (operand != next_group || depth == kMaxGroups) return "group opened out of order";
        open_groups[depth++] = operand;
        shape->tagged_groups |= 1u << operand;
        ++next_group;
        break;
      case OP_GROUP_END:
        if (depth == 0 || open_groups[depth - 1] != operand) {
          return "OP_GROUP_END that does not close the innermost group";
        }
        --depth;
        break;
      case OP_BACKREF:
        if (operand < 1 || operand >= next_group) return "OP_BACKREF to a group not yet opened";
        if (depth > 0 && open_groups[depth - 1] == operand) {
          return "OP_BACKREF inside its own group";
        }
        ++shape->back_references;
        break;
      case OP_CLOSURE:
        if (program[at + 1] == OP_CHAR && program[at + 2] == 0) {
          return "closure of OP_CHAR of the terminator";
        }
        if (program[at + size - 1] != OP_END) return "closure operand not closed by OP_END";
        ++shape->closures;
        break;
      default:
        break;
    }
    at += size;
  }
}

}  // namespace varlok::fuzz

#endif  // VARLOK_FUZZ_PROGRAM_CHECK_H
