#include "selection/line_selection.h"

#include <array>
#include <cstring>

#include "base/path_counters.h"
#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/recogniser.h"
#include "platform/platform.h"

namespace varlok {
namespace {

// The copy of the current line that the matcher searches; owned here so that
// folding never touches the driver's line.
char subject_copy[kLineBufferSize];

// fold_char as a byte map, for the recogniser to read the line through.
constexpr auto kFoldMap = [] {
  std::array<unsigned char, 256> map{};
  for (unsigned b = 0; b < 256; ++b) {
    map[b] = static_cast<unsigned char>(fold_char(static_cast<char>(b)));
  }
  return map;
}();

}  // namespace

void fold_case(char* text) {
  for (; *text != '\0'; ++text) *text = fold_char(*text);
}

void prepare_pattern(char* pattern, bool fold) {
  if (fold) fold_case(pattern);
  const char* message = re_compile(pattern);
  // Under fold the recogniser reads each line folded; the line stays as it is.
  set_recogniser_byte_map(fold ? kFoldMap.data() : nullptr);
  if (message != nullptr) {
    platform::write_error("Regular Expression Error: ");
    platform::write_error(message);
    platform::write_error("\n");
  }
}

bool select_line(const char* line, bool fold) {
  // A line holds at most 255 characters, so the copy always fits; the bound
  // keeps it so even for a caller that breaks that promise.
  std::size_t n = 0;
  while (n < kLineBufferSize - 1 && line[n] != '\0') {
    subject_copy[n] = line[n];
    ++n;
  }
  subject_copy[n] = '\0';
  if (fold) fold_case(subject_copy);
  return re_exec(subject_copy) != 0;
}

bool select_line(const char* line, std::size_t length, bool fold) {
  // The recogniser decides every program it holds, in the line as it is,
  // when it reads the line folded just as the flag asks.
  if (recogniser_byte_map == (fold ? kFoldMap.data() : nullptr) && recogniser_holds_program()) {
    count_path(Path::recogniser);
    return recognise(line, length + 1) != 0;  // the terminator too
  }
  count_path(fold ? Path::backtracker_folded_copy : Path::backtracker_in_place);
  if (!fold) return re_exec(line) != 0;
  const void* nul = std::memchr(line, '\0', length);
  std::size_t n =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - line) : length;
  if (n > kLineBufferSize - 1) n = kLineBufferSize - 1;
  for (std::size_t i = 0; i < n; ++i) subject_copy[i] = fold_char(line[i]);
  subject_copy[n] = '\0';
  return re_exec(subject_copy) != 0;
}

}  // namespace varlok
