// The selection plan (see selection_plan.h): the one place that chooses a
// finder and a decider.
//
//   "ZIP"              literal "ZIP",   recogniser
//   "-i z"             one byte 'z' in either case, recogniser
//   "X[0-9]"           one byte 'X' with a digit after it, recogniser
//   "[QXZ][0-9][A-Z]"  start pairs,     recogniser
//   "[A-Z][A-Z]*[#%]"  required bytes # and %, recogniser
//   ",8,8[0-9]"        literal ",8,8", anchored
//   "a*,8,8[0-9]"      literal ",8,8", recogniser
//   "\(a\)\1"          literal "a",     backtracker
//   "^\"PD2:"          literal "\"PD2:", prefix
//   ".*"               every line,      any character
//   "^"                every line,      any line
//
// Tests: tests/selection/selection_plan_test.cpp.
#include "selection/selection_plan.h"

#include <array>
#include <functional>

#include "base/find_byte.h"
#include "base/path_counters.h"
#include "base/wide_lanes.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
#include "pattern/required_literal.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

// fold_char as a byte map, for the recogniser to read the line through.
constexpr auto kFoldMap = [] {
  std::array<unsigned char, 256> map{};
  for (unsigned b = 0; b < 256; ++b) {
    map[b] = static_cast<unsigned char>(fold_char(static_cast<char>(b)));
  }
  return map;
}();

// True when every byte the runs hold is rare in an index, so that a search
// for them passes over most lines.
bool rare_in_index(const ByteRuns& runs) {
  for (unsigned b = 1; b < 256; ++b) {
    if (in_runs(runs, static_cast<unsigned char>(b)) &&
        commonness(static_cast<unsigned char>(b), false) > 20) {
      return false;
    }
  }
  return true;
}

// True when every byte the runs hold counts as the finder's byte.
bool only_the_byte(const ByteRuns& runs, const ByteFinder& byte) {
  for (unsigned b = 1; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if (in_runs(runs, c) && !byte.is_byte(c)) return false;
  }
  return true;
}

// True when each byte the finder stops at reads as the byte, folded under
// fold as the recogniser reads it (not so where its eighth bit is free).
bool finds_only(const ByteFinder& finder, unsigned char byte, bool fold) {
  for (unsigned b = 1; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const auto read = fold ? static_cast<unsigned char>(fold_char(static_cast<char>(c))) : c;
    if (finder.is_byte(c) && read != byte) return false;
  }
  return true;
}

// Set by tests to run the sixteen-lane scans on a processor with wide ones.
bool narrow_lanes_only = false;

}  // namespace

void keep_to_narrow_lanes(bool narrow) {
  narrow_lanes_only = narrow;
}

SelectionPlan plan_selection(bool fold) {
  set_recogniser_byte_map(fold ? kFoldMap.data() : nullptr);
  const ProgramFacts& facts = current_program_facts();
  SelectionPlan plan;
  plan.fold_ = fold;
  plan.decider_ =
      facts.recognisable ? SelectionPlan::Decider::recogniser : SelectionPlan::Decider::backtracker;
  const RequiredLiteral& literal = facts.literal;
  // A program that matches nothing at a line's start is decided by the
  // line's first byte; one that is its literal by the literal's own search
  // in the line, whatever its length, and one that is "^" and its literal
  // by a compare at the line's start.
  if (facts.matches_any_character) {
    plan.decider_ = SelectionPlan::Decider::any_character;
  } else if (facts.matches_any_subject) {
    plan.decider_ = SelectionPlan::Decider::any_line;
  } else if (literal.length > 0 && program_is_its_literal(pattern_program)) {
    plan.decider_ = SelectionPlan::Decider::literal;
  } else if (literal.length > 0 && program_is_its_literal(pattern_program, true)) {
    plan.decider_ = SelectionPlan::Decider::prefix;
  }
  if (literal.length > 0 && !literal_can_occur(literal, fold)) {
    plan.finder_ = SelectionPlan::Finder::no_line;
  } else if (literal.length == 1) {
    plan.finder_ = SelectionPlan::Finder::one_byte;
    const unsigned char byte = literal.text[0];
    plan.byte_finder_ = ByteFinder(byte, literal.free_bits, fold);
    // Where every match starts with the byte, or takes it second, the
    // start pairs' other set is the neighbour test. The pair sets may hold
    // the byte plus 128 as well (their runs test seven bits): the byte is
    // then looked for with its eighth bit free.
    const StartPairs& pairs = facts.start_pairs;
    const auto free = static_cast<unsigned char>(literal.free_bits | 0x80);
    const ByteFinder bit_7_free(byte, free, fold);
    if (pairs.active && only_the_byte(pairs.first, bit_7_free)) {
      if (!only_the_byte(pairs.first, plan.byte_finder_)) plan.byte_finder_ = bit_7_free;
      plan.byte_finder_.test_neighbour(pairs.second, 1);
    } else if (pairs.active && only_the_byte(pairs.second, bit_7_free)) {
      if (!only_the_byte(pairs.second, plan.byte_finder_)) plan.byte_finder_ = bit_7_free;
      plan.byte_finder_.test_neighbour(pairs.first, -1);
    }
  } else if (literal.length > 1) {
    plan.finder_ = SelectionPlan::Finder::literal;
    plan.literal_finder_ = LiteralFinder(literal, fold);
  } else if (facts.required_bytes.active && rare_in_index(facts.required_bytes.runs) &&
             !(facts.start_pairs.active && facts.required_bytes.leads)) {
    // A set the first byte is taken from is no rarer than the start pairs.
    plan.finder_ = SelectionPlan::Finder::required_bytes;
    plan.required_bytes_ = facts.required_bytes.runs;
    plan.required_bytes_.tables = nibble_tables(plan.required_bytes_);
  } else if (facts.start_pairs.active) {
    plan.finder_ = SelectionPlan::Finder::start_pairs;
    plan.start_pair_finder_ = StartPairFinder(facts.start_pairs);
  }
  // Where every match starts where the literal stands, the recogniser
  // starts at its first place in the line.
  const bool finds_literal = plan.finder_ == SelectionPlan::Finder::one_byte ||
                             plan.finder_ == SelectionPlan::Finder::literal;
  if (plan.decider_ == SelectionPlan::Decider::recogniser && finds_literal && facts.literal_leads &&
      facts.recogniser.words == 1) {
    plan.decider_ = SelectionPlan::Decider::anchored;
    // The literal finder stops only where the literal stands (its compare
    // and its automaton are exact); the one-byte finder may stop at the
    // byte plus 128 as well.
    plan.literal_at_place_ = plan.finder_ == SelectionPlan::Finder::literal ||
                             finds_only(plan.byte_finder_, literal.text[0], fold);
  }
  // The finder scans 32 lanes at once where the processor can.
  plan.wide_lanes_ = wide_lanes_available() && !narrow_lanes_only;
  plan.byte_finder_.use_wide_lanes(plan.wide_lanes_);
  plan.literal_finder_.use_wide_lanes(plan.wide_lanes_);
  plan.start_pair_finder_.use_wide_lanes(plan.wide_lanes_);
  return plan;
}

