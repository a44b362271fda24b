// Differential test of the recogniser (pattern/recogniser.cpp) against the
// plain backtracker (re_exec_plain): generated patterns of every form the
// compiler emits, with and without folding, on generated subjects full of
// word edges, bytes 128-255, newlines, NULs and 255-byte pieces; and
// hand-written programs the compiler never emits. The recogniser reads the
// subject through the fold map; the backtracker searches a folded copy, as
// line selection's plain path does.
//
//   "\\<b[a-z]*\\>" on "ab bc": both say 1
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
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
// the subject folded as fold says; "" when they agree.
std::string compare(const std::string& subject, bool fold) {
  std::string searched = subject;
  if (fold) fold_case(searched.data());
  const int want = re_exec_plain(searched.c_str());
  const int got = recognise(subject.c_str());
  // Told that the whole string may be read, the pass skips by blocks.
  const int got_by_blocks = recognise(subject.c_str(), subject.size() + 1);
  if (want == got && want == got_by_blocks) return "";
  return "plain " + std::to_string(want) + ", recogniser " + std::to_string(got) + ", by blocks " +
         std::to_string(got_by_blocks);
}

TEST_F(RecogniserDifferential, AgreesWithThePlainBacktrackerOnGeneratedPrograms) {
  Generator generate(4242u);
  int failures = 0;
  int matches = 0;
  int searches = 0;
  for (int i = 0; i < 4000 && failures < 10; ++i) {
    const bool fold = i % 2 == 1;
    const bool long_subject = i % 8 == 0;
    std::string pattern = generate.pattern(long_subject ? 2 : 3);
    if (fold) fold_case(pattern.data());
    if (re_compile(pattern.c_str()) != nullptr) continue;
    set_recogniser_byte_map(fold ? kFoldMap.data() : nullptr);
    ASSERT_TRUE(recogniser_holds_program()) << printable(pattern);
    for (int k = 0; k < 4; ++k) {
      const std::string subject = generate.subject(long_subject ? 255 : 40);
      const std::string diff = compare(subject, fold);
      ++searches;
      matches += re_exec_plain(subject.c_str());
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
}

// The rules that decide an answer, each at its edge.
TEST_F(RecogniserDifferential, EdgeCasesAgree) {
  const char* patterns[] = {"x*",   "^",      "^$",   "$",         "c$",       "^ab",
                            "a.c",  "a[^b]",  "[a]",  "a",         "\\<the",   "the\\>",
                            "\\>",  "\\<x",   "\\<b", ".*",        "\\(^a\\)", "a\\<",
                            "\\>a", "[\x80]", "\xE1", "[acegikm]x"};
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

// 63 instructions besides groups fit a word of states with OP_END; one
// more does not, and the backtracker keeps that program.
TEST_F(RecogniserDifferential, TheLimitIsOneWordOfStates) {
  std::string pattern = "\\(" + std::string(62, 'a') + "\\)b";
  ASSERT_EQ(re_compile(pattern.c_str()), nullptr);
  EXPECT_TRUE(recogniser_holds_program());
  const std::string subject = std::string(70, 'a') + "b";
  EXPECT_EQ(recognise(subject.c_str()), 1);
  EXPECT_EQ(recognise(subject.substr(1, 62).c_str()), 0);
  pattern = std::string(63, 'a') + "b";
  ASSERT_EQ(re_compile(pattern.c_str()), nullptr);
  EXPECT_FALSE(recogniser_holds_program());
}

}  // namespace
}  // namespace varlok
