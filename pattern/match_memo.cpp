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
using match_steps::retry_each;
using match_steps::run_program;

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

// Called when a search has used up its plain retries: switches the memo on
// once per search, when the program allows it, starting a new generation of
// rows. True while the memo is on.
[[gnu::noinline]] bool memo_switch() {
  if (memo_mode == kMemoUndecided) {
    memo_mode = current_program_facts().memo_applies ? kMemoOn : kMemoOff;
    if (memo_mode == kMemoOn && ++memo_search == 0) {
      // After 2^32 such searches: no row may look current by accident.
      std::memset(memo_row_search, 0, sizeof memo_row_search);
      memo_search = 1;
    }
  }
  return memo_mode == kMemoOn;
}

// Charges a closure's retries to the search; true once the memo is on. One
// subtraction and branch while the plain retries last.
bool memo_active(std::ptrdiff_t retries) {
  memo_retries_left -= retries;
  return memo_retries_left < 0 && memo_switch();
}

// The retries of the closure at ap from s down to start, with the memo on.
// Kept out of line: the plain retries of ordinary searches stay as lean as
// the plain matcher's.
[[gnu::noinline]] const char* retry_with_memo(const char* s, const char* start,
                                              const unsigned char* ap, const unsigned char* rest) {
  const unsigned closure = program_facts.closure_number[ap - pattern_program];
  for (;; --s) {
    s = last_unknown(closure, s, start);
    if (s == nullptr) return nullptr;
    if (const char* r = match_at_memo(s, rest); r != nullptr) return r;
    note_failure(closure, memo_offset(s));
    if (s == start) return nullptr;
  }
}

// OP_CLOSURE at ap, at subject position s: the plain matcher's retries,
// less those known to fail once the memo is on.
const char* match_closure_memo(const char* s, const unsigned char* ap) {
  const unsigned char* operand = ap + 1;
  const char* const start = s;
  s = closure_run_end(s, operand);
  const unsigned char* rest = closure_rest(operand);
  // An empty run has one retry: nothing to remember, nothing to charge.
  if (s == start) return match_at_memo(s, rest);
  if (memo_active(s - start + 1)) return retry_with_memo(s, start, ap, rest);
  return retry_each<match_at_memo>(s, start, rest);
}

}  // namespace

int re_exec(const char* subject) {
  memo_retries_left = kRetriesBeforeMemo;
  memo_mode = kMemoUndecided;
  return match_steps::search(subject, match_at_memo);
}

const char* match_at_memo(const char* s, const unsigned char* ap) {
  return run_program<match_closure_memo>(s, ap);
}

}  // namespace varlok
