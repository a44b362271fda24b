// One fuzz case of the record parser and the row printer: arbitrary lines are
// parsed into one record and printed, and both results are compared with a
// reference written here from the record's text form.
//
// Input layout: up to two lines, split at the first NUL byte, each cut to
// 255 bytes; the second is parsed into the record the first left behind, so
// the carrying over of fields that a line does not supply is exercised too:
//
//   "\"A:\",\"D/\",\"X\",1,2,7,3,\"d\"\n\0\"B:\",\"E/\""  ->  two rows, two sections
//
// The reference parser walks a table of the record's items; the reference row
// and heading come from snprintf with the listing's own templates. Every line
// lives in a heap block that ends at its terminator. Each line is also parsed
// by parse_record_in_buffer, into a second record, from a line buffer whose
// bytes past the terminator hold record-like litter (quotes, commas, digits)
// that a parse reading past the line's end would take in; and each row is
// formatted by format_row and by its plain twin, format_row_plain, which
// must give the same bytes. The littered buffer is also listed by
// list_record_in_buffer, the listing's own parse and print of a line, into
// a third record and a second output, which must hold the same listing;
// where the processor has AVX2, so it is by list_record_in_buffer_wide, the
// same with the parse's 32-byte masks, into a fourth record and a third.
//
// Returns null when the case passes, or the fault found. Used by
// fuzz/record_row_fuzz.cpp. Tests: tests/fuzz_regressions_test.cpp.
#ifndef VARLOK_FUZZ_RECORD_ROW_CASE_H
#define VARLOK_FUZZ_RECORD_ROW_CASE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "base/wide_lanes.h"
#include "fuzz/fuzz_support.h"
#include "output/text_output.h"
#include "record/index_record.h"
#include "record/listing_format.h"

namespace varlok::fuzz {

// The record as the reference parser sees it: texts as strings, numbers wide.
struct ReferenceRecord {
  std::string text[4];                 // dir_prefix, dir_name, file_name, description
  long long number[4] = {0, 0, 0, 0};  // extra_number, length, type_code, date
};

enum class Item { kQuote, kComma, kText, kNumber };
struct Step {
  Item item;
  int field;  // index into text[] or number[]
};

// The record line, item by item.
inline constexpr Step kRecordForm[] = {
    {Item::kQuote, 0},  {Item::kText, 0},  {Item::kQuote, 0},  {Item::kComma, 0},
    {Item::kQuote, 0},  {Item::kText, 1},  {Item::kQuote, 0},  {Item::kComma, 0},
    {Item::kQuote, 0},  {Item::kText, 2},  {Item::kQuote, 0},  {Item::kComma, 0},
    {Item::kNumber, 0}, {Item::kComma, 0}, {Item::kNumber, 1}, {Item::kComma, 0},
    {Item::kNumber, 2}, {Item::kComma, 0}, {Item::kNumber, 3}, {Item::kComma, 0},
    {Item::kQuote, 0},  {Item::kText, 3},  {Item::kQuote, 0},
};

inline long long clamp_to(long long value, bool sixteen_bits) {
  const long long low = sixteen_bits ? std::numeric_limits<std::int16_t>::min()
                                     : std::numeric_limits<std::int32_t>::min();
  const long long high = sixteen_bits ? std::numeric_limits<std::int16_t>::max()
                                      : std::numeric_limits<std::int32_t>::max();
  return value < low ? low : value > high ? high : value;
}

inline void reference_parse(const std::string& line, ReferenceRecord& record) {
  std::size_t at = 0;
  for (const Step& step : kRecordForm) {
    if (step.item == Item::kQuote || step.item == Item::kComma) {
      const char wanted = step.item == Item::kQuote ? '"' : ',';
      if (at >= line.size() || line[at] != wanted) return;
      ++at;
    } else if (step.item == Item::kText) {
      if (at >= line.size()) return;
      const std::size_t quote = line.find('"', at);
      const std::size_t end = quote == std::string::npos ? line.size() : quote;
      record.text[step.field] = line.substr(at, end - at);
      at = end;
    } else {
      while (at < line.size() && std::strchr(" \t\n\v\f\r", line[at]) != nullptr) ++at;
      bool negative = false;
      if (at < line.size() && (line[at] == '+' || line[at] == '-')) negative = line[at++] == '-';
      if (at >= line.size() || line[at] < '0' || line[at] > '9') return;
      long long value = 0;
      for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        if (value < (1LL << 40)) value = value * 10 + (line[at] - '0');
      }
      record.number[step.field] =
          clamp_to(negative ? -value : value, step.field == 0 || step.field == 2);
    }
  }
}

