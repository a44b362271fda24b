// Line reading with the text rules (see line_reader.h).
//
//   301 characters and "\n"  ->  a 255-character line, then the other 46
//
// Tests: tests/reading/line_reader_test.cpp,
// tests/listing/fast_path_differential_test.cpp.
#include "reading/line_reader.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "base/byte_block.h"
#include "base/find_byte.h"
#include "base/path_counters.h"
#include "reading/stop_byte_scan.h"

namespace varlok {

LineReader::LineReader(platform::InputHandle input, std::size_t block_size, ReadFunction read,
                       ReadAhead ahead)
    : input_(input),
      block_size_(block_size == 0 || block_size > kBlockSize ? kBlockSize : block_size),
      read_(read),
      ahead_(ahead) {}

LineReader::~LineReader() {
  if (reading_ahead_) platform::wait_for_input();
  if (spare_ != nullptr) platform::stop_background_reader();
}

bool LineReader::refill() {
  long got;
  int error;
  BlockStops stops;
  if (reading_ahead_) {
    platform::wait_for_input();
    reading_ahead_ = false;
    got = job_.got;
    error = job_.error;
    if (got > 0) {
      std::swap(block_, spare_block_);
      stops = job_.stops;
    }
  } else {
    errno = 0;
    got = read_(input_, block_, block_size_);
    error = got < 0 ? errno : 0;
    if (got > 0) stops = prepare_block(block_, static_cast<std::size_t>(got));
  }
  if (got <= 0) {
    ended_ = true;
    read_error_ = got < 0;
    if (read_error_) read_errno_ = error != 0 ? error : EIO;
    return false;
  }
  next_ = block_;
  limit_ = block_ + got;
  block_has_cr_ = stops.has_cr;
  ctrl_z_ = stops.ctrl_z;
  // Only a full block says that more may follow; a Ctrl-Z says none is read.
  if (static_cast<std::size_t>(got) == block_size_ && ctrl_z_ == limit_) read_ahead();
  return true;
}

LineReader::BlockStops LineReader::prepare_block(char* block, std::size_t got) {
  const char* const limit = block + got;
  // The quick read and the record parse look past a line's end; there,
  // past the block's bytes, they find set bytes that end no line.
  std::memset(block + got, 0, kPadding);
  // One pass to the first carriage return or Ctrl-Z. A Ctrl-Z first ends
  // the input with no carriage return before it; a carriage return first
  // leaves the Ctrl-Z to be looked for from there.
  const char* const stop = first_cr_or_ctrl_z(block, limit);
  const bool has_cr = stop != limit && *stop == kCarriageReturn;
  return {has_cr, has_cr ? find_byte(stop, limit, kCtrlZ) : stop};
}

void LineReader::prepare_read_ahead(platform::InputJob* job) {
  auto* const ahead = static_cast<ReadAheadJob*>(job);
  ahead->stops = prepare_block(ahead->data, static_cast<std::size_t>(ahead->got));
}

void LineReader::read_ahead() {
  if (!read_ahead_allowed_) return;
  if (spare_block_ == nullptr) {
    // Asked at the first full block, so that a short input costs nothing;
    // without memory for the spare block, every block is read where needed.
    if (!may_read_ahead_) return;
    may_read_ahead_ = false;
    if (ahead_ != ReadAhead::always && !platform::background_reads(input_)) return;
    spare_.reset(new (std::nothrow) char[kBlockSize + kPadding]);
    if (spare_ == nullptr) return;
    spare_block_ = spare_.get();
  }
  job_ = ReadAheadJob{};
  job_.handle = input_;
  job_.read = read_;
  job_.data = spare_block_;
  job_.size = block_size_;
  job_.after_read = prepare_read_ahead;
  reading_ahead_ = true;
  platform::start_input(&job_);
}

void LineReader::find_next_ctrl_z() {
  ctrl_z_ = find_byte(next_, limit_, kCtrlZ);
}

int LineReader::read_line_plain(char (&line)[kLineBufferSize]) {
  restore_block();
  count_path(Path::plain_read);
  if (ended_) return -1;
  std::size_t length = 0;
  while (length < kMaxLength) {
    if (next_ == limit_ && !refill()) {
      // End of input ends the line; a read error drops it.
      if (length == 0 || read_error_) return -1;
      break;
    }
    const char byte = *next_++;
    if (byte == '\r') continue;  // dropped; it does not count towards the 255
    if (byte == kCtrlZ) {
      // Nothing from the Ctrl-Z onward is delivered.
      ended_ = true;
      if (length == 0) return -1;
      break;
    }
    line[length++] = byte;
    if (byte == '\n') break;
  }
  line[length] = '\0';
  return static_cast<int>(length);
}

LineReader::Window LineReader::window() {
  restore_block();
  if (ended_ || (next_ == limit_ && !refill())) return {next_, next_, false};
  return {next_, next_ctrl_z(), block_has_cr_};
}

}  // namespace varlok
