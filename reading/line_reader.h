// The index reader: delivers the input one line of at most 255 characters at
// a time, applying the text rules itself on every platform: each carriage
// return is removed, a Ctrl-Z byte (26) ends the input, and a last line
// without a newline still counts. A longer line arrives as several lines.
//
//   input "ab\r\ncd"  ->  "ab\n" (length 3), "cd" (length 2), then end
//   input "x\x1ay\n"  ->  "x" (length 1), then end
//
// The input is read in large blocks. Where the next carriage return and
// Ctrl-Z of a block are is found once, with memchr over the block, and kept
// until the reading passes them. A short line well before them is found
// and copied sixteen bytes at a time, with a fixed number of steps; any
// other line costs one memchr for its newline.
// A read error ends the input, and the partial line read at that moment is
// dropped.
//
// read_line_plain is the same reader a byte at a time, the reference for the
// fast one. window() and skip_to() let a caller look at the buffered input
// and pass over whole lines that it does not need read.
//
// Tests: tests/reading/line_reader_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_READING_LINE_READER_H
#define VARLOK_READING_LINE_READER_H

#include <cstddef>

#include "base/line_buffer.h"
#include "platform/platform.h"

namespace varlok {

class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;
  // How blocks are read; platform::read_input by default. Tests substitute
  // their own to script short reads and read errors.
  using ReadFunction = long (*)(platform::InputHandle, char*, std::size_t);

  // block_size (at most kBlockSize) caps each read; tests use small ones so
  // that lines cross block edges.
  explicit LineReader(platform::InputHandle input, std::size_t block_size = kBlockSize,
                      ReadFunction read = platform::read_input);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Fills line with the next line and a terminating NUL; returns its length
  // (bytes delivered, NUL bytes included, carriage returns excluded), or -1
  // at the end of the input. Once the end is met, every later call gives -1.
  int read_line(char (&line)[kLineBufferSize]);
  // The same, one byte at a time.
  int read_line_plain(char (&line)[kLineBufferSize]);

  // A stretch of buffered input, raw bytes that the text rules pass through
  // unchanged.
  struct Window {
    const char* begin;
    const char* end;
  };
  // The buffered input from the reading position up to the first Ctrl-Z or
  // carriage return (with crlf_pairs, the first carriage return that no
  // newline follows), or to the end of the block. Reads the next block when
  // the buffer is used up; empty at the end of the input and when such a
  // byte stands at the reading position.
  Window window(bool crlf_pairs);
  // Moves the reading position forward to at, which lies in the last
  // window (or is its end) and starts a line: the lines before it are
  // never read.
  void skip_to(const char* at) { next_ = at; }

 private:
  // read_line for every line that is not the usual short one: a memchr for
  // its end, and a step for each special byte. Out of line, so that the
  // usual line's path stays small.
  [[gnu::noinline]] int read_line_in_steps(char (&line)[kLineBufferSize]);
  // Reads the next block; false at the end of the input or on a read error.
  bool refill();
  // The first carriage return or Ctrl-Z at or after from in the block, or
  // limit_.
  const char* next_special(const char* from);
  // The same, passing over each carriage return that a newline follows in
  // the block.
  const char* next_lone_special(const char* from);

  platform::InputHandle input_;
  std::size_t block_size_;
  ReadFunction read_;
  const char* next_ = block_;
  const char* limit_ = block_;
  bool ended_ = false;
  bool read_error_ = false;
  // Next carriage return and Ctrl-Z in the block (limit_ when none), or
  // null when not searched yet; valid while at or after next_.
  const char* carriage_return_ = nullptr;
  const char* ctrl_z_ = nullptr;
  const char* lone_carriage_return_ = nullptr;
  // The earlier of carriage_return_ and ctrl_z_ as last worked out: no
  // special byte lies between next_ and it. The block's start while not
  // worked out yet.
  const char* special_ = block_;
  char block_[kBlockSize];
};

}  // namespace varlok

#endif  // VARLOK_READING_LINE_READER_H
