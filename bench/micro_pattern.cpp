// Micro-benchmarks of the pattern engine: compiling a pattern and searching
// one index line with it. Each search case names the path it exercises (a
// scan for a leading character, an anchored single attempt, a class-led
// search, closures that backtrack).
//
//   varlok_microbench --benchmark_filter=ReExec
//
// Not a test: figures go to docs/performance.md.
#include <benchmark/benchmark.h>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"

namespace varlok::bench {
namespace {

constexpr char kLine[] =
    "\"PD1:\",\"MSDOS/ARCHIVERS/\",\"PKZ110.EXE\",1,162304,8,900315,"
    "\"PKZIP 1.10 self-extracting archive set\"\n";

const char* const kPatterns[] = {"ZIP",     ".*",    "zip",          "[QXZ][A-Z]*\\.EXE",
                                 "^\"PD2:", "XYZZY", "\\(a*\\)b\\1", "a*a*a*b"};

void ReCompile(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  state.SetLabel(pattern);
  for (auto _ : state) benchmark::DoNotOptimize(re_compile(pattern));
}
BENCHMARK(ReCompile)->DenseRange(0, 7);

// One index line searched by re_exec and, for comparison, by the plain
// matcher alone: the memoised one must cost nothing measurable on ordinary
// patterns.
template <int (*Search)(const char*)>
void ReExecLine(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  state.SetLabel(pattern);
  reset_pattern_engine();
  if (re_compile(pattern) != nullptr) state.SkipWithError("pattern does not compile");
  for (auto _ : state) benchmark::DoNotOptimize(Search(kLine));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * (sizeof kLine - 1));
}
BENCHMARK(ReExecLine<re_exec>)->DenseRange(0, 7);
BENCHMARK(ReExecLine<re_exec_plain>)->DenseRange(0, 7);

// The backtracking worst case: six closures over one run of "a" of the
// given length, no match. Plain grows like the length to the sixth power.
template <int (*Search)(const char*)>
void ReExecClosures(benchmark::State& state) {
  static char subject[256];
  const auto length = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 0; i < length; ++i) subject[i] = 'a';
  subject[length] = '\0';
  reset_pattern_engine();
  re_compile("a*a*a*a*a*a*b");
  for (auto _ : state) benchmark::DoNotOptimize(Search(subject));
}
BENCHMARK(ReExecClosures<re_exec>)->Arg(10)->Arg(20)->Arg(250)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReExecClosures<re_exec_plain>)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varlok::bench
