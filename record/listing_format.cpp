// Writing the title, directory headings and rows (see listing_format.h).
// Rows are formatted by hand straight into the output buffer. The usual
// row, whose length and date fit their columns, is written by fixed-width
// stores (base/word_scan.h, base/byte_block.h): no printf, no library call
// and no loop over characters, and few branches whose outcome changes from
// row to row. Any other row is written by format_row_plain, a character at
// a time. list_record_in_buffer runs the marked parse (marked_parse.h) and
// prints the usual line from what it found: the section check by the
// line's directory key, the row by the text lengths and, where they are
// the value's own, the line's digits.
//
//   file_name "SORT-LINES.TXT", type 7, length 20736, date 881215,
//   description "Sorts"  ->  "SORT-LINES.T  A   20736  881215  Sorts\n"
//
// Tests: tests/record/listing_format_test.cpp,
// tests/record/record_row_differential_test.cpp.
#include "record/listing_format.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/path_counters.h"
#include "base/word_scan.h"
#include "platform/platform.h"
#include "record/marked_parse.h"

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

// The length of a field text, a block at a time.
std::uint32_t text_length(const char (&text)[kLineBufferSize]) {
  for (std::size_t i = 0;; i += block::kBlockSize) {
    const std::uint32_t ends = block::mask_bits(block::load_block(text + i) == 0);
    if (ends != 0)
      return static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(std::countr_zero(ends));
  }
}

// A number's digits as the line holds them, right-aligned in its column
// as column_number would write its value: for one to Width digits without
// a leading zero (a lone "0" aside), which are the value's own digits. The
// word is read so that it ends with the column, from the pad bytes before
// the digits (within the line: a comma and the items before it), which
// become blanks, as do the bytes past the column.
template <std::size_t Width>
word::Word column_digits(const char* digits, unsigned count) {
  static constexpr auto kBlankBytes = [] {
    std::array<word::Word, Width + 1> masks{};
    for (std::size_t pad = 0; pad <= Width; ++pad) {
      masks[pad] = ((word::Word{1} << (8 * pad)) - 1) | ~word::Word{0} << (8 * Width);
    }
    return masks;
  }();
  const unsigned pad = static_cast<unsigned>(Width) - count;
  const word::Word blanks = kBlankBytes[pad];
  return (word::load_word(digits - pad) & ~blanks) | (kBlanks & blanks);
}

template <std::size_t Width>
bool digits_fit_column(const char* digits, unsigned count) {
  return count <= Width && (count == 1 || digits[0] != '0');
}

// The usual row as fixed stores, given the lengths of the record's name and
// description and its two number columns: one block for the name, its
// blanks, the type letter and the blank after it; one word each for the
// two number columns and the blanks after them; then the description a
// block at a time. Returns the row's end.
[[gnu::always_inline]] inline char* put_fast_row(char* row, const IndexRecord& record,
                                                 std::uint32_t name_length,
                                                 word::Word length_column, word::Word date_column,
                                                 std::uint32_t description_length) {
  // The name: its first twelve characters, then blanks, without a branch on
  // where the name ends.
  const block::Bytes keep =
      block::bytes_below(name_length < kNameColumns ? name_length : kNameColumns, 0);
  block::Bytes head =
      (block::load_block(record.file_name) & keep) | ((block::Bytes{} + ' ') & ~keep);
  head[kLetterColumn] = type_letter(record);
  block::store_block(row, head);
  // Each number word covers its column and the two blanks after it (the
  // length's second blank is the date word's first byte, written next).
  word::store_word(row + kLengthColumn, length_column);
  row[kDateColumn - 1] = ' ';
  word::store_word(row + kDateColumn, date_column);
  // The description as whole blocks: the first three at once, without a
  // branch on its length (nearly every description ends there), a longer
  // one a block at a time. What they store past its end is overwritten by
  // the newline or lies past the row.
  char* const at = row + kDescriptionColumn;
  const char* const text = record.description;
  constexpr std::size_t kFirstBlocks = 3;
  for (std::size_t i = 0; i < kFirstBlocks * block::kBlockSize; i += block::kBlockSize) {
    block::store_block(at + i, block::load_block(text + i));
  }
  for (std::size_t i = kFirstBlocks * block::kBlockSize; i <= description_length;
       i += block::kBlockSize) {
    block::store_block(at + i, block::load_block(text + i));
  }
  at[description_length] = '\n';
  return at + description_length + 1;
}

