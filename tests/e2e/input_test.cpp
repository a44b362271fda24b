// End-to-end cases for reading the index: long lines, carriage returns,
// Ctrl-Z, a missing final newline, empty and odd input. (Every case of the
// suite also runs with CR LF line ends in its input; see run_varlok.h.)
#include <gtest/gtest.h>

#include <cstdint>

#include "e2e/expected_listing.h"
#include "e2e/run_varlok.h"

namespace varlok::e2e {
namespace {

// "P:","D/","F",1,2,7,3," is 23 characters; the description fills the rest.
std::string record_with_description(const std::string& description, const std::string& tail) {
  return "\"P:\",\"D/\",\"F\",1,2,7,3,\"" + description + tail;
}

std::string expected_rows(const std::string& description, int count) {
  std::string rows = kTitle + heading("P:D/");
  for (int i = 0; i < count; ++i) rows += row("F", 'A', 2, 3, description);
  return rows;
}

const std::string kLine1 = "\"P:\",\"D/\",\"ONE\",1,11,7,111,\"first\"\n";
const std::string kLine2 = "\"P:\",\"D/\",\"TWO\",1,22,8,222,\"second\"\n";
const std::string kRow1 = row("ONE", 'A', 11, 111, "first");
const std::string kRow2 = row("TWO", 'B', 22, 222, "second");

const Case kCases[] = {
    {.name = "EmptyInputGivesTitleOnly", .expected_stdout = kTitle},
    // Under wine a closed descriptor 0 is taken by wine's own handle of the
    // working directory, which the Windows build then cannot read; a real
    // Windows parent passes no handle, which the program replaces by NUL.
    {.name = "ClosedStdinGivesTitleOnly",
     .stdin_kind = Stdin::kClosed,
     .expected_stdout = kTitle,
     .platforms = Platforms::kPosixOnly},
    {.name = "LastLineWithoutNewline",
     .stdin_bytes = kLine1 + kLine2.substr(0, kLine2.size() - 1),
     .expected_stdout = kTitle + heading("P:D/") + kRow1 + kRow2},
    // 300 characters: a 255-character piece whose description has lost its
    // closing quote, then a 45-character piece that supplies no field and so
    // repeats the row.
    {.name = "LineOf300CharactersArrivesAsTwo",
     .stdin_bytes = record_with_description(std::string(276, 'x'), "\"\n"),
     .expected_stdout = expected_rows(std::string(232, 'x'), 2)},
    {.name = "Exactly255CharactersThenNewline",
     .stdin_bytes = record_with_description(std::string(231, 'y'), "\"\n"),
     .expected_stdout = expected_rows(std::string(231, 'y'), 2)},
    {.name = "Exactly254CharactersAndNewlineIsOneLine",
     .stdin_bytes = record_with_description(std::string(230, 'y'), "\"\n"),
     .expected_stdout = expected_rows(std::string(230, 'y'), 1)},
    {.name = "CarriageReturnsAnywhereAreRemoved",
     .stdin_bytes = "\"P:\",\"D/\",\r\"ONE\",1,11,7,111,\"fi\rrst\"\r\r\n" + kLine2,
     .expected_stdout = kTitle + heading("P:D/") + kRow1 + kRow2},
    {.name = "CtrlZEndsTheInputMidLine",
     .stdin_bytes = kLine1 + "\"P:\",\"D/\",\"TWO\",1,22,8,222,\"sec\x1aond\"\n" + kLine1,
     .expected_stdout = kTitle + heading("P:D/") + kRow1 + row("TWO", 'B', 22, 222, "sec")},
    {.name = "CtrlZAtLineStartEndsTheInput",
     .stdin_bytes = kLine1 + "\x1a" + kLine2,
     .expected_stdout = kTitle + heading("P:D/") + kRow1},
    {.name = "DescriptionWithoutClosingQuoteKeepsItsNewline",
     .stdin_bytes = "\"P:\",\"D/\",\"ONE\",1,11,7,111,\"open\n" + kLine2,
     .expected_stdout = kTitle + heading("P:D/") + row("ONE", 'A', 11, 111, "open\n") + kRow2},
    {.name = "NonRecordLineRepeatsPreviousRow",
     .stdin_bytes = kLine1 + "not a record\n\n",
     .expected_stdout = kTitle + heading("P:D/") + kRow1 + kRow1 + kRow1},
    {.name = "FirstLineSupplyingNothingPrintsEmptyRow",
     .stdin_bytes = "# comment\n" + kLine1,
     .expected_stdout = kTitle + heading("") + row("", 'B', 0, 0, "") + heading("P:D/") + kRow1},
    {.name = "HighBytesPassThrough",
     .stdin_bytes = "\"\xc4:\",\"\xe9t\xe9/\",\"\xff\xfe\",1,5,7,6,\"caf\xe9\"\n",
     .expected_stdout =
         kTitle + heading("\xc4:\xe9t\xe9/") + row("\xff\xfe", 'A', 5, 6, "caf\xe9")},
    {.name = "HugeTypeCodeIsClampedNotWrapped",
     .stdin_bytes = "\"P:\",\"D/\",\"F\",1,2,65543,3,\"\"\n",
     .expected_stdout = kTitle + heading("P:D/") + row("F", 'B', 2, 3, "")},
};

class InputTest : public testing::TestWithParam<Case> {};

TEST_P(InputTest, Run) {
  check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, InputTest, testing::ValuesIn(kCases), CaseName());

TEST(Input, ManyLinesAcrossBlockBoundaries) {
  // Several 256 KiB input blocks of index, with lines of varying length so
  // that line ends fall everywhere in the blocks, and a listing of several
  // 256 KiB output buffers too.
  std::string index;
  std::string expected = kTitle;
  for (int i = 0; i < 12000; ++i) {
    const std::string dir = "D" + std::to_string(i / 100) + "/";
    const std::string name = "F" + std::to_string(i) + ".TXT";
    const std::string description(static_cast<std::size_t>(i % 97),
                                  static_cast<char>('a' + i % 26));
    index += "\"P:\",\"" + dir + "\",\"" + name + "\",1," + std::to_string(i * 37) + "," +
             std::to_string(i % 9) + "," + std::to_string(i) + ",\"" + description + "\"\n";
    if (i % 100 == 0) expected += heading("P:" + dir);
    expected += row(name, i % 9 == 7 ? 'A' : 'B', i * 37, i, description);
  }
  check_case({.name = "ManyLines", .stdin_bytes = index, .expected_stdout = expected});
}

TEST(Input, BinaryInputNeverCrashes) {
  // Pseudo-random bytes of every value, NULs and Ctrl-Z excepted so that the
  // whole input is read; quotes and commas are frequent so that partial
  // records are common.
  std::string bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    unsigned char b = static_cast<unsigned char>(state >> 16);
    if (b % 5 == 0) b = '"';
    if (b % 7 == 0) b = ',';
    if (b == 0 || b == 0x1a) b = '\n';
    bytes += static_cast<char>(b);
  }
  for (const std::string& input : {bytes, std::string("\0\0\n\0\"\0,", 7) + bytes}) {
    const Result result = run_varlok({.name = "Binary", .stdin_bytes = input});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.stderr_bytes, "");
    const std::string title = in_output_line_ends(kTitle);
    EXPECT_EQ(result.stdout_bytes.substr(0, title.size()), title);
    EXPECT_GT(result.stdout_bytes.size(), title.size());
  }
}

}  // namespace
}  // namespace varlok::e2e
