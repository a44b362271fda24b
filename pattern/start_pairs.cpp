// The start pairs (see start_pairs.h).
//
// Tests: tests/pattern/start_pairs_test.cpp.
#include "pattern/start_pairs.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace varlok {
namespace {

constexpr unsigned kContexts = 16;

// The bytes (other than NUL) that a live state of live takes.
void taken_by(const RecogniserTables& t, std::uint64_t live, bool (&set)[256]) {
  for (unsigned b = 0; b < 256; ++b) {
    set[b] = b != 0 && (live & (t.bytes[b].step | t.bytes[b].stay)) != 0;
  }
}

// The set as at most ByteRuns::kRuns runs of (b & mask) | case_bit, or a
// superset of it: of the bytes as they are, of their low seven bits (a
// class's bytes from 128 on repeat those below), or of those with the case
// bit set too (a letter in both cases under -i), whichever needs the fewest
// runs, the more exact one first; and with the runs nearest each other
// joined while there are still too many. False for an empty set, and for
// one of more than kMostValues values, which passes too many positions to
// pay.
bool as_runs(const bool (&set)[256], ByteRuns& runs) {
  constexpr unsigned kMostValues = 32;
  struct Run {
    unsigned low, last;
  };
  struct Form {
    unsigned char mask, case_bit;
    unsigned count;
    Run found[256];
  };
  Form forms[] = {{0xFF, 0, 0, {}}, {0x7F, 0, 0, {}}, {0x7F, 0x20, 0, {}}};
  Form* best = nullptr;
  for (Form& form : forms) {
    bool values[256] = {};
    for (unsigned b = 0; b < 256; ++b) {
      if (set[b]) values[(b & form.mask) | form.case_bit] = true;
    }
    for (unsigned v = 0; v < 256; ++v) {
      if (!values[v]) continue;
      if (v > 0 && values[v - 1]) {
        form.found[form.count - 1].last = v;
      } else {
        form.found[form.count++] = {v, v};
      }
    }
    if (best == nullptr || form.count < best->count) best = &form;
  }
  Form& form = *best;
  while (form.count > ByteRuns::kRuns) {
    unsigned nearest = 0;
    for (unsigned i = 1; i + 1 < form.count; ++i) {
      if (form.found[i + 1].low - form.found[i].last <
          form.found[nearest + 1].low - form.found[nearest].last) {
        nearest = i;
      }
    }
    form.found[nearest].last = form.found[nearest + 1].last;
    for (unsigned i = nearest + 1; i + 1 < form.count; ++i) form.found[i] = form.found[i + 1];
    --form.count;
  }
  unsigned values = 0;
  for (unsigned i = 0; i < form.count; ++i) values += form.found[i].last - form.found[i].low + 1;
  if (form.count == 0 || values > kMostValues) return false;
  set_run_form(runs, form.mask, form.case_bit);
  runs.count = static_cast<unsigned char>(form.count);
  for (unsigned i = 0; i < form.count; ++i) set_run(runs, i, form.found[i].low, form.found[i].last);
  return true;
}

}  // namespace

StartPairs derive_start_pairs(const RecogniserTables& t) {
  StartPairs pairs{};
  std::uint64_t any_pass = 0;
  std::uint64_t at_start = 0;  // live where a match starts, at any boundary
  for (unsigned ctx = 0; ctx < kContexts; ++ctx) {
    any_pass |= t.passable[ctx];
    at_start |= pass_boundary(1, t.passable[ctx]);
  }
  if ((at_start & t.end_state) != 0) return pairs;  // a match may take no byte
  bool first[256];
  taken_by(t, at_start, first);
  std::uint64_t after_first = 0;
  for (unsigned b = 1; b < 256; ++b) {
    if (first[b]) after_first |= ((at_start & t.bytes[b].step) << 1) | (at_start & t.bytes[b].stay);
  }
  after_first = pass_boundary(after_first, any_pass);
  if ((after_first & t.end_state) != 0) return pairs;  // or only one
  bool second[256];
  taken_by(t, after_first, second);
  pairs.active = as_runs(first, pairs.first) && as_runs(second, pairs.second);
  return pairs;
}

const char* find_start_pair(const StartPairs& pairs, const char* from, const char* to) {
  constexpr std::ptrdiff_t kStep = 16;
  for (; to - from > kStep; from += kStep) {
    const Lanes both = lanes_in_runs(pairs.first, from) & lanes_in_runs(pairs.second, from + 1);
    if (!any_lane(both)) continue;
    for (std::ptrdiff_t i = 0; i < kStep; ++i) {
      if (both[i] != 0) return from + i;
    }
  }
  for (; to - from >= 2; ++from) {
    if (in_runs(pairs.first, static_cast<unsigned char>(from[0])) &&
        in_runs(pairs.second, static_cast<unsigned char>(from[1]))) {
      return from;
    }
  }
  return to;
}

}  // namespace varlok
