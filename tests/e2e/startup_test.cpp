// End-to-end cases for starting a run: options, choosing the input, the
// usage text and the open failures, and the worked example of the listing.
#include <gtest/gtest.h>

#include "e2e/expected_listing.h"
#include "e2e/run_varlok.h"
#include "worked_example.h"

namespace varlok::e2e {
namespace {

// Two one-line indexes that tell apart which input was read.
const std::string kIndexA = "\"A:\",\"ONE/\",\"A.COM\",1,10,7,1,\"from a\"\n";
// The expected listing is spelled out from the record's fields: the first two join into the
// heading "A:ONE/", and the row takes the name, 10, 1 and the description. The 7 before the last
// number appears as the letter 'A'. The fourth field, 1, is not passed to row().
const std::string kListingA = kTitle + heading("A:ONE/") + row("A.COM", 'A', 10, 1, "from a");
// Differs from kIndexA in its drive, directory, name and description, and holds 8 where the other
// holds 7, so a listing of the wrong input cannot equal the expected one.
const std::string kIndexB = "\"B:\",\"TWO/\",\"B.EXE\",1,20,8,2,\"from b\"\n";
// Here the 8 appears as 'B', with 20 and 2 as the row's numbers.
const std::string kListingB = kTitle + heading("B:TWO/") + row("B.EXE", 'B', 20, 2, "from b");

// Built once and used by the first three cases. Objects at namespace scope in one source file are
// initialised in the order they are defined, so this string and the listings above must stay ahead
// of the table that reads them.
const std::string kWorkedIndex = testing_fixture::worked_index();
using testing_fixture::kWorkedListing;

// Where a case names a readable file and sets standard input to a terminal, falling back to
// standard input would print the usage text and end with status 2, so the listing proves the file
// was read. Several cases name missing.idx after the pattern: taking -f there as an option would
// end in status 3. In DoubleDashMakesNextArgumentThePattern, "-f" occurs in the A.COM line but not
// in kIndexB, so the single row shows it was searched for. An IDX set to nothing is still a name
// and fails with status 3, while an unset one leaves standard input as the source. Designated
// initialisers must follow the order in which Case declares its members.
const Case kCases[] = {
    {.name = "WorkedExampleFromStandardInput",
     .stdin_bytes = kWorkedIndex,
     .expected_stdout = kWorkedListing},
    {.name = "WorkedExampleFromNamedFile",
     .args = {"-f", "x.idx"},
     .stdin_kind = Stdin::kTerminal,
     .files = {{"x.idx", kWorkedIndex}},
     .expected_stdout = kWorkedListing},
    {.name = "FoldFlagNeverChangesTheListedText",
     .args = {"-i"},
     .stdin_bytes = kWorkedIndex,
     .expected_stdout = kWorkedListing},

    // Usage text and open failures.
    {.name = "UsageWhenStandardInputIsATerminal",
     .stdin_kind = Stdin::kTerminal,
     .expected_stderr = kUsage,
     .expected_status = 2},
    {.name = "UsageComesAfterScannerMessages",
     .args = {"-x", "-i"},
     .stdin_kind = Stdin::kTerminal,
     .expected_stderr = "varlok: illegal option -- x\n" + kUsage,
     .expected_status = 2},
    {.name = "CannotOpenNamedFile",
     .args = {"-f", "missing.idx"},
     .stdin_kind = Stdin::kTerminal,
     .expected_stderr = "Cannot open file: missing.idx\n",
     .expected_status = 3},
    {.name = "CannotOpenNamedFileEvenWithInputOnStdin",
     .args = {"-p", "-f", "missing.idx"},
     .stdin_bytes = kIndexA,
     .expected_stderr = "Cannot open file: missing.idx\n",
     .expected_status = 3},
    {.name = "CannotOpenADirectory",
     .args = {"-f", "."},
     .stdin_bytes = kIndexA,
     .expected_stderr = "Cannot open file: .\n",
     .expected_status = 3},
    {.name = "EmptyIdxNamesNoFile",
     .args = {"-F"},
     .env = {"IDX="},
     .stdin_bytes = kIndexA,
     .expected_stderr = "Cannot open file: \n",
     .expected_status = 3},

    // -f and -F: the later one wins; -F with IDX unset cancels the name.
    {.name = "IdxNamesTheInput",
     .args = {"-F"},
     .env = {"IDX=b.idx"},
     .stdin_kind = Stdin::kTerminal,
     .files = {{"b.idx", kIndexB}},
     .expected_stdout = kListingB},
    {.name = "IdxIsLookedUpByExactName",
     .args = {"-F"},
     .env = {"idx=b.idx", "IDX_=b.idx"},
     .stdin_kind = Stdin::kTerminal,
     .expected_stderr = kUsage,
     .expected_status = 2},
    {.name = "LaterFWinsOverF",
     .args = {"-F", "-f", "a.idx"},
     .env = {"IDX=b.idx"},
     .files = {{"a.idx", kIndexA}, {"b.idx", kIndexB}},
     .expected_stdout = kListingA},
    {.name = "LaterCapitalFWinsOverF",
     .args = {"-f", "a.idx", "-F"},
     .env = {"IDX=b.idx"},
     .files = {{"a.idx", kIndexA}, {"b.idx", kIndexB}},
     .expected_stdout = kListingB},
    {.name = "UnsetIdxCancelsEarlierF",
     .args = {"-f", "a.idx", "-F"},
     .stdin_kind = Stdin::kTerminal,
     .files = {{"a.idx", kIndexA}},
     .expected_stderr = kUsage,
     .expected_status = 2},
    {.name = "UnsetIdxCancelsEarlierFSoStdinIsRead",
     .args = {"-fa.idx", "-F"},
     .stdin_bytes = kIndexB,
     .files = {{"a.idx", kIndexA}},
     .expected_stdout = kListingB},
    {.name = "NamedFileIsReadInsteadOfStdin",
     .args = {"-f", "a.idx"},
     .stdin_bytes = kIndexB,
     .files = {{"a.idx", kIndexA}},
     .expected_stdout = kListingA},

    // Faulty options are reported and ignored.
    {.name = "IllegalOptionIsIgnored",
     .args = {"-x"},
     .stdin_bytes = kIndexA,
     .expected_stdout = kListingA,
     .expected_stderr = "varlok: illegal option -- x\n"},
    {.name = "MissingFileArgumentIsIgnored",
     .args = {"-f"},
     .stdin_bytes = kIndexA,
     .expected_stdout = kListingA,
     .expected_stderr = "varlok: option requires an argument -- f\n"},

    // Operands: the first is the pattern, the rest are ignored.
    {.name = "SecondOperandIsIgnored",
     .args = {".*", "missing.idx", "-f"},
     .stdin_bytes = kIndexA,
     .expected_stdout = kListingA},
    {.name = "OptionAfterPatternIsAnIgnoredOperand",
     .args = {"A", "-f", "missing.idx"},
     .stdin_bytes = kIndexA,
     .expected_stdout = kListingA},
    {.name = "DoubleDashMakesNextArgumentThePattern",
     .args = {"--", "-f", "missing.idx"},
     .stdin_bytes = kIndexB + "\"A:\",\"ONE/\",\"A.COM\",1,10,7,1,\"opt -f here\"\n",
     .expected_stdout = kTitle + heading("A:ONE/") + row("A.COM", 'A', 10, 1, "opt -f here")},
    {.name = "LoneDashIsThePattern",
     .args = {"-", "-f", "missing.idx"},
     .stdin_bytes = kIndexB + "\"A:\",\"ONE/\",\"A-B.COM\",1,10,7,1,\"\"\n",
     .expected_stdout = kTitle + heading("A:ONE/") + row("A-B.COM", 'A', 10, 1, "")},
    {.name = "FoldFlagFoldsOnlyTheSearch",
     .args = {"-i", "from A"},
     .stdin_bytes = kIndexB + kIndexA,
     .expected_stdout = kListingA},
};

// Adds nothing to the fixture, but its own suite name keeps these tests apart from other suites
// instantiated under the same "Table" prefix.
class StartupTest : public testing::TestWithParam<Case> {};

// One body serves the whole table, so a new case needs only a new entry.
TEST_P(StartupTest, Run) {
  check_case(GetParam());
}

// The body above runs only through this instantiation. GoogleTest requires the names that
// CaseName() yields to be unique within the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, StartupTest, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace varlok::e2e
