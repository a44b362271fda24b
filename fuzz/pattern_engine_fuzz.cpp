// libFuzzer target for the pattern engine: compiles arbitrary pattern bytes
// and searches arbitrary subjects (layout and checks in
// pattern_engine_case.h).
//
//   build/fuzz/fuzz/pattern_engine_fuzz -dict=fuzz/pattern.dict fuzz/corpus/pattern_engine
//
// Tests: tests/fuzz_regressions_test.cpp replays its findings.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_report.h"
#include "fuzz/pattern_engine_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varlok::fuzz::report(varlok::fuzz::run_pattern_engine_case(data, size));
  return 0;
}