bool numbers_fit_columns(const IndexRecord& record) {
  return record.length >= 0 && record.length < kColumnLimit[kLengthColumns] && record.date >= 0 &&
         record.date < kColumnLimit[kDateColumns];
}

// The row of a record whose length and date fit their columns, the usual
// one, by put_fast_row; null (having written nothing) for any other, for
// format_row_plain to write.
char* format_row_fast(char* row, const IndexRecord& record) {
  if (!numbers_fit_columns(record)) return nullptr;
  return put_fast_row(row, record, text_length(record.file_name),
                      column_number<kLengthColumns>(static_cast<std::uint32_t>(record.length)),
                      column_number<kDateColumns>(static_cast<std::uint32_t>(record.date)),
                      text_length(record.description));
}

// The row of a record the marked parse has just filled, with what it found:
// the number columns from the line's digits where they are the value's own,
// else from the values. Null when a number does not fit its column.
template <typename Parse>
[[gnu::always_inline]] inline char* format_marked_row(char* row, const IndexRecord& record,
                                                      const Parse& parse) {
  word::Word length_column = 0;
  word::Word date_column = 0;
  if (digits_fit_column<kLengthColumns>(parse.length_digits(), parse.length_digit_count()) &&
      digits_fit_column<kDateColumns>(parse.date_digits(), parse.date_digit_count())) {
    length_column =
        column_digits<kLengthColumns>(parse.length_digits(), parse.length_digit_count());
    date_column = column_digits<kDateColumns>(parse.date_digits(), parse.date_digit_count());
  } else if (numbers_fit_columns(record)) {
    length_column = column_number<kLengthColumns>(static_cast<std::uint32_t>(record.length));
    date_column = column_number<kDateColumns>(static_cast<std::uint32_t>(record.date));
  } else {
    return nullptr;
  }
  return put_fast_row(row, record, parse.lengths().file_name, length_column, date_column,
                      parse.lengths().description);
}

