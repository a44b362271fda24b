// Turns a fault that a fuzz case found into a crash that libFuzzer records:
// the fault is written to standard error and the process aborts, so the
// input is saved as an artifact.
//
//   report(run_pattern_engine_case(data, size));   // no-op when null
//
// Used by every fuzz/*_fuzz.cpp target.
#ifndef VARLOK_FUZZ_FUZZ_REPORT_H
#define VARLOK_FUZZ_FUZZ_REPORT_H

#include <cstdio>
#include <cstdlib>

namespace varlok::fuzz {

inline void report(const char* fault) {
  if (fault == nullptr) return;
  std::fprintf(stderr, "varlok fuzz fault: %s\n", fault);
  std::abort();
}

}  // namespace varlok::fuzz

#endif  // VARLOK_FUZZ_FUZZ_REPORT_H
