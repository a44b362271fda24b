// Micro-benchmarks of the listing's per-line steps: parsing one index line
// into the record, and printing its row (with and without a new heading)
// into a text output that goes to /dev/null.
//
//   varlok_microbench --benchmark_filter=ParseRecord
//
// Not a test: figures go to docs/performance.md.
#include <benchmark/benchmark.h>

#include "listing/index_record.h"
#include "listing/listing_format.h"
#include "listing/platform.h"
#include "listing/text_output.h"

namespace varlok::bench {
namespace {

constexpr char kLine[] =
    "\"PD1:\",\"MSDOS/ARCHIVERS/\",\"PKZ110.EXE\",1,162304,8,900315,"
    "\"PKZIP 1.10 self-extracting archive set\"\n";
constexpr char kMalformed[] = "\"PD1:\",\"MSDOS/ARCHIVERS/\" ,\"PKZ110.EXE\",1\n";

// A well-formed line, and one whose parse ends at its second item.
template <const char* kText>
void ParseRecord(benchmark::State& state) {
  IndexRecord record;
  for (auto _ : state) {
    parse_record(kText, record);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(ParseRecord<kLine>);
BENCHMARK(ParseRecord<kMalformed>);

platform::OutputHandle null_output() {
  platform::OutputHandle handle = platform::standard_output();
  platform::open_listing_file("/dev/null", &handle);
  return handle;
}

// Rows of one directory section: the heading is written once.
void PrintRow(benchmark::State& state) {
  IndexRecord record;
  parse_record(kLine, record);
  ListingState listing;
  TextOutput out(null_output());
  for (auto _ : state) print_record(out, record, listing);
  out.flush();
}
BENCHMARK(PrintRow);

// Every row opens a section: two directories taking turns.
void PrintRowWithHeading(benchmark::State& state) {
  IndexRecord first;
  IndexRecord second;
  parse_record(kLine, first);
  parse_record(kLine, second);
  second.dir_name[0] = 'X';
  ListingState listing;
  TextOutput out(null_output());
  bool flip = false;
  for (auto _ : state) {
    print_record(out, flip ? first : second, listing);
    flip = !flip;
  }
  out.flush();
}
BENCHMARK(PrintRowWithHeading);

}  // namespace
}  // namespace varlok::bench
