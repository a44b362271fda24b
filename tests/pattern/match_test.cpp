// Tests of the deciders: which match a search finds, with the whole match
// and the group registers as offsets into the subject. Each table runs
// through every decider: re_exec, with its registers; the reference
// backtracker of the tests (reference_matcher.h), which reads the pattern
// text itself; the recogniser, for the yes or no, wherever it holds the
// program (every one without a back reference); and the recogniser from the
// literal's first place (recognise_from_literal), wherever every match starts where
// the literal stands. Then, for re_exec alone:
// the register lifecycle, back references to a group still open, the
// recursion depth, and the fatal faults of a damaged program, in death
// tests.
//
//   re_compile("\\(a*\\)b\\1"); re_exec("aabaa") == 1, match [0,5), group 1 [0,2)
//
// Patterns are C++ literals, so "\\(" is a backslash and a parenthesis.
#include "pattern/match.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pattern/compile.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
#include "pattern_test_support.h"
#include "reference_matcher.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;
using pattern_test::load_program;
using pattern_test::printable;

class PatternMatch : public FreshEngine {};
class PatternMatchDeathTest : public FreshEngine {};

enum class Decider { re_exec, reference, recogniser, from_literal };

std::string name_of(Decider d) {
  switch (d) {
    case Decider::re_exec:
      return "ReExec";
    case Decider::reference:
      return "Reference";
    case Decider::from_literal:
      return "FromLiteral";
    default:
      return "Recogniser";
  }
}

void PrintTo(Decider d, std::ostream* os) {
  *os << name_of(d);
}

class MatchTables : public FreshEngine, public ::testing::WithParamInterface<Decider> {};

struct Span {
  int begin;
  int end;
};

struct MatchCase {
  std::string pattern;
  std::string subject;
  bool matched;
  Span whole;                // when matched
  std::vector<Span> groups;  // groups 1, 2, ... when matched; the rest must be null
};

constexpr Span kNone{-1, -1};

// Compiles and searches one case by re_exec and checks the result and every
// register.
void check_by_re_exec(const MatchCase& c) {
  const char* subject = c.subject.c_str();
  ASSERT_EQ(re_exec(subject), c.matched ? 1 : 0);
  EXPECT_EQ(subject_start, subject);
  EXPECT_EQ(match_depth, 0);
  if (!c.matched) {
    EXPECT_EQ(group_begin[0], nullptr);
    return;
  }
  EXPECT_EQ(group_begin[0] - subject, c.whole.begin);
  EXPECT_EQ(group_end[0] - subject, c.whole.end);
  for (int n = 1; n < kRegisterCount; ++n) {
    SCOPED_TRACE("group " + std::to_string(n));
    if (n <= static_cast<int>(c.groups.size())) {
      ASSERT_NE(group_begin[n], nullptr);
      ASSERT_NE(group_end[n], nullptr);
      EXPECT_EQ(group_begin[n] - subject, c.groups[n - 1].begin);
      EXPECT_EQ(group_end[n] - subject, c.groups[n - 1].end);
    } else {
      EXPECT_EQ(group_begin[n], nullptr);
    }
  }
}

// The same by the reference backtracker, from the pattern text.
void check_by_reference(const MatchCase& c) {
  const pattern_test::RefResult r = pattern_test::reference_search(c.pattern, c.subject);
  ASSERT_TRUE(r.parsed);
  ASSERT_EQ(r.matched, c.matched);
  if (!c.matched) return;
  EXPECT_EQ(r.begin, c.whole.begin);
  EXPECT_EQ(r.end, c.whole.end);
  ASSERT_EQ(r.groups, static_cast<int>(c.groups.size()));
  for (int n = 1; n <= r.groups; ++n) {
    SCOPED_TRACE("group " + std::to_string(n));
    EXPECT_EQ(r.group_begin[n], c.groups[n - 1].begin);
    EXPECT_EQ(r.group_end[n], c.groups[n - 1].end);
  }
}

// The yes or no by the recogniser, which holds every program without a
// back reference.
void check_by_recogniser(const MatchCase& c) {
  const bool reference = current_program_facts().has_back_reference;
  ASSERT_EQ(recogniser_holds_program(), !reference);
  if (reference) return;
  EXPECT_EQ(recognise(c.subject.c_str()), c.matched ? 1 : 0);
}

