#include "output/text_output.h"

#include <cstdlib>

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

TextOutput::TextOutput(platform::OutputHandle handle) : handle_(handle) {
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
  for (TextOutput*& slot : live_outputs) {
    if (slot == this) slot = nullptr;
  }
}

void TextOutput::write(const char* data, std::size_t size) {
  if (platform::kLineEndLength != 1) {
    for (std::size_t i = 0; i < size; ++i) put(data[i]);
    return;
  }
  while (size > 0) {
    if (used_ == kBufferSize) flush();
    std::size_t room = kBufferSize - used_;
    std::size_t n = size < room ? size : room;
    std::memcpy(buffer_ + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void TextOutput::write_line_end() {
  if (kBufferSize - used_ < platform::kLineEndLength) flush();
  std::memcpy(buffer_ + used_, platform::kLineEnd, platform::kLineEndLength);
  used_ += platform::kLineEndLength;
}

bool TextOutput::flush() {
  if (used_ > 0) {
    if (!platform::write_output(handle_, buffer_, used_)) failed_ = true;
    used_ = 0;
  }
  return !failed_;
}

void TextOutput::flush_all() {
  for (TextOutput* output : live_outputs) {
    if (output != nullptr) output->flush();
  }
}

}  // namespace varlok
