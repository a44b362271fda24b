// Tests for pattern/required_literal.cpp: the literal that compiled patterns
// prove, as a table; programs the matcher would stop on prove nothing.
#include "pattern/required_literal.h"

#include <gtest/gtest.h>

#include <string>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern_test_support.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;
using pattern_test::load_program;

class RequiredLiteralTest : public FreshEngine {};

std::string literal_of_program() {
  const RequiredLiteral literal = required_literal(pattern_program);
  return std::string(reinterpret_cast<const char*>(literal.text), literal.length);
}

TEST_F(RequiredLiteralTest, CompiledPatterns) {
  const struct {
    const char* pattern;
    const char* literal;
  } cases[] = {
      {"ZIP", "ZIP"},
      {".*", ""},
      {"^\"PD2:", "\"PD2:"},          // the anchor consumes nothing
      {"[QXZ][A-Z]*\\.EXE", ".EXE"},  // a class ends a run
      {"ab*c", "a"},                  // so does a closure; the first of equals
      {"a+", "a"},                    // the copy before the closure
      {"x[0-9]yz", "yz"},             // the longest run wins
      {"Z\\(I\\)P", "ZIP"},           // groups consume nothing
      {"\\<ZIP\\>$", "ZIP"},          // nor do word anchors and the end
      {"\\(a\\)x\\1yzw", "yzw"},      // a back reference ends a run
      {"a.b", "a"},
      {"[^a]*", ""},
      {"\xE1\xE2", "\xE1\xE2"},  // bytes above 127 are literal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(re_compile(c.pattern), nullptr);
    EXPECT_EQ(literal_of_program(), c.literal);
  }
}

TEST_F(RequiredLiteralTest, AProgramIsItsLiteralOnlyWithNothingElse) {
  // is_literal: the program is its literal; after_start: the same after
  // a leading "^".
  const struct {
    const char* pattern;
    bool is_literal;
    bool after_start;
  } cases[] = {
      {"ZIP", true, false},        {"Z\\(I\\)P", true, false}, {"^ZIP", false, true},
      {"^\\(Z\\)IP", false, true}, {"^Z", false, true},        {"^", false, false},
      {"^^ZIP", false, true},  // the second "^" is a character
      {"^ZIP$", false, false},     {"^Z*", false, false},      {"^Z[I]P", false, false},
      {"ZIP$", false, false},      {"Z[I]P", false, false},    {"ZIP*", false, false},
      {"Z.P", false, false},       {"\\<ZIP", false, false},   {"\\(Z\\)\\1", false, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(re_compile(c.pattern), nullptr) << c.pattern;
    EXPECT_EQ(program_is_its_literal(pattern_program), c.is_literal) << c.pattern;
    EXPECT_EQ(program_is_its_literal(pattern_program, true), c.after_start) << c.pattern;
  }
  EXPECT_NE(re_compile("[ab"), nullptr);
  EXPECT_FALSE(program_is_its_literal(pattern_program));  // the empty program
  EXPECT_FALSE(program_is_its_literal(pattern_program, true));
}

// Whether every match starts where the literal stands: the literal is the
// program's first run, with nothing that consumes a character before it.
TEST_F(RequiredLiteralTest, WhetherTheLiteralLeads) {
  const struct {
    const char* pattern;
    bool leads;
  } cases[] = {
      {",8,8[0-9][0-9],", true},  // the numeric field
      {"ZIP", true},
      {"\\<print", true},           // a zero-width test before it consumes nothing
      {"ab\\>cd.*x", true},         // nor one inside it
      {"\\(Z\\)I\\(P\\)x*", true},  // nor groups
      {"ab[0-9]ab", true},          // the first of two equal runs is the literal
      {"ab[0-9]abc", false},        // a longer run later is the literal
      {"a*,8,8", false},            // a closure before it
      {"x[0-9]ZIP", false},         // a class before it
      {".ZIP", false},
      {"^ZIP.*x", false},    // a match starts at the subject's start alone
      {"[Z]IP", false},      // a class of one member leads it
      {".*", false},         // no literal
      {"\\(a\\)\\1", true},  // a back reference after it
  };
  for (const auto& c : cases) {
    ASSERT_EQ(re_compile(c.pattern), nullptr) << c.pattern;
    EXPECT_EQ(literal_leads(pattern_program, program_facts.literal), c.leads) << c.pattern;
    EXPECT_EQ(program_facts.literal_leads, c.leads) << c.pattern;
  }
  EXPECT_NE(re_compile("[ab"), nullptr);
  EXPECT_FALSE(program_facts.literal_leads);  // the empty program
}

// A program of characters that runs to the buffer's last byte without an
// OP_END is no literal, and the test reads nothing past the buffer.
TEST_F(RequiredLiteralTest, AProgramWithoutItsEndIsNoLiteral) {
  for (bool after_start : {false, true}) {
    pattern_program[0] = after_start ? OP_BOL : OP_CHAR;
    for (std::size_t at = after_start ? 1 : 0; at + 1 < kProgramSize; at += 2) {
      pattern_program[at] = OP_CHAR;
      pattern_program[at + 1] = 'a';
    }
    pattern_program[kProgramSize - 1] = OP_CHAR;
    forget_program_facts();
    EXPECT_FALSE(program_is_its_literal(pattern_program, after_start)) << after_start;
  }
}

TEST_F(RequiredLiteralTest, FailedCompileLeavesTheEmptyProgram) {
  EXPECT_NE(re_compile("[ab"), nullptr);
  EXPECT_EQ(literal_of_program(), "");
}

// A subject skipped for want of the literal must never hide a fatal stop
// that the search would have reached: such programs prove nothing.
TEST_F(RequiredLiteralTest, ProgramsTheMatcherStopsOnProveNothing) {
  const std::vector<std::vector<unsigned char>> programs = {
      {13, OP_CHAR, 'z', OP_END},                          // unknown opcode first
      {OP_CHAR, 'z', OP_CHAR, 'y', 200, OP_END},           // and after the run
      {OP_CHAR, 'z', OP_CLOSURE, OP_BOL, OP_END, OP_END},  // bad closure operand
      {OP_CHAR, 'z', OP_GROUP_BEGIN, 10, OP_END},          // group number out of range
  };
  for (const auto& program : programs) {
    reset_pattern_engine();
    load_program(program);
    EXPECT_EQ(literal_of_program(), "");
  }
  // A buffer with no OP_END at all.
  for (std::size_t i = 0; i + 1 < kProgramSize; i += 2) {
    pattern_program[i] = OP_CHAR;
    pattern_program[i + 1] = 'a';
  }
  pattern_program[kProgramSize - 1] = OP_CHAR;
  EXPECT_EQ(literal_of_program(), "");
}

}  // namespace
}  // namespace varlok
