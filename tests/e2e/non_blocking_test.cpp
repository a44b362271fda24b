// End-to-end cases for standard streams that a parent set non-blocking
// (O_NONBLOCK) and serves slowly: the input arrives a few KB at a time, or
// the output is taken a few KB at a time. A read that finds nothing yet is
// not the end of the index, and a write that finds the pipe full is not a
// failed listing: the whole listing arrives, byte for byte, with status 0.
//
//   parent sets O_NONBLOCK on the pipe, then  varlok < pipe   ->  every line
//
// Covers platform/platform_posix.cpp's waiting reads and writes.
#include <gtest/gtest.h>

#include <string>

#include "e2e/expected_listing.h"
#include "e2e/run_varlok.h"

namespace varlok::e2e {
namespace {

// An index larger than the program's 256 KB input block and output buffer,
// in three directories, each line different, and its listing.
constexpr int kLines = 6000;

std::string file_name(int i) {
  return "F" + std::to_string(i) + (i % 2 == 0 ? ".ZIP" : ".TXT");
}

std::string directory(int i) {
  return "D" + std::to_string(i * 3 / kLines) + "/";
}

std::string slow_index() {
  std::string index;
  for (int i = 0; i < kLines; ++i) {
    index += "\"P:\",\"" + directory(i) + "\",\"" + file_name(i) + "\",1," + std::to_string(i) +
             "," + (i % 2 == 0 ? "8" : "7") + ",9001" + std::to_string(i % 10) + ",\"item " +
             std::to_string(i) + "\"\n";
  }
  return index;
}

// The listing of the lines from..to-1 of slow_index().
std::string slow_listing(int from = 0, int to = kLines) {
  std::string listing = kTitle;
  for (int i = from; i < to; ++i) {
    if (i == from || directory(i) != directory(i - 1)) listing += heading("P:" + directory(i));
    listing +=
        row(file_name(i), i % 2 == 0 ? 'B' : 'A', i, 90010 + i % 10, "item " + std::to_string(i));
  }
  return listing;
}

const std::string kIndex = slow_index();
const std::string kListing = slow_listing();

const Case kCases[] = {
    {.name = "NonBlockingInputFedSlowlyIsReadToItsEnd",
     .stdin_bytes = kIndex,
     .stdin_kind = Stdin::kSlowNonBlockingPipe,
     .expected_stdout = kListing},
    {.name = "NonBlockingOutputDrainedSlowlyGetsTheWholeListing",
     .stdin_bytes = kIndex,
     .stdout_kind = Stdout::kSlowNonBlockingPipe,
     .expected_stdout = kListing},
    // Three copies: a listing of several output buffers, so that the
    // background writer waits on the full pipe while the next buffer fills.
    {.name = "NonBlockingOutputDrainedSlowlyThroughManyBuffers",
     .stdin_bytes = kIndex + kIndex + kIndex,
     .stdout_kind = Stdout::kSlowNonBlockingPipe,
     .expected_stdout = kTitle + kListing.substr(kTitle.size()) + kListing.substr(kTitle.size()) +
                        kListing.substr(kTitle.size())},
    {.name = "BothNonBlockingAndSlow",
     .stdin_bytes = kIndex,
     .stdin_kind = Stdin::kSlowNonBlockingPipe,
     .stdout_kind = Stdout::kSlowNonBlockingPipe,
     .expected_stdout = kListing},
    // Only the selected lines reach the output, but the input is still
    // read to its end, also past the stretches the candidate finder passes over.
    {.name = "NonBlockingInputWithAPattern",
     .args = {"F59[0-9][0-9]\\."},
     .stdin_bytes = kIndex,
     .stdin_kind = Stdin::kSlowNonBlockingPipe,
     .expected_stdout = slow_listing(5900, 6000)},
};

class NonBlockingTest : public testing::TestWithParam<Case> {};

TEST_P(NonBlockingTest, Run) {
  check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, NonBlockingTest, testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace varlok::e2e
