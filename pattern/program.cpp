// The pattern engine's static state, defined once, and its reset.
//
//   reset_pattern_engine();  // pattern_program all zero: the empty program
//
// Tests: tests/pattern/program_test.cpp.
#include "pattern/program.h"

#include <cstring>

#include "pattern/step_cache.h"

namespace varlok {

unsigned char pattern_program[kProgramSize];
std::int16_t program_valid = 0;
unsigned char class_bits[kClassBytes];
std::int16_t group_stack[kMaxGroups];
int group_stack_depth = 0;

// A search clears only the begin registers, so an end register may still point into an earlier
// subject; match_reference therefore rejects a null begin before it compares any pointers.
const char* group_begin[kRegisterCount];
const char* group_end[kRegisterCount];
const char* subject_start = nullptr;

// A search restarts the peak but not this count, which returns to 0 only because each DepthLevel
// takes back its own increment.
int match_depth = 0;
int match_depth_peak = 0;

ProgramFacts program_facts;
const unsigned char* recogniser_byte_map = nullptr;
StepCache recogniser_cache;

// Digits, ASCII letters and the underscore are word characters.
const unsigned char word_chars[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0-15
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 16-31
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 32-47
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,  // 48-63
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 64-79
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1,  // 80-95
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 96-111
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,  // 112-127
};

void reset_pattern_engine() {
  std::memset(pattern_program, 0, sizeof pattern_program);
  program_valid = 0;
  std::memset(class_bits, 0, sizeof class_bits);
  std::memset(group_stack, 0, sizeof group_stack);
  group_stack_depth = 0;
  // Ten entries, 0 to 9: both ends are dropped here, so no register keeps a pointer into a former
  // subject.
  for (int i = 0; i < kRegisterCount; ++i) {
    group_begin[i] = nullptr;
    group_end[i] = nullptr;
  }
  subject_start = nullptr;
  match_depth = 0;
  match_depth_peak = 0;
  // Leaves current false, so the next current_program_facts() derives the facts anew from the
  // zeroed program.
  program_facts = ProgramFacts{};
  // Assigned directly, since set_recogniser_byte_map would derive the facts at once; they are
  // already stale, and the next derivation reads bytes unmapped.
  recogniser_byte_map = nullptr;
  reset_step_cache();
}

}  // namespace varlok
