// Writing the title, directory headings and rows (see listing_format.h).
// Rows are formatted by hand straight into the output buffer. The usual
// row, whose length and date fit their columns, is written by fixed-width
// stores (base/word_scan.h, base/byte_block.h): no printf, no library call
// and no loop over characters, and few branches whose outcome changes from
// row to row. Any other row is written by format_row_plain, a character at
// a time.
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
// Where the fast row's columns start: the name block also holds the blanks
// and the type letter.
constexpr std::size_t kLetterColumn = kNameColumns + 2;
constexpr std::size_t kLengthColumn = kLetterColumn + 2;
constexpr std::size_t kDateColumn = kLengthColumn + kLengthColumns + 2;
constexpr std::size_t kDescriptionColumn = kDateColumn + kDateColumns + 2;
// The fast row's description is stored as whole blocks, up to one block
// past its terminator, which stays inside the row's room.
static_assert(kDescriptionColumn + kLineBufferSize <= kRowSize);
static_assert(kLengthColumn == block::kBlockSize);

constexpr word::Word kBlanks = word::kOnes * ' ';
// 10 to the power of the column width: the first value too wide for it.
constexpr std::int32_t kColumnLimit[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};

// Appends value in decimal, right-aligned in at least width columns, a
// digit at a time.
char* put_number(char* at, std::int32_t value, std::size_t width) {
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

// A value of 0 to 10^Width - 1 (Width at most eight), right-aligned in its
// column, as one word of eight bytes: eight digits without a branch on how
// many are significant (which the processor could not predict from row to
// row). The leading digits beyond the column are zeros and are shifted out;
// the zeros left in front of the first significant digit become blanks;
// the bytes past the column are blanks too.
template <std::size_t Width>
word::Word column_number(std::uint32_t value) {
  constexpr std::size_t width = Width;
  const word::Word digits = word::eight_digits(value) >> (8 * (word::kWordSize - width));
  // The first digit that is not 0, but never past the last column: 0 is "0".
  const word::Word significant = digits | (word::Word{0xff} << (8 * (width - 1)));
  const word::Word blanks = (word::Word{1} << (8 * word::first_byte(significant))) - 1;
  const word::Word past = ~word::Word{0} << (8 * width);
  return ((digits + word::kOnes * '0') & ~blanks & ~past) | (kBlanks & (blanks | past));
}

// The row of a record whose length and date fit their columns, the usual
// one, as fixed stores: one block for the name, its blanks, the type letter
// and the blank after it; one word each for the two number columns and the
// blanks after them; then the description a block at a time. Returns the
// row's end, or null (having written nothing that counts) when a number
// does not fit, for format_row_plain to write.
char* format_row_fast(char* row, const IndexRecord& record) {
  if (record.length < 0 || record.length >= kColumnLimit[kLengthColumns] || record.date < 0 ||
      record.date >= kColumnLimit[kDateColumns]) {
    return nullptr;
  }
  // The name: its first twelve characters, then blanks, without a branch on
  // where the name ends.
  const block::Bytes name = block::load_block(record.file_name);
  const auto length = static_cast<std::size_t>(
      std::countr_zero(block::mask_bits(name == 0) | std::uint32_t{1} << kNameColumns));
  const block::Bytes keep = block::bytes_below(length, 0);
  block::Bytes head = (name & keep) | ((block::Bytes{} + ' ') & ~keep);
  head[kLetterColumn] = type_letter(record);
  block::store_block(row, head);
  // Each number word covers its column and the two blanks after it (the
  // length's second blank is the date word's first byte, written next).
  word::store_word(row + kLengthColumn,
                   column_number<kLengthColumns>(static_cast<std::uint32_t>(record.length)));
  row[kDateColumn - 1] = ' ';
  word::store_word(row + kDateColumn,
                   column_number<kDateColumns>(static_cast<std::uint32_t>(record.date)));
  // The description, up to and with its terminator, as whole blocks: the
  // first four at once (nearly every description ends there), then one at
  // a time. The field always holds a terminator.
  char* const at = row + kDescriptionColumn;
  const char* const text = record.description;
  constexpr std::size_t kFirstBlocks = 4;
  for (std::size_t i = 0; i < kFirstBlocks * block::kBlockSize; i += block::kBlockSize) {
    block::store_block(at + i, block::load_block(text + i));
  }
  const std::uint64_t ends =
      block::mark_bits<kFirstBlocks>(text, [](block::Bytes b) { return b == 0; });
  std::size_t end = 0;
  if (ends != 0) {
    end = static_cast<std::size_t>(std::countr_zero(ends));
  } else {
    for (std::size_t i = kFirstBlocks * block::kBlockSize;; i += block::kBlockSize) {
      const block::Bytes b = block::load_block(text + i);
      block::store_block(at + i, b);
      const std::uint32_t stop = block::mask_bits(b == 0);
      if (stop != 0) {
        end = i + static_cast<std::size_t>(std::countr_zero(stop));
        break;
      }
    }
  }
  at[end] = '\n';
  return at + end + 1;
}

// Copies the field text to at, a byte at a time, and returns the end of
// the copy.
char* put_field_text(char* at, const char (&text)[kLineBufferSize]) {
  for (std::size_t i = 0; i < kLineBufferSize - 1 && text[i] != '\0'; ++i) *at++ = text[i];
  return at;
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
  const char* const end = format_row(row, record);
  if (direct) {
    out.commit(static_cast<std::size_t>(end - row));
  } else {
    out.write(row, static_cast<std::size_t>(end - row));
  }
}

char* format_row(char* row, const IndexRecord& record) {
  char* const end = format_row_fast(row, record);
  if (end != nullptr) {
    count_path(Path::row_fast);
    return end;
  }
  count_path(Path::row_plain);
  return format_row_plain(row, record);
}

char* format_row_plain(char* row, const IndexRecord& record) {
  // "%-12.12s  %c %7ld  %6ld  %s\n"
  char* at = row;
  for (std::size_t i = 0; i < kNameColumns && record.file_name[i] != '\0'; ++i) {
    *at++ = record.file_name[i];
  }
  while (at < row + kNameColumns) *at++ = ' ';
  *at++ = ' ';
  *at++ = ' ';
  *at++ = type_letter(record);
  *at++ = ' ';
  at = put_number(at, record.length, kLengthColumns);
  *at++ = ' ';
  *at++ = ' ';
  at = put_number(at, record.date, kDateColumns);
  *at++ = ' ';
  *at++ = ' ';
  at = put_field_text(at, record.description);
  *at++ = '\n';
  return at;
}

}  // namespace varlok
