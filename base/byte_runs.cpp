// The scans of byte runs and their builder (see byte_runs.h).
//
//   {'a', 'c', 'e', 0xE1} with most_runs 2: exact form a, c, e, 0xE1 (four
//   runs); low seven bits a, c, e (three); joined to a..c, e
//
// Tests: tests/base/byte_runs_test.cpp.
#include "base/byte_runs.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace varlok {

const char* find_in_runs(const ByteRuns& runs, const char* from, const char* to) {
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  for (; to - from >= kStep; from += kStep) {
    const std::uint32_t in = block::mask_bits(lanes_in_runs(runs, from));
    // The lowest set bit is the earliest lane, so counting trailing zeros gives the first match in
    // the block.
    if (in != 0) return from + std::countr_zero(in);
  }
  while (from != to && !in_runs(runs, static_cast<unsigned char>(*from))) ++from;
  return from;
}

const char* find_run_pair(const ByteRuns& first, const ByteRuns& second, const char* from,
                          const char* to) {
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  // Strictly more than 16 bytes must be left: the second load starts one byte on and so reads
  // from[16], which has to lie before to.
  for (; to - from > kStep; from += kStep) {
    const std::uint32_t both =
        block::mask_bits(lanes_in_runs(first, from) & lanes_in_runs(second, from + 1));
    if (both != 0) return from + std::countr_zero(both);
  }
  for (; to - from >= 2; ++from) {
    if (in_runs(first, static_cast<unsigned char>(from[0])) &&
        in_runs(second, static_cast<unsigned char>(from[1]))) {
      return from;
    }
  }
  // A last byte that is in first but has no successor is no pair, so it ends here too.
  return to;
}

bool hold_as_runs(const bool (&set)[256], unsigned most_runs, unsigned most_values,
                  ByteRuns& runs) {
  struct Run {
    unsigned low, last;
  };
  struct Form {
    unsigned char mask, case_bit;
    unsigned count;
    Run found[256];
  };
  // Cleared before any return, so that a failure leaves runs that match nothing.
  runs.count = 0;
  if (set[0] || most_runs == 0 || most_runs > ByteRuns::kRuns) return false;
  // From most to least exact. The strict comparison below keeps the earlier form on a tie, and the
  // first is never skipped, so best is always set.
  Form forms[] = {{0xFF, 0, 0, {}}, {0x7F, 0, 0, {}}, {0x7F, 0x20, 0, {}}};
  Form* best = nullptr;
  for (Form& form : forms) {
    // Byte 0x80 has the low seven bits of the terminator: no run may hold
    // value 0, so that form cannot take it.
    if (form.mask == 0x7F && form.case_bit == 0 && set[0x80]) continue;
    bool values[256] = {};
    for (unsigned b = 1; b < 256; ++b) {
      // Different bytes may fall on one value, which makes the set a superset: with the case bit,
      // '[' (0x5B) and '{' (0x7B) both give 0x7B.
      if (set[b]) values[(b & form.mask) | form.case_bit] = true;
    }
    for (unsigned v = 1; v < 256; ++v) {
      if (!values[v]) continue;
      // values[0] is never set, so a set predecessor means that a run is already open and count is
      // at least 1.
      if (values[v - 1]) {
        form.found[form.count - 1].last = v;
      } else {
        form.found[form.count++] = {v, v};
      }
    }
    if (best == nullptr || form.count < best->count) best = &form;
  }
  Form& form = *best;
  // Each pass closes the smallest gap, the lowest on a tie: a, c, e with most_runs 2 has gaps 2
  // and 2 and becomes a..c, e. As most_runs is at least 1, two runs exist here.
  while (form.count > most_runs) {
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
  // Counted after joining, so the values filled into gaps count as well: a..c, e makes 4.
  unsigned values = 0;
  for (unsigned i = 0; i < form.count; ++i) values += form.found[i].last - form.found[i].low + 1;
  if (form.count == 0 || values > most_values) return false;
  runs.mask = block::splat(form.mask);
  runs.case_bit = block::splat(form.case_bit);
  for (unsigned i = 0; i < form.count; ++i) set_run(runs, i, form.found[i].low, form.found[i].last);
  runs.count = static_cast<unsigned char>(form.count);
  return true;
}

NibbleTables nibble_tables(const ByteRuns& runs) {
  NibbleTables tables;
  // The low halves held with each high half, as sixteen bits.
  std::uint16_t lows[16] = {};
  for (unsigned b = 0; b < 256; ++b) {
    // The count is tested first because in_runs reads the mask, which a failed hold_as_runs leaves
    // unwritten.
    if (runs.count != 0 && in_runs(runs, static_cast<unsigned char>(b))) {
      lows[b >> 4] = static_cast<std::uint16_t>(lows[b >> 4] | 1u << (b & 15));
    }
  }
  std::uint16_t groups[8] = {};
  unsigned count = 0;
  for (unsigned high = 0; high < 16; ++high) {
    if (lows[high] == 0) continue;
    unsigned group = 0;
    while (group < count && groups[group] != lows[high]) ++group;
    if (group == count) {
      // Fresh tables, since these are already partly filled.
      if (count == 8) return NibbleTables{};
      groups[count++] = lows[high];
    }
    tables.high[high] = static_cast<unsigned char>(1u << group);
    for (unsigned low = 0; low < 16; ++low) {
      // Or-ed in, as one low half may belong to several groups: 'Q' and 'q' alone share group 0,
      // but adding 'X' splits them, and low[1] becomes 3.
      if ((lows[high] >> low & 1) != 0) tables.low[low] |= tables.high[high];
    }
  }
  tables.held = true;
  return tables;
}

}  // namespace varlok
