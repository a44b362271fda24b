// Differential test of the memoised matcher (re_exec) against the plain one
// (re_exec_plain): generated patterns heavy in closures, groups and anchors,
// some with back references (which must stay plain), on subjects of up to
// 300 characters, many of them long runs that make the memo switch on.
// Both must agree on the result and, after a match, on the whole match and
// every group register.
//
//   "\\(a*\\)*a*b" has no closure of a group; "\\(a*\\)a*a*b$" on 200 "a" and
//   a "b" makes the memo switch on, and both find match [0,201)
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern_test_support.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;
using pattern_test::printable;

class MemoDifferential : public FreshEngine {};

constexpr const char* kAtoms[] = {"a", "b", ".", "[ab]", "[^b]", "[a-c]", "_"};

class Generator {
 public:
  explicit Generator(unsigned seed) : r_(seed) {}

  // Up to max_closures closures, so that the plain matcher stays quick.
  std::string pattern(int max_closures, bool backrefs) {
    return pattern_test::generated_pattern(r_, kAtoms, max_closures, backrefs);
  }

  std::string subject(int max_length) {
    std::string s;
    const int length = r_.below(max_length + 1);
    const bool run = r_.percent(60);  // mostly "a", which closures love
    for (int i = 0; i < length; ++i)
      s += run && r_.percent(92) ? 'a' : r_.pick({"a", "b", " ", "_", "c"})[0];
    if (r_.percent(30)) s += 'b';
    return s;
  }

 private:
  pattern_test::RandomPicks r_;
};

// The registers of the last search, as offsets (-1 for null).
struct Registers {
  long begin[kRegisterCount];
  long end[kRegisterCount];
};

Registers registers(const char* s) {
  Registers r;
  for (int g = 0; g < kRegisterCount; ++g) {
    r.begin[g] = group_begin[g] == nullptr ? -1 : group_begin[g] - s;
    r.end[g] = group_end[g] == nullptr ? -1 : group_end[g] - s;
  }
  return r;
}

// Compares one search both ways; returns a description of the difference,
// or an empty text.
std::string compare(const std::string& subject, bool* memo_was_on) {
  const char* s = subject.c_str();
  for (int g = 0; g < kRegisterCount; ++g) group_end[g] = nullptr;
  const int plain = re_exec_plain(s);
  const Registers want = registers(s);
  for (int g = 0; g < kRegisterCount; ++g) group_end[g] = nullptr;
  const int memo = re_exec(s);
  *memo_was_on = memo_mode == kMemoOn;
  const Registers got = registers(s);
  if (plain != memo) return "result";
  if (plain == 0) return "";
  for (int g = 0; g < kRegisterCount; ++g) {
    // Group ends the program never reaches stay null both ways here.
    if (want.begin[g] != got.begin[g] || want.end[g] != got.end[g]) {
      return "register " + std::to_string(g);
    }
  }
  return "";
}

TEST_F(MemoDifferential, SameMatchesAndRegistersAsThePlainMatcher) {
  Generator generate(777u);
  int failures = 0;
  int matches = 0;
  int searches = 0;
  int memo_on = 0;
  for (int i = 0; i < 3000 && failures < 10; ++i) {
    // Mostly short subjects with up to four closures; some long ones (past
    // the 256 remembered positions) with up to two.
    const bool long_subject = i % 10 == 0;
    const std::string pattern = generate.pattern(long_subject ? 2 : 4, i % 4 == 0);
    if (re_compile(pattern.c_str()) != nullptr) continue;
    for (int k = 0; k < 3; ++k) {
      const std::string subject = generate.subject(long_subject ? 300 : 60);
      bool was_on = false;
      const std::string diff = compare(subject, &was_on);
      ++searches;
      matches += group_begin[0] != nullptr ? 1 : 0;
      memo_on += was_on ? 1 : 0;
      if (!diff.empty()) {
        ADD_FAILURE() << "pattern \"" << printable(pattern) << "\" subject \"" << printable(subject)
                      << "\": " << diff << " differs";
        ++failures;
      }
    }
  }
  // Both outcomes, and many searches with the memo on, or this says little.
  EXPECT_GT(matches, searches / 5);
  EXPECT_LT(matches, searches * 4 / 5);
  EXPECT_GT(memo_on, searches / 20);
}

TEST_F(MemoDifferential, WorstCaseIsBoundedAndAgrees) {
  ASSERT_EQ(re_compile("a*a*a*a*a*a*b"), nullptr);
  EXPECT_TRUE(current_program_facts().memo_applies);
  const std::string run(250, 'a');
  EXPECT_EQ(re_exec(run.c_str()), 0);  // would take hours without the memo
  EXPECT_EQ(memo_mode, kMemoOn);
  const std::string with_b = run + "b";
  EXPECT_EQ(re_exec(with_b.c_str()), 1);
  EXPECT_EQ(group_end[0] - with_b.c_str(), 251);
}

TEST_F(MemoDifferential, BackReferencesKeepThePlainMatcher) {
  ASSERT_EQ(re_compile("\\(a*\\)a*a*a*\\1b"), nullptr);
  EXPECT_FALSE(current_program_facts().memo_applies);
  const std::string subject(40, 'a');
  EXPECT_EQ(re_exec(subject.c_str()), 0);
  EXPECT_EQ(memo_mode, kMemoOff);  // the retries ran out, the memo stayed off
  ASSERT_EQ(re_compile("abc"), nullptr);
  EXPECT_FALSE(current_program_facts().memo_applies);  // no closure: nothing to remember
}

}  // namespace
}  // namespace varlok
