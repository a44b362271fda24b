#include "selection/line_selection.h"

#include "pattern/compile.h"
#include "pattern/match.h"
#include "platform/platform.h"
#include "selection/selection_plan.h"

namespace varlok {
namespace {

// The copy of the current line that the matcher searches; owned here so that
// folding never touches the driver's line.
char subject_copy[kLineBufferSize];

}  // namespace

void fold_case(char* text) {
  for (; *text != '\0'; ++text) *text = fold_char(*text);
}

SelectionPlan prepare_pattern(char* pattern, bool fold) {
  if (fold) fold_case(pattern);
  const char* message = re_compile(pattern);
  if (message != nullptr) {
    platform::write_error("Regular Expression Error: ");
    platform::write_error(message);
    platform::write_error("\n");
  }
  return plan_selection(fold);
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

}  // namespace varlok
