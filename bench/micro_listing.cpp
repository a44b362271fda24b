// Micro-benchmarks of the listing's per-line steps: parsing one index line
// into the record, printing its row (with and without a new heading) into
// a text output that goes to /dev/null, and both together.
//
//   varlok_microbench --benchmark_filter=ParseRecord
//
// Not a test: figures go to docs/performance.md.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "output/text_output.h"
#include "platform/platform.h"
#include "record/index_record.h"
#include "record/listing_format.h"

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

// The same lines in a whole line buffer, which takes the parse from quote
// and comma masks where the line allows it.
struct LineBuffer {
  char text[kLineBufferSize] = {};
  std::size_t length = 0;
};

LineBuffer buffer_of(const char* line) {
  LineBuffer b;
  b.length = std::strlen(line);
  std::memcpy(b.text, line, b.length);
  return b;
}

template <const char* kText>
void ParseRecordInBuffer(benchmark::State& state) {
  const LineBuffer line = buffer_of(kText);
  IndexRecord record;
  for (auto _ : state) {
    parse_record_in_buffer(line.text, record);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(ParseRecordInBuffer<kLine>);
BENCHMARK(ParseRecordInBuffer<kMalformed>);

// 4,096 well-formed lines whose texts and numbers vary in length, as in a
// real index, so that branches on lengths are not learnt from one line.
std::vector<LineBuffer> varied_lines() {
  std::mt19937 random(5);
  const auto text = [&](std::size_t low, std::size_t high) {
    return std::string(low + random() % (high - low + 1), 'x');
  };
  std::vector<LineBuffer> lines;
  for (int i = 0; i < 4096; ++i) {
    char line[kLineBufferSize];
    std::snprintf(line, sizeof line, "\"%s\",\"%s\",\"%s\",%u,%u,%u,%u,\"%s\"\n",
                  text(3, 6).c_str(), text(5, 25).c_str(), text(5, 12).c_str(),
                  static_cast<unsigned>(random() % 10), static_cast<unsigned>(random() % 2000000),
                  7 + static_cast<unsigned>(random() % 2),
                  800101 + static_cast<unsigned>(random() % 200000), text(10, 50).c_str());
    lines.push_back(buffer_of(line));
  }
  return lines;
}

void ParseVariedLines(benchmark::State& state) {
  const std::vector<LineBuffer> lines = varied_lines();
  IndexRecord record;
  std::size_t i = 0;
  for (auto _ : state) {
    const LineBuffer& line = lines[i++ % lines.size()];
    if (state.range(0) != 0) {
      parse_record_in_buffer(line.text, record);
    } else {
      parse_record(line.text, record);
    }
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(ParseVariedLines)->ArgName("in_buffer")->Arg(0)->Arg(1);

platform::OutputHandle null_output() {
  platform::OutputHandle handle = platform::standard_output();
  platform::open_listing_file("/dev/null", platform::InputHandle{}, &handle);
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

// The varied lines parsed and printed, as the listing does each line: by
// the cursor parse and print_record (0), by the marked parse and
// print_record (1), and by list_record_in_buffer (2), which prints the
// usual line from what its parse found.
void ListVariedLines(benchmark::State& state) {
  const std::vector<LineBuffer> lines = varied_lines();
  IndexRecord record;
  ListingState listing;
  TextOutput out(null_output());
  std::size_t i = 0;
  for (auto _ : state) {
    const LineBuffer& line = lines[i++ % lines.size()];
    if (state.range(0) == 2) {
      list_record_in_buffer(out, line.text, record, listing);
      continue;
    }
    if (state.range(0) == 1) {
      parse_record_in_buffer(line.text, record);
    } else {
      parse_record(line.text, record);
    }
    print_record(out, record, listing);
  }
  out.flush();
}
BENCHMARK(ListVariedLines)->ArgName("path")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace varlok::bench
