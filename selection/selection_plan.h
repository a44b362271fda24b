// How the listing selects lines, fixed once per run from the compiled
// program: the -i setting, a candidate finder and a decider, all chosen by
// plan_selection.
//
// Finders, each given a stretch of raw input (carriage returns still in it
// where the reader says so):
//   every_line   none: every line is a candidate;
//   no_line      the required literal cannot stand in any line;
//   one_byte     a required literal of one byte (ByteFinder), where every
//                match starts with it or takes it second with the start
//                pairs' other set tested beside it;
//   literal      a required literal of two bytes or more (LiteralFinder);
//   start_pairs  the pairs that every match begins with (StartPairFinder);
//   required_bytes  a byte of a small set that every match takes
//                (pattern/required_bytes.h), where the start pairs are
//                common or there are none; a byte of the set that stands in
//                a line stands in the raw input too, carriage returns or not.
// Each finder scans a stretch sixteen lanes at once or, where the processor
// has AVX2, 32 (base/wide_lanes.h): plan_selection chooses, once, for every
// finder it builds. Every finder keeps one promise, zero false negatives: a
// line that can be selected holds a byte at or after the candidate it
// returns, and when it returns the stretch's end, no line that lies wholly
// in the stretch can be.
//
// Deciders, each given a line as the reader delivers it:
//   literal      a program that is its literal and nothing else: the line
//                holds it (the finder's own search, on the line);
//   prefix       a program that is "^" and its literal: the line starts
//                with it (the finder's compare, at the line's start);
//   any_character  a program that matches the empty string at the start of
//                any subject with a character (".*"): the line is not empty;
//   any_line     such a program led by "^" ("^", "^x*"): every line;
//   anchored     a program of one word of states whose every match starts
//                where its literal stands (",8,8[0-9]", "\<print"): the
//                recogniser from the literal's first place in the line,
//                found by the finder's own search (recognise_from_literal);
//   recogniser   every other program without a back reference (pattern/recogniser.h),
//                reading the line through the fold map under -i;
//   backtracker  re_exec, on the line itself, or under -i on a folded copy.
//
//   SelectionPlan plan = prepare_pattern(pattern, fold);
//   const char* c = plan.next_candidate(window.begin, window.end, crs);
//   ... read the line that holds c ...  plan.decide(line, length, c)
//
// Tests: tests/selection/selection_plan_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_SELECTION_SELECTION_PLAN_H
#define VARLOK_SELECTION_SELECTION_PLAN_H

#include <cstddef>
#include <cstdint>

#include "base/byte_runs.h"
#include "base/path_counters.h"
#include "base/wide_lanes.h"
#include "selection/byte_finder.h"
#include "selection/literal_finder.h"
#include "selection/start_pair_finder.h"

namespace varlok {

class SelectionPlan {
 public:
  enum class Finder : std::uint8_t {
    every_line,
    no_line,
    one_byte,
    literal,
    start_pairs,
    required_bytes
  };
  enum class Decider : std::uint8_t {
    literal,
    prefix,
    any_character,
    any_line,
    anchored,
    recogniser,
    backtracker
  };

  // The start of the first candidate in [begin, end), or end (see above).
  const char* next_candidate(const char* begin, const char* end, bool carriage_returns) const;
  // True when the line (length bytes, NUL bytes included, and its
  // terminator) is selected. candidate: what next_candidate returned for
  // the stretch the line was read from, or null; a decider may start from
  // it when it lies inside the line, the line having been delivered where
  // it was found, so that the bytes before it are the ones searched. The
  // two deciders that read no more than the line's first byte are answered
  // here, inline in the line loop, since they take every line of a full
  // listing.
  bool decide(const char* line, std::size_t length, const char* candidate = nullptr) const {
    if (decider_ == Decider::any_character) {
      count_path(Path::empty_match);
      return line[0] != '\0';
    }
    if (decider_ == Decider::any_line) {
      count_path(Path::empty_match);
      return true;
    }
    return search(line, length, candidate);
  }

  // False when every line is a candidate: the loop then need not ask.
  bool passes_lines_over() const { return finder_ != Finder::every_line; }
  bool fold() const { return fold_; }
  Finder finder() const { return finder_; }
  Decider decider() const { return decider_; }
  // True when the finder scans 32 lanes at once (base/wide_lanes.h).
  bool wide_lanes() const { return wide_lanes_; }

 private:
  friend SelectionPlan plan_selection(bool fold);
  // decide() for the deciders that read the line.
  bool search(const char* line, std::size_t length, const char* candidate) const;

  // decide for the anchored decider; out of line, so that decide stays as
  // lean for the other deciders.
  [[gnu::noinline]] bool decide_from_literal(const char* line, std::size_t length,
                                             const char* candidate) const;

  bool fold_ = false;
  Finder finder_ = Finder::every_line;
  Decider decider_ = Decider::backtracker;
  bool wide_lanes_ = false;
  // The anchored decider's places hold the literal itself.
  bool literal_at_place_ = false;
  ByteFinder byte_finder_;
  LiteralFinder literal_finder_;
  StartPairFinder start_pair_finder_;
  ByteRuns required_bytes_{};
};

// The plan for the program now compiled, searched folded under fold. Sets
// the recogniser's byte map to match.
SelectionPlan plan_selection(bool fold);

// With true, the plans made from now on keep to the sixteen-lane scans
// even where the processor has the wide ones, so that tests can run both;
// false (the state at start) lets the processor decide.
void keep_to_narrow_lanes(bool narrow);

}  // namespace varlok

#endif  // VARLOK_SELECTION_SELECTION_PLAN_H
