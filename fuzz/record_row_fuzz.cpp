// libFuzzer target for the record parser and the row printer: arbitrary lines
// parsed and printed, checked against a reference (record_row_case.h).
//
//   build/fuzz/fuzz/record_row_fuzz -dict=fuzz/index.dict fuzz/corpus/record_row
//
// Tests: tests/fuzz_regressions_test.cpp replays its findings.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_report.h"
#include "fuzz/record_row_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varlok::fuzz::report(varlok::fuzz::run_record_row_case(data, size));
  return 0;
}
