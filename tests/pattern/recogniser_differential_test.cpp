// Differential test of the recogniser (pattern/recogniser.cpp) against the
// plain backtracker (re_exec): generated patterns of every form the
// compiler emits, with and without folding, on generated subjects full of
// word edges, bytes 128-255, newlines, NULs and 255-byte pieces; and
// hand-written programs the compiler never emits. The recogniser reads the
// subject through the fold map; the backtracker searches a folded copy, as
// line selection's plain path does.
//
//   "\\<b[a-z]*\\>" on "ab bc": both say 1
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
#include "pattern/start_pairs.h"
#include "pattern/step_cache.h"
#include "pattern_test_support.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;
using pattern_test::load_program;
using pattern_test::printable;

class RecogniserDifferential : public FreshEngine {};

const std::array<unsigned char, 256> kFoldMap = [] {
  std::array<unsigned char, 256> map{};
  for (unsigned b = 0; b < 256; ++b) {
    map[b] = static_cast<unsigned char>(fold_char(static_cast<char>(b)));
  }
  return map;
}();

// Every kind of one-character item the compiler emits: literals of all
// eight bits, the newline, "^" and "$" as literals inside the pattern,
// classes plain, negated, with ranges and with high bytes.
constexpr const char* kAtoms[] = {"a",      "b",      "A",    "Z",  ".",          "[ab]",   "[^b]",
                                  "[a-cX]", "[^a-z]", "_",    " ",  "\xE1",       "[\xE1]", "\\.",
                                  "$",      "^",      "[^ ]", "\n", "[\x80-\x9F]"};

class Generator {
 public:
  explicit Generator(unsigned seed) : r_(seed) {}

  // At most max_closures closures, so that the plain backtracker stays
  // quick on long subjects; no back references, which the recogniser
  // leaves to the backtracker.
  std::string pattern(int max_closures) {
    return pattern_test::generated_pattern(r_, kAtoms, max_closures, false);
  }

  // Up to max_length bytes, NULs and all; the search sees them up to the
  // first NUL.
  std::string subject(int max_length) {
    std::string s;
    const int length = r_.below(max_length + 1);
    const bool run = r_.percent(40);
    for (int i = 0; i < length; ++i) {
      if (run && r_.percent(85)) {
        s += 'a';
      } else if (r_.percent(5)) {
        s += static_cast<char>(128 + r_.below(128));
      } else {
        s += r_.pick({"a", "b", "A", "B", "Z", "x", " ", "_", "-", ".", "\n", "\xE1", "\x80", "9",
                      "$", "^"})[0];
      }
    }
    if (r_.percent(3)) s.insert(s.begin() + r_.below(static_cast<int>(s.size()) + 1), '\0');
    return s;
  }

 private:
  pattern_test::RandomPicks r_;
};

// The recogniser's answer on the subject, and the plain backtracker's on
// the subject folded as fold says; "" when they agree. Also, for a match,
// that the subject holds one of the program's start pairs when it has them.
std::string compare(const std::string& subject, bool fold) {
  std::string searched = subject;
  if (fold) fold_case(searched.data());
  const int want = re_exec(searched.c_str());
  const int got = recognise(subject.c_str());
  std::string diff;
  if (want != got) diff = "plain " + std::to_string(want) + ", recogniser " + std::to_string(got);
  const StartPairs& pairs = current_program_facts().start_pairs;
  if (want != 0 && pairs.active) {
    // A copy of its own size, so that the sanitizer build catches a read
    // past it.
    const std::size_t searched = std::strlen(subject.c_str());
    const std::unique_ptr<char[]> copy(new char[searched + 1]);
    std::memcpy(copy.get(), subject.c_str(), searched + 1);
    const char* const searched_end = copy.get() + searched;
    if (find_start_pair(pairs, copy.get(), searched_end) == searched_end) {
      diff += " a match without a start pair";
    }
  }
  return diff;
}

