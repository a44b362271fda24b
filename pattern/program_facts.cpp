// The facts of the program in pattern_program (see program.h), derived in
// one walk over its instructions.
//
//   "x\(a*\)\1"  ->  valid, a back reference after OP_GROUP_END 1 (not in
//                    an open group), literal "x", no recogniser
//   ".*"         ->  recognisable, matches at any subject's first character
//   "^x*"        ->  recognisable, matches any subject
//
// Tests: tests/pattern/program_facts_test.cpp.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pattern/instruction_rules.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
#include "pattern/required_bytes.h"
#include "pattern/required_literal.h"
#include "pattern/start_pairs.h"

namespace varlok {
namespace {

// ProgramFacts::literal_states: the literal's bytes are the recogniser's
// first states, one each, when no zero-width test stands among them.
std::uint64_t literal_states(const unsigned char* program, const ProgramFacts& facts) {
  const RequiredLiteral& literal = facts.literal;
  if (!facts.literal_leads || !facts.recognisable || facts.recogniser.words != 1) return 0;
  std::size_t chars = 0;
  for (std::size_t at = 0; chars < literal.length; at += instruction_size(program + at)) {
    if (program[at] == OP_CHAR) {
      ++chars;
    } else if (kind_of(program[at]) != InstructionKind::group) {
      return 0;
    }
  }
  std::uint64_t states = std::uint64_t{1} << literal.length;
  for (std::size_t k = 1; k < literal.length; ++k) {
    if (std::memcmp(literal.text + literal.length - k, literal.text, k) == 0) {
      states |= std::uint64_t{1} << k;
    }
  }
  return states;
}

}  // namespace

void derive_program_facts() {
  ProgramFacts& facts = program_facts;
  const unsigned char* const program = pattern_program;
  facts.valid = false;
  facts.has_back_reference = false;
  facts.recognisable = false;
  facts.literal = required_literal(program);
  facts.literal_leads = literal_leads(program, facts.literal);

  // The offsets of the instructions before the OP_END, as the matcher
  // reaches them; the walk stops at the first instruction it cannot run.
  std::size_t offsets[kProgramSize];
  std::size_t count = 0;
  for (std::size_t at = 0; at < kProgramSize && instruction_fits(program, at);
       at += instruction_size(program + at)) {
    if (program[at] == OP_END) {
      facts.valid = true;
      break;
    }
    offsets[count++] = at;
    if (program[at] == OP_BACKREF) facts.has_back_reference = true;
  }

  // From the last instruction back: which groups end further on.
  unsigned ends_after = 0;
  for (std::size_t i = count; i-- > 0;) {
    const unsigned char* ap = program + offsets[i];
    if (ap[0] == OP_GROUP_END) ends_after |= 1u << ap[1];
    if (ap[0] == OP_BACKREF) {
      facts.reference_in_open_group[offsets[i]] = (ends_after >> ap[1]) & 1u;
    }
  }

  facts.recognisable = facts.valid && !facts.has_back_reference && program[0] != OP_END &&
                       build_recogniser_tables(program, recogniser_byte_map, facts.recogniser);
  bool only_closures = facts.recognisable;
  for (std::size_t i = 0; i < count && only_closures; ++i) {
    const InstructionKind kind = kind_of(program[offsets[i]]);
    only_closures = kind == InstructionKind::closure || kind == InstructionKind::group ||
                    (i == 0 && program[0] == OP_BOL);
  }
  facts.matches_any_character = only_closures && program[0] != OP_BOL;
  facts.matches_any_subject = only_closures && program[0] == OP_BOL;
  facts.start_pairs = facts.recognisable ? derive_start_pairs(facts.recogniser) : StartPairs{};
  facts.required_bytes =
      facts.recognisable ? derive_required_bytes(facts.recogniser) : RequiredBytes{};
  facts.literal_states = literal_states(program, facts);
  facts.current = true;
}

}  // namespace varlok
