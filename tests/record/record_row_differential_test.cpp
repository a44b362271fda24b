// The record parser and the row printer read and write the usual record's
// texts and numbers a block or a word at a time; this runs them over
// generated line pairs against the plain reference parse and snprintf
// layout of fuzz/record_row_case.h, comparing every field and every byte of
// the rows. Each line lives in a heap block that ends at its terminator, so
// under the sanitizer preset a read past the line is caught too.
//
// The lines are built to move the block and word edges around: texts of
// every length from 0 to well past a block, numbers of 0 to 25 digits with
// leading zeros, signs and blanks, bytes 0xf0-0xff right after digits (where
// a carry could cross a byte edge), quotes, NULs and lines cut anywhere up
// to 255 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fuzz/record_row_case.h"
#include "record/index_record.h"
#include "record/listing_format.h"

namespace varlok::fuzz {
namespace {

class LineMaker {
 public:
  explicit LineMaker(unsigned seed) : random_(seed) {}

  std::string line() {
    std::string out;
    for (int field = 0; field < 3; ++field) out += "\"" + text() + "\",";
    for (int field = 0; field < 4; ++field) out += number() + ",";
    out += "\"" + text() + (chance(8) ? "" : "\"") + (chance(4) ? "" : "\n");
    mutate(out);
    if (out.size() > 255 || chance(6)) out.resize(pick(out.size() + 1));
    return out;
  }

 private:
  bool chance(unsigned one_in) { return random_() % one_in == 0; }
  std::size_t pick(std::size_t below) { return below == 0 ? 0 : random_() % below; }

  std::string text() {
    static const char kCharacters[] = "ABCZ09_./ ,-\t\xe9\xff";
    const std::size_t length = chance(5) ? pick(60) : pick(20);
    std::string t;
    for (std::size_t i = 0; i < length; ++i) t += kCharacters[pick(sizeof kCharacters - 1)];
    return t;
  }

  std::string number() {
    std::string n;
    if (chance(10)) n += chance(2) ? " " : "\t";
    if (chance(8)) n += chance(2) ? "-" : "+";
    if (chance(6)) n += std::string(pick(12), '0');
    const std::size_t digits = chance(6) ? pick(26) : 1 + pick(9);
    for (std::size_t i = 0; i < digits; ++i) n += static_cast<char>('0' + pick(10));
    if (chance(10)) n += static_cast<char>(0xf0 + pick(16));
    return n;
  }

  // Now and then a byte of the line is replaced by one that upsets the parse.
  void mutate(std::string& line) {
    static const char kTroubles[] = {'"', ',', '\0', '\n', '0', '9', ':', '/', '\xfa', '\xff'};
    const int count = chance(3) ? static_cast<int>(pick(3)) : 0;
    for (int i = 0; i < count && !line.empty(); ++i) {
      line[pick(line.size())] = kTroubles[pick(sizeof kTroubles)];
    }
  }

  std::mt19937 random_;
};

TEST(RecordRowDifferential, GeneratedLinesParseAndPrintAsTheReferenceDoes) {
  LineMaker maker(2026);
  for (int n = 0; n < 20000; ++n) {
    // Two lines in one case, split at a NUL: the second is parsed into what
    // the first left, so carried-over fields are compared too.
    std::string input = maker.line();
    input += '\0';
    input += maker.line();
    const char* fault =
        run_record_row_case(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    ASSERT_EQ(fault, nullptr) << "case " << n << ": " << testing::PrintToString(input);
  }
}

// A text of every length from 0 to 240 in every field, so that each block
// edge of the copy and the edges of the marked parse's windows are crossed,
// up to lines cut at 255 characters.
TEST(RecordRowDifferential, EveryTextLength) {
  for (std::size_t length = 0; length <= 240; ++length) {
    const std::string t(length, 'x');
    for (int field = 0; field < 4; ++field) {
      std::string texts[4] = {"P", "D", "F", "d"};
      texts[field] = t;
      std::string line = "\"" + texts[0] + "\",\"" + texts[1] + "\",\"" + texts[2] +
                         "\",1,22,7,4444,\"" + texts[3] + "\"\n";
      if (line.size() > 255) line.resize(255);
      const char* fault =
          run_record_row_case(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
      ASSERT_EQ(fault, nullptr) << "field " << field << " length " << length;
    }
  }
}

// Lengths and dates on each side of every power of ten, where a number stops
// fitting its column and the row takes the wider, general form.
TEST(RecordRowDifferential, NumbersAtColumnEdges) {
  long long power = 1;
  for (int digits = 0; digits <= 10; ++digits, power *= 10) {
    for (long long value : {power - 1, power, power + 1}) {
      for (const std::string& n : {std::to_string(value), std::to_string(-value)}) {
        const std::string line = "\"P\",\"D\",\"F\",1," + n + ",7," + n + ",\"d\"\n";
        const char* fault =
            run_record_row_case(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
        ASSERT_EQ(fault, nullptr) << line;
      }
    }
  }
}

// Fills a text field with length bytes drawn from the characters and a
// terminator, the bytes past it left as litter.
void fill_text(char (&field)[kLineBufferSize], std::size_t length, std::mt19937& random) {
  static const char kCharacters[] = "AZaz09 ,.\"\n\t\xe9\xff";
  for (char& c : field) c = 'L';
  for (std::size_t i = 0; i < length; ++i)
    field[i] = kCharacters[random() % (sizeof kCharacters - 1)];
  field[length] = '\0';
}

// The fast row against its plain twin, on records built field by field: a
// name of every length from 0 to 15, descriptions of 0 to 255 bytes (past
// the four blocks the fast row copies at once), and numbers around every
// power of ten, negative ones and the extremes, where the fast row must
// hand over to the plain one.
TEST(RecordRowDifferential, FastRowMatchesThePlainRow) {
  std::mt19937 random(7);
  std::vector<std::int32_t> numbers = {0, -1, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max()};
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (const std::int64_t v : {power - 1, power, power + 1, -power}) {
      numbers.push_back(static_cast<std::int32_t>(v));
    }
  }
  IndexRecord record;
  for (int n = 0; n < 20000; ++n) {
    fill_text(record.file_name, random() % 16, random);
    fill_text(record.description, n % 7 == 0 ? random() % 256 : random() % 70, random);
    record.type_code = static_cast<std::int16_t>(random() % 3 == 0 ? 7 : random() % 20 - 10);
    record.length = numbers[random() % numbers.size()];
    record.date = n % 2 == 0 ? static_cast<std::int32_t>(random() % 1000000)
                             : numbers[random() % numbers.size()];
    char fast[kRowSize + 1];
    char plain[kRowSize + 1];
    const std::string fast_row(fast, format_row(fast, record));
    const std::string plain_row(plain, format_row_plain(plain, record));
    ASSERT_EQ(fast_row, plain_row) << "case " << n;
    ReferenceRecord reference;
    reference.text[2] = record.file_name;
    reference.text[3] = record.description;
    reference.number[1] = record.length;
    reference.number[2] = record.type_code;
    reference.number[3] = record.date;
    ASSERT_EQ(plain_row, reference_row(reference)) << "case " << n;
    ASSERT_LE(fast_row.size(), kRowSize);
  }
}

}  // namespace
}  // namespace varlok::fuzz