TEST_F(RecogniserDifferential, AgreesWithThePlainBacktrackerOnGeneratedPrograms) {
  Generator generate(4242u);
  int failures = 0;
  int matches = 0;
  int searches = 0;
  int with_pairs = 0;
  for (int i = 0; i < 4000 && failures < 10; ++i) {
    const bool fold = i % 2 == 1;
    const bool long_subject = i % 8 == 0;
    std::string pattern = generate.pattern(long_subject ? 2 : 3);
    if (fold) fold_case(pattern.data());
    if (re_compile(pattern.c_str()) != nullptr) continue;
    set_recogniser_byte_map(fold ? kFoldMap.data() : nullptr);
    ASSERT_TRUE(recogniser_holds_program()) << printable(pattern);
    with_pairs += current_program_facts().start_pairs.active ? 1 : 0;
    for (int k = 0; k < 4; ++k) {
      const std::string subject = generate.subject(long_subject ? 255 : 40);
      const std::string diff = compare(subject, fold);
      ++searches;
      matches += re_exec(subject.c_str());
      if (!diff.empty()) {
        ADD_FAILURE() << "pattern \"" << printable(pattern) << "\" fold " << fold << " subject \""
                      << printable(subject) << "\": " << diff;
        ++failures;
      }
    }
  }
  // Both answers, often, or this says little.
  EXPECT_GT(matches, searches / 10);
  EXPECT_LT(matches, searches * 9 / 10);
  // And programs with start pairs among them, for their check.
  EXPECT_GT(with_pairs, 200);
}

// The rules that decide an answer, each at its edge.
TEST_F(RecogniserDifferential, EdgeCasesAgree) {
  const char* patterns[] = {"x*", "^", "^$", "$", "c$", "^ab", "a.c", "a[^b]", "[a]", "a", "\\<the",
                            "the\\>", "\\>", "\\<x", "\\<b", ".*", "\\(^a\\)", "a\\<", "\\>a",
                            "[\x80]", "\xE1", "[acegikm]x",
                            // A run of one byte that keeps the live states as they are.
                            "b*$", "a*a*a*b", "x*a*$"};
  const std::string subjects[] = {"",
                                  "abc",
                                  "abc\n",
                                  "xab",
                                  "ab",
                                  "xa",
                                  "\xE1",
                                  "the",
                                  "xthe",
                                  "them",
                                  "abc ",
                                  "_x x",
                                  "\xE1"
                                  "b",
                                  "a",
                                  "\n",
                                  "^a",
                                  std::string(255, 'a') + "c",
                                  "aaa",
                                  "aaab",
                                  "baaa",
                                  std::string(200, 'b') + "mx" + std::string(40, 'b') + "\n"};
  for (const bool fold : {false, true}) {
    for (const char* p : patterns) {
      std::string pattern = p;
      if (fold) fold_case(pattern.data());
      ASSERT_EQ(re_compile(pattern.c_str()), nullptr) << printable(pattern);
      set_recogniser_byte_map(fold ? kFoldMap.data() : nullptr);
      ASSERT_TRUE(recogniser_holds_program()) << printable(pattern);
      for (const std::string& subject : subjects) {
        EXPECT_EQ(compare(subject, fold), "")
            << "pattern \"" << printable(pattern) << "\" subject \"" << printable(subject) << "\"";
      }
    }
  }
}

// Folding lives in the byte map: "zip" finds "ZIP" only through the fold
// map, and a capital in the program never matches a folded line.
TEST_F(RecogniserDifferential, FoldingGoesThroughTheByteMap) {
  ASSERT_EQ(re_compile("zip"), nullptr);
  EXPECT_EQ(recognise("PK.ZIP"), 0);
  set_recogniser_byte_map(kFoldMap.data());
  EXPECT_EQ(recognise("PK.ZIP"), 1);
  EXPECT_EQ(recognise("PK.Z1P"), 0);
  ASSERT_EQ(re_compile("Zip"), nullptr);  // the map is kept over compiles
  EXPECT_EQ(recognise("Zip"), 0);
  set_recogniser_byte_map(nullptr);
  EXPECT_EQ(recognise("Zip"), 1);
}

