// libFuzzer target for the whole line loop, in process: run_listing over
// arbitrary index bytes with a fuzzed pattern and -i (line_loop_case.h).
//
//   build/fuzz/fuzz/line_loop_fuzz -close_fd_mask=2 fuzz/corpus/line_loop
//
// Tests: tests/fuzz_regressions_test.cpp replays its findings.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_report.h"
#include "fuzz/line_loop_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varlok::fuzz::report(varlok::fuzz::run_line_loop_case(data, size));
  return 0;
}