// The yes or no by the recogniser from the first place where the literal
// stands, found here byte by byte, for the programs whose every match
// starts there: told that the literal stands there, and not told.
void check_from_literal(const MatchCase& c) {
  const ProgramFacts& facts = current_program_facts();
  if (!facts.recognisable || !facts.literal_leads || facts.recogniser.words != 1) return;
  const std::string literal(reinterpret_cast<const char*>(facts.literal.text),
                            facts.literal.length);
  const char* subject = c.subject.c_str();
  const std::size_t place = std::string(subject).find(literal);  // up to the first NUL
  for (bool literal_there : {true, false}) {
    const int got = place == std::string::npos
                        ? 0
                        : recognise_from_literal(subject, subject + place, literal_there);
    EXPECT_EQ(got, c.matched ? 1 : 0) << "literal there " << literal_there;
  }
}

void check_match(const MatchCase& c, Decider decider) {
  SCOPED_TRACE(name_of(decider) + ": pattern \"" + printable(c.pattern) + "\", subject \"" +
               printable(c.subject) + "\"");
  ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
  switch (decider) {
    case Decider::re_exec:
      check_by_re_exec(c);
      break;
    case Decider::reference:
      check_by_reference(c);
      break;
    case Decider::recogniser:
      check_by_recogniser(c);
      break;
    case Decider::from_literal:
      check_from_literal(c);
      break;
  }
}

TEST_P(MatchTables, StartPositions) {
  const MatchCase cases[] = {
      {"x*", "abc", true, {0, 0}, {}},    {"x*", "", false, kNone, {}},
      {"^", "", true, {0, 0}, {}},        {"^$", "", true, {0, 0}, {}},
      {"^x*$", "", true, {0, 0}, {}},     {"^$", "abc", false, kNone, {}},
      {"$", "abc", false, kNone, {}},     {"$", "", false, kNone, {}},
      {"^ab", "xab", false, kNone, {}},   {"^ab", "abx", true, {0, 2}, {}},
      {"bc", "babc", true, {2, 4}, {}},   {"ab", "xxab", true, {2, 4}, {}},
      {"a", "", false, kNone, {}},        {"x*y", "ay", true, {1, 2}, {}},
      {"\\>", "abc", false, kNone, {}},   {"\\>", "abc ", true, {3, 3}, {}},
      {"[^a]*", "aab", true, {0, 0}, {}},
  };
  for (const MatchCase& c : cases) check_match(c, GetParam());
}

TEST_P(MatchTables, SingleCharactersAndAnchors) {
  const MatchCase cases[] = {
      {".*", "abc\n", true, {0, 4}, {}},  {"\n", "a\nb", true, {1, 2}, {}},
      {"c$", "abc", true, {2, 3}, {}},    {"c$", "abc\n", false, kNone, {}},
      {"a$", "a\n", false, kNone, {}},    {"$$", "a$", true, {1, 2}, {}},
      {"x^", "ax^", true, {1, 3}, {}},    {"a.c", "ab", false, kNone, {}},
      {".", "", false, kNone, {}},        {"[^a]", "", false, kNone, {}},
      {"a[^b]", "xa", false, kNone, {}},  {"a[^b]*", "xa", true, {1, 2}, {}},
      {"a\\$b", "a$b", true, {0, 3}, {}}, {"\\", "a\\b", true, {1, 2}, {}},
      {"x\\", "ax\\", true, {1, 3}, {}},
  };
  for (const MatchCase& c : cases) check_match(c, GetParam());
}

TEST_P(MatchTables, EightBitCharacters) {
  const MatchCase cases[] = {
      {"[a]", "\xE1", true, {0, 1}, {}},
      {"a", "\xE1", false, kNone, {}},
      {"\xE1", "a\xE1", true, {1, 2}, {}},
      {"[^a]",
       "\xE1"
       "b",
       true,
       {1, 2},
       {}},
      {"[a]*",
       "a\xE1"
       "ab",
       true,
       {0, 3},
       {}},
      {"\xE1*",
       "\xE1\xE1"
       "a",
       true,
       {0, 2},
       {}},
      {"\\<b",
       "\xE1"
       "b",
       false,
       kNone,
       {}},
      {"\\<\xE1", "x \xE1", true, {2, 3}, {}},
      {"a\\>", "a\xE1", false, kNone, {}},
      // 0x80 sets the bit of code 0, but no class matches the terminator.
      {"a[\x80]", "a", false, kNone, {}},
      {"a[\x80]", "a\x80", true, {0, 2}, {}},
  };
  for (const MatchCase& c : cases) check_match(c, GetParam());
}

