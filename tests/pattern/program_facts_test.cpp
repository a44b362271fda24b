// Tests for pattern/program_facts.cpp: the facts a compile derives, and the
// facts of a program written by hand, derived when it first runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern/required_literal.h"
#include "pattern_test_support.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;
using pattern_test::load_program;

class ProgramFactsTest : public FreshEngine {};

TEST_F(ProgramFactsTest, ACompileDerivesThem) {
  const struct {
    const char* pattern;
    bool recognisable;
    const char* literal;
  } cases[] = {
      {"a*b*c", true, "c"},
      {"abc", true, "abc"},
      {"\\(a\\)\\1", false, "a"},
      {".*", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(re_compile(c.pattern), nullptr);
    ASSERT_TRUE(program_facts.current);
    EXPECT_TRUE(program_facts.valid);
    EXPECT_EQ(program_facts.recognisable, c.recognisable);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program_facts.literal.text),
                          program_facts.literal.length),
              c.literal);
  }
  EXPECT_NE(re_compile("[ab"), nullptr);  // the empty program
  EXPECT_TRUE(program_facts.current);
  EXPECT_FALSE(program_facts.recognisable);
}

// The states a leading literal leaves live once read from its place: the
// state after it, and one for each start inside it that its own beginning
// overlaps; none where a zero-width test stands in or before it, or the
// program takes more than one word of states.
TEST_F(ProgramFactsTest, TheStatesALeadingLiteralLeavesLive) {
  const struct {
    std::string pattern;
    std::uint64_t states;
  } cases[] = {
      {",8,8[0-9]", 1u << 4 | 1u << 2},  // ",8" begins it and ends it
      {"aab", 1u << 3},
      {"aba", 1u << 3 | 1u << 1},
      {"aaa*", 1u << 2 | 1u << 1},
      {"\\(Z\\)IP.*x", 1u << 3},  // groups take no state
      {"\\<print", 0},
      {"ab\\>cd", 0},
      {"ZIP\\>", 1u << 3},  // a test after it is the pass's to take
      {"a*,8,8", 0},
      {"ZIP" + std::string(61, '.'), 0},  // two words of states
      {"\\(Z\\)\\1", 0},                  // the backtracker's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    EXPECT_EQ(program_facts.literal_states, c.states);
  }
}

// A reference inside an enclosing group that is still open matches the
// group's text so far; after the group it matches the group's whole text.
TEST_F(ProgramFactsTest, WhetherAReferenceStandsInsideItsOpenGroup) {
  // 07 01 01 61 07 02 01 62 0B 01 08 02 08 01 00: the reference at offset 8.
  ASSERT_EQ(re_compile("\\(a\\(b\\1\\)\\)"), nullptr);
  EXPECT_EQ(program_facts.reference_in_open_group[8], 1);
  EXPECT_EQ(re_exec("xabab"), 1);  // "a", "b", then "ab" once more
  EXPECT_EQ(group_end[0] - group_begin[0], 4);
  EXPECT_EQ(re_exec("xaba"), 0);
  // 07 01 01 61 08 01 0B 01 00: the reference at offset 6.
  ASSERT_EQ(re_compile("\\(a\\)\\1"), nullptr);
  EXPECT_EQ(program_facts.reference_in_open_group[6], 0);
}

// A program written into the buffer by hand runs by its own facts, not by
// those of the program compiled before it.
TEST_F(ProgramFactsTest, AHandWrittenProgramGetsItsOwnFacts) {
  ASSERT_EQ(re_compile("a*a*a*a*a*a*b"), nullptr);
  // 07 01 0C 01 61 00 08 01 0B 01 00 ("\(a*\)\1") written over it.
  load_program({OP_GROUP_BEGIN, 1, OP_CLOSURE, OP_CHAR, 'a', OP_END, OP_GROUP_END, 1, OP_BACKREF, 1,
                OP_END});
  EXPECT_FALSE(program_facts.current);
  const std::string subject(300, 'a');
  EXPECT_EQ(re_exec(subject.c_str()), 1);
  EXPECT_TRUE(program_facts.current);
  EXPECT_FALSE(program_facts.recognisable);
  EXPECT_TRUE(program_facts.has_back_reference);
  EXPECT_EQ(group_end[1] - group_begin[1], 150);
}

}  // namespace
}  // namespace varlok
