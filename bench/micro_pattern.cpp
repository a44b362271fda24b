// Micro-benchmarks of the pattern engine: compiling a pattern and searching
// one index line with it. Each search case names the path it exercises (a
// scan for a leading character, an anchored single attempt, a class-led
// search, closures that backtrack).
//
//   varlok_microbench --benchmark_filter=ReExec
//
// Not a test: figures go to docs/performance.md.
#include <benchmark/benchmark.h>

#include <string>

#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
#include "pattern/step_cache.h"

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

// One index line searched by re_exec, the backtracker.
void ReExecLine(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  state.SetLabel(pattern);
  reset_pattern_engine();
  if (re_compile(pattern) != nullptr) state.SkipWithError("pattern does not compile");
  for (auto _ : state) benchmark::DoNotOptimize(re_exec(kLine));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * (sizeof kLine - 1));
}
BENCHMARK(ReExecLine)->DenseRange(0, 7);

// A run of "a" of the given length in a subject of its own, ended by "cb".
const char* run_of_a(std::size_t length) {
  static char subject[256];
  for (std::size_t i = 0; i < length; ++i) subject[i] = 'a';
  subject[length] = 'c';
  subject[length + 1] = 'b';
  subject[length + 2] = '\0';
  return subject;
}

// The backtracking worst case: six closures over one run of "a" of the
// given length, no match. re_exec grows like the length to the sixth power;
// the recogniser, which line selection asks for this program, is linear.
void ReExecClosures(benchmark::State& state) {
  const char* subject = run_of_a(static_cast<std::size_t>(state.range(0)));
  reset_pattern_engine();
  re_compile("a*a*a*a*a*a*b");
  for (auto _ : state) benchmark::DoNotOptimize(re_exec(subject));
}
BENCHMARK(ReExecClosures)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void RecogniseClosures(benchmark::State& state) {
  const char* subject = run_of_a(static_cast<std::size_t>(state.range(0)));
  reset_pattern_engine();
  re_compile("a*a*a*a*a*a*b");
  for (auto _ : state) benchmark::DoNotOptimize(recognise(subject));
}
BENCHMARK(RecogniseClosures)->Arg(10)->Arg(20)->Arg(250);

// Programs of more than one word of states against one of ten
// instructions, on the index line and on 250 "a" then "cb", where none of
// them matches: "aa*" 40 times and "b" (81 instructions, two words), "aa*"
// 150 times and "b" (301, eight words), and "aa*" 4 times and "a*b" (10).
// The long ones run through the step cache, and (RecogniseLongProgramPlain)
// through the plain pass over the words, the cache given up.
std::string repeated(const char* text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
void recognise_long_program(benchmark::State& state, bool plain) {
  const int copies = static_cast<int>(state.range(0));
  const std::string pattern =
      copies == 4 ? repeated("aa*", 4) + "ab" : repeated("aa*", copies) + "b";
  const char* subject = state.range(1) == 0 ? kLine : run_of_a(250);
  state.SetLabel(std::to_string(copies) +
                 (state.range(1) == 0 ? " copies, index line" : " copies, 250 a"));
  reset_pattern_engine();
  if (re_compile(pattern.c_str()) != nullptr) state.SkipWithError("pattern does not compile");
  if (plain) {
    const RecogniserTables& t = current_program_facts().recogniser;
    lay_out_step_cache(t.words, t.classes);
    recogniser_cache.given_up = true;
  }
  for (auto _ : state) benchmark::DoNotOptimize(recognise(subject));
}
void RecogniseLongProgram(benchmark::State& state) {
  recognise_long_program(state, false);
}
void RecogniseLongProgramPlain(benchmark::State& state) {
  recognise_long_program(state, true);
}
BENCHMARK(RecogniseLongProgram)->ArgsProduct({{4, 40, 150}, {0, 1}});
BENCHMARK(RecogniseLongProgramPlain)->ArgsProduct({{40, 150}, {0, 1}});

}  // namespace
}  // namespace varlok::bench