TEST_P(MatchTables, WordAnchors) {
  const MatchCase cases[] = {
      {"\\<the", "the", true, {0, 3}, {}},  {"\\<the", "other the", true, {6, 9}, {}},
      {"the\\>", "xthe", true, {1, 4}, {}}, {"the\\>", "them", false, kNone, {}},
      {"\\<x", "_x x", true, {3, 4}, {}},   {"\\<the\\>", "then, the.", true, {6, 9}, {}},
      {"\\>\\<", "a b", false, kNone, {}},
  };
  for (const MatchCase& c : cases) check_match(c, GetParam());
}

TEST_P(MatchTables, ClosuresLongestFirst) {
  const MatchCase cases[] = {
      {"a*ab", "aaab", true, {0, 4}, {}},
      {"[a-c]*c", "abcabc x", true, {0, 6}, {}},
      {"b+", "abbbc", true, {1, 4}, {}},
      {"x*y", "xxy", true, {0, 3}, {}},
      {"a.*b", "xaxbxbx", true, {1, 6}, {}},
      {"^.*$", "abc", true, {0, 3}, {}},
      {"[^ ]* ", "ab cd ", true, {0, 3}, {}},
      // The earlier closure keeps its longest run; the later one gives back.
      {"\\(a*\\)\\(a*\\)", "aa", true, {0, 2}, {{0, 2}, {2, 2}}},
      {"\\(a*\\)\\([ab]*\\)b", "aabab", true, {0, 5}, {{0, 2}, {2, 4}}},
      {"\\(.*\\)\\(.*\\)x", "axbx", true, {0, 4}, {{0, 3}, {3, 3}}},
  };
  for (const MatchCase& c : cases) check_match(c, GetParam());
}

TEST_P(MatchTables, GroupsAndBackReferences) {
  const MatchCase cases[] = {
      {"\\(a*\\)b\\1", "aabaa", true, {0, 5}, {{0, 2}}},
      {"\\(a*\\)x\\1", "x", true, {0, 1}, {{0, 0}}},
      {"\\(a\\)\\(b\\)\\2\\1", "abba", true, {0, 4}, {{0, 1}, {1, 2}}},
      {"\\(ab\\)\\1", "abac", false, kNone, {}},
      {"\\(ab\\)\\1", "xababy", true, {1, 5}, {{1, 3}}},
      {"\\(a\\)\\1", "a", false, kNone, {}},
      {"x\\(a*\\)\\1y", "xaaaay", true, {0, 6}, {{1, 3}}},
      {"\\(\\(a\\)b\\)\\2", "aba", true, {0, 3}, {{0, 2}, {0, 1}}},
      {"\\(\xE1\\)\\1",
       "\xE1"
       "a\xE1\xE1",
       true,
       {2, 4},
       {{2, 3}}},
      {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)\\9",
       "abcdefghii",
       true,
       {0, 10},
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}},
  };
  for (const MatchCase& c : cases) check_match(c, GetParam());
}

// Programs whose every match starts where their literal stands: the match
// at a later place than the first, at overlapping places, at the subject's
// end, and zero-width tests before and after the literal that look at the
// bytes around the place.
TEST_P(MatchTables, MatchesThatStartWhereTheLiteralStands) {
  const MatchCase cases[] = {
      {",8,8[0-9][0-9],", "x,8,8a,8,812,", true, {6, 13}, {}},  // the second place
      {",8,8[0-9][0-9],", ",8,8,8,812,", true, {4, 11}, {}},    // overlapping places
      {",8,8[0-9][0-9],", ",8,8,8,81,2,", false, kNone, {}},
      {"aa[0-9]", "aaa1", true, {1, 4}, {}},
      {"aab", "aaab", true, {1, 4}, {}},
      {"ab*c", "abbabbbc", true, {3, 8}, {}},
      {"ab.*z$", "xab", false, kNone, {}},  // the literal at the end
      {"ab*", "xa", true, {1, 2}, {}},
      {"\\<print", "reprint print", true, {8, 13}, {}},  // the byte before the place
      {"\\<print", "print", true, {0, 5}, {}},           // the place at the start
      {"\\<print", "_print", false, kNone, {}},
      {"print\\>", "printer print", true, {8, 13}, {}},  // and the byte after
      {"print\\>", "printer", false, kNone, {}},
      {"ab$", "abab", true, {2, 4}, {}},
      {"ab$", "ab\n", false, kNone, {}},
      {"ab\\>c", "ab c", false, kNone, {}},  // a test inside the literal never holds
      {"ab[0-9]", "xab", false, kNone, {}},
  };
  for (const MatchCase& c : cases) {
    check_match(c, GetParam());
    EXPECT_TRUE(program_facts.literal_leads) << c.pattern;  // each one is decided from its place
  }
}