// Programs the compiler never writes: zero-width tests where it never puts
// them run by the same rules; programs the matcher stops on, with a back
// reference, or longer than a word of states stay with the backtracker.
TEST_F(RecogniserDifferential, HandWrittenPrograms) {
  const struct {
    std::vector<unsigned char> program;
    bool held;
  } cases[] = {
      {{OP_CHAR, 'a', OP_BOL, OP_END}, true},
      {{OP_GROUP_BEGIN, 1, OP_BOL, OP_CHAR, 'a', OP_GROUP_END, 1, OP_END}, true},
      {{OP_EOL, OP_CHAR, 'a', OP_END}, true},
      {{OP_CLOSURE, OP_ANY, OP_END, OP_EOL, OP_EOL, OP_END}, true},
      {{OP_WORD_END, OP_WORD_BEGIN, OP_ANY, OP_END}, true},
      {{OP_CHAR, 0, OP_END}, true},
      {{OP_CLOSURE, OP_CHAR, 0, OP_END, OP_END}, true},
      {{OP_END, OP_CHAR, 'a', OP_END}, false},        // the empty program
      {{OP_CHAR, 'a', 13, OP_END}, false},            // an unknown opcode
      {{OP_CLOSURE, OP_BOL, OP_END, OP_END}, false},  // a bad closure operand
      {{OP_GROUP_BEGIN, 10, OP_CHAR, 'a', OP_END}, false},
      {{OP_GROUP_BEGIN, 1, OP_CHAR, 'a', OP_GROUP_END, 1, OP_BACKREF, 1, OP_END}, false},
  };
  const std::string subjects[] = {"", "a", "ab", "ba", "a b", "\n", "xa"};
  for (const auto& c : cases) {
    reset_pattern_engine();
    load_program(c.program);
    EXPECT_EQ(recogniser_holds_program(), c.held);
    if (!c.held) continue;
    for (const std::string& subject : subjects) {
      EXPECT_EQ(compare(subject, false), "") << "subject \"" << printable(subject) << "\"";
    }
  }
}

