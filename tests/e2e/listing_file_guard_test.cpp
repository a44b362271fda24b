// End-to-end cases for the listing files that -p never empties: the index
// being read, under any of its names, and an existing program. The listing
// then goes to standard output, without a message, and every file stays as
// it was. Any other file is created or emptied as usual.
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
const std::string kProgram = "#!/bin/sh\nexec cat\n";

File hard_link(const std::string& name, const std::string& target) {
  return File{.name = name, .contents = {}, .kind = FileKind::kHardLink, .target = target};
}

File symlink_to(const std::string& name, const std::string& target) {
  return File{.name = name, .contents = {}, .kind = FileKind::kSymlink, .target = target};
}

const Case kCases[] = {
    // The index is the listing file. Under wine a standard input inherited
    // from a Linux process has no volume, so the Windows build cannot tell
    // which file it is there; the stdin forms are run on POSIX only.
    {.name = "StdinIsTheDefaultListingFile",
     .args = {"-p"},
     .files = {{"more", kIndex}},
     .stdin_file = "more",
     .expected_stdout = kListing,
     .platforms = Platforms::kPosixOnly},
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
     .expected_stdout = kListing,
     .platforms = Platforms::kPosixOnly},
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
    {.name = "ExistingExeIsNotEmptied",
     .args = {"-p"},
     .env = {"PAGER=less.exe"},
     .stdin_bytes = kIndex,
     .files = {{"LESS.EXE", kProgram}},
     .expected_stdout = kListing,
     .platforms = Platforms::kWindowsOnly},
    {.name = "ExistingComInAnyCaseIsNotEmptied",
     .args = {"-p"},
     .env = {"PAGER=view.Com"},
     .stdin_bytes = kIndex,
     .files = {{"view.com", kProgram}},
     .expected_stdout = kListing,
     .platforms = Platforms::kWindowsOnly},
    {.name = "ExistingBatIsNotEmptied",
     .args = {"-p"},
     .env = {"PAGER=run.bat"},
     .stdin_bytes = kIndex,
     .files = {{"run.bat", kProgram}},
     .expected_stdout = kListing,
     .platforms = Platforms::kWindowsOnly},
    {.name = "ExistingCmdWithATrailingDotIsNotEmptied",
     .args = {"-p"},
     .env = {"PAGER=go.CMD."},
     .stdin_bytes = kIndex,
     .files = {{"go.cmd", kProgram}},
     .expected_stdout = kListing,
     .platforms = Platforms::kWindowsOnly},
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

INSTANTIATE_TEST_SUITE_P(Table, ListingFileGuardTest, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace varlok::e2e
