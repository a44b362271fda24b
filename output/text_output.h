// A buffered text stream over a platform output handle.
//
// The listing is written into a large buffer and handed to the platform one
// buffer at a time. Each newline is written as the platform's line end.
// From the first full buffer on, a full buffer goes to the platform's
// background writer while the next one fills (two buffers; the second is
// allocated then, so a short run starts no thread and allocates nothing).
// flush() waits until every byte handed over is written, then writes the
// rest itself. Write errors are remembered, not reported: the last flush()
// tells whether every write succeeded, which the driver asks once at the
// end of the run. Every open TextOutput is flushed when the process exits
// through std::exit, so a fatal stop of the pattern engine keeps the listing
// written so far.
//
//   TextOutput out(platform::standard_output());
//   out.write_text("Directory ");  out.put('\n');  out.flush();
//
// Tests: tests/output/text_output_test.cpp.
#ifndef VARLOK_OUTPUT_TEXT_OUTPUT_H
#define VARLOK_OUTPUT_TEXT_OUTPUT_H

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace varlok {

class TextOutput {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{256} * 1024;

  explicit TextOutput(platform::OutputHandle handle);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void put(char c) {
    if (c == '\n' && platform::kLineEndLength != 1) {
      write_line_end();
      return;
    }
    if (used_ == kBufferSize) hand_over();
    buffer_[used_++] = c;
  }
  void write(const char* data, std::size_t size);
  void write_text(const char* text) { write(text, std::strlen(text)); }

  // Room for at least n more bytes in the buffer, handing it over first if
  // needed.
  // n must not exceed kBufferSize. Lets a caller format in place.
  char* reserve(std::size_t n) {
    if (kBufferSize - used_ < n) hand_over();
    return buffer_ + used_;
  }
  // Marks n bytes written at reserve()'s pointer as used. The bytes must
  // hold no newline unless the platform's line end is a single newline.
  void commit(std::size_t n) { used_ += n; }

  // Writes out every buffered byte and waits until each is written. False
  // once any write failed.
  bool flush();
  // Whether a write failed, as far as known: a buffer still being written
  // in the background counts from the next flush().
  bool failed() const { return failed_; }

  // Flushes every TextOutput that is still alive; run at process exit.
  static void flush_all();

 private:
  void write_line_end();
  // Sends the full buffer on and makes room: to the background writer,
  // switching to the other buffer, or written at once where the platform
  // has no background writer.
  void hand_over();
  // Waits for the buffer in the background writer, if any, and takes its
  // result into failed_.
  void collect();
  void write_now();

  platform::OutputHandle handle_;
  std::size_t used_ = 0;
  bool failed_ = false;
  bool in_flight_ = false;  // job_ was handed over and not yet collected
  char* buffer_;            // the buffer being filled: first_ or second_
  std::unique_ptr<char[]> second_;
  platform::OutputJob job_;
  char first_[kBufferSize];
};

}  // namespace varlok

#endif  // VARLOK_OUTPUT_TEXT_OUTPUT_H