// A program of more than 63 instructions besides groups takes several words
// of states. At each word edge the states that move on cross it: a byte's
// step from the top of one word into the next, and a run of passable states
// (closures, word tests) carried through it. Each case puts one of these at
// the edge of word 1 (states 63 and 64) and of word 2, with subjects that
// match and that miss by one byte; the backtracker gives the answer.
TEST_F(RecogniserDifferential, ProgramsOfSeveralWordsAgreeAtTheWordEdges) {
  const auto a = [](int n) { return std::string(static_cast<std::size_t>(n), 'a'); };
  const struct {
    std::string pattern;
    unsigned words;
  } cases[] = {
      {a(63) + "b", 2},                      // OP_END is state 64
      {a(64) + "b", 2},                      // a step from state 63 to 64
      {"\\(" + a(62) + "\\)b", 1},           // groups take no state
      {a(62) + "x*y*z*b", 2},                // closures 62 to 64: a carry over the edge
      {a(63) + "x*b", 2},                    // a closure as state 63
      {a(64) + "x*b", 2},                    // and as state 64
      {a(61) + "\\>x*\\<" + a(3), 2},        // tests and a closure across it
      {a(124) + "x*y*b", 2},                 // a carry to the top of word 1
      {a(126) + "x*y*b", 4},                 // and over into word 2
      {a(60) + "[ab]*" + a(70) + "b*$", 4},  // a stay on either side
      {a(200) + "a*" + a(100) + "b", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    ASSERT_TRUE(recogniser_holds_program());
    EXPECT_EQ(current_program_facts().recogniser.words, c.words);
    const std::string subjects[] = {a(300) + "b",
                                    a(63) + "b",
                                    a(64) + "b",
                                    a(65) + "b",
                                    a(127) + "b",
                                    a(128) + "b",
                                    a(62) + "xyzb",
                                    a(63) + "xb",
                                    a(131) + "b",
                                    a(61) + " " + a(3),
                                    a(61) + "x" + a(3),
                                    a(130) + "bb",
                                    a(120) + "b" + a(20) + "b"};
    for (const std::string& subject : subjects) {
      EXPECT_EQ(compare(subject, false), "") << "subject \"" << printable(subject) << "\"";
    }
  }
}

// Generated programs of 60 to 400 instructions, up to the buffer's limit:
// mostly "a" and items that take it, a few closures and word tests, on
// subjects that are mostly runs of "a" with a little noise, so that both
// answers come up.
TEST_F(RecogniserDifferential, LongProgramsAgreeWithTheBacktracker) {
  pattern_test::RandomPicks r(1963u);
  int matches = 0;
  int searches = 0;
  int several_words = 0;
  int failures = 0;
  for (int i = 0; i < 300 && failures < 10; ++i) {
    std::string pattern;
    const int items = 60 + r.below(241);
    int closures = 0;
    int groups = 0;
    for (int k = 0; k < items; ++k) {
      const int roll = r.below(100);
      if (roll < 82) {
        pattern += 'a';
      } else if (roll < 88) {
        pattern += r.pick({".", "[ab]", "[^x]", "[a-c]"});
      } else if (roll < 96 && closures < 3) {
        // One closure that takes the run of "a", the others over bytes
        // seldom there, so that the backtracker's retries stay few.
        pattern += closures == 0 ? r.pick({"a*", "[ab]*", ".*", "b*"}) : r.pick({"b*", "x*"});
        ++closures;
      } else if (groups < 9) {
        pattern += "\\(a\\)";
        ++groups;
      }
    }
    // A word test in a run of "a" never holds; at the ends it may.
    if (r.percent(20)) pattern = "\\<" + pattern;
    if (r.percent(20)) pattern = "^" + pattern;
    if (r.percent(20)) pattern += "\\>";
    if (r.percent(30)) pattern += '$';
    if (re_compile(pattern.c_str()) != nullptr) continue;  // past the buffer
    ASSERT_TRUE(recogniser_holds_program()) << pattern;
    several_words += current_program_facts().recogniser.words > 1 ? 1 : 0;
    for (int k = 0; k < 4; ++k) {
      std::string subject(static_cast<std::size_t>(items - 5 + r.below(40)), 'a');
      const int noise = r.percent(50) ? 0 : 1 + r.below(2);
      for (int n = 0; n < noise; ++n) {
        subject[static_cast<std::size_t>(r.below(static_cast<int>(subject.size())))] =
            r.pick({"b", " ", "x", "\n"})[0];
      }
      if (subject.size() > 255) subject.resize(255);
      ++searches;
      matches += re_exec(subject.c_str());
      // Through the step cache, and then through the plain pass over the
      // words that a program takes once it gives the cache up.
      const RecogniserTables& t = current_program_facts().recogniser;
      for (const bool plain : {false, true}) {
        if (plain) {
          if (t.words == 1) continue;  // no cache: one word has a pass of its own
          lay_out_step_cache(t.words, t.classes);
          recogniser_cache.given_up = true;
        }
        const std::string diff = compare(subject, false);
        if (!diff.empty()) {
          ADD_FAILURE() << "pattern \"" << pattern << "\" plain " << plain << " subject \""
                        << printable(subject) << "\": " << diff;
          ++failures;
        }
      }
    }
  }
  EXPECT_GT(several_words, 200);
  EXPECT_GT(matches, searches / 10);
  EXPECT_LT(matches, searches * 9 / 10);
}

// The step cache of a program of several words, as it fills: each case
// runs its subjects through the recogniser four times over, the later rounds
// through the steps the first learned, and every answer is the
// backtracker's. A program whose lines need more entries than the cache
// holds (a live set that grows by one state a byte for 900 bytes and more)
// empties it again and again and gives it up, and still answers right
// through the plain pass; one whose entries fit never fills it.
TEST_F(RecogniserDifferential, TheStepCacheAgreesAsItFillsAndWhenGivenUp) {
  const auto times = [](const std::string& text, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += text;
    return all;
  };
  const struct {
    std::string pattern;
    unsigned words;
    std::vector<std::string> subjects;
    bool fills;
  } cases[] = {
      // 902 states, 16 words; every line of 900 bytes or more learns 900 sets.
      {times(".", 900) + "b",
       16,
       {times("a", 2000), times("a", 900) + "b", times("a", 899) + "b", "b"},
       true},
      // 1024 states, the most a program holds.
      {times(".", 1023), 16, {times("x", 1022), times("x", 1023), times("y", 1030), ""}, true},
      // Word tests and anchors, whose context is part of each entry.
      {"\\<" + times("a", 70) + "\\>",
       2,
       {times("a", 70), "x" + times("a", 70), times("a", 70) + " b", " " + times("a", 70) + "_",
        " " + times("a", 70) + " "},
       false},
      // Closures taken zero times up to "$": a start at the terminator
      // would match, and there is none; led by "^", the empty subject matches.
      {times("x*", 70) + "$", 2, {"ab", "abx", "xx", "xxa", "a xx", ""}, false},
      {"^" + times("x*", 70) + "$", 2, {"", "xx", "xa", "ax"}, false},
      {"^" + times("[ab]*x", 40) + "$",
       2,
       {times("x", 40), times("abx", 40), times("abx", 40) + "a", "a" + times("x", 39), ""},
       false},
      {times("\\<[a-z]*\\> ", 40) + "z",
       4,
       {times("ab ", 40) + "z", times("ab ", 39) + "z", times("ab  ", 40) + "z",
        times("a_ ", 41) + "z", times(" ", 40) + "z"},
       false},
      {times("ab*", 150) + "c",
       8,
       {times("a", 150) + "c", times("abb", 150) + "c", times("ab", 149) + "c",
        "x" + times("ab", 150) + "bc"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern.substr(0, 40));
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    ASSERT_TRUE(recogniser_holds_program());
    ASSERT_EQ(current_program_facts().recogniser.words, c.words);
    for (int round = 0; round < 4; ++round) {
      for (const std::string& subject : c.subjects) {
        EXPECT_EQ(compare(subject, false), "")
            << "round " << round << " subject \"" << printable(subject.substr(0, 60)) << "\"";
      }
    }
    EXPECT_EQ(recogniser_cache.fills > 0, c.fills);
    EXPECT_EQ(recogniser_cache.given_up, c.fills);
    // A compile, of the same pattern even, lays the cache out again.
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    EXPECT_FALSE(recogniser_cache.ready);
    EXPECT_FALSE(recogniser_cache.given_up);
  }
}

// A step learned when the cache is full empties it first, and the set the
// step leads to becomes the first entry after the fixed ones, whose row the
// pass may have been reading from: that step is no step back to the same
// entry, and the bytes after it that equal its byte are taken one by one.
// "a", as many "." as a program holds, "b": the first line "a" makes {1} that entry; lines of "a"
// grow the live set by one state a line until the cache is exactly full;
// then "a" and a run of "b" steps from {1} on "b" to {2}, a set the cache
// has no room for, and it fills right there.
TEST_F(RecogniserDifferential, AStepThatFillsTheCacheCrossesNoRun) {
  // As many as the program buffer holds beside OP_CHAR "a", OP_CHAR "b" and OP_END.
  const std::size_t dots = kProgramSize - 5;
  const std::string pattern = "a" + std::string(dots, '.') + "b";
  ASSERT_EQ(re_compile(pattern.c_str()), nullptr);
  ASSERT_TRUE(recogniser_holds_program());
  ASSERT_GT(current_program_facts().recogniser.words, 1u);
  const auto text = [](std::size_t n, char c) { return std::string(n, c); };
  // After the "a": the run of "b" the cache fills on, and what follows it.
  const struct {
    std::string after;
    int want;
  } cases[] = {
      {text(dots + 1, 'b'), 1},
      {text(dots, 'b'), 0},
      {"bb" + text(dots - 2, 'x') + "b", 1},
      // Two "b" of the run passed over would make this a match.
      {"bbb" + text(dots - 1, 'x') + "b", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.after.substr(0, 4)) + " " + std::to_string(c.after.size()));
    ASSERT_EQ(re_compile(pattern.c_str()), nullptr);  // a cache laid out afresh
    EXPECT_EQ(compare("a", false), "");
    const StepCache& k = recogniser_cache;
    ASSERT_TRUE(k.ready);
    ASSERT_EQ(k.entries, kFixedEntries + 1);
    // Each line of one more "a" adds one set, {1} to {1, ..., n}; the
    // dots outnumber the entries that fit.
    ASSERT_LT(k.capacity, dots);
    for (std::size_t n = 2; k.entries < k.capacity && n <= dots; ++n) {
      ASSERT_EQ(recognise(std::string(n, 'a').c_str()), 0);
    }
    ASSERT_EQ(k.entries, k.capacity);
    ASSERT_EQ(k.fills, 0u);
    const std::string subject = "a" + c.after;
    EXPECT_EQ(re_exec(subject.c_str()), c.want);
    EXPECT_EQ(compare(subject, false), "");
    // It fills at its first "b", and again further on: more sets than fit.
    EXPECT_GT(k.fills, 0u);
  }
}

}  // namespace
}  // namespace varlok
