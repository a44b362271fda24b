// Replays every committed fuzz input (fuzz/corpus/TARGET/) through the same
// case functions the libFuzzer targets run, in the ordinary test build: a
// fault that fuzzing once found, or an input whose behaviour changes, fails
// here on every run, with either compiler and under the sanitizer preset.
//
//   fuzz/corpus/pattern_engine/seed07  ->  run_pattern_engine_case(bytes) == nullptr
//
// Covers, through the cases in fuzz/*_case.h: pattern/compile.cpp,
// pattern/match.cpp, record/index_record.cpp, record/listing_format.cpp,
// reading/line_reader.cpp and listing/driver.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/line_loop_case.h"
#include "fuzz/pattern_engine_case.h"
#include "fuzz/record_row_case.h"

namespace varlok::fuzz {
namespace {

namespace fs = std::filesystem;

using CaseFunction = const char* (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* name;
  CaseFunction run;
};

// Its name, for the test names and failures, in place of its bytes.
void PrintTo(const Target& c, std::ostream* os) {
  *os << c.name;
}

class CorpusReplay : public testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryInputPasses) {
  const fs::path corpus = fs::path(VARLOK_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
  ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
  // The line loop reports bad patterns on standard error; keep the test log
  // readable.
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int inputs = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const char* fault;
    {
      Redirect quiet(null_fd, STDERR_FILENO);
      fault = GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(fault, nullptr) << entry.path().filename() << ": " << fault;
    ++inputs;
  }
  close(null_fd);
  EXPECT_GT(inputs, 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay,
                         testing::Values(Target{"pattern_engine", run_pattern_engine_case},
                                         Target{"record_row", run_record_row_case},
                                         Target{"line_loop", run_line_loop_case}),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace varlok::fuzz
