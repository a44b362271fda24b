// The index reader: delivers the input one line of at most 255 characters at
// a time, applying the text rules itself on every platform: each carriage
// return is removed, a Ctrl-Z byte (26) ends the input, and a last line
// without a newline still counts. A longer line arrives as several lines.
//
//   input "ab\r\ncd"  ->  "ab\n" (length 3), "cd" (length 2), then end
//   input "x\x1ay\n"  ->  "x" (length 1), then end
//
// The input is read in large blocks. Two paths read a line. The quick one
// takes every line of up to 255 characters that lies whole in the block,
// with no Ctrl-Z and no carriage return but one right before its newline,
// and every 255-character piece of a longer line without either: its end
// is found sixteen bytes at a time, in 128 bytes and, when they hold none,
// in the 128 after them, and the line is handed over where it lies in the
// block, without a copy. Every other line (one cut by the block's end, one
// with carriage returns to drop or a Ctrl-Z) takes read_line_plain, a byte
// at a time into the caller's buffer, which is also the reference the tests
// compare the quick path with.
// A read error ends the input, and the partial line read at that moment is
// dropped; read_error() then tells the caller why.
//
// From a regular file on a process allowed more than one processor, and
// while the caller allows it (allow_read_ahead), each full block read is
// followed at once by the read of the next one, into a second block, on the
// platform's helper thread: the kernel's copy of the next block then runs
// beside the work on this one, and so does the block's first pass (its
// padding set, its first carriage return and Ctrl-Z found), which the
// helper makes while the block is still in its cache. A short input (one
// block or less) starts no thread and allocates nothing more.
//
// window() and skip_to() let a caller look at the buffered input and pass
// over whole lines that it does not need read.
//
// Tests: tests/reading/line_reader_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#ifndef VARLOK_READING_LINE_READER_H
#define VARLOK_READING_LINE_READER_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/byte_block.h"
#include "base/line_buffer.h"
#include "base/path_counters.h"
#include "platform/platform.h"

namespace varlok {

class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;
  // How blocks are read; platform::read_input by default. Tests substitute
  // their own to script short reads and read errors.
  using ReadFunction = long (*)(platform::InputHandle, char*, std::size_t);

  // Whether blocks are read ahead: where platform::background_reads() says
  // it pays, or always (tests, to run the hand-over with scripted reads).
  enum class ReadAhead { where_it_pays, always };

  // block_size (at most kBlockSize) caps each read; tests use small ones so
  // that lines cross block edges.
  explicit LineReader(platform::InputHandle input, std::size_t block_size = kBlockSize,
                      ReadFunction read = platform::read_input,
                      ReadAhead ahead = ReadAhead::where_it_pays);
  // Waits for a read ahead still in flight: it fills one of our blocks.
  ~LineReader();

  // Whether the blocks after the next full one may be read ahead (they
  // may, as ReadAhead says, until this is called).
  void allow_read_ahead(bool allowed) { read_ahead_allowed_ = allowed; }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // A line as read: length characters at text and a NUL after them.
  struct Line {
    const char* text;
    int length;
  };
  // The next line, with its length (bytes delivered, NUL bytes included,
  // carriage returns excluded), or a length of -1 at the end of the input.
  // Once the end is met, every later call gives -1. The line lies in the
  // reader's block or in line, and the 256 bytes from its start are set;
  // it stays valid, and its bytes as read, until the next call on the
  // reader: a line handed over in the block has the byte after it (and,
  // ending in carriage return and newline, those two) changed there to end
  // it so, and the next call puts them back.
  Line read_line(char (&line)[kLineBufferSize]) {
    restore_block();
    if (next_ == limit_ && !ended_) refill();
    if (next_ != limit_ && !ended_) {
      return block_has_cr_ ? read_quick_line<true>(line) : read_quick_line<false>(line);
    }
    return {line, read_line_plain(line)};
  }
  // The next line into line, one byte at a time, and its length, or -1.
  // Out of line, so that read_line's quick path stays small.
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

  // The errno of the read that failed and so ended the input; 0 while no
  // read has failed. Never 0 after a failure: a read function that left
  // errno unset is taken to have met EIO.
  int read_error() const { return read_errno_; }

 private:
  // The most characters a line delivers; the buffer holds the terminator too.
  static constexpr std::size_t kMaxLength = kLineBufferSize - 1;
  // The bytes the quick read looks at in one step; two steps cover the most
  // a line can span, 255 characters and a carriage return before the newline.
  static constexpr std::ptrdiff_t kQuickStep = 128;
  static_assert(2 * kQuickStep == kLineBufferSize);
  // Room past the block's bytes: the quick read looks at 256 bytes from a
  // line's start, and the record parse reads 256 bytes from it.
  static constexpr std::size_t kPadding = 2 * kLineBufferSize;

  // Where a block's text rules first matter: whether a carriage return
  // stands before its first Ctrl-Z, and that Ctrl-Z (the block's end when
  // none).
  struct BlockStops {
    bool has_cr = false;
    const char* ctrl_z = nullptr;
  };
  // A read ahead, with the stops of the block it read, found on the thread
  // that read it.
  struct ReadAheadJob : platform::InputJob {
    BlockStops stops;
  };

