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
