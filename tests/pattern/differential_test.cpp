// Differential test of the compiler and matcher together against the
// brute-force reference matcher: thousands of generated patterns (literals,
// "." and classes with their edge forms, "*" and "+", anchors, groups, back
// references, word anchors, 8-bit bytes) and short subjects, from a fixed
// seed. Every case must agree on the result, the whole match and each group,
// and the search must stay within the closures-plus-one depth bound.
//
//   "\\(a*\\)[^b]+\\1$" on "aacaa": both say match [0,5), group 1 [0,2)
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern_test_support.h"
#include "reference_matcher.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;
using pattern_test::printable;
using pattern_test::reference_search;
using pattern_test::RefResult;

class PatternDifferential : public FreshEngine {};

// A generated pattern, and a text that it is likely to match: each item adds
// a character it may accept, closures a few repetitions, a back reference a
// copy of its group's text (so far, for a group still open).
struct GeneratedCase {
  std::string pattern;
  std::string sample;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  GeneratedCase pattern() {
    GeneratedCase c;
    std::string& p = c.pattern;
    std::string& sample = c.sample;
    if (percent(20)) p += '^';
    int open[9];
    std::size_t begin[10] = {};
    std::size_t end[10] = {};
    bool closed[10] = {};
    int depth = 0;
    int next_group = 1;
    enum { kAtom, kGroupBegin, kWordBegin, kOther } last = kOther;
    const int elements = 1 + below(7);
    for (int e = 0; e < elements; ++e) {
      const int r = below(100);
      if (r < 40) {
        atom(c);
        last = kAtom;
      } else if (r < 58 && next_group <= 9) {
        p += "\\(";
        begin[next_group] = sample.size();
        open[depth++] = next_group++;
        last = kGroupBegin;
      } else if (r < 72 && depth > 0 && last != kGroupBegin) {
        p += "\\)";
        const int n = open[--depth];
        end[n] = sample.size();
        closed[n] = true;
        last = kOther;
      } else if (r < 92 && next_group > 1) {
        int n = 1 + below(next_group - 1);
        if (depth > 0 && open[depth - 1] == n) --n;  // not the innermost open group
        if (n == 0) continue;
        reference(c, n, begin[n], closed[n] ? end[n] : sample.size());
        last = kOther;
      } else if (r < 95) {
        p += "\\<";
        last = kWordBegin;
      } else if (last != kWordBegin) {
        p += "\\>";
        last = kOther;
      }
    }
    while (depth > 0) {
      if (last == kGroupBegin) atom(c);
      p += "\\)";
      --depth;
      last = kOther;
    }
    if (p.empty() || p == "^") atom(c);
    if (next_group > 1 && percent(50)) {
      const int n = 1 + below(next_group - 1);
      reference(c, n, begin[n], end[n]);
    }
    if (percent(20)) {
      p += '$';
    } else if (percent(3)) {
      p += '\\';  // a trailing backslash
      sample += '\\';
    }
    return c;
  }

  // A short subject: random, or the sample with some noise around it.
  std::string subject(const GeneratedCase& c) {
    std::string s;
    if (percent(50)) {
      if (percent(30)) s += pick(kAlphabet);
      s += c.sample.substr(0, 10);
      if (percent(30)) s += pick(kAlphabet);
      if (percent(20) && !s.empty()) s[below(static_cast<int>(s.size()))] = pick(kAlphabet);
    } else {
      const int length = below(8);
      for (int i = 0; i < length; ++i) s += pick(kAlphabet);
    }
    return s;
  }

 private:
  static constexpr const char* kAlphabet = "aaabbbc _-x$^\\\n\xE1\xE2";

  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool percent(int p) { return below(100) < p; }
  char pick(const std::string& options) { return options[below(static_cast<int>(options.size()))]; }

  void reference(GeneratedCase& c, int n, std::size_t text_begin, std::size_t text_end) {
    c.pattern += '\\';
    c.pattern += static_cast<char>('0' + n);
    c.sample += c.sample.substr(text_begin, text_end - text_begin);
  }

  // One single-character item, maybe with closures; a bare "^" only where it
  // is not the first byte.
  void atom(GeneratedCase& c) {
    const int r = below(10);
    char sample = pick(kAlphabet);
    if (r < 4) {
      sample = pick(c.pattern.empty() ? "abc_ -$x\xE1" : "abc_ -$x^\xE1");
      c.pattern += sample;
    } else if (r < 5) {
      c.pattern += '.';
    } else if (r < 6) {
      sample = pick(".*[^$ab\\");
      c.pattern += std::string("\\") + sample;
    } else {
      const std::string text = bracket_class();
      if (percent(70)) sample = text[1 + below(static_cast<int>(text.size()) - 2)];
      c.pattern += text;
    }
    int times = 1;
    if (percent(40)) {
      const bool plus = percent(50);
      c.pattern += plus ? '+' : '*';
      times = below(4) + (plus ? 1 : 0);
      if (percent(5)) c.pattern += percent(50) ? '*' : '+';
    }
    c.sample += std::string(static_cast<std::size_t>(times), sample);
  }

