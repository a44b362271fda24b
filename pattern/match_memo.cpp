// The memoised matcher (see match_memo.h): match_at's loop, with the retry
// after a closure skipping the positions already known to fail once the
// memo is on.
//
//   closure 0 at run end 5: rest fails at 5, 4, ... 0, each noted; the next
//   start position's closure 0 finds 5 .. 1 noted and retries nothing there
//
// Tests: tests/pattern/memo_differential_test.cpp.
#include "pattern/match_memo.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "pattern/match_steps.h"
#include "pattern/program.h"

namespace varlok {
namespace {

using match_steps::closure_rest;
using match_steps::closure_run_end;
using match_steps::DepthLevel;
using match_steps::step;

constexpr std::size_t kBitsPerWord = 64;

// Subject offset of s, or kMemoPositions when it is too far to remember.
std::size_t memo_offset(const char* s) {
  const auto offset = static_cast<std::size_t>(s - subject_start);
  return offset < kMemoPositions ? offset : kMemoPositions;
}

// The row of closure c for the current search, cleared on first use.
std::uint64_t* memo_row(unsigned c) {
  if (memo_row_search[c] != memo_search) {
    std::memset(memo_failed[c], 0, sizeof memo_failed[c]);
    memo_row_search[c] = memo_search;
  }
  return memo_failed[c];
}

// The last position in [start, s] at which the rest after closure c is not
// known to fail, or null. Whole 64-position words of failures are passed
// over at once.
const char* last_unknown(unsigned c, const char* s, const char* start) {
  if (memo_offset(s) == kMemoPositions || memo_row_search[c] != memo_search) return s;
  const std::size_t low = memo_offset(start);
  std::size_t offset = memo_offset(s);
  const std::uint64_t* row = memo_failed[c];
  for (;;) {
    const std::size_t word = offset / kBitsPerWord;
    // Positions of this word up to offset that have not failed.
    std::uint64_t open =
        ~row[word] & (~std::uint64_t{0} >> (kBitsPerWord - 1 - offset % kBitsPerWord));
    if (open != 0) {
      const std::size_t found =
          word * kBitsPerWord + kBitsPerWord - 1 - static_cast<std::size_t>(std::countl_zero(open));
      return found >= low ? subject_start + found : nullptr;
    }
    if (word * kBitsPerWord <= low) return nullptr;
    offset = word * kBitsPerWord - 1;
  }
}

void note_failure(unsigned c, std::size_t offset) {
  if (offset == kMemoPositions) return;
  memo_row(c)[offset / kBitsPerWord] |= std::uint64_t{1} << (offset % kBitsPerWord);
}

// Charges a closure's retries to the search; true once the memo is on for
// it. The program is looked at when the plain retries are used up, once per
// search.
bool memo_active(std::ptrdiff_t retries) {
  if (memo_mode == kMemoOn) return true;
  memo_retries_left -= retries;
  if (memo_retries_left >= 0 || memo_mode == kMemoOff) return false;
  memo_mode = memo_applies(pattern_program) ? kMemoOn : kMemoOff;
  if (memo_mode == kMemoOn && ++memo_search == 0) {
    // After 2^32 such searches: no row may look current by accident.
    std::memset(memo_row_search, 0, sizeof memo_row_search);
    memo_search = 1;
  }
  return memo_mode == kMemoOn;
}

// OP_CLOSURE at ap, the closure-th of the program, at subject position s:
// the plain matcher's retries, less those known to fail.
const char* match_closure_memo(const char* s, const unsigned char* ap, unsigned closure) {
  const unsigned char* operand = ap + 1;
  const char* const start = s;
  s = closure_run_end(s, operand);
  const unsigned char* rest = closure_rest(operand);
  // An empty run has one retry: nothing to remember, nothing to charge.
  if (s == start) return match_at_memo(s, rest, closure + 1);
  if (!memo_active(s - start + 1)) {
    for (;; --s) {
      if (const char* r = match_at_memo(s, rest, closure + 1); r != nullptr) return r;
      if (s == start) return nullptr;
    }
  }
  for (;; --s) {
    s = last_unknown(closure, s, start);
    if (s == nullptr) return nullptr;
    if (const char* r = match_at_memo(s, rest, closure + 1); r != nullptr) return r;
    note_failure(closure, memo_offset(s));
    if (s == start) return nullptr;
  }
}

}  // namespace

bool memo_applies(const unsigned char* program) {
  bool closure = false;
  for (std::size_t at = 0; at < kProgramSize;) {
    const unsigned char* ap = program + at;
    if (ap[0] == OP_END) return closure;
    const std::size_t size = instruction_size(ap);
    if (size == 0 || ap[0] == OP_BACKREF) return false;
    closure = closure || ap[0] == OP_CLOSURE;
    at += size;
  }
  return false;
}

int re_exec(const char* subject) {
  memo_retries_left = kRetriesBeforeMemo;
  memo_mode = kMemoUndecided;
  return match_steps::search(subject, [](const char* s, const unsigned char* program) {
    return match_at_memo(s, program, 0);
  });
}

const char* match_at_memo(const char* s, const unsigned char* ap, unsigned closure) {
  const DepthLevel level;
  for (;;) {
    if (ap[0] == OP_END) return s;
    if (ap[0] == OP_CLOSURE) return match_closure_memo(s, ap, closure);
    if (!step(s, ap)) return nullptr;
  }
}

}  // namespace varlok
