// A buffered text stream over a platform output handle.
//
// The listing is written into a large buffer and handed to the platform one
// buffer at a time. Each newline is written as the platform's line end. Write
// errors are remembered, not reported: the last flush() tells whether every
// write succeeded, which the driver asks once at the end of the run. Every
// open TextOutput is flushed when the process exits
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
    if (used_ == kBufferSize) flush();
    buffer_[used_++] = c;
  }
  void write(const char* data, std::size_t size);
  void write_text(const char* text) { write(text, std::strlen(text)); }

  // Room for at least n more bytes in the buffer, flushing first if needed.
  // n must not exceed kBufferSize. Lets a caller format in place.
  char* reserve(std::size_t n) {
    if (kBufferSize - used_ < n) flush();
    return buffer_ + used_;
  }
  // Marks n bytes written at reserve()'s pointer as used. The bytes must
  // hold no newline unless the platform's line end is a single newline.
  void commit(std::size_t n) { used_ += n; }

  // Hands the buffered bytes to the platform. False once any write failed.
  bool flush();
  bool failed() const { return failed_; }

  // Flushes every TextOutput that is still alive; run at process exit.
  static void flush_all();

 private:
  void write_line_end();

  platform::OutputHandle handle_;
  std::size_t used_ = 0;
  bool failed_ = false;
  char buffer_[kBufferSize];
};

}  // namespace varlok

#endif  // VARLOK_OUTPUT_TEXT_OUTPUT_H