inline std::string reference_row(const ReferenceRecord& r) {
  char row[1024];
  std::snprintf(row, sizeof row, "%-12.12s  %c %7ld  %6ld  %s\n", r.text[2].c_str(),
                r.number[2] == 7 ? 'A' : 'B', static_cast<long>(r.number[1]),
                static_cast<long>(r.number[3]), r.text[3].c_str());
  return row;
}

inline std::string reference_heading(const ReferenceRecord& r) {
  return "\nDirectory " + r.text[0] + r.text[1] +
         "\n Filename   Type Length   Date    Description\n" + std::string(46, '=') + "\n";
}

// The expected listing text, record by record: a heading block whenever the
// directory changes, then the row.
class ReferenceListing {
 public:
  explicit ReferenceListing(std::string start = "") : text_(std::move(start)) {}
  void add(const ReferenceRecord& r) {
    if (!open_ || prefix_ != r.text[0] || name_ != r.text[1]) {
      text_ += reference_heading(r);
      open_ = true;
      prefix_ = r.text[0];
      name_ = r.text[1];
    }
    text_ += reference_row(r);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool open_ = false;
  std::string prefix_, name_;
};

inline bool same_record(const IndexRecord& got, const ReferenceRecord& want) {
  return want.text[0] == got.dir_prefix && want.text[1] == got.dir_name &&
         want.text[2] == got.file_name && want.text[3] == got.description &&
         want.number[0] == got.extra_number && want.number[1] == got.length &&
         want.number[2] == got.type_code && want.number[3] == got.date;
}

// A line buffer holding line (at most 255 bytes) and its terminator, then
// litter to the buffer's end.
struct LitteredBuffer {
  char bytes[kLineBufferSize];
  LitteredBuffer(const char* line, std::size_t length) {
    static constexpr char kLitter[] = "\",\"X\",12,3,\"d\"\n";
    for (std::size_t i = 0; i < kLineBufferSize; ++i) bytes[i] = kLitter[i % (sizeof kLitter - 1)];
    std::memcpy(bytes, line, length);
    bytes[length] = '\0';
  }
};

inline const char* run_record_row_case(const std::uint8_t* data, std::size_t size) {
  static MemoryFile sink;
  static MemoryFile listed_sink;
  static MemoryFile wide_sink;
  sink.clear();
  listed_sink.clear();
  wide_sink.clear();
  const bool wide = wide_lanes_available();
  IndexRecord record;
  IndexRecord buffer_record;
  IndexRecord listed_record;
  IndexRecord wide_record;
  ListingState state;
  ListingState listed_state;
  ListingState wide_state;
  ReferenceRecord reference;
  ReferenceListing expected;
  {
    TextOutput out(platform::OutputHandle{sink.fd()});
    TextOutput listed(platform::OutputHandle{listed_sink.fd()});
    TextOutput wide_listed(platform::OutputHandle{wide_sink.fd()});
    std::size_t at = 0;
    for (int n = 0; n < 2 && at <= size; ++n) {
      std::size_t length = 0;
      while (at + length < size && data[at + length] != 0) ++length;
      const std::size_t used = length < kLineBufferSize - 1 ? length : kLineBufferSize - 1;
      const auto line = exact_copy(data + at, used);
      at += length + 1;

      parse_record(line.get(), record);
      reference_parse(std::string(line.get(), used), reference);
      if (!same_record(record, reference)) return "parse_record differs from the reference parse";
      const LitteredBuffer buffer(line.get(), used);
      parse_record_in_buffer(buffer.bytes, buffer_record);
      if (!same_record(buffer_record, reference)) {
        return "parse_record_in_buffer differs from the reference parse";
      }

      char fast[kRowSize];
      char plain[kRowSize];
      if (std::string(fast, format_row(fast, record)) !=
          std::string(plain, format_row_plain(plain, record))) {
        return "format_row differs from format_row_plain";
      }
      print_record(out, record, state);
      list_record_in_buffer(listed, buffer.bytes, listed_record, listed_state);
      if (!same_record(listed_record, reference)) {
        return "list_record_in_buffer parses otherwise than the reference parse";
      }
      if (wide) {
        list_record_in_buffer_wide(wide_listed, buffer.bytes, wide_record, wide_state);
        if (!same_record(wide_record, reference)) {
          return "list_record_in_buffer_wide parses otherwise than the reference parse";
        }
      }
      expected.add(reference);
    }
    if (!out.flush() || !listed.flush() || !wide_listed.flush()) return "writing the rows failed";
  }
  if (sink.contents() != expected.text()) return "print_record differs from the reference layout";
  if (listed_sink.contents() != expected.text()) {
    return "list_record_in_buffer differs from the reference layout";
  }
  if (wide && wide_sink.contents() != expected.text()) {
    return "list_record_in_buffer_wide differs from the reference layout";
  }
  return nullptr;
}

}  // namespace varlok::fuzz

#endif  // VARLOK_FUZZ_RECORD_ROW_CASE_H
