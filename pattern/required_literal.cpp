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

#include <cstring>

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
  for (std::size_t at = after_line_start ? 1 : 0; at < kProgramSize;) {
    const unsigned char* ap = program + at;
    if (ap[0] != OP_END && at + 2 > kProgramSize) return false;
    switch (ap[0]) {
      case OP_END:
        return any;
      case OP_CHAR:
        if (ap[1] == '\0') return false;
        any = true;
        break;
      case OP_GROUP_BEGIN:
      case OP_GROUP_END:
        if (ap[1] < 1 || ap[1] > kMaxGroups) return false;
        break;
      default:
        return false;
    }
    at += 2;
  }
  return false;
}

RequiredLiteral required_literal(const unsigned char* program) {
  RequiredLiteral best;
  unsigned char run[RequiredLiteral::kCapacity];  // the current run
  std::size_t run_length = 0;
  unsigned char run_free_bits = 0;
  std::size_t at = 0;
  const auto end_run = [&] {
    if (run_length > best.length) {
      best.length = run_length;
      std::memcpy(best.text, run, run_length);
      best.free_bits = run_free_bits;
    }
    run_length = 0;
    run_free_bits = 0;
  };
  for (;;) {
    if (at >= kProgramSize) return RequiredLiteral{};  // no OP_END in the buffer
    const unsigned char* ap = program + at;
    const std::size_t size = instruction_size(ap);
    if (size == 0 || at + size > kProgramSize) return RequiredLiteral{};
    switch (ap[0]) {
      case OP_END:
        end_run();
        return best;
      case OP_CHAR:
        // The matcher never accepts the terminator as a character.
        if (ap[1] == '\0') {
          end_run();
        } else {
          run[run_length++] = ap[1];
        }
        break;
      case OP_GROUP_BEGIN:
      case OP_GROUP_END:
      case OP_BACKREF:
        if (ap[1] < 1 || ap[1] > kMaxGroups) return RequiredLiteral{};
        if (ap[0] == OP_BACKREF) end_run();
        break;
      case OP_BOL:
      case OP_EOL:
      case OP_WORD_BEGIN:
      case OP_WORD_END:
        break;  // consume nothing: the run goes on
      case OP_CLASS:
        // A class of one member takes that byte and the byte plus 128.
        if (const int member = only_member(ap + 1); member > 0) {
          run[run_length++] = static_cast<unsigned char>(member);
          run_free_bits = 0x80;
        } else {
          end_run();
        }
        break;
      default:  // one character of a class, any character, or a closure
        end_run();
        break;
    }
    at += size;
  }
}

}  // namespace varlok
