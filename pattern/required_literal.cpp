// The required literal of a program (see required_literal.h): one walk over
// the instructions, extending the current run at each OP_CHAR, keeping it
// across zero-width instructions, ending it at anything that consumes a
// character in another way or a variable number of them.
//
//   01 5A 07 01 01 49 08 01 0C 02 00 01 50 00   ("Z\(I\).*P")
//   -> runs "ZI" and "P"; the literal is "ZI"
//
// Tests: tests/pattern/required_literal_test.cpp.
#include "pattern/required_literal.h"

#include "pattern/instruction_rules.h"

namespace varlok {
namespace {

// The one code of a class bitmap that has exactly one, or -1.
int only_member(const unsigned char* bitmap) {
  int member = -1;
  for (unsigned c = 0; c < 128; ++c) {
    if (!class_has(bitmap, static_cast<unsigned char>(c))) continue;
    if (member >= 0) return -1;
    member = static_cast<int>(c);
  }
  return member;
}

}  // namespace

bool program_is_its_literal(const unsigned char* program, bool after_line_start) {
  if (after_line_start && program[0] != OP_BOL) return false;
  bool any = false;
  for (std::size_t at = after_line_start ? 1 : 0;
       at < kProgramSize && instruction_fits(program, at); at += instruction_size(program + at)) {
    const unsigned char* ap = program + at;
    if (ap[0] == OP_END) return any;
    if (ap[0] == OP_CHAR && ap[1] != '\0') {
      any = true;
    } else if (kind_of(ap[0]) != InstructionKind::group) {
      return false;
    }
  }
  return false;
}

bool literal_leads(const unsigned char* program, const RequiredLiteral& literal) {
  if (literal.length == 0) return false;
  std::size_t run = 0;  // the literal's bytes the run from the start has matched
  for (std::size_t at = 0; at < kProgramSize && instruction_fits(program, at);
       at += instruction_size(program + at)) {
    const unsigned char* ap = program + at;
    if (ap[0] == OP_BOL) return false;
    const InstructionKind kind = kind_of(ap[0]);
    if (kind == InstructionKind::group || kind == InstructionKind::test) continue;
    // The first run of equal length is the literal: the leading run is it
    // when it is as long.
    if (ap[0] != OP_CHAR || run == literal.length || ap[1] != literal.text[run]) {
      return run == literal.length;
    }
    ++run;
  }
  return false;
}

RequiredLiteral required_literal(const unsigned char* program) {
  RequiredLiteral best;
  RequiredLiteral run;  // the current run
  for (std::size_t at = 0;; at += instruction_size(program + at)) {
    if (at >= kProgramSize || !instruction_fits(program, at)) return RequiredLiteral{};
    const unsigned char* ap = program + at;
    const InstructionKind kind = kind_of(ap[0]);
    // Groups and zero-width tests consume nothing: the run goes on.
    if (kind == InstructionKind::group || kind == InstructionKind::test) continue;
    // The one byte the instruction takes, if it takes one: a class of one
    // member takes that byte and the byte plus 128. The matcher never
    // accepts the terminator as a character.
    const int byte = ap[0] == OP_CHAR ? ap[1] : ap[0] == OP_CLASS ? only_member(ap + 1) : 0;
    if (byte > 0) {
      run.text[run.length++] = static_cast<unsigned char>(byte);
      if (ap[0] == OP_CLASS) run.free_bits = 0x80;
      continue;
    }
    if (run.length > best.length) best = run;
    if (kind == InstructionKind::end) return best;
    run = RequiredLiteral{};
  }
}

}  // namespace varlok
