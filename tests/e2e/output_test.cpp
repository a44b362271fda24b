// End-to-end cases for where the listing goes (-p and PAGER), the files -p
// never empties, and the exit status when the listing cannot be written out.
#include <gtest/gtest.h>

#include "e2e/expected_listing.h"
#include "e2e/run_varlok.h"

namespace varlok::e2e {
namespace {

const std::string kIndex =
    "\"P:\",\"DIR/\",\"ONE.TXT\",1,100,7,900101,\"first\"\n"
    "\"P:\",\"DIR/\",\"TWO.EXE\",1,2000,8,900102,\"second\"\n";
const std::string kListing = kTitle + heading("P:DIR/") +
                             row("ONE.TXT", 'A', 100, 900101, "first") +
                             row("TWO.EXE", 'B', 2000, 900102, "second");

const Case kCases[] = {
    {.name = "ListingToMoreWhenPagerUnset",
     .args = {"-p"},
     .stdin_bytes = kIndex,
     .expected_listing = File{"more", kListing}},
    {.name = "ListingToPagerFile",
     .args = {"-p"},
     .env = {"PAGER=list.txt"},
     .stdin_bytes = kIndex,
     .expected_listing = File{"list.txt", kListing}},
    {.name = "ExistingListingFileIsEmptiedFirst",
     .args = {"-p"},
     .stdin_bytes = kIndex,
     .files = {{"more", std::string(5000, '#')}},
     .expected_listing = File{"more", kListing}},
    {.name = "EmptyIndexStillWritesTitleToListingFile",
     .args = {"-p"},
     .expected_listing = File{"more", kTitle}},
    {.name = "UnopenablePagerFallsBackToStdout",
     .args = {"-p"},
     .env = {"PAGER=no/such/dir/list.txt"},
     .stdin_bytes = kIndex,
     .expected_stdout = kListing},
    {.name = "EmptyPagerFallsBackToStdout",
     .args = {"-p"},
     .env = {"PAGER="},
     .stdin_bytes = kIndex,
     .expected_stdout = kListing},
    {.name = "PagerOnADeviceThatFailsGives255",
     .args = {"-p"},
     .env = {"PAGER=/dev/full"},
     .stdin_bytes = kIndex,
     .expected_status = 255},
    {.name = "StdoutOnADeviceThatFailsGives255",
     .stdin_bytes = kIndex,
     .stdout_kind = Stdout::kDevFull,
     .expected_status = 255},
    {.name = "ClosedStdoutGives255",
     .stdin_bytes = kIndex,
     .stdout_kind = Stdout::kClosed,
     .expected_status = 255},
    {.name = "FailingStdoutDoesNotMatterWithListingFile",
     .args = {"-p"},
     .stdin_bytes = kIndex,
     .stdout_kind = Stdout::kDevFull,
     .expected_listing = File{"more", kListing}},
    {.name = "ListingFileIsNotOpenedWhenInputFails",
     .args = {"-p", "-f", "missing.idx"},
     .expected_stderr = "Cannot open file: missing.idx\n",
     .expected_status = 3},
};

class OutputTest : public testing::TestWithParam<Case> {};

TEST_P(OutputTest, Run) {
  check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, OutputTest, testing::ValuesIn(kCases), CaseName());

const std::string kProgram = "#!/bin/sh\nexec cat\n";

File hard_link(const std::string& name, const std::string& target) {
  return File{.name = name, .contents = {}, .kind = FileKind::kHardLink, .target = target};
}

File symlink_to(const std::string& name, const std::string& target) {
  return File{.name = name, .contents = {}, .kind = FileKind::kSymlink, .target = target};
}

// Windows knows a program by its name, whatever its mode.
Case windows_program(const std::string& name, const std::string& pager, const std::string& file) {
  return Case{.name = name,
              .args = {"-p"},
              .env = {"PAGER=" + pager},
              .stdin_bytes = kIndex,
              .files = {{file, kProgram}},
              .expected_stdout = kListing,
              .platforms = Platforms::kWindowsOnly};
}

// The listing files that -p never empties: the index being read, under any
// of its names, and an existing program. The listing then goes to standard
// output, without a message, and every file stays as it was. Any other file
// is created or emptied as usual.
const Case kGuardCases[] = {
    // The index is the listing file.
    {.name = "StdinIsTheDefaultListingFile",
     .args = {"-p"},
     .files = {{"more", kIndex}},
     .stdin_file = "more",
     .expected_stdout = kListing},
    {.name = "PagerNamesTheIndexOfF",
     .args = {"-p", "-f", "a.idx"},
     .env = {"PAGER=a.idx"},
     .files = {{"a.idx", kIndex}},
     .expected_stdout = kListing},
    {.name = "PagerNamesTheIndexOfCapitalF",
     .args = {"-Fp"},
     .env = {"IDX=a.idx", "PAGER=./a.idx"},
     .files = {{"a.idx", kIndex}},
     .expected_stdout = kListing},
    {.name = "PagerIsAHardLinkToTheIndex",
     .args = {"-p", "-f", "a.idx"},
     .env = {"PAGER=b.lst"},
     .files = {{"a.idx", kIndex}, hard_link("b.lst", "a.idx")},
     .expected_stdout = kListing},
    {.name = "StdinIsAHardLinkToTheListingFile",
     .args = {"-p"},
     .files = {{"a.idx", kIndex}, hard_link("more", "a.idx")},
     .stdin_file = "a.idx",
     .expected_stdout = kListing},
    {.name = "PagerIsASymlinkToTheIndex",
     .args = {"-p", "-f", "a.idx"},
     .env = {"PAGER=link.lst"},
     .files = {{"a.idx", kIndex}, symlink_to("link.lst", "a.idx")},
     .expected_stdout = kListing},
    {.name = "IndexIsASymlinkToTheListingFile",
     .args = {"-p", "-f", "link.idx"},
     .files = {{"more", kIndex}, symlink_to("link.idx", "more")},
     .expected_stdout = kListing},

    // Another file with the same bytes as the index is an ordinary listing
    // file: the test is by identity, not by contents.
    {.name = "CopyOfTheIndexIsEmptied",
     .args = {"-p", "-f", "a.idx"},
     .env = {"PAGER=b.lst"},
     .files = {{"a.idx", kIndex}, {"b.lst", kIndex}},
     .expected_listing = File{"b.lst", kListing}},
    {.name = "NewListingFileBesideTheIndex",
     .args = {"-p", "-f", "a.idx"},
     .env = {"PAGER=new.lst"},
     .files = {{"a.idx", kIndex}},
     .expected_listing = File{"new.lst", kListing}},

    // A program: on POSIX any execute bit, on Windows the name.
    {.name = "ExecutableFileIsNotEmptied",
     .args = {"-p"},
     .env = {"PAGER=less"},
     .stdin_bytes = kIndex,
     .files = {{"less", kProgram, FileKind::kExecutable}},
     .expected_stdout = kListing,
     .platforms = Platforms::kPosixOnly},
    {.name = "SymlinkToAnExecutableIsNotEmptied",
     .args = {"-p"},
     .env = {"PAGER=pager"},
     .stdin_bytes = kIndex,
     .files = {{"less", kProgram, FileKind::kExecutable}, symlink_to("pager", "less")},
     .expected_stdout = kListing,
     .platforms = Platforms::kPosixOnly},
    windows_program("ExistingExeIsNotEmptied", "less.exe", "LESS.EXE"),
    windows_program("ExistingComInAnyCaseIsNotEmptied", "view.Com", "view.com"),
    windows_program("ExistingBatIsNotEmptied", "run.bat", "run.bat"),
    windows_program("ExistingCmdWithATrailingDotIsNotEmptied", "go.CMD.", "go.cmd"),
    {.name = "NewExeIsCreated",
     .args = {"-p"},
     .env = {"PAGER=new.exe"},
     .stdin_bytes = kIndex,
     .expected_listing = File{"new.exe", kListing}},
    {.name = "PlainFileIsEmptied",
     .args = {"-p"},
     .env = {"PAGER=plain.txt"},
     .stdin_bytes = kIndex,
     .files = {{"plain.txt", kProgram}},
     .expected_listing = File{"plain.txt", kListing}},
};

class ListingFileGuardTest : public testing::TestWithParam<Case> {};

TEST_P(ListingFileGuardTest, Run) {
  check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, ListingFileGuardTest, testing::ValuesIn(kGuardCases), CaseName());

TEST(Output, FailedWriteBeforeTheEndStillGives255) {
  // A listing much larger than the 256 KiB buffer: the early writes into
  // /dev/full fail too, and the run must not end as a success.
  std::string index;
  for (int i = 0; i < 20000; ++i) index += "\"P:\",\"D/\",\"F\",1,2,3,4,\"padding text\"\n";
  for (const char* env : {"PAGER=/dev/full", "PAGER=unused"}) {
    SCOPED_TRACE(env);
    Case c{.name = "Large", .args = {"-p"}, .env = {env}, .stdin_bytes = index};
    if (std::string(env) == "PAGER=unused") {
      c.args.clear();
      c.stdout_kind = Stdout::kDevFull;
    }
    EXPECT_EQ(run_varlok(c).status, 255);
  }
}

}  // namespace
}  // namespace varlok::e2e
