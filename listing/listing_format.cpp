// Writing the title, directory headings and rows (see listing_format.h).
// Rows are formatted by hand into a small buffer: no printf per field.
//
//   file_name "SORT-LINES.TXT", type 7, length 20736, date 881215,
//   description "Sorts"  ->  "SORT-LINES.T  A   20736  881215  Sorts\n"
//
// Tests: tests/listing/listing_format_test.cpp.
#include "listing/listing_format.h"

#include <cstdint>
#include <cstring>

#include "listing/platform.h"

namespace varlok {
namespace {

constexpr std::size_t kNameColumns = 12;
constexpr std::size_t kLengthColumns = 7;
constexpr std::size_t kDateColumns = 6;
// Name, letter, two numbers of at most 11 characters, a whole description,
// the separating blanks and the newline.
constexpr std::size_t kRowSize = kNameColumns + 2 + 1 + 1 + 11 + 2 + 11 + 2 + kTextFieldSize + 1;

// "00" to "99": put_number writes two digits per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Appends value in decimal, right-aligned in at least width columns.
char* put_number(char* at, std::int32_t value, std::size_t width) {
  char digits[11];  // "-2147483648"
  char* const end = digits + sizeof digits;
  char* first = end;
  // The magnitude in unsigned arithmetic, so that the most negative value is safe.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  while (magnitude >= 100) {
    first -= 2;
    std::memcpy(first, kDigitPairs + std::size_t{2} * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + std::size_t{2} * magnitude, 2);
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--first = '-';
  const auto n = static_cast<std::size_t>(end - first);
  for (std::size_t i = n; i < width; ++i) *at++ = ' ';
  std::memcpy(at, first, n);
  return at + n;
}

// Length of a NUL-terminated text, counting at most max characters.
std::size_t bounded_length(const char* text, std::size_t max) {
  const void* end = std::memchr(text, '\0', max);
  return end == nullptr ? max : static_cast<std::size_t>(static_cast<const char*>(end) - text);
}

char* put_blanks(char* at, std::size_t count) {
  std::memset(at, ' ', count);
  return at + count;
}

bool opens_section(const IndexRecord& record, const ListingState& state) {
  return !state.has_directory || std::strcmp(record.dir_name, state.last_name) != 0 ||
         std::strcmp(record.dir_prefix, state.last_prefix) != 0;
}

// Copies a NUL-terminated text of at most kTextFieldSize - 1 characters.
void copy_text(char (&to)[kTextFieldSize], const char (&from)[kTextFieldSize]) {
  std::size_t n = bounded_length(from, kTextFieldSize - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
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
  const std::size_t name = bounded_length(record.file_name, kNameColumns);
  std::memcpy(at, record.file_name, name);
  at = put_blanks(at + name, kNameColumns - name + 2);
  *at++ = type_letter(record);
  *at++ = ' ';
  at = put_number(at, record.length, kLengthColumns);
  at = put_blanks(at, 2);
  at = put_number(at, record.date, kDateColumns);
  at = put_blanks(at, 2);
  const std::size_t description = bounded_length(record.description, kTextFieldSize - 1);
  std::memcpy(at, record.description, description);
  at += description;
  *at++ = '\n';
  if (direct) {
    out.commit(static_cast<std::size_t>(at - row));
  } else {
    out.write(row, static_cast<std::size_t>(at - row));
  }
}

}  // namespace varlok