  std::string bracket_class() {
    std::string c = "[";
    if (percent(30)) c += '^';
    if (percent(15)) c += '-';
    if (percent(10)) c += ']';
    const int members = 1 + below(3);
    for (int m = 0; m < members; ++m) {
      if (percent(40)) {
        c += pick(" _abcx\xE1");
        c += '-';
        c += pick(" _abcx\xE1");
        if (percent(15)) c += std::string("-") + pick("abcx");
      } else {
        // Not "^" first (it would negate), never "-" or "]" here.
        c += pick(m == 0 && c.size() == 1 ? "abc_ $\\[.\xE1" : "abc_ $\\[.^\xE1");
      }
    }
    if (percent(10)) c += '-';
    return c + "]";
  }

  std::mt19937 rng_;
};

// Instructions with the given opcode in the compiled program.
int count_in_program(unsigned char op) {
  int count = 0;
  for (std::size_t at = 0; pattern_program[at] != OP_END;
       at += instruction_size(&pattern_program[at])) {
    count += pattern_program[at] == op ? 1 : 0;
  }
  return count;
}

TEST_F(PatternDifferential, MatcherAgreesWithTheReference) {
  Generator generate(20240613u);
  int failures = 0;
  int matches = 0;
  int searches = 0;
  int reference_matches = 0;  // matches of programs with a back reference
  for (int i = 0; i < 4000 && failures < 10; ++i) {
    const GeneratedCase generated = generate.pattern();
    const std::string& pattern = generated.pattern;
    const RefResult parsed = reference_search(pattern, "");
    const char* message = re_compile(pattern.c_str());
    if (!parsed.parsed || message != nullptr) {
      ADD_FAILURE() << "pattern \"" << printable(pattern) << "\": reference parsed "
                    << parsed.parsed << ", compiler said " << (message ? message : "(null)");
      ++failures;
      continue;
    }
    if (count_in_program(OP_CLOSURE) != parsed.closures) {
      ADD_FAILURE() << "pattern \"" << printable(pattern) << "\": closure counts differ";
      ++failures;
    }
    for (int k = 0; k < 3; ++k) {
      const std::string subject = generate.subject(generated);
      const RefResult want = reference_search(pattern, subject);
      const char* s = subject.c_str();
      const int got = re_exec(s);
      ++searches;
      matches += got;
      if (count_in_program(OP_BACKREF) > 0) reference_matches += got;
      std::string diff;
      if (got != (want.matched ? 1 : 0)) {
        diff = "result";
      } else if (got == 1) {
        if (group_begin[0] - s != want.begin || group_end[0] - s != want.end) diff = "whole match";
        for (int g = 1; g <= 9 && diff.empty(); ++g) {
          if (g > want.groups) {
            if (group_begin[g] != nullptr) diff = "untagged group " + std::to_string(g);
          } else if (group_begin[g] == nullptr || group_end[g] == nullptr ||
                     group_begin[g] - s != want.group_begin[g] ||
                     group_end[g] - s != want.group_end[g]) {
            diff = "group " + std::to_string(g);
          }
        }
      }
      if (match_depth_peak > want.closures + 1) diff = "depth " + std::to_string(match_depth_peak);
      if (!diff.empty()) {
        ADD_FAILURE() << "pattern \"" << printable(pattern) << "\" subject \"" << printable(subject)
                      << "\": " << diff << " differs; reference " << want.matched << " ["
                      << want.begin << "," << want.end << ")";
        ++failures;
      }
    }
  }
  // The generator must reach both outcomes often, or the comparison says little.
  EXPECT_GT(matches, searches / 5);
  EXPECT_LT(matches, searches * 4 / 5);
  EXPECT_GT(reference_matches, searches / 20);
}

// The reference itself, on cases whose answers are worked out by hand.
TEST(PatternReferenceMatcher, KnownAnswers) {
  const RefResult a = reference_search("\\(a*\\)\\([ab]*\\)b", "aabab");
  EXPECT_TRUE(a.matched);
  EXPECT_EQ(a.end, 5);
  EXPECT_EQ(a.group_end[1], 2);
  EXPECT_EQ(a.group_end[2], 4);
  const RefResult b = reference_search("a*ab", "aaab");
  EXPECT_TRUE(b.matched);
  EXPECT_EQ(b.end, 4);
  EXPECT_FALSE(reference_search("\\(ab\\)\\1", "abac").matched);
  EXPECT_FALSE(reference_search("x*", "").matched);
  EXPECT_TRUE(reference_search("^", "").matched);
  EXPECT_FALSE(reference_search("\\(a", "a").parsed);
}

}  // namespace
}  // namespace varlok