// The end of the row a fast formatter wrote at row, or, where it gave null,
// the row written by format_row_plain: the one choice between the two, and
// its count.
inline char* fast_row_or_plain(char* fast_end, char* row, const IndexRecord& record) {
  if (fast_end != nullptr) {
    count_path(Path::row_fast);
    return fast_end;
  }
  count_path(Path::row_plain);
  return format_row_plain(row, record);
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

// Two texts of known lengths (below the field's size) are equal: the same
// length, and the same bytes below it, a block at a time.
bool same_known_text(const char (&a)[kLineBufferSize], std::uint32_t a_length,
                     const char (&b)[kLineBufferSize], std::uint32_t b_length) {
  if (a_length != b_length) return false;
  for (std::uint32_t i = 0; i < a_length; i += block::kBlockSize) {
    const std::uint32_t left = a_length - i;
    const std::uint32_t keep = left >= block::kBlockSize ? 0xffff : (std::uint32_t{1} << left) - 1;
    const std::uint32_t same =
        block::mask_bits(block::load_block(a + i) == block::load_block(b + i));
    if ((~same & keep) != 0) return false;
  }
  return true;
}

bool opens_section(const IndexRecord& record, const ListingState& state) {
  return !state.has_directory || !same_text(record.dir_name, state.last_name) ||
         !same_text(record.dir_prefix, state.last_prefix);
}

// Copies a field text into another field and returns its length.
std::uint32_t copy_text(char (&to)[kLineBufferSize], const char (&from)[kLineBufferSize]) {
  char* const end = put_field_text(to, from);
  *end = '\0';
  return static_cast<std::uint32_t>(end - to);
}

// A row formatted away from the output buffer and written through write(),
// which expands the newline at its end and any newline a text cut short by
// a missing quote holds: for a platform whose line end is not the newline
// alone.
template <typename Format>
[[gnu::noinline]] void write_row_expanded(TextOutput& out, Format format) {
  char local[kRowSize];
  const char* const end = format(local);
  out.write(local, static_cast<std::size_t>(end - local));
}

// Formats a row straight into the output buffer where the line end is the
// newline itself, and through write_row_expanded elsewhere.
template <typename Format>
void put_row(TextOutput& out, Format format) {
  if (platform::kLineEndLength != 1) {
    write_row_expanded(out, format);
    return;
  }
  char* const row = out.reserve(kRowSize);
  out.commit(static_cast<std::size_t>(format(row) - row));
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

// Opens the record's section in state: writes its heading and keeps its texts.
// Out of line, as the rare step it is, in either form of the listing below.
[[gnu::noinline]] void open_section(TextOutput& out, const IndexRecord& record,
                                    ListingState& state) {
  print_heading(out, record);
  state.key_length = 0;
  state.name_length = copy_text(state.last_name, record.dir_name);
  state.prefix_length = copy_text(state.last_prefix, record.dir_prefix);
  state.has_directory = true;
}

}  // namespace

void print_title(TextOutput& out) {
  out.write_text(archive_host);
  out.write_text(" PUBLIC DOMAIN LISTING\n\nNOTE: Type B is Binary; Type A is ASCII\n");
}

void print_record(TextOutput& out, const IndexRecord& record, ListingState& state) {
  if (opens_section(record, state)) open_section(out, record, state);
  put_row(out, [&record](char* row) { return format_row(row, record); });
}

namespace {

// A line the marked parse does not take.
[[gnu::noinline]] void list_by_cursor(TextOutput& out, const char* line, IndexRecord& record,
                                      ListingState& state) {
  count_path(Path::cursor_parse);
  parse_record(line, record);
  print_record(out, record, state);
}

// list_record_in_buffer with the marked parse's masks made by Marks.
template <typename Marks>
[[gnu::always_inline]] inline void list_marked(TextOutput& out, const char* line,
                                               IndexRecord& record, ListingState& state) {
  // The record holds the texts of the kept key (the last row's section).
  BasicMarkedParse<Marks> parse(line, record, state.key, state.key_length);
  if (!parse.run()) {
    list_by_cursor(out, line, record, state);
    return;
  }
  count_path(Path::marked_parse);
  const unsigned key_length = parse.directory_key_length();
  if (!parse.same_directory()) {
    const TextLengths lengths = parse.lengths();
    if (!state.has_directory ||
        !same_known_text(record.dir_name, lengths.dir_name, state.last_name, state.name_length) ||
        !same_known_text(record.dir_prefix, lengths.dir_prefix, state.last_prefix,
                         state.prefix_length)) {
      open_section(out, record, state);
    }
    std::memcpy(state.key, parse.directory_key(), key_length);
    state.key_length = key_length;
  }
  put_row(out, [&record, &parse](char* row) {
    return fast_row_or_plain(format_marked_row(row, record, parse), row, record);
  });
}

}  // namespace

void list_record_in_buffer(TextOutput& out, const char* line, IndexRecord& record,
                           ListingState& state) {
  list_marked<NarrowMarks>(out, line, record, state);
}

#if VARLOK_WIDE_BUILD
// Built for AVX2, BMI1 and BMI2 as a whole (wide_lanes_available() asks
// for all three), with everything it calls inlined into it but the rare
// steps, which are out of line: the wide masks and the rest of the line's
// work take the three-operand encodings, and the bit scans of the masks
// (tzcnt, blsr, shlx) need no test for an empty mask or a shift count in cl.
[[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] void list_record_in_buffer_wide(
    TextOutput& out, const char* line, IndexRecord& record, ListingState& state) {
  list_marked<WideMarks>(out, line, record, state);
}
#else
void list_record_in_buffer_wide(TextOutput& out, const char* line, IndexRecord& record,
                                ListingState& state) {
  list_marked<NarrowMarks>(out, line, record, state);
}
#endif

char* format_row(char* row, const IndexRecord& record) {
  return fast_row_or_plain(format_row_fast(row, record), row, record);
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
