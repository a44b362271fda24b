// The descriptions of the first lines of a block read ahead, made on the
// helper thread beside the caller's work on the block before
// (base/line_index.h); the lines after them are read by the reader's and
// the parse's own masks.
//
//   block "a\n" x 5000, capacity 1024  ->  the first 1024 lines described
//
// Tests: tests/reading/block_index_test.cpp.
#ifndef VARLOK_READING_BLOCK_INDEX_H
#define VARLOK_READING_BLOCK_INDEX_H

#include <cstddef>

#include "base/line_index.h"

namespace varlok {

// The descriptions of a block's lines, from its start up to its stop (its
// first Ctrl-Z, or its end), at most capacity of them, into table; how many.
// A line the quick read does not take gets none, and the lines after it
// are described from the next newline on. The block's bytes are read, up to
// 256 past its stop, and not written. carriage_returns: the block holds
// some before its stop.
// wide: the masks are made 32 bytes a step (AVX2), where
// wide_lanes_available() says so; else sixteen; the descriptions are the
// same.
std::size_t describe_block(const char* block, const char* stop, bool carriage_returns,
                           LineMarks* table, std::size_t capacity, bool wide);

}  // namespace varlok

#endif  // VARLOK_READING_BLOCK_INDEX_H
