// End-to-end cases for choosing lines by pattern: the default pattern, bad
// patterns, what -i folds and what it leaves alone, the newline at the end of
// each line, over-long lines searched piece by piece, and the order of the
// diagnostics on standard error.
#include <gtest/gtest.h>

#include "e2e/expected_listing.h"
#include "e2e/run_varlok.h"

namespace varlok::e2e {
namespace {

// One record per line; rec() builds the line, its row is built by row().
std::string rec(const std::string& name, const std::string& description) {
  return "\"A:\",\"D/\",\"" + name + "\",1,10,8,20,\"" + description + "\"\n";
}
std::string row_of(const std::string& name, const std::string& description) {
  return row(name, 'B', 10, 20, description);
}
const std::string kHeading = heading("A:D/");

// A 300-character line cut by the reader after 255 characters. The text
// before the cut is a record; the piece after it starts with "Xtail".
const std::string kRecordHead = "\"A:\",\"D/\",\"LONG.TXT\",1,10,8,20,\"";
const std::string kLongLine = kRecordHead + std::string(255 - kRecordHead.size(), 'd') + "Xtail" +
                              std::string(40, 't') + "\n";
// The same length, with "ZIP" standing across the cut: "ZI" | "P".
const std::string kSpanningLine =
    kRecordHead + std::string(253 - kRecordHead.size(), 'd') + "ZIP" + std::string(42, 't') + "\n";

// What a listed line that supplies no field prints as the first row.
const std::string kEmptyFirstRow = heading("") + row("", 'B', 0, 0, "");

const Case kCases[] = {
    // The default pattern lists every line that does not begin with NUL.
    {.name = "NoPatternListsEveryLine",
     .stdin_bytes = rec("ONE.ZIP", "first") + "not a record\n" + rec("TWO.ZIP", "second"),
     .expected_stdout = kTitle + kHeading + row_of("ONE.ZIP", "first") +
                        row_of("ONE.ZIP", "first") + row_of("TWO.ZIP", "second")},
    {.name = "LineBeginningWithNulIsNotSelected",
     .stdin_bytes = std::string(1, '\0') + rec("NUL.TXT", "after a NUL") + rec("ONE.ZIP", "first"),
     .expected_stdout = kTitle + kHeading + row_of("ONE.ZIP", "first")},

    // A pattern that does not compile: its message first, then a listing
    // with no rows, and status 0.
    {.name = "EmptyPatternHasNoPreviousExpression",
     .args = {""},
     .stdin_bytes = rec("ONE.ZIP", "first"),
     .expected_stdout = kTitle,
     .expected_stderr = "Regular Expression Error: No previous regular expression\n"},
    {.name = "UnclosedClassIsReported",
     .args = {"[abc"},
     .stdin_bytes = rec("ONE.ZIP", "abc"),
     .expected_stdout = kTitle,
     .expected_stderr = "Regular Expression Error: Missing ]\n"},
    {.name = "BadPatternStillWritesTheListingFile",
     .args = {"-p", "\\(a"},
     .env = {"PAGER=out.lst"},
     .stdin_bytes = rec("ONE.ZIP", "a"),
     .expected_stderr = "Regular Expression Error: Unmatched \\(\n",
     .expected_listing = File{"out.lst", kTitle}},
    {.name = "TooLongPatternIsReported",
     .args = {std::string(1100, 'a')},
     .stdin_bytes = rec("ONE.ZIP", "a"),
     .expected_stdout = kTitle,
     .expected_stderr = "Regular Expression Error: Pattern too long\n"},

    // Letter case.
    {.name = "CapitalsMatchOnlyCapitalsWithoutFold",
     .args = {"ZIP"},
     .stdin_bytes = rec("FOO.ZIP", "upper") + rec("foo.zip", "lower"),
     .expected_stdout = kTitle + kHeading + row_of("FOO.ZIP", "upper")},
    {.name = "FoldSelectsBothAndListsThemAsTheyStand",
     .args = {"-i", "ZIP"},
     .stdin_bytes = rec("FOO.ZIP", "upper") + rec("foo.zip", "lower"),
     .expected_stdout =
         kTitle + kHeading + row_of("FOO.ZIP", "upper") + row_of("foo.zip", "lower")},
    {.name = "SmallLettersMissCapitalsWithoutFold",
     .args = {"zip"},
     .stdin_bytes = rec("TOOL.EXE", "Zip tool"),
     .expected_stdout = kTitle},
    {.name = "SmallLettersFindCapitalsWithFold",
     .args = {"-i", "zip"},
     .stdin_bytes = rec("TOOL.EXE", "Zip tool"),
     .expected_stdout = kTitle + kHeading + row_of("TOOL.EXE", "Zip tool")},
    {.name = "CapitalClassNeedsCapitalsWithoutFold",
     .args = {"[A-Z]"},
     .stdin_bytes = "\"a:\",\"d/\",\"x.c\",1,10,8,20,\"lower case only\"\n",
     .expected_stdout = kTitle},
    {.name = "CapitalClassMatchesEveryLetterWithFold",
     .args = {"-i", "[A-Z]"},
     .stdin_bytes = "\"a:\",\"d/\",\"x.c\",1,10,8,20,\"lower case only\"\n",
     .expected_stdout = kTitle + heading("a:d/") + row("x.c", 'B', 10, 20, "lower case only")},
    {.name = "FoldLeavesHighBytesAlone",
     .args = {"-i", "caf\xC9"},
     .stdin_bytes = rec("A.TXT", "caf\xE9") + rec("B.TXT", "CAF\xC9"),
     .expected_stdout = kTitle + kHeading + row_of("B.TXT", "CAF\xC9")},

    // The newline is the last character searched.
    {.name = "EndAnchorStandsAfterTheNewline",
     .args = {"zip$"},
     .stdin_bytes = "\"A:\",\"D/\",\"ONE\",1,10,8,20,\"ends in zip\"zip\n"
                    "\"A:\",\"D/\",\"TWO\",1,10,8,20,\"ends in zip\"zip",
     .expected_stdout = kTitle + kHeading + row_of("TWO", "ends in zip")},
    {.name = "DotStarDollarSelectsEveryLine",
     .args = {".*$"},
     .stdin_bytes = rec("ONE", "a") + rec("TWO", "b"),
     .expected_stdout = kTitle + kHeading + row_of("ONE", "a") + row_of("TWO", "b")},

    // Over-long lines are searched piece by piece.
    {.name = "StartAnchorMatchesEachPieceOfALongLine",
     .args = {"^Xtail"},
     .stdin_bytes = kLongLine,
     .expected_stdout = kTitle + kEmptyFirstRow},
    {.name = "TextAcrossThePieceBoundaryIsFoundInNeither",
     .args = {"ZIP"},
     .stdin_bytes = kSpanningLine,
     .expected_stdout = kTitle},
    {.name = "EachPieceOfALongLineIsListed",
     .args = {"[dt]"},
     .stdin_bytes = kLongLine,
     .expected_stdout = kTitle + heading("A:D/") +
                        row("LONG.TXT", 'B', 10, 20, std::string(255 - kRecordHead.size(), 'd')) +
                        row("LONG.TXT", 'B', 10, 20, std::string(255 - kRecordHead.size(), 'd'))},

    // A search with groups and a back reference: the prefix repeated.
    {.name = "BackReferenceSelectsRepeatedText",
     .args = {"^\"\\([A-Z]*\\):\",\"\\1/"},
     .stdin_bytes = "\"GAMES:\",\"GAMES/\",\"TETRIS.ZIP\",1,10,8,20,\"same\"\n"
                    "\"GAMES:\",\"UTILS/\",\"WC.COM\",1,10,8,20,\"different\"\n",
     .expected_stdout = kTitle + heading("GAMES:GAMES/") + row("TETRIS.ZIP", 'B', 10, 20, "same")},

    // Diagnostics come in the order the run meets them.
    {.name = "ScannerMessageComesBeforePatternError",
     .args = {"-x", "[a"},
     .stdin_bytes = rec("ONE", "a"),
     .expected_stdout = kTitle,
     .expected_stderr = "varlok: illegal option -- x\nRegular Expression Error: Missing ]\n"},
    {.name = "OpenFailureEndsTheRunBeforeThePatternIsCompiled",
     .args = {"-f", "missing.idx", "[a"},
     .expected_stderr = "Cannot open file: missing.idx\n",
     .expected_status = 3},
    {.name = "UsageEndsTheRunBeforeThePatternIsCompiled",
     .args = {"-z", "[a"},
     .stdin_kind = Stdin::kTerminal,
     .expected_stderr = "varlok: illegal option -- z\n" + kUsage,
     .expected_status = 2},
};

class SelectionTest : public testing::TestWithParam<Case> {};

TEST_P(SelectionTest, Run) {
  check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionTest, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace varlok::e2e
