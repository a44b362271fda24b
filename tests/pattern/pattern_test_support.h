// Shared helpers for the pattern engine tests: a fixture that starts and ends
// every test with a fresh engine, program bytes as hex text, raw program
// loading, and printable patterns for failure messages.
//
//   load_program({OP_CLOSURE, OP_BOL, OP_END, OP_END});
//   EXPECT_EQ(program_hex(4), "0C 05 00 00");
#ifndef VARLOK_TESTS_PATTERN_PATTERN_TEST_SUPPORT_H
#define VARLOK_TESTS_PATTERN_PATTERN_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "pattern/program.h"

namespace varlok::pattern_test {

class FreshEngine : public ::testing::Test {
 protected:
  void SetUp() override { reset_pattern_engine(); }
  void TearDown() override { reset_pattern_engine(); }
};

// The first n bytes of pattern_program as upper-case hex pairs, blank-separated.
inline std::string program_hex(std::size_t n) {
  std::string text;
  char pair[4];
  for (std::size_t i = 0; i < n && i < kProgramSize; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", pattern_program[i]);
    if (i > 0) text += ' ';
    text += pair;
  }
  return text;
}

// Writes raw bytes to the start of pattern_program, as only a fault could;
// the program's facts are derived again when it next runs.
inline void load_program(const std::vector<unsigned char>& bytes) {
  std::size_t i = 0;
  for (unsigned char b : bytes) pattern_program[i++] = b;
  forget_program_facts();
}

// Random choices for generated patterns and subjects.
class RandomPicks {
 public:
  explicit RandomPicks(unsigned seed) : rng_(seed) {}
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool percent(int p) { return below(100) < p; }
  const char* pick(std::initializer_list<const char*> options) {
    return options.begin()[below(static_cast<int>(options.size()))];
  }
  template <std::size_t N>
  const char* pick(const char* const (&options)[N]) {
    return options[below(static_cast<int>(N))];
  }

 private:
  std::mt19937 rng_;
};

// A pattern of up to seven items: groups, word anchors, back references
// (with backrefs) and the single-character atoms given, some of them with
// "*" or "+" (at most max_closures), perhaps behind "^" and before "$".
template <std::size_t N>
std::string generated_pattern(RandomPicks& r, const char* const (&atoms)[N], int max_closures,
                              bool backrefs) {
  std::string p;
  if (r.percent(15)) p += '^';
  int closures = 0;
  int open = 0;
  int groups = 0;
  const int items = 1 + r.below(7);
  for (int i = 0; i < items; ++i) {
    const int roll = r.below(100);
    if (roll < 12 && groups < 9) {
      p += "\\(";
      ++open;
      ++groups;
    } else if (roll < 22 && open > 0 && p.back() != '(') {
      p += "\\)";
      --open;
    } else if (roll < 27 && backrefs && groups > open) {
      p += "\\1";  // group 1 is closed: groups > open
    } else if (roll < 31) {
      p += r.percent(50) ? "\\<" : "\\>";
    } else {
      p += r.pick(atoms);
      if (closures < max_closures && r.percent(55)) {
        p += r.percent(70) ? '*' : '+';
        ++closures;
      }
    }
  }
  while (open-- > 0) p += "a\\)";
  if (r.percent(20)) p += '$';
  return p;
}

// A pattern or subject with bytes outside printable ASCII shown as \xNN.
inline std::string printable(const std::string& text) {
  std::string out;
  char code[8];
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

}  // namespace varlok::pattern_test

#endif  // VARLOK_TESTS_PATTERN_PATTERN_TEST_SUPPORT_H
