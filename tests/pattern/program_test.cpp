// Tests of the engine's static state and the byte code: the reset to start
// values, the word-character table, the class bitmap rule, that every
// instruction is stepped over whole, and that the engine's object code calls
// no allocation function.
//
//   reset_pattern_engine();  pattern_program[0] == OP_END, program_valid == 0
#include "pattern/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pattern/compile.h"
#include "pattern/instruction_rules.h"
#include "pattern/match.h"
#include "pattern/recogniser.h"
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
  EXPECT_EQ(byte_kind(0xE1), kWordByte);   // 'a' + 128
  EXPECT_EQ(byte_kind(0x80), kOtherByte);  // code 0
  EXPECT_EQ(byte_kind('\0'), kTerminator);
}

// A class of one member accepts exactly the bytes that share its low seven
// bits, never the terminator, and its negation every other byte; the
// compiler sets the bit and the deciders test it by the same rule.
TEST_F(PatternProgram, AOneMemberClassHoldsItsLowSevenBits) {
  for (unsigned m = 1; m < 256; ++m) {
    // Right after "[", "^" negates; "[-]" reads "]" as a member too.
    if (m == '^' || m == '-') continue;
    SCOPED_TRACE("member " + std::to_string(m));
    for (const bool negated : {false, true}) {
      std::string pattern = negated ? "[^" : "[";
      pattern += static_cast<char>(m);
      pattern += "]";
      ASSERT_EQ(re_compile(pattern.c_str()), nullptr);
      for (unsigned c = 1; c < 256; ++c) {
        const bool same_bits = (c & 0x7F) == (m & 0x7F);
        ASSERT_EQ(item_accepts(pattern_program, static_cast<unsigned char>(c)),
                  same_bits != negated)
            << "byte " << c << (negated ? ", negated" : "");
      }
      ASSERT_FALSE(item_accepts(pattern_program, '\0'));
    }
  }
}

// Every instruction is stepped over whole, operands and all, by both
// deciders: each one below, followed by OP_CHAR 'z', matches a subject in
// which it holds and a "z" follows. The class bitmaps hold bytes that read
// as opcodes, so a wrong size would run them as instructions.
TEST_F(PatternProgram, EveryInstructionIsSteppedOverWhole) {
  const std::vector<unsigned char> ones(kClassBytes, OP_CHAR);
  const std::vector<unsigned char> none(kClassBytes, 0);
  const auto with = [](std::vector<unsigned char> head, const std::vector<unsigned char>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const struct {
    const char* name;
    std::vector<unsigned char> instruction;
    const char* subject;
  } cases[] = {
      {"char", {OP_CHAR, 'a'}, "az"},
      {"any", {OP_ANY}, "?z"},
      // Bitmap bytes of 01: codes 0, 8, 16, ... 120, the "x" among them.
      {"class", with({OP_CLASS}, ones), "xz"},
      {"negated class", with({OP_NCLASS}, none), "?z"},
      {"start", {OP_BOL}, "z"},
      {"group", {OP_GROUP_BEGIN, 1, OP_GROUP_END, 1}, "z"},
      {"word start", {OP_WORD_BEGIN}, "z"},
      {"word end", {OP_CHAR, 'a', OP_WORD_END, OP_CHAR, ' '}, "a z"},
      {"reference", {OP_GROUP_BEGIN, 1, OP_CHAR, 'a', OP_GROUP_END, 1, OP_BACKREF, 1}, "aaz"},
      {"closure of a char", {OP_CLOSURE, OP_CHAR, 'a', OP_END}, "aaz"},
      {"closure of any", {OP_CLOSURE, OP_ANY, OP_END}, "??z"},
      {"closure of a class", with(with({OP_CLOSURE, OP_CLASS}, ones), {OP_END}), "xxz"},
      {"closure of a negated class", with(with({OP_CLOSURE, OP_NCLASS}, none), {OP_END}), "??z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_pattern_engine();
    pattern_test::load_program(with(c.instruction, {OP_CHAR, 'z', OP_END}));
    EXPECT_EQ(re_exec(c.subject), 1);
    if (recogniser_holds_program()) {
      EXPECT_EQ(recognise(c.subject), 1);
    }
    // And without the "z" after it, nothing matches.
    const std::string cut(c.subject, std::strlen(c.subject) - 1);
    EXPECT_EQ(re_exec(cut.c_str()), 0);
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