  // Reads the next block, or takes the one read ahead; false at the end of
  // the input or on a read error.
  bool refill();
  // The first pass over got bytes just read into block: sets the padding
  // after them and finds the block's stops.
  static BlockStops prepare_block(char* block, std::size_t got);
  // prepare_block for a read ahead, as its after_read.
  static void prepare_read_ahead(platform::InputJob* job);
  // Starts reading the block after this one into the spare block.
  void read_ahead();
  // The first Ctrl-Z at or after next_ in the block, or limit_: looked for
  // again only once next_ has passed the last one found.
  const char* next_ctrl_z() {
    if (ctrl_z_ < next_) find_next_ctrl_z();
    return ctrl_z_;
  }
  void find_next_ctrl_z();
  // Puts back the bytes that the last line handed over in the block changed.
  void restore_block() {
    if (patched_ != nullptr) {
      std::memcpy(patched_, saved_, sizeof saved_);
      patched_ = nullptr;
    }
  }
  // read_line for a line that lies whole in the block; read_line_plain for
  // any other. One copy for each kind of block (CrLf: with carriage
  // returns), inlined into the caller's loop.
  template <bool CrLf>
  Line read_quick_line(char (&line)[kLineBufferSize]);

  platform::InputHandle input_;
  std::size_t block_size_;
  ReadFunction read_;
  // The block being read (first_block_ or the spare one), and the other
  // one, which a read ahead fills; null until a read ahead needs it.
  char* block_ = first_block_;
  char* spare_block_ = nullptr;
  const char* next_ = first_block_;
  const char* limit_ = first_block_;
  bool ended_ = false;
  bool read_error_ = false;
  int read_errno_ = 0;
  // Whether a carriage return stands in the block before its first Ctrl-Z
  // (nothing after that is read): the quick read then looks for one at
  // each line's end too.
  bool block_has_cr_ = false;
  // The next Ctrl-Z in the block (limit_ when none): no Ctrl-Z lies between
  // next_ and it while it is at or after next_.
  const char* ctrl_z_ = first_block_;
  // The last byte of the line handed over in the block and the one after
  // it, as they were before the line was ended there; null when none is.
  char* patched_ = nullptr;
  char saved_[2] = {};
  ReadAhead ahead_;
  bool may_read_ahead_ = true;  // until the first full block has said whether
  bool read_ahead_allowed_ = true;
  bool reading_ahead_ = false;  // job_ is in flight
  ReadAheadJob job_;
  std::unique_ptr<char[]> spare_;
  // The bytes read, then kPadding set bytes (cleared at each read); so is
  // the spare block.
  char first_block_[kBlockSize + kPadding];
};

template <bool CrLf>
inline LineReader::Line LineReader::read_quick_line(char (&line)[kLineBufferSize]) {
  // The first newline (with CrLf, newline or carriage return) of the 128
  // bytes, from two masks of 64, or of the 128 after them: a fixed number
  // of block steps for the usual line, without a call or a branch on its
  // length. The line must end inside the block, before its next Ctrl-Z.
  constexpr std::size_t kBlocks = kQuickStep / 2 / block::kBlockSize;
  const auto is_end = [](block::Bytes b) {
    if constexpr (CrLf) return (b == '\n') | (b == '\r');
    return b == '\n';
  };
  const auto first_end = [&](const char* from) {
    const std::uint64_t low = block::mark_bits<kBlocks>(from, is_end);
    const std::uint64_t high = block::mark_bits<kBlocks>(from + kQuickStep / 2, is_end);
    return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high);
  };
  std::ptrdiff_t end = first_end(next_);
  if (end == kQuickStep) end = kQuickStep + first_end(next_ + kQuickStep);
  char* const text = block_ + (next_ - block_);
  std::ptrdiff_t length = end + 1;  // the characters delivered
  std::ptrdiff_t span = end + 1;    // the bytes they take in the block
  if (end >= static_cast<std::ptrdiff_t>(kMaxLength)) {
    // No line end within 255 bytes: a 255-character piece.
    length = span = kMaxLength;
  } else if (CrLf && text[end] == '\r') {
    // A carriage return: the line's end only with a newline right after it.
    if (text[end + 1] != '\n') return {line, read_line_plain(line)};
    span = end + 2;
  }
  if (limit_ - next_ < span || next_ctrl_z() - next_ < span) return {line, read_line_plain(line)};
  // Ends the line where it lies: its last byte (a newline in place of a
  // carriage return) and a NUL after it, the two bytes kept to be put back.
  patched_ = text + length - 1;
  std::memcpy(saved_, patched_, sizeof saved_);
  if (CrLf && span > length) patched_[0] = '\n';
  patched_[1] = '\0';
  next_ += span;
  count_path(Path::quick_read);
  return {text, static_cast<int>(length)};
}

}  // namespace varlok

#endif  // VARLOK_READING_LINE_READER_H
