// Writing the title, directory headings and rows (see listing_format.h).
// Rows are formatted by hand straight into the output buffer. The usual
// row's texts and numbers are written a word or a block at a time
// (base/word_scan.h, base/byte_block.h): no printf and no library call per
// field, and few branches whose outcome changes from row to row. A number
// too wide for its column and a description of 64 bytes or more are
// written a byte at a time.
//
//   file_name "SORT-LINES.TXT", type 7, length 20736, date 881215,
//   description "Sorts"  ->  "SORT-LINES.T  A   20736  881215  Sorts\n"
//
// Tests: tests/record/listing_format_test.cpp,
// tests/record/record_row_differential_test.cpp.
#include "record/listing_format.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/path_counters.h"
#include "base/word_scan.h"
#include "platform/platform.h"

namespace varlok {
namespace {

constexpr std::size_t kNameColumns = 12;
constexpr std::size_t kLengthColumns = 7;
constexpr std::size_t kDateColumns = 6;
// Name, letter, two numbers of at most 11 characters, a whole description,
// the separating blanks and the newline. The name is stored as one block
// and a short description as 64 bytes, which the next field or the newline
// then overwrites past the text's end.
constexpr std::size_t kRowSize = kNameColumns + 2 + 1 + 1 + 11 + 2 + 11 + 2 + kLineBufferSize + 1;
// The name column is written as one block.
static_assert(kNameColumns < block::kBlockSize && block::kBlockSize <= kRowSize);

constexpr word::Word kBlanks = word::kOnes * ' ';
// 10 to the power of the column width: the first value too wide for it.
constexpr std::int32_t kColumnLimit[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};

// Appends value in decimal, right-aligned in at least width columns, a
// digit at a time. Out of line: only numbers too wide for their column (or
// negative) come here, and put_column_number stays small enough to be
// inlined.
[[gnu::noinline]] char* put_number(char* at, std::int32_t value, std::size_t width) {
  char digits[11];  // "-2147483648"
  char* const end = digits + sizeof digits;
  char* first = end;
  // The magnitude in unsigned arithmetic, so that the most negative value is safe.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  for (auto n = static_cast<std::size_t>(end - first); n < width; ++n) *at++ = ' ';
  while (first != end) *at++ = *first++;
  return at;
}

// put_number for a column of at most eight: a value that fits is written as
// one word of eight digits, without a branch on its number of digits (which
// the processor could not predict from row to row). The leading digits
// beyond the column are zeros and are shifted out; the zeros left in front
// of the first significant digit become blanks. The word may overwrite up to
// two bytes past the column, which the caller writes next. Inlined, so that
// the width is a constant in each use.
[[gnu::always_inline]] inline char* put_column_number(char* at, std::int32_t value,
                                                      std::size_t width) {
  static_assert(kLengthColumns <= word::kWordSize && kDateColumns <= word::kWordSize);
  if (value < 0 || value >= kColumnLimit[width]) {
    count_path(Path::number_by_digits);
    return put_number(at, value, width);
  }
  count_path(Path::number_in_word);
  const word::Word digits =
      word::eight_digits(static_cast<std::uint32_t>(value)) >> (8 * (word::kWordSize - width));
  // The first digit that is not 0, but never past the last column: 0 is "0".
  const word::Word significant = digits | (word::Word{0xff} << (8 * (width - 1)));
  const word::Word blanks = (word::Word{1} << (8 * word::first_byte(significant))) - 1;
  word::store_word(at, ((digits + word::kOnes * '0') & ~blanks) | (kBlanks & blanks));
  return at + width;
}

// Copies the field text to at, a byte at a time, and returns the end of
// the copy. Out of line: the usual row copies its texts by blocks.
[[gnu::noinline]] char* put_field_text(char* at, const char (&text)[kLineBufferSize]) {
  for (std::size_t i = 0; i < kLineBufferSize - 1 && text[i] != '\0'; ++i) *at++ = text[i];
  return at;
}

// put_field_text for the description: one whose end lies in its first 64
// bytes (nearly all) is copied as four blocks, its end found from one mask,
// without a branch on its length.
char* put_description(char* at, const char (&text)[kLineBufferSize]) {
  constexpr std::size_t kBlocks = 4;
  const std::uint64_t ends = block::mark_bits<kBlocks>(text, [](block::Bytes b) { return b == 0; });
  if (ends == 0) {
    count_path(Path::description_bytes);
    return put_field_text(at, text);
  }
  count_path(Path::description_blocks);
  for (std::size_t i = 0; i < kBlocks * block::kBlockSize; i += block::kBlockSize) {
    block::store_block(at + i, block::load_block(text + i));
  }
  return at + std::countr_zero(ends);
}

// The Filename column: the file name's first twelve characters, then
// blanks, as one block (its last four bytes blank, for the caller to
// overwrite), without a branch on where the name ends.
void put_name(char* at, const char (&name)[kLineBufferSize]) {
  const block::Bytes text = block::load_block(name);
  const auto length = static_cast<std::size_t>(
      std::countr_zero(block::mask_bits(text == 0) | std::uint32_t{1} << kNameColumns));
  const block::Bytes keep = block::bytes_below(length, 0);
  block::store_block(at, (text & keep) | ((block::Bytes{} + ' ') & ~keep));
}

char* put_blanks(char* at, std::size_t count) {
  std::memset(at, ' ', count);
  return at + count;
}

// strcmp(a, b) == 0 for two field texts, a block at a time: they are equal
// when, at the first place where they differ or a ends, a ends and b
// holds the same (its terminator too).
bool same_text(const char (&a)[kLineBufferSize], const char (&b)[kLineBufferSize]) {
  for (std::size_t i = 0; i < kLineBufferSize; i += block::kBlockSize) {
    const block::Bytes x = block::load_block(a + i);
    const std::uint32_t same = block::mask_bits(x == block::load_block(b + i));
    const std::uint32_t end = block::mask_bits(x == 0);
    const std::uint32_t stop = (~same | end) & 0xffff;
    if (stop != 0) return ((end & same) >> std::countr_zero(stop) & 1) != 0;
  }
  return true;
}

bool opens_section(const IndexRecord& record, const ListingState& state) {
  return !state.has_directory || !same_text(record.dir_name, state.last_name) ||
         !same_text(record.dir_prefix, state.last_prefix);
}

// Copies a field text into another field.
void copy_text(char (&to)[kLineBufferSize], const char (&from)[kLineBufferSize]) {
  *put_field_text(to, from) = '\0';
}

void print_heading(TextOutput& out, const IndexRecord& record) {
  out.put('\n');
  out.write_text("Directory ");
  // Written through write() because a text cut short by a missing quote can
  // hold a newline, which must become the platform's line end.
  out.write_text(record.dir_prefix);
  out.write_text(record.dir_name);
  out.put('\n');
  out.write_text(" Filename   Type Length   Date    Description\n");
  out.write_text("==============================================\n");
}

}  // namespace

void print_title(TextOutput& out) {
  out.write_text(archive_host);
  out.write_text(" PUBLIC DOMAIN LISTING\n\nNOTE: Type B is Binary; Type A is ASCII\n");
}

void print_record(TextOutput& out, const IndexRecord& record, ListingState& state) {
  if (opens_section(record, state)) {
    print_heading(out, record);
    copy_text(state.last_name, record.dir_name);
    copy_text(state.last_prefix, record.dir_prefix);
    state.has_directory = true;
  }

  // Where the line end is the newline itself the row is formatted straight
  // into the output buffer. Elsewhere it goes through write(), which expands
  // the newline at its end and any newline a text cut short by a missing
  // quote holds.
  const bool direct = platform::kLineEndLength == 1;
  char local[kRowSize];
  char* const row = direct ? out.reserve(kRowSize) : local;
  char* at = row;
  put_name(at, record.file_name);
  at += kNameColumns + 2;
  *at++ = type_letter(record);
  *at++ = ' ';
  at = put_column_number(at, record.length, kLengthColumns);
  at = put_blanks(at, 2);
  at = put_column_number(at, record.date, kDateColumns);
  at = put_blanks(at, 2);
  at = put_description(at, record.description);
  *at++ = '\n';
  count_path(direct ? Path::row_direct : Path::row_written);
  if (direct) {
    out.commit(static_cast<std::size_t>(at - row));
  } else {
    out.write(row, static_cast<std::size_t>(at - row));
  }
}

}  // namespace varlok
