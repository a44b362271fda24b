// The memoised matcher (see match_memo.h): match_at's loop, with the retry
// after a closure skipping the positions already known to fail once the
// memo is on.
//
//   closure 0 at run end 5: rest fails at 5, 4, ... 0, each noted; the next
//   start position's closure 0 finds 5 .. 1 noted and retries nothing there
//
// Tests: tests/pattern/memo_differential_test.cpp.
#include "pattern/match_memo.h"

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

bool known_failure(unsigned c, std::size_t offset) {
  if (offset == kMemoPositions || memo_row_search[c] != memo_search) return false;
  return (memo_failed[c][offset / kBitsPerWord] >> (offset % kBitsPerWord) & 1u) != 0;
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
  if (!memo_active(s - start + 1)) {
    for (;; --s) {
      if (const char* r = match_at_memo(s, rest, closure + 1); r != nullptr) return r;
      if (s == start) return nullptr;
    }
  }
  for (;; --s) {
    const std::size_t offset = memo_offset(s);
    if (!known_failure(closure, offset)) {
      if (const char* r = match_at_memo(s, rest, closure + 1); r != nullptr) return r;
      note_failure(closure, offset);
    }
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
