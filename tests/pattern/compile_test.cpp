// Tests of re_compile: the bytes of the programs it writes, the members of
// bracket classes, the eleven messages and where each is raised, what stays
// in force across compiles, and the 1024-byte limit.
//
//   re_compile("a+")  ->  nullptr, program 01 61 0C 01 61 00 00
//
// Patterns are C++ literals, so "\\(" is a backslash and a parenthesis.
#include "pattern/compile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern_test_support.h"

namespace varlok {
namespace {

using pattern_test::FreshEngine;
using pattern_test::printable;
using pattern_test::program_hex;

// Runs patterns through re_compile and checks what it leaves in globals: the bytes in
// pattern_program, the program_valid flag and the class_bits bitmap. Expected programs are hex
// text, assembled from literal bytes, repeat and bitmap_hex, while program_length and the class
// checks read the buffer directly. Because that state outlives a compile, the order of calls
// inside a test matters: several tests compile a good or failing pattern first to see what the
// next call inherits. The size tests build patterns that end exactly at the buffer limit or go
// past it.
class PatternCompile : public FreshEngine {};

// The 16 bitmap bytes of a class with the given members, as hex text; built
// by arithmetic of its own rather than with the engine's helpers.
std::string bitmap_hex(const std::string& members) {
  unsigned bytes[16] = {};
  // Codes fold to seven bits, eight to a byte with the lowest bit first. For "abc", 97 / 8 is byte
  // 12 and the bits are 1, 2 and 3, so that byte becomes 0E. The bit index needs no fold of its
  // own, since 128 is a multiple of 8.
  for (unsigned char c : members) bytes[(c % 128) / 8] |= 1u << (c % 8);
  std::string text;
  char pair[4];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    // The separator goes before every byte but the first, so the text has no trailing space and
    // callers add their own when joining pieces.
    text += (i > 0 ? " " : "");
    text += pair;
  }
  return text;
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Number of bytes in hex text of two digits each with single spaces between: n bytes take 3n - 1
// characters, so "05 06 00" gives (8 + 1) / 3 = 3. A trailing space in the text is not expected.
std::size_t hex_length(const std::string& hex) {
  return (hex.size() + 1) / 3;
}

// Length of the program in the buffer, its closing OP_END included.
std::size_t program_length() {
  // Steps by whole instructions instead of looking for the first zero byte, because bitmaps hold
  // zeros and a closure has an OP_END of its own. In 0C 01 61 00 00 the closure covers four bytes,
  // so the walk stops at offset 4 and the length is 5. The buffer must hold a terminated program,
  // or the walk would not stop.
  std::size_t at = 0;
  while (pattern_program[at] != OP_END) at += instruction_size(&pattern_program[at]);
  return at + 1;
}

// True when the bitmap that classes are collected in is all zero. Tests ask this after successful
// and failed compiles alike, since leftover bits would leak into the next class.
bool class_bits_empty() {
  for (unsigned char b : class_bits) {
    if (b != 0) return false;
  }
  return true;
}

struct ProgramCase {
  std::string pattern;
  std::string bytes;  // hex, up to and including the closing OP_END
};

std::vector<ProgramCase> program_cases() {
  const std::string abc = bitmap_hex("abc");
  const std::string x = bitmap_hex("x");
  std::string nine_in_sequence;
  // Nine groups, the highest number a pattern may use, once nested here and once side by side in
  // nine_in_sequence.
  std::string nine_nested = repeat("\\(", 9) + "a" + repeat("\\)", 9);
  std::string sequence_bytes;
  std::string nested_open;
  std::string nested_close;
  // Builds the expected bytes of both nine-group patterns in one pass. Every piece ends in a space
  // so that the next piece or the final "00" can follow directly.
  for (int n = 1; n <= 9; ++n) {
    char group[40];
    std::snprintf(group, sizeof group, "07 %02X 01 61 08 %02X ", n, n);
    sequence_bytes += group;
    std::snprintf(group, sizeof group, "07 %02X ", n);
    nested_open += group;
    // Nested groups close innermost first, so the numbers run down: n = 1 writes 08 09 and n = 9
    // writes 08 01.
    std::snprintf(group, sizeof group, "08 %02X ", 10 - n);
    nested_close += group;
    nine_in_sequence += "\\(a\\)";
  }
  // Position decides the anchors: "^" is 05 only as the first byte of the pattern and "$" is 06
  // only as the last, otherwise both are literals (01 5E, 01 24). A negated class keeps the bits
  // of the characters named and differs in its opcode: "[^0-9]" sets byte 6 to FF and byte 7 to 03
  // under opcode 04.
  return {
      // Anchors, literals, closures.
      {"^abc$", "05 01 61 01 62 01 63 06 00"},
      {"ab*c", "01 61 0C 01 62 00 01 63 00"},
      {"a+", "01 61 0C 01 61 00 00"},
      {"a*", "0C 01 61 00 00"},
      {"x+", "01 78 0C 01 78 00 00"},
      {".*", "0C 02 00 00"},
      {".+", "02 0C 02 00 00"},
      {"^", "05 00"},
      {"$", "06 00"},
      {"^$", "05 06 00"},
      {"x^", "01 78 01 5E 00"},
      {"a$b", "01 61 01 24 01 62 00"},
      {"$$", "01 24 06 00"},
      {"$*", "0C 01 24 00 00"},
      {"\\(^a\\)", "07 01 01 5E 01 61 08 01 00"},
      {"\\(a$\\)", "07 01 01 61 01 24 08 01 00"},
      // A closure after a closure changes nothing.
      {"a**", "0C 01 61 00 00"},
      {"a*+", "0C 01 61 00 00"},
      {"a+*", "01 61 0C 01 61 00 00"},
      {"a++", "01 61 0C 01 61 00 00"},
      {"a+++", "01 61 0C 01 61 00 00"},
      // Classes.
      {"[a-c]*x", "0C 03 00 00 00 00 00 00 00 00 00 00 00 00 0E 00 00 00 00 01 78 00"},
      {"[^0-9]", "04 00 00 00 00 00 00 FF 03 00 00 00 00 00 00 00 00 00"},
      {"[abc]", "03 " + abc + " 00"},
      {"[^abc]", "04 " + abc + " 00"},
      {"[abc]+", "03 " + abc + " 0C 03 " + abc + " 00 00"},
      {"a[abc]*", "01 61 0C 03 " + abc + " 00 00"},
      // Groups, word anchors, references.
      {"\\<the\\>", "09 01 74 01 68 01 65 0A 00"},
      {"\\(ab\\)\\1", "07 01 01 61 01 62 08 01 0B 01 00"},
      {"x\\(a*\\)\\1", "01 78 07 01 0C 01 61 00 08 01 0B 01 00"},
      {"\\(\\(a\\)\\)", "07 01 07 02 01 61 08 02 08 01 00"},
      {"\\(a\\(b\\1\\)\\)", "07 01 01 61 07 02 01 62 0B 01 08 02 08 01 00"},
      {"\\(\\<\\)", "07 01 09 08 01 00"},
      {"\\>\\<", "0A 09 00"},
      {"\\>", "0A 00"},
      {nine_in_sequence + "\\9", sequence_bytes + "0B 09 00"},
      {nine_nested, nested_open + "01 61 " + nested_close + "00"},
      // Escapes and bytes without a meaning.
      {"\\(a\\)\\0", "07 01 01 61 08 01 01 30 00"},
      {"\\.\\n\\*\\[", "01 2E 01 6E 01 2A 01 5B 00"},
      {"a\\+", "01 61 01 2B 00"},
      {"\\$", "01 24 00"},
      {"?|{()", "01 3F 01 7C 01 7B 01 28 01 29 00"},
      {"\xE1\x80", "01 E1 01 80 00"},
      // A trailing backslash is a literal backslash.
      {"\\", "01 5C 00"},
      {"a\\", "01 61 01 5C 00"},
      {"\\\\", "01 5C 00"},
      // Long programs.
      {repeat("a", 100), repeat("01 61 ", 100) + "00"},
      {repeat("[x]+", 28), repeat("03 " + x + " 0C 03 " + x + " 00 ", 28) + "00"},
  };
}

TEST_F(PatternCompile, WritesTheProgramBytes) {
  for (const ProgramCase& c : program_cases()) {
    SCOPED_TRACE("pattern \"" + printable(c.pattern) + "\"");
    EXPECT_EQ(re_compile(c.pattern.c_str()), nullptr);
    EXPECT_EQ(program_valid, 1);
    // The expected text sets how many bytes are read, and its last 00 must fall on the program's
    // end, so a program that runs longer shows up as a mismatch there.
    EXPECT_EQ(program_hex(hex_length(c.bytes)), c.bytes);
    EXPECT_TRUE(class_bits_empty());
  }
}

// A class takes 17 bytes, opcode and bitmap, and a closure adds its opcode and an OP_END around
// its operand. "[abc]+" is 17 + (1 + 17 + 1) + 1 = 37, and 28 copies of "[x]+" are 28 * 36 + 1 =
// 1009.
TEST_F(PatternCompile, ProgramSizes) {
  // The sizes quoted for the densest and the plainest patterns.
  const struct {
    std::string pattern;
    std::size_t size;
  } cases[] = {
      {"a*", 5}, {"a+", 7}, {"[abc]+", 37}, {repeat("a", 100), 201}, {repeat("[x]+", 28), 1009}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    EXPECT_EQ(program_length(), c.size);
  }
}

// For a negated class, members still lists the characters named in the brackets, not those the
// class accepts.
struct ClassCase {
  std::string pattern;
  unsigned char opcode;
  std::string members;  // the codes 0-127 whose bit is set, ascending
};

TEST_F(PatternCompile, ClassMembers) {
  std::string low_and_high;  // "\x7E" to "\x82": 126, 127, then 0, 1, 2
  // Appended as a single char, because a C string literal starting with NUL would add nothing.
  low_and_high += '\0';
  low_and_high += "\x01\x02\x7E\x7F";
  // The range 01 to FF reaches code 0 as well, since 0x80 folds onto it, so all 128 bits are set.
  std::string every_code;
  for (int c = 0; c < 128; ++c) every_code += static_cast<char>(c);
  // A "]" is a member when it comes first, also after "^" or a leading "-", and "-" is a member at
  // either end. A range that runs backwards keeps just its first character, and a range's end can
  // start the next one: "[a-c-e]" covers a to e.
  const ClassCase cases[] = {
      {"[abc]", OP_CLASS, "abc"},
      {"[^abc]", OP_NCLASS, "abc"},
      {"[cba]", OP_CLASS, "abc"},
      {"[]-a]", OP_CLASS, "]^_`a"},
      {"[a-]", OP_CLASS, "-a"},
      {"[-a]", OP_CLASS, "-a"},
      {"[-]a]", OP_CLASS, "-]a"},
      {"[-]]", OP_CLASS, "-]"},
      {"[--]", OP_CLASS, "-"},
      {"[--/]", OP_CLASS, "-./"},
      {"[]]", OP_CLASS, "]"},
      {"[^]]", OP_NCLASS, "]"},
      {"[^-a]", OP_NCLASS, "-a"},
      {"[^]-a]", OP_NCLASS, "]^_`a"},
      {"[z-a]", OP_CLASS, "z"},
      {"[a-a]", OP_CLASS, "a"},
      {"[a-c-e]", OP_CLASS, "abcde"},
      {"[0-9]", OP_CLASS, "0123456789"},
      {"[\\]", OP_CLASS, "\\"},
      {"[[^$]", OP_CLASS, "$[^"},
      {"[^^]", OP_NCLASS, "^"},
      {"[.*+]", OP_CLASS, "*+."},
      {"[\xE1]", OP_CLASS, "a"},
      {"[\x80]", OP_CLASS, std::string(1, '\0')},
      {"[\x7E-\x82]", OP_CLASS, low_and_high},
      {"[\x01-\xFF]", OP_CLASS, every_code},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE("pattern \"" + printable(c.pattern) + "\"");
    ASSERT_EQ(re_compile(c.pattern.c_str()), nullptr);
    EXPECT_EQ(pattern_program[0], c.opcode);
    std::string members;
    for (int code = 0; code < 128; ++code) {
      // Byte 0 is the opcode and bytes 1 to 16 the bitmap, so code 97 is read from byte 13, bit 1.
      // Counting codes upwards gives the ascending order that ClassCase needs.
      if (pattern_program[1 + code / 8] & (1u << (code % 8))) members += static_cast<char>(code);
    }
    // Compared in printable form so that a failure shows control bytes and NUL legibly.
    EXPECT_EQ(printable(members), printable(c.members));
    EXPECT_EQ(pattern_program[17], OP_END);
    EXPECT_TRUE(class_bits_empty());
  }
}

// Bits accumulate across calls, so each expected value includes the earlier ones in its byte: 'a'
// gives 02 in byte 12, then 0xE2 folds to 98 and makes it 06. The first check needs an all-zero
// bitmap at the start.
TEST_F(PatternCompile, SetClassBitUsesTheLowSevenBits) {
  set_class_bit('a');
  EXPECT_EQ(class_bits[12], 0x02);
  set_class_bit(0xE2);  // 'b' + 128
  EXPECT_EQ(class_bits[12], 0x06);
  set_class_bit(0x80);
  EXPECT_EQ(class_bits[0], 0x01);
  set_class_bit(0xFF);
  EXPECT_EQ(class_bits[15], 0x80);
}

struct MessageCase {
  std::string pattern;
  const char* message;
};

TEST_F(PatternCompile, Messages) {
  // "[]" and "[-]" are unterminated because their "]" counts as a member. Closures are refused
  // after an anchor, a group mark or a reference, as they apply to single-character items only.
  const MessageCase cases[] = {
      {"[", "Missing ]"},
      {"[]", "Missing ]"},
      {"[^]", "Missing ]"},
      {"[-]", "Missing ]"},
      {"[^-]", "Missing ]"},
      {"[abc", "Missing ]"},
      {"[a-", "Missing ]"},
      {"[\\", "Missing ]"},
      {"x[a\\", "Missing ]"},
      {"*", "Empty closure"},
      {"*a", "Empty closure"},
      {"+a", "Empty closure"},
      {"^*", "Illegal closure"},
      {"^+", "Illegal closure"},
      {"\\(*", "Illegal closure"},
      {"\\(a\\)*", "Illegal closure"},
      {"\\(a\\)+", "Illegal closure"},
      {"\\<*", "Illegal closure"},
      {"\\<a\\>*", "Illegal closure"},
      {"\\(a\\)\\1*", "Illegal closure"},
      {repeat("\\(a\\)", 9) + "\\(", "Too many \\(\\) pairs"},
      {repeat("\\(", 10), "Too many \\(\\) pairs"},
      {repeat("\\(", 9) + "a" + repeat("\\)", 9) + "\\(a\\)", "Too many \\(\\) pairs"},
      {"\\(\\)", "Null pattern inside \\(\\)"},
      {"\\(\\(\\)\\)", "Null pattern inside \\(\\)"},
      {"\\)", "Unmatched \\)"},
      {"a\\)", "Unmatched \\)"},
      {"\\(a\\)b\\)", "Unmatched \\)"},
      {"\\<\\>", "Null pattern inside \\<\\>"},
      {"a\\<\\>", "Null pattern inside \\<\\>"},
      {"\\(a\\1\\)", "Cyclical reference"},
      {"\\(a\\(b\\2\\)\\)", "Cyclical reference"},
      {"\\1", "Undetermined reference"},
      {"a\\1", "Undetermined reference"},
      {"\\(a\\)\\2", "Undetermined reference"},
      {"\\(a", "Unmatched \\("},
      {"\\(\\(a\\)", "Unmatched \\("},
      {"\\<\\(\\>", "Unmatched \\("},
      // The first error met wins; the rest of the pattern is not looked at.
      {"*\\)", "Empty closure"},
      {"a\\)[", "Unmatched \\)"},
      {"\\(a[", "Missing ]"},
      {"\\2\\(", "Undetermined reference"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE("pattern \"" + printable(c.pattern) + "\"");
    // A good program goes in first, so the checks below show that the failure itself emptied the
    // buffer and cleared program_valid.
    ASSERT_EQ(re_compile("abc"), nullptr);
    const char* message = re_compile(c.pattern.c_str());
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, c.message);
    EXPECT_EQ(pattern_program[0], OP_END);
    EXPECT_EQ(program_valid, 0);
    EXPECT_TRUE(class_bits_empty());
  }
}

TEST_F(PatternCompile, EmptyPatternFirst) {
  pattern_program[0] = 0x55;  // stands for a stale first byte
  // With no valid program to fall back on, an empty pattern is an error and also writes OP_END
  // over the stale byte. A null pointer is treated like the empty string.
  EXPECT_STREQ(re_compile(""), "No previous regular expression");
  EXPECT_EQ(pattern_program[0], OP_END);
  EXPECT_STREQ(re_compile(nullptr), "No previous regular expression");
  EXPECT_EQ(program_valid, 0);
}

// An empty or null pattern succeeds without touching the buffer, so a search afterwards still uses
// "abc".
TEST_F(PatternCompile, EmptyPatternKeepsTheLastGoodProgram) {
  ASSERT_EQ(re_compile("abc"), nullptr);
  EXPECT_EQ(re_compile(""), nullptr);
  EXPECT_EQ(re_compile(nullptr), nullptr);
  EXPECT_EQ(program_valid, 1);
  EXPECT_EQ(program_hex(7), "01 61 01 62 01 63 00");
  EXPECT_EQ(re_exec("xabc"), 1);
}

TEST_F(PatternCompile, EmptyPatternAfterAFailure) {
  ASSERT_EQ(re_compile("abc"), nullptr);
  ASSERT_STREQ(re_compile("\\(a"), "Unmatched \\(");
  // The failed compile discarded "abc", so there is nothing left to reuse, and a search simply
  // finds no match.
  EXPECT_STREQ(re_compile(""), "No previous regular expression");
  EXPECT_EQ(pattern_program[0], OP_END);
  EXPECT_EQ(re_exec("abc"), 0);
}

TEST_F(PatternCompile, AClassAfterAFailedClassStartsEmpty) {
  // This fails only after a, b and c were read as members. If their bits survived, "[d]" would
  // come out with four members.
  ASSERT_STREQ(re_compile("[abc"), "Missing ]");
  ASSERT_EQ(re_compile("[d]"), nullptr);
  EXPECT_EQ(program_hex(18), "03 " + bitmap_hex("d") + " 00");
}

TEST_F(PatternCompile, GroupsStartAtOneInEveryCompile) {
  ASSERT_EQ(re_compile("\\(a\\)\\(b\\)"), nullptr);
  // If numbering carried on from the two groups above, "\\(c\\)" would be group 3 and the bytes 07
  // 01 would not appear.
  ASSERT_EQ(re_compile("\\(c\\)\\1"), nullptr);
  EXPECT_EQ(program_hex(9), "07 01 01 63 08 01 0B 01 00");
  ASSERT_STREQ(re_compile("\\(a"), "Unmatched \\(");
  EXPECT_STREQ(re_compile("a\\)"), "Unmatched \\)");  // no group left open
}

// A pattern whose program is exactly `size` bytes with its OP_END: filler of
// "a" (2 bytes each) and "." (1 byte), then `item`, worth item_size bytes.
std::string pattern_of_size(std::size_t size, const std::string& item, std::size_t item_size) {
  // One byte is set aside for the closing OP_END. For size 1024 and "b+" (6 bytes) the filler is
  // 1017: 508 times "a" and one ".". The size must be at least item_size + 1, or the unsigned
  // subtraction wraps.
  const std::size_t filler = size - 1 - item_size;
  // The item comes last so that "$" remains an anchor and a closure applies to its own character,
  // not to the filler.
  return repeat("a", static_cast<int>(filler / 2)) + (filler % 2 ? "." : "") + item;
}

TEST_F(PatternCompile, FillsTheBufferExactlyAndNoFurther) {
  const struct {
    const char* item;
    // Bytes the item adds to the program, without the closing OP_END: "[b]+" is 17 + 19 = 36, and
    // "b**" takes 4 like "b*".
    std::size_t size;
  } items[] = {{".", 1},    {"b", 2},   {"$", 1},         {"\\<", 1},   {"\\(b\\)", 6},
               {"[b]", 17}, {"b*", 4},  {"b+", 6},        {"[b]*", 19}, {"[b]+", 36},
               {".+", 4},   {"b**", 4}, {"\\(b\\)\\1", 8}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.item);
    const std::string fits = pattern_of_size(kProgramSize, item.item, item.size);
    ASSERT_EQ(re_compile(fits.c_str()), nullptr);
    EXPECT_EQ(program_length(), kProgramSize);

    // One byte more than the buffer holds must be refused, whichever instruction is the one that
    // crosses the limit.
    const std::string too_long = pattern_of_size(kProgramSize + 1, item.item, item.size);
    EXPECT_STREQ(re_compile(too_long.c_str()), "Pattern too long");
    EXPECT_EQ(pattern_program[0], OP_END);
    EXPECT_EQ(program_valid, 0);
    EXPECT_TRUE(class_bits_empty());
  }
}

TEST_F(PatternCompile, TooLongPatterns) {
  // 29 * 36 + 1 = 1045 bytes, over the limit of 1024, while 28 copies still fit.
  EXPECT_STREQ(re_compile(repeat("[x]+", 29).c_str()), "Pattern too long");
  EXPECT_EQ(pattern_program[0], OP_END);
  EXPECT_EQ(program_valid, 0);
  EXPECT_EQ(re_exec("xxxx"), 0);
  // Far beyond the buffer, every kind of item: the compile stops cleanly
  // (a sanitizer build catches any write past the buffer).
  for (const char* item : {"a", "[x]+", "a*", ".+", "\\<a"}) {
    SCOPED_TRACE(item);
    EXPECT_STREQ(re_compile(repeat(item, 2000).c_str()), "Pattern too long");
  }
  // An error met before the limit is reported as itself.
  EXPECT_STREQ(re_compile((repeat("a", 100) + "\\)" + repeat("a", 2000)).c_str()), "Unmatched \\)");
}

}  // namespace
}  // namespace varlok
