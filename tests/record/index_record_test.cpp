// Tests for record/index_record.cpp: a table of index lines parsed into a
// record that already holds values, so that every field the line does not
// supply shows its carried-over value.
#include "record/index_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fuzz/record_row_case.h"

namespace varlok {
namespace {

// The record as one comparable text: the eight fields separated by '|'.
std::string fields(const IndexRecord& r) {
  return std::string(r.dir_prefix) + "|" + r.dir_name + "|" + r.file_name + "|" +
         std::to_string(r.extra_number) + "|" + std::to_string(r.length) + "|" +
         std::to_string(r.type_code) + "|" + std::to_string(r.date) + "|" + r.description;
}

// What the record holds before each case's line is parsed.
IndexRecord previous_record() {
  IndexRecord r;
  parse_record("\"P0\",\"N0\",\"F0\",10,20,30,40,\"D0\"", r);
  return r;
}

struct ParseCase {
  const char* name;
  std::string line;
  std::string expected;
};

// Its name, for the test names and failures, in place of its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

const ParseCase kCases[] = {
    {"WellFormed",
     "\"VOL1:\",\"GAMES/\",\"MAZE.EXE\",2,51200,8,890110,\"Maze game, with editor\"\n",
     "VOL1:|GAMES/|MAZE.EXE|2|51200|8|890110|Maze game, with editor"},
    {"EmptyFieldsAreTextsAndParsingGoesOn", "\"\",\"\",\"\",1,2,3,4,\"\"\n", "|||1|2|3|4|"},
    {"TextsKeepBlanksCommasTabsAndHighBytes", "\"A B\",\"c,d\",\"\te\xff\",1,2,3,4,\"x, y\"\n",
     "A B|c,d|\te\xff|1|2|3|4|x, y"},
    {"MissingClosingQuoteTakesRestWithNewline", "\"A\",\"B\",\"C\",1,2,3,4,\"open\n",
     "A|B|C|1|2|3|4|open\n"},
    {"MissingClosingQuoteWithoutNewline", "\"A\",\"B\",\"C\",1,2,3,4,\"cut", "A|B|C|1|2|3|4|cut"},
    {"QuoteInsideDescriptionCutsIt", "\"A\",\"B\",\"C\",1,2,3,4,\"say \"hi\"\n",
     "A|B|C|1|2|3|4|say "},
    {"SignsAndLeadingZeros", "\"A\",\"B\",\"C\",+1,-3,007,-0,\"d\"\n", "A|B|C|1|-3|7|0|d"},
    {"WhiteSpaceBeforeNumbers", "\"A\",\"B\",\"C\", 1,\t2,\n\v\f\r3,  4,\"d\"\n",
     "A|B|C|1|2|3|4|d"},
    {"HexStopsAtTheLetter", "\"A\",\"B\",\"C\",1,0x10,8,9,\"d\"\n", "A|B|C|1|0|30|40|D0"},
    {"SignWithoutDigitEnds", "\"A\",\"B\",\"C\",1,+,8,9,\"d\"\n", "A|B|C|1|20|30|40|D0"},
    {"BlankBeforeCommaEnds", "\"A\",\"B\",\"C\",1 ,2,3,4,\"d\"\n", "A|B|C|1|20|30|40|D0"},
    {"BlankBeforeOpeningQuoteEnds", "\"A\", \"B\",\"C\",1,2,3,4,\"d\"\n", "A|N0|F0|10|20|30|40|D0"},
    {"BlankAfterCommaBeforeDescriptionEnds", "\"A\",\"B\",\"C\",1,2,3,4, \"d\"\n",
     "A|B|C|1|2|3|4|D0"},
    {"EndsAfterDate", "\"A\",\"B\",\"C\",1,2,3,4\n", "A|B|C|1|2|3|4|D0"},
    {"EndsInsideFileName", "\"A\",\"B\",\"C", "A|B|C|10|20|30|40|D0"},
    {"EndsRightAfterOpeningQuote", "\"A\",\"", "A|N0|F0|10|20|30|40|D0"},
    {"EmptyLineSuppliesNothing", "", "P0|N0|F0|10|20|30|40|D0"},
    {"NewlineOnlySuppliesNothing", "\n", "P0|N0|F0|10|20|30|40|D0"},
    {"LeadingBlankSuppliesNothing", " \"A\",\"B\",\"C\",1,2,3,4,\"d\"\n",
     "P0|N0|F0|10|20|30|40|D0"},
    {"ShortPrefixLineTakesRestAsPrefix", "\"no more quotes\n",
     "no more quotes\n|N0|F0|10|20|30|40|D0"},
    // Beyond the 16- and 32-bit ranges the number is clamped, and every digit
    // is consumed so the next comma still fits.
    {"NumbersClampToTheirRange", "\"A\",\"B\",\"C\",99999,99999999999,65543,-99999999999,\"d\"\n",
     "A|B|C|32767|2147483647|32767|-2147483648|d"},
    {"NegativeSixteenBitClamps", "\"A\",\"B\",\"C\",-40000,1,-32768,1,\"d\"\n",
     "A|B|C|-32768|1|-32768|1|d"},
    {"RangeLimitsAreExact", "\"A\",\"B\",\"C\",32767,-2147483648,-32768,2147483647,\"d\"\n",
     "A|B|C|32767|-2147483648|-32768|2147483647|d"},
    {"ManyDigitsDoNotWrapToSeven",
     "\"A\",\"B\",\"C\",1,2,000000000000000000000000000000000000007,4294967303,\"d\"\n",
     "A|B|C|1|2|7|2147483647|d"},
    {"TwentyDigitsClampBothWays",
     "\"A\",\"B\",\"C\",1,12345678901234567890,-99999999999999999999,-123456789012345678901,"
     "\"d\"\n",
     "A|B|C|1|2147483647|-32768|-2147483648|d"},
    {"LeadingZerosAfterASign", "\"A\",\"B\",\"C\",-0000000000000000000000012,+0,-0,00,\"d\"\n",
     "A|B|C|-12|0|0|0|d"},
};

class ParseRecordTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseRecordTest, Fields) {
  IndexRecord record = previous_record();
  parse_record(GetParam().line.c_str(), record);
  EXPECT_EQ(fields(record), GetParam().expected);
}

TEST_P(ParseRecordTest, FieldsFromALineBuffer) {
  IndexRecord record = previous_record();
  const std::string& line = GetParam().line;
  const fuzz::LitteredBuffer buffer(line.data(), std::min(line.size(), kLineBufferSize - 1));
  parse_record_in_buffer(buffer.bytes, record);
  EXPECT_EQ(fields(record), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseRecordTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ParseRecord, StartsEmpty) {
  IndexRecord record;
  EXPECT_EQ(fields(record), "|||0|0|0|0|");
}

TEST(ParseRecord, EmbeddedNulEndsTheLine) {
  IndexRecord record = previous_record();
  const char line[] = "\"A\",\"B\0\",\"C\",1,2,3,4,\"d\"\n";
  parse_record(line, record);
  EXPECT_EQ(fields(record), "A|B|F0|10|20|30|40|D0");
}

// A NUL at each position of a well-formed line ends it there, in the
// buffer parse as in the plain one, whatever follows the NUL.
TEST(ParseRecord, NulAnywhereInALineBufferEndsTheLine) {
  const std::string line = "\"PD1:\",\"GAMES/\",\"MAZE.EXE\",2,51200,8,890110,\"Maze game\"\n";
  for (std::size_t at = 0; at < line.size(); ++at) {
    std::string cut = line;
    cut[at] = '\0';
    IndexRecord plain = previous_record();
    parse_record(cut.c_str(), plain);
    IndexRecord buffered = previous_record();
    fuzz::LitteredBuffer buffer(line.data(), line.size());
    buffer.bytes[at] = '\0';
    parse_record_in_buffer(buffer.bytes, buffered);
    EXPECT_EQ(fields(buffered), fields(plain)) << "NUL at " << at;
  }
}

TEST(ParseRecord, LongestRunsAreKeptWhole) {
  // A 255-character line with no quote after the first: the prefix takes all
  // 254 remaining characters.
  std::string line = "\"" + std::string(254, 'x');
  IndexRecord record;
  parse_record(line.c_str(), record);
  EXPECT_EQ(std::string(record.dir_prefix), std::string(254, 'x'));

  const std::string name(100, 'n');
  const std::string description(120, 'd');
  line = "\"p\",\"" + name + "\",\"f\",1,2,3,4,\"" + description + "\"";
  parse_record(line.c_str(), record);
  EXPECT_EQ(std::string(record.dir_name), name);
  EXPECT_EQ(std::string(record.description), description);
}

TEST(ParseRecord, OverlongInputNeverOverrunsAField) {
  // More than a line can hold: the field keeps the first 255 characters.
  const std::string line = "\"" + std::string(1000, 'y') + "\",\"B\"";
  IndexRecord record;
  parse_record(line.c_str(), record);
  EXPECT_EQ(std::string(record.dir_prefix), std::string(kLineBufferSize - 1, 'y'));
  EXPECT_STREQ(record.dir_name, "B");
}

}  // namespace
}  // namespace varlok
