#include "output/text_output.h"

#include <cstdlib>
#include <new>

namespace varlok {
namespace {

// The live outputs, flushed at exit. A run has at most two (standard output
// and a listing file); tests may hold a few more.
constexpr int kMaxLive = 8;
TextOutput* live_outputs[kMaxLive];
bool exit_hook_installed = false;

void flush_at_exit() {
  TextOutput::flush_all();
}

}  // namespace

TextOutput::TextOutput(platform::OutputHandle handle) : handle_(handle), buffer_(first_) {
  if (!exit_hook_installed) {
    std::atexit(flush_at_exit);
    exit_hook_installed = true;
  }
  for (TextOutput*& slot : live_outputs) {
    if (slot == nullptr) {
      slot = this;
      break;
    }
  }
}

TextOutput::~TextOutput() {
  collect();  // the writer may still be reading one of the buffers
  bool any_live = false;
  for (TextOutput*& slot : live_outputs) {
    if (slot == this) slot = nullptr;
    any_live = any_live || slot != nullptr;
  }
  // The last output ends the writer thread, so that whatever the caller
  // does next (closing the descriptor, say) happens after the last write.
  if (!any_live) platform::stop_background_writer();
}

void TextOutput::write(const char* data, std::size_t size) {
  if (platform::kLineEndLength != 1) {
    for (std::size_t i = 0; i < size; ++i) put(data[i]);
    return;
  }
  while (size > 0) {
    if (used_ == kBufferSize) hand_over();
    std::size_t room = kBufferSize - used_;
    std::size_t n = size < room ? size : room;
    std::memcpy(buffer_ + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void TextOutput::write_line_end() {
  if (kBufferSize - used_ < platform::kLineEndLength) hand_over();
  std::memcpy(buffer_ + used_, platform::kLineEnd, platform::kLineEndLength);
  used_ += platform::kLineEndLength;
}

void TextOutput::hand_over() {
  if (used_ == 0) return;
  if (second_ == nullptr) {
    // Without a writer thread, or without memory for the second buffer,
    // the buffer is written where it filled.
    if (platform::background_writes()) second_.reset(new (std::nothrow) char[kBufferSize]);
    if (second_ == nullptr) {
      write_now();
      return;
    }
  }
  collect();  // the other buffer is free once its write is done
  job_ = platform::OutputJob{handle_, buffer_, used_, false};
  in_flight_ = true;
  platform::hand_over_output(&job_);
  buffer_ = buffer_ == first_ ? second_.get() : first_;
  used_ = 0;
}

void TextOutput::collect() {
  if (!in_flight_) return;
  platform::wait_for_output();
  if (job_.failed) failed_ = true;
  in_flight_ = false;
}

void TextOutput::write_now() {
  if (used_ > 0) {
    if (!platform::write_output(handle_, buffer_, used_)) failed_ = true;
    used_ = 0;
  }
}

bool TextOutput::flush() {
  collect();
  write_now();
  return !failed_;
}

void TextOutput::flush_all() {
  for (TextOutput* output : live_outputs) {
    if (output != nullptr) output->flush();
  }
}

}  // namespace varlok
