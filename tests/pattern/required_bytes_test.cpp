// Tests for pattern/required_bytes.cpp: the set of bytes of which every
// match takes one, worked out from the recogniser's tables. Each case says
// which bytes the set must hold (every match takes one of them, so a
// missing one would lose lines) and which it must not (the search would
// then stop at every line).
#include "pattern/required_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "base/byte_runs.h"
#include "pattern/compile.h"
#include "pattern/program.h"
#include "pattern_test_support.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

struct RequiredBytesCase {
  const char* pattern;
  bool fold;
  bool active;
  bool leads;
  std::string held;      // bytes the set holds
  std::string not_held;  // and bytes it does not
};

void PrintTo(const RequiredBytesCase& c, std::ostream* os) {
  *os << (c.fold ? "-i " : "") << c.pattern;
}

class RequiredBytesTest : public pattern_test::FreshEngine,
                          public ::testing::WithParamInterface<RequiredBytesCase> {};

TEST_P(RequiredBytesTest, HoldsTheRarestItemsBytes) {
  const RequiredBytesCase& c = GetParam();
  std::string text = c.pattern;
  prepare_pattern(text.data(), c.fold);
  const RequiredBytes& required = current_program_facts().required_bytes;
  ASSERT_EQ(required.active, c.active);
  if (!c.active) return;
  EXPECT_EQ(required.leads, c.leads);
  for (char b : c.held) EXPECT_TRUE(in_runs(required.runs, static_cast<unsigned char>(b))) << b;
  for (char b : c.not_held)
    EXPECT_FALSE(in_runs(required.runs, static_cast<unsigned char>(b))) << b;
}

INSTANTIATE_TEST_SUITE_P(Table, RequiredBytesTest,
                         ::testing::Values(
                             // The class late in the pattern, not the common one that leads it.
                             RequiredBytesCase{"[A-Z][A-Z]*[#%]", false, true, false, "#%\xA3",
                                               "A"},
                             RequiredBytesCase{"[QXZ][0-9][A-Z]", false, true, true, "QXZ", "0A"},
                             // Under -i the tables read the line folded: both cases. The closure
                             // may take nothing, so the class may take a match's first byte.
                             RequiredBytesCase{"[a-z]*[xq]", true, true, true, "xXqQ", "a"},
                             // A zero-width test before the item: it still takes the first byte.
                             RequiredBytesCase{"\\<[#%]", false, true, true, "#%", "a"},
                             // Closures may take nothing: no item every match passes.
                             RequiredBytesCase{"a*b*", false, false, false, "", ""},
                             RequiredBytesCase{".*", false, false, false, "", ""},
                             // Every item takes too many bytes for the search to pay.
                             RequiredBytesCase{"[a-z][0-9]", false, false, false, "", ""}));

}  // namespace
}  // namespace varlok
