// Tests of the engine's static state and the byte-code helpers: the reset to
// start values, the word-character table, the class bitmap rule, instruction
// sizes, and that the engine's object code calls no allocation function.
//
//   reset_pattern_engine();  pattern_program[0] == OP_END, program_valid == 0
#include "pattern/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern_test_support.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;

class PatternProgram : public FreshEngine {};

TEST_F(PatternProgram, ResetRestoresEveryStartValue) {
  ASSERT_EQ(re_compile("\\(a*\\)\\1"), nullptr);
  const char subject[] = "aa";
  ASSERT_EQ(re_exec(subject), 1);
  class_bits[3] = 0x10;
  group_stack[0] = 4;
  group_stack_depth = 2;
  match_depth = 5;
  reset_pattern_engine();
  for (unsigned char b : pattern_program) ASSERT_EQ(b, 0);
  EXPECT_EQ(program_valid, 0);
  for (unsigned char b : class_bits) EXPECT_EQ(b, 0);
  for (std::int16_t g : group_stack) EXPECT_EQ(g, 0);
  EXPECT_EQ(group_stack_depth, 0);
  for (int n = 0; n < kRegisterCount; ++n) {
    EXPECT_EQ(group_begin[n], nullptr);
    EXPECT_EQ(group_end[n], nullptr);
  }
  EXPECT_EQ(subject_start, nullptr);
  EXPECT_EQ(match_depth, 0);
  EXPECT_EQ(match_depth_peak, 0);
  EXPECT_EQ(re_exec("aa"), 0);  // the empty program again
}

TEST(PatternProgramWordChars, DigitsLettersAndUnderscoreOnly) {
  std::string words;
  for (int c = 0; c < 128; ++c) {
    if (word_chars[c] != 0) words += static_cast<char>(c);
    EXPECT_LE(word_chars[c], 1);
  }
  EXPECT_EQ(words, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
  EXPECT_TRUE(is_word_char(0xE1));   // 'a' + 128
  EXPECT_FALSE(is_word_char(0x80));  // code 0
  EXPECT_FALSE(is_word_char('\0'));
}

TEST(PatternProgramClassBitmap, ByteAndBitOfACode) {
  EXPECT_EQ(class_byte('a'), 12u);
  EXPECT_EQ(class_mask('a'), 0x02);
  EXPECT_EQ(class_byte(0xE1), 12u);
  EXPECT_EQ(class_mask(0xE1), 0x02);
  EXPECT_EQ(class_byte(0x80), 0u);
  EXPECT_EQ(class_mask(0x80), 0x01);
  EXPECT_EQ(class_byte('9'), 7u);
  EXPECT_EQ(class_mask('9'), 0x02);
  unsigned char bitmap[kClassBytes] = {};
  bitmap[12] = 0x02;
  EXPECT_TRUE(class_has(bitmap, 'a'));
  EXPECT_TRUE(class_has(bitmap, 0xE1));
  EXPECT_FALSE(class_has(bitmap, 'b'));
}

TEST(PatternProgramInstructionSize, EveryOpcode) {
  const struct {
    unsigned char bytes[2];
    std::size_t size;
  } cases[] = {
      {{OP_END, 0}, 1},
      {{OP_CHAR, 'a'}, 2},
      {{OP_ANY, 0}, 1},
      {{OP_CLASS, 0}, 17},
      {{OP_NCLASS, 0}, 17},
      {{OP_BOL, 0}, 1},
      {{OP_EOL, 0}, 1},
      {{OP_GROUP_BEGIN, 1}, 2},
      {{OP_GROUP_END, 1}, 2},
      {{OP_WORD_BEGIN, 0}, 1},
      {{OP_WORD_END, 0}, 1},
      {{OP_BACKREF, 1}, 2},
      {{OP_CLOSURE, OP_CHAR}, 4},
      {{OP_CLOSURE, OP_ANY}, 3},
      {{OP_CLOSURE, OP_CLASS}, 19},
      {{OP_CLOSURE, OP_NCLASS}, 19},
      {{OP_CLOSURE, OP_BOL}, 0},
      {{OP_CLOSURE, OP_END}, 0},
      {{13, 0}, 0},
      {{255, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes[0]) + " " + std::to_string(c.bytes[1]));
    EXPECT_EQ(instruction_size(c.bytes), c.size);
  }
}

// The engine library's undefined symbols must name no allocation function.
// The library sits next to the varlok executable in the build tree; without
// that path, or without nm, there is nothing to look at.
TEST(PatternProgramNoAllocation, EngineCallsNoAllocationFunction) {
#ifndef VARLOK_BINARY
  GTEST_SKIP() << "built without the path of the build tree";
#else
  std::string library = VARLOK_BINARY;
  library = library.substr(0, library.rfind('/') + 1) + "libvarlok_pattern.a";
  const std::string command = "nm -C --undefined-only '" + library + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> symbols;  // "U name" lines, the name only
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text = line;
    const std::size_t u = text.find("U ");
    if (u == std::string::npos) continue;
    text = text.substr(u + 2);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    symbols.push_back(text);
  }
  pclose(pipe);
  if (symbols.empty()) GTEST_SKIP() << "no symbols read from " << library;
  for (const std::string& symbol : symbols) {
    const bool allocates = symbol.rfind("operator new", 0) == 0 || symbol == "malloc" ||
                           symbol == "calloc" || symbol == "realloc" || symbol == "aligned_alloc" ||
                           symbol == "posix_memalign" || symbol == "strdup";
    EXPECT_FALSE(allocates) << symbol;
  }
#endif
}

}  // namespace
}  // namespace varlok