const char* SelectionPlan::next_candidate(const char* begin, const char* end,
                                          bool carriage_returns) const {
  switch (finder_) {
    case Finder::every_line:
      return begin;
    case Finder::no_line:
      return end;
    case Finder::one_byte:
      return byte_finder_.find(begin, end, carriage_returns);
    case Finder::literal:
      return literal_finder_.find(begin, end, carriage_returns);
    case Finder::start_pairs:
      return start_pair_finder_.find(begin, end, carriage_returns);
    case Finder::required_bytes:
      return wide_lanes_ ? find_in_runs_wide(required_bytes_, begin, end)
                         : find_in_runs(required_bytes_, begin, end);
  }
  return begin;
}

bool SelectionPlan::decide_from_literal(const char* line, std::size_t length,
                                        const char* candidate) const {
  count_path(Path::anchored);
  // No match starts before the literal's first place in the line, which
  // is the candidate when the line holds it: the finder found none
  // before it. A search ends at the line's first NUL.
  // (The candidate may lie in another buffer: compared in the total order.)
  const std::less<const char*> before;
  if (candidate != nullptr && !before(candidate, line) && before(candidate, line + length)) {
    return find_byte(line, candidate, '\0') == candidate &&
           recognise_from_literal(line, candidate, literal_at_place_) != 0;
  }
  count_path(Path::anchored_searched);
  const char* const end = find_byte(line, line + length, '\0');
  const char* const first = finder_ == Finder::one_byte ? byte_finder_.find(line, end, false)
                                                        : literal_finder_.find(line, end, false);
  return first != end && recognise_from_literal(line, first, literal_at_place_) != 0;
}

bool SelectionPlan::search(const char* line, std::size_t length, const char* candidate) const {
  if (decider_ == Decider::literal) {
    count_path(Path::literal_decided);
    // The search ends at the line's first NUL, as every search does.
    if (finder_ == Finder::one_byte) return byte_finder_.in_text(line);
    const char* const end = find_byte(line, line + length, '\0');
    return finder_ == Finder::literal && literal_finder_.find(line, end, false) != end;
  }
  if (decider_ == Decider::recogniser) {
    count_path(Path::recogniser);
    return recognise(line) != 0;
  }
  if (decider_ == Decider::anchored) return decide_from_literal(line, length, candidate);
  if (decider_ == Decider::prefix) {
    count_path(Path::literal_decided);
    if (finder_ == Finder::one_byte) return byte_finder_.starts(line);
    return finder_ == Finder::literal && literal_finder_.starts(line);
  }
  count_path(Path::backtracker);
  // The copy would hold the line's bytes up to its first NUL, where the
  // search stops anyway: only a folded one is made.
  return fold_ ? select_line(line, true) : re_exec(line) != 0;
}

}  // namespace varlok
