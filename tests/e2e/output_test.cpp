// End-to-end cases for where the listing goes (-p and PAGER) and for the
// exit status when it cannot be written out.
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
