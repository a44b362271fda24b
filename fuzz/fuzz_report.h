// Turns a fault that a fuzz case found into a crash that libFuzzer records:
// the fault goes to the sanitizers' report stream (which stays open when
// libFuzzer closes the target's standard error) and the process aborts, so
// the input is saved as an artifact.
//
//   report(run_pattern_engine_case(data, size));   // no-op when null
//
// Used by every fuzz/*_fuzz.cpp target; needs the sanitizer runtime.
#ifndef VARLOK_FUZZ_FUZZ_REPORT_H
#define VARLOK_FUZZ_FUZZ_REPORT_H

#include <sanitizer/common_interface_defs.h>

#include <cstdlib>
#include <string>

namespace varlok::fuzz {

inline void report(const char* fault) {
  if (fault == nullptr) return;
  __sanitizer_report_error_summary(("varlok fuzz fault: " + std::string(fault)).c_str());
  std::abort();
}

}  // namespace varlok::fuzz

#endif  // VARLOK_FUZZ_FUZZ_REPORT_H
