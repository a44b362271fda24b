// The index reader: delivers the input one line of at most 255 characters at
// a time, applying the text rules itself on every platform: each carriage
// return is removed, a Ctrl-Z byte (26) ends the input, and a last line
// without a newline still counts. A longer line arrives as several lines.
//
//   input "ab\r\ncd"  ->  "ab\n" (length 3), "cd" (length 2), then end
//   input "x\x1ay\n"  ->  "x" (length 1), then end
//
// The input is read in large blocks, and each block is classified once by
// the structural pass (base/structural_pass.h): its newlines, carriage
// returns, quotes, commas, Ctrl-Z and NUL bytes as bit masks, as the lines
// read reach them, so that the lines a caller passes over unread (skip_to)
// are not classified either. Two paths
// read a line. The quick one takes every line of up to 255 characters that
// lies whole in the block, with no Ctrl-Z and no carriage return but one
// right before its newline, and every 255-character piece of a longer line
// without either: it finds the line's end from the masks and hands the line
// over where it lies in the block, without copying it. Every other line (one
// cut by the block's end, one with carriage returns to drop or a Ctrl-Z)
// takes read_line_plain, a byte at a time, into a buffer of the reader's
// own, which is also the reference the tests compare the quick path with.
// A read error ends the input, and the partial line read at that moment is
// dropped.
//
// window() and skip_to() let a caller look at the buffered input and pass
// over whole lines that it does not need read.
//
// Tests: tests/reading/line_reader_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_READING_LINE_READER_H
#define VARLOK_READING_LINE_READER_H

#include <cstddef>
#include <cstring>

#include "base/line_buffer.h"
#include "base/structural_pass.h"
#include "platform/platform.h"

namespace varlok {

class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;
  // The most bytes a quick line spans: 255 characters and a carriage return.
  static constexpr std::size_t kQuickSpan = kLineBufferSize;
  // How blocks are read; platform::read_input by default. Tests substitute
  // their own to script short reads and read errors.
  using ReadFunction = long (*)(platform::InputHandle, char*, std::size_t);

  // block_size (at most kBlockSize) caps each read; tests use small ones so
  // that lines cross block edges.
  explicit LineReader(platform::InputHandle input, std::size_t block_size = kBlockSize,
                      ReadFunction read = platform::read_input);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, with the marks of its bytes (the record classes once
  // add_record_marks has made them); false at the end of the input. Once the end is met, every
  // later call gives false. The line's length counts the bytes delivered, NUL bytes included,
  // carriage returns excluded, and a NUL follows them. The line stays valid, and its bytes as read,
  // until the next call on the reader: a line handed over in the block has the byte after it (and,
  // ending in carriage return and newline, those two) changed in the block to end it so, and the
  // next call puts them back.
  bool read_line(structure::MarkedLine& line) {
    restore_block();
    if (next_ == limit_ && !ended_) refill();
    if (next_ != limit_ && !ended_) {
      return block_has_cr_ ? read_quick_line<true>(line) : read_quick_line<false>(line);
    }
    return read_marked_plain(line);
  }
  // Makes the record classes of the line's marks (quotes, commas, NULs),
  // which read_line leaves to be made for the lines that are parsed.
  void add_record_marks(const structure::MarkedLine& line);
  // The next line into line, a byte at a time, with a terminating NUL;
  // returns its length, or -1 at the end of the input. Out of line, so that
  // read_line's quick path stays small.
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
  // Ends the last line read.
  Window window();
  // Moves the reading position forward to at, which lies in the last
  // window (or is its end) and starts a line: the lines before it are
  // never read.
  void skip_to(const char* at) { next_ = at; }

 private:
  // Room past the block's bytes and past the line buffer's 256: the
  // structural pass reads whole stretches of 64 bytes, and the record parse
  // reads up to 128 bytes from a text's start and masks off what lies past
  // the line.
  static constexpr std::size_t kPadding = 512;

  // The marks a line needs lie in the 64-byte stretches from its start's to
  // the one after its end's: a look of 64 bits from any of its bytes reads
  // two. Reading on line after line, kMarkAhead more are made at a time.
  static constexpr std::size_t kMarkAhead = 8;
  // Reads the next block; false at the end of the input or on a read error.
  bool refill();
  // Which stretches of the block have one group of classes made: from to
  // to (not included); and where the last line that needed them ended.
  struct MarkedRange {
    std::size_t from = 0;
    std::size_t to = 0;
    const char* read_on = nullptr;
  };
  // Makes the line classes (or, with record, the record classes) of the
  // block's stretches from the one that holds at up to need (not included)
  // at least, those past the block's end clear.
  void mark(MarkedRange& range, bool record, std::size_t at, std::size_t need);
  // Makes the line classes of stretch w of the marks of the line at
  // window_at_, those past the block's end clear.
  void mark_window(std::size_t w);
  // The first Ctrl-Z at or after next_ in the block, or limit_.
  const char* next_ctrl_z();
  // Puts back the bytes that the last line handed over in the block changed.
  void restore_block() {
    if (patched_ != nullptr) {
      std::memcpy(patched_, saved_, sizeof saved_);
      patched_ = nullptr;
    }
  }
  // read_line from the block's masks for a line that lies whole in it;
  // read_marked_plain for any other. One copy for each kind of block
  // (CrLf: with carriage returns).
  template <bool CrLf>
  bool read_quick_line(structure::MarkedLine& line);
  // read_line by read_line_plain, into the reader's own line buffer, which
  // is then classified for the line's marks.
  [[gnu::noinline]] bool read_marked_plain(structure::MarkedLine& line);
  // read_line_plain into the kLineBufferSize bytes at line.
  int read_plain_into(char* line);

  platform::InputHandle input_;
  std::size_t block_size_;
  ReadFunction read_;
  const char* next_ = block_;
  const char* limit_ = block_;
  bool ended_ = false;
  bool read_error_ = false;
  // Whether the block holds a carriage return: the quick read then looks
  // for one at each line's end too.
  bool block_has_cr_ = false;
  // The next Ctrl-Z in the block (limit_ when none): no Ctrl-Z lies between
  // next_ and it while it is at or after next_.
  const char* ctrl_z_ = block_;
  // The last byte of the line handed over in the block and the one after
  // it, as they were before the line was ended there; null when none is.
  char* patched_ = nullptr;
  char saved_[2] = {};
  char block_[kBlockSize + kPadding] = {};
  // The block's marks, and clear ones past them for reads beyond its end.
  structure::Marks marks_[structure::stretches(kBlockSize) + kPadding / structure::kStretch] = {};
  MarkedRange line_marks_range_;
  MarkedRange record_marks_;
  // The marks of a line read after lines passed over: its own, from its
  // start at window_at_ in the block, the first window_made_ stretches of
  // them made, and one more for looks past them.
  structure::Marks window_marks_[kQuickSpan / structure::kStretch + 1] = {};
  std::size_t window_at_ = 0;
  std::size_t window_made_ = 0;
  char line_[kLineBufferSize + kPadding] = {};
  structure::Marks line_marks_[structure::stretches(kLineBufferSize) + 1] = {};
};

}  // namespace varlok

#endif  // VARLOK_READING_LINE_READER_H
