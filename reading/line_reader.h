// The index reader: delivers the input one line of at most 255 characters at
// a time, applying the text rules itself on every platform: each carriage
// return is removed, a Ctrl-Z byte (26) ends the input, and a last line
// without a newline still counts. A longer line arrives as several lines.
//
//   input "ab\r\ncd"  ->  "ab\n" (length 3), "cd" (length 2), then end
//   input "x\x1ay\n"  ->  "x" (length 1), then end
//
// The input is read in large blocks. Two paths read a line. The quick one
// takes the usual line, shorter than 127 characters, whole, with no Ctrl-Z
// within 128 bytes and no carriage return but one right before its newline,
// which is dropped: its end is found and the line copied sixteen bytes at a
// time with a fixed number of steps. Every other line takes
// read_line_plain, a byte at a time, which is also the reference the tests
// compare the quick path with.
// A read error ends the input, and the partial line read at that moment is
// dropped; read_error() then tells the caller why.
//
// window() and skip_to() let a caller look at the buffered input and pass
// over whole lines that it does not need read.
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
  // The same, one byte at a time. Out of line, so that read_line's quick
  // path stays small.
  [[gnu::noinline]] int read_line_plain(char (&line)[kLineBufferSize]);

  // A stretch of buffered input: raw bytes, which hold no Ctrl-Z, and
  // carriage returns only where has_carriage_returns is set.
  struct Window {
    const char* begin;
    const char* end;
    bool has_carriage_returns;
  };
  // The buffered input from the reading position up to the first Ctrl-Z,
  // or to the end of the block. Reads the next block when the buffer is
  // used up; empty at the end of the input and when a Ctrl-Z stands at the
  // reading position. Carriage returns in it are still to be dropped.
  Window window();
  // Moves the reading position forward to at, which lies in the last
  // window (or is its end) and starts a line: the lines before it are
  // never read.
  void skip_to(const char* at) { next_ = at; }

  // The errno of the read that failed and so ended the input; 0 while no
  // read has failed. Never 0 after a failure: a read function that left
  // errno unset is taken to have met EIO.
  int read_error() const { return read_errno_; }

 private:
  // Reads the next block; false at the end of the input or on a read error.
  bool refill();
  // The first Ctrl-Z at or after next_ in the block, or limit_.
  const char* next_ctrl_z();
  // read_line where the last Ctrl-Z found lies within 128 bytes, or has
  // been passed: looks for the next one, then reads by whichever path
  // applies. Out of line, so that read_line stays a test and a jump.
  [[gnu::noinline]] int read_line_near_ctrl_z(char (&line)[kLineBufferSize]);
  // read_line for a line whose end is a newline (and, with CrLf, a carriage
  // return and a newline) within 127 bytes; read_line_plain for any other.
  // One out-of-line copy for each kind of block, so that the usual line's
  // path saves no registers.
  template <bool CrLf>
  [[gnu::noinline]] int read_quick_line(char (&line)[kLineBufferSize]);

  platform::InputHandle input_;
  std::size_t block_size_;
  ReadFunction read_;
  const char* next_ = block_;
  const char* limit_ = block_;
  bool ended_ = false;
  bool read_error_ = false;
  int read_errno_ = 0;
  // Whether the block holds a carriage return: the quick read then looks
  // for one at each line's end too.
  bool block_has_cr_ = false;
  // The next Ctrl-Z in the block (limit_ when none): no Ctrl-Z lies between
  // next_ and it while it is at or after next_.
  const char* ctrl_z_ = block_;
  char block_[kBlockSize];
};

}  // namespace varlok

#endif  // VARLOK_READING_LINE_READER_H
