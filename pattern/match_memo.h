// The memoised matcher: the same search as match_at, which for programs
// without OP_BACKREF takes time bounded by subject positions times closures.
//
// Without a back reference, whether the rest of the program after a closure
// matches from subject position s depends on s alone (and on the subject,
// which a search does not change). The plain matcher retries that rest for
// every run length of every closure, again and again through the closures
// before it; this one remembers each (closure, position) at which the rest
// failed and does not try it again in the same search. It tries everything
// else in the same order, so it finds the same match and leaves the same
// group registers as the plain matcher after a success.
//
//   "a*a*a*a*a*a*b" on 250 "a": about 10^13 retries plain, some 1,500 here
//
// Ordinary searches retry a closure a few times only, and bookkeeping would
// cost them more than it saves: a search runs its closures plainly until
// they have had kRetriesBeforeMemo retries between them, and only then
// switches the memo on, when the program's facts allow it
// (program_facts.memo_applies), for the closures it enters from then on. With a back reference it
// stays plain throughout. The failures live in program.h (memo_failed, one 256-bit row per
// closure); a row is cleared the first time a search touches it. Positions
// past the first 255 characters of a subject are not remembered, only
// retried.
//
// Tests: tests/pattern/memo_differential_test.cpp (against match_at on
// generated patterns and subjects), tests/pattern/differential_test.cpp.
#ifndef VARLOK_PATTERN_MATCH_MEMO_H
#define VARLOK_PATTERN_MATCH_MEMO_H

namespace varlok {

inline constexpr long kRetriesBeforeMemo = 512;

// re_exec (declared in match.h) is defined in match_memo.cpp: every search
// runs the memoised matcher.

// match_at for pattern_program within a search of re_exec.
const char* match_at_memo(const char* s, const unsigned char* ap);

}  // namespace varlok

#endif  // VARLOK_PATTERN_MATCH_MEMO_H