// A reference to an enclosing group that is still open matches the text that
// group has matched so far, from its begin up to the reference.
TEST_P(MatchTables, ReferenceToAnOpenGroupMatchesItsTextSoFar) {
  const MatchCase cases[] = {
      {"\\(a\\(b\\1\\)\\)", "abab", true, {0, 4}, {{0, 4}, {1, 4}}},
      {"\\(a\\(b\\1\\)\\)", "xabab", true, {1, 5}, {{1, 5}, {2, 5}}},
      {"\\(a\\(b\\1\\)\\)", "ab", false, kNone, {}},
      {"\\(a\\(b\\1\\)\\)", "aba", false, kNone, {}},
      {"\\(a*\\(b\\1\\)\\)", "aabaab", true, {0, 6}, {{0, 6}, {2, 6}}},
      {"\\(a\\(b\\)\\(c\\1\\)\\)", "abcabc", true, {0, 6}, {{0, 6}, {1, 2}, {2, 6}}},
  };
  for (const MatchCase& c : cases) check_match(c, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Deciders, MatchTables,
                         ::testing::Values(Decider::re_exec, Decider::reference,
                                           Decider::recogniser, Decider::from_literal),
                         [](const ::testing::TestParamInfo<Decider>& info) {
                           return name_of(info.param);
                         });

TEST_F(PatternMatch, ReferenceToAnOpenGroupIgnoresAStaleEnd) {
  ASSERT_EQ(re_compile("\\(a\\(b\\1\\)\\)"), nullptr);
  const char subject[] = "abab";
  group_end[1] = subject + 1;  // as if an earlier search had left [0,1) "a"
  ASSERT_EQ(re_exec(subject), 1);
  EXPECT_EQ(group_end[0] - subject, 4);
}

TEST_F(PatternMatch, EmptyProgramMatchesNothing) {
  EXPECT_EQ(re_exec("abc"), 0);  // nothing compiled yet
  EXPECT_EQ(re_exec(""), 0);
  ASSERT_EQ(re_compile("abc"), nullptr);
  ASSERT_EQ(re_exec("abc"), 1);
  ASSERT_NE(re_compile("abc\\)"), nullptr);
  EXPECT_EQ(re_exec("abc"), 0);
  EXPECT_EQ(group_begin[0], nullptr);
}

TEST_F(PatternMatch, SearchClearsTheBeginRegistersOnly) {
  ASSERT_EQ(re_compile("\\(a\\)\\(b\\)x"), nullptr);
  const char first[] = "abx";
  ASSERT_EQ(re_exec(first), 1);
  ASSERT_EQ(re_compile("\\(a\\)y"), nullptr);
  const char second[] = "ay";
  ASSERT_EQ(re_exec(second), 1);
  EXPECT_EQ(group_begin[1], second);
  EXPECT_EQ(group_begin[2], nullptr);  // not tagged by this program
  EXPECT_EQ(group_end[2], first + 2);  // an end register no attempt reached keeps its value
  EXPECT_EQ(re_exec("zz"), 0);
  EXPECT_EQ(group_begin[0], nullptr);
}

TEST_F(PatternMatch, MatchAtRunsFromAnyInstruction) {
  ASSERT_EQ(re_compile("[ab]*c"), nullptr);
  const char subject[] = "abacx";
  subject_start = subject;
  EXPECT_EQ(match_at(subject, pattern_program), subject + 4);
  EXPECT_EQ(match_at(subject + 2, pattern_program), subject + 4);
  EXPECT_EQ(match_at(subject + 4, pattern_program), nullptr);
  // The closure's operand and its OP_END form a one-instruction program.
  EXPECT_EQ(match_at(subject, pattern_program + 1), subject + 1);
  EXPECT_EQ(match_at(subject + 3, pattern_program + 1), nullptr);
}

TEST_F(PatternMatch, RecursionDepthIsClosuresPlusOne) {
  std::string hundred_closures;
  for (int i = 0; i < 100; ++i) hundred_closures += "a*";
  const struct {
    std::string pattern;
    const char* subject;
    int peak;
  } cases[] = {
      {"abc", "xabc", 1},          {"a*", "b", 2},
      {"a*b*c*", "aaabbbccc", 4},  {"[ab]*[bc]*x", "abcabc", 3},
      {"\\(a*\\)\\1b*", "aab", 3}, {hundred_closures + "b", "b", 101},
      {".*.*.*", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    re_exec(c.subject);
    EXPECT_EQ(match_depth_peak, c.peak);
    EXPECT_EQ(match_depth, 0);
  }
}

// Runs a raw program on a subject in a child process that exits 0 when
// re_exec returns 0 and 2 when it returns 1.
void search_and_exit(const char* subject) {
  std::exit(re_exec(subject) == 0 ? 0 : 2);
}

struct FatalCase {
  std::vector<unsigned char> program;
  const char* subject;
  const char* stderr_regex;  // empty: the search must end normally with 0
};

TEST_F(PatternMatchDeathTest, DamagedProgramsEndTheRunOnlyWhenReached) {
  const FatalCase cases[] = {
      {{13}, "a", "^re_exec: bad dfa\\. \\[opcode 15\\]\n$"},
      {{255}, "a", "^re_exec: bad dfa\\. \\[opcode 377\\]\n$"},
      {{OP_CLOSURE, OP_BOL, OP_END, OP_END}, "a", "^closure: bad dfa\\. \\[opcode 5\\]\n$"},
      {{OP_CLOSURE, OP_END, OP_END}, "a", "^closure: bad dfa\\. \\[opcode 0\\]\n$"},
      {{OP_CLOSURE, OP_CLOSURE, OP_END}, "a", "^closure: bad dfa\\. \\[opcode 14\\]\n$"},
      {{OP_CHAR, 'a', 13}, "xa", "^re_exec: bad dfa\\. \\[opcode 15\\]\n$"},
      {{OP_CLOSURE, OP_CHAR, 'a', OP_END, 200}, "b", "^re_exec: bad dfa\\. \\[opcode 310\\]\n$"},
      // A group number outside 1-9 would index past the registers.
      {{OP_GROUP_BEGIN, 10, OP_END}, "a", "^re_exec: bad dfa\\. \\[opcode 7\\]\n$"},
      {{OP_GROUP_END, 0, OP_END}, "a", "^re_exec: bad dfa\\. \\[opcode 10\\]\n$"},
      {{OP_BACKREF, 12, OP_END}, "a", "^re_exec: bad dfa\\. \\[opcode 13\\]\n$"},
      // Not reached: the run goes on.
      {{13}, "", ""},
      {{OP_CLOSURE, OP_BOL, OP_END, OP_END}, "", ""},
      {{OP_CHAR, 'x', 13}, "abc", ""},
      {{OP_BOL, OP_CHAR, 'x', 13}, "abc", ""},
      {{OP_CHAR, 'a', OP_CHAR, 'x', 255}, "abab", ""},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.program[0]) + " on \"" + c.subject + "\"");
    reset_pattern_engine();
    load_program(c.program);
    if (c.stderr_regex[0] != '\0') {
      EXPECT_EXIT(search_and_exit(c.subject), ::testing::ExitedWithCode(1), c.stderr_regex);
    } else {
      EXPECT_EXIT(search_and_exit(c.subject), ::testing::ExitedWithCode(0), "^$");
    }
  }
}

void write_marker() {
  std::fputs("atexit handler ran\n", stderr);
}

TEST_F(PatternMatchDeathTest, FatalFaultExitsThroughTheNormalExitPath) {
  load_program({OP_CLOSURE, OP_BOL, OP_END, OP_END});
  EXPECT_EXIT(
      {
        std::atexit(write_marker);
        re_exec("a");
      },
      ::testing::ExitedWithCode(1), "^closure: bad dfa\\. \\[opcode 5\\]\natexit handler ran\n$");
}

TEST_F(PatternMatchDeathTest, ReFatalFormat) {
  EXPECT_EXIT(re_fatal("message text", 8), ::testing::ExitedWithCode(1),
              "^message text \\[opcode 10\\]\n$");
}

}  // namespace
}  // namespace varlok
