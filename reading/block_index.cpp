// The descriptions of a block read ahead (see block_index.h).
//
// Tests: tests/reading/block_index_test.cpp.
#include "reading/block_index.h"

#include <cstring>

namespace varlok {
namespace {

// Walks a block from its start to stop and fills the table with one entry for each line the quick
// read takes, until the table is full or no newline is left. The step width and the carriage
// return rule are template parameters, chosen once per block by the functions below, so the loop
// tests neither.
template <typename Lanes, bool CrLf>
[[gnu::always_inline]] inline std::size_t describe_lines(const char* block, const char* stop,
                                                         LineMarks* table,
                                                         std::size_t capacity) {
  std::size_t count = 0;
  const char* p = block;
  while (p < stop && count < capacity) {
    LineMarks& marks = table[count];
    if (!line_index::describe_end<Lanes, CrLf>(p, stop - p, marks)) {
      // The slot is not counted, so the next line taken reuses it. If the line at offset 0 is
      // refused and its newline is at 299, the walk resumes at 300 and that line can still fill
      // table[0].
      const void* const newline = std::memchr(p, '\n', static_cast<std::size_t>(stop - p));
      if (newline == nullptr) break;
      p = static_cast<const char*>(newline) + 1;
      continue;
    }
    // An offset from block, so entries need not be contiguous: a gap between them marks a refused
    // line.
    marks.start = static_cast<std::uint32_t>(p - block);
    line_index::describe_record<Lanes>(p, marks);
    p += marks.span();
    ++count;
  }
  return count;
}

std::size_t describe_block_narrow(const char* block, const char* stop, bool carriage_returns,
                                  LineMarks* table, std::size_t capacity) {
  return carriage_returns ? describe_lines<NarrowLanes, true>(block, stop, table, capacity)
                          : describe_lines<NarrowLanes, false>(block, stop, table, capacity);
}

#if VARLOK_WIDE_BUILD
// The target attribute covers the loop inlined here, so calling this on a processor without these
// instructions would fault.
[[gnu::target("avx2,bmi,bmi2")]] std::size_t describe_block_wide(const char* block, const char* stop,
                                                                 bool carriage_returns,
                                                                 LineMarks* table,
                                                                 std::size_t capacity) {
  return carriage_returns ? describe_lines<WideLanes, true>(block, stop, table, capacity)
                          : describe_lines<WideLanes, false>(block, stop, table, capacity);
}
#else
// Keeps the same signature, so describe_block needs no conditional of its own.
std::size_t describe_block_wide(const char* block, const char* stop, bool carriage_returns,
                                LineMarks* table, std::size_t capacity) {
  return describe_block_narrow(block, stop, carriage_returns, table, capacity);
}
#endif

}  // namespace

std::size_t describe_block(const char* block, const char* stop, bool carriage_returns,
                           LineMarks* table, std::size_t capacity, bool wide) {
  return wide
             ? describe_block_wide(block, stop, carriage_returns, table, capacity)
             : describe_block_narrow(block, stop, carriage_returns, table, capacity);
}

}  // namespace varlok
