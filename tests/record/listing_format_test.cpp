// Tests for record/listing_format.cpp: the worked example byte for byte, the
// row layout, and when a directory heading is written.
#include "record/listing_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/wide_lanes.h"
#include "worked_example.h"

namespace varlok {
namespace {

// Runs write_listing against a TextOutput over a pipe; returns the bytes.
std::string rendered(const std::function<void(TextOutput&)>& write_listing) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  {
    TextOutput out(platform::OutputHandle{fds[1]});
    write_listing(out);
    EXPECT_TRUE(out.flush());
  }
  close(fds[1]);
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;) bytes.append(chunk, got);
  close(fds[0]);
  return bytes;
}

// Lists each line in turn by list (list_record_in_buffer or its wide
// form) from a line buffer whose bytes past the line are record-like
// litter.
std::string listed_in_buffers(const std::vector<std::string>& lines,
                              void (*list)(TextOutput&, const char*, IndexRecord&, ListingState&)) {
  return rendered([&](TextOutput& out) {
    IndexRecord record;
    ListingState state;
    for (const std::string& line : lines) {
      char buffer[kLineBufferSize];
      static constexpr char kLitter[] = "\",\"X\",12,3,\"d\"\n";
      for (std::size_t i = 0; i < sizeof buffer; ++i) buffer[i] = kLitter[i % (sizeof kLitter - 1)];
      const std::size_t length = std::min(line.size(), sizeof buffer - 1);
      std::copy_n(line.data(), length, buffer);
      buffer[length] = '\0';
      list(out, buffer, record, state);
    }
  });
}

// Parses and prints each line in turn by parse_record and print_record,
// and again by list_record_in_buffer and, where the processor has AVX2,
// list_record_in_buffer_wide (listed_in_buffers); the listings must agree.
std::string listing_of(const std::vector<std::string>& lines) {
  const std::string plain = rendered([&](TextOutput& out) {
    IndexRecord record;
    ListingState state;
    for (const std::string& line : lines) {
      parse_record(line.c_str(), record);
      print_record(out, record, state);
    }
  });
  EXPECT_EQ(listed_in_buffers(lines, list_record_in_buffer), plain);
  if (wide_lanes_available()) {
    EXPECT_EQ(listed_in_buffers(lines, list_record_in_buffer_wide), plain);
  }
  return plain;
}

const std::string kHeadingTail =
    " Filename   Type Length   Date    Description\n"
    "==============================================\n";

std::string heading(const std::string& directory) {
  return "\nDirectory " + directory + "\n" + kHeadingTail;
}

TEST(ListingFormat, TitleBlock) {
  EXPECT_EQ(
      rendered(print_title),
      "ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING\n\nNOTE: Type B is Binary; Type A is ASCII\n");
}

TEST(ListingFormat, WorkedExample) {
  const std::string listing = rendered([](TextOutput& out) {
    print_title(out);
    IndexRecord record;
    ListingState state;
    for (const char* line : testing_fixture::kWorkedLines) {
      parse_record(line, record);
      print_record(out, record, state);
    }
  });
  EXPECT_EQ(listing, testing_fixture::kWorkedListing);
}

struct RowCase {
  const char* name;
  const char* file_name;
  std::int32_t length;
  std::int16_t type_code;
  std::int32_t date;
  const char* description;
  std::string row;
};

// Its name, for the test names and failures, in place of its bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.name;
}

const RowCase kRows[] = {
    {"TwelveCharacterNameFillsColumn", "ABCDEFGH.TXT", 1, 7, 2, "d",
     "ABCDEFGH.TXT  A       1       2  d\n"},
    {"FifteenCharacterNameShowsTwelve", "ABCDEFGHIJK.TXT", 1, 7, 2, "d",
     "ABCDEFGHIJK.  A       1       2  d\n"},
    {"EmptyNameIsBlanks", "", 0, 0, 0, "", "              B       0       0  \n"},
    {"NegativeNumbersCountTheMinus", "N", -42, 8, -1, "s", "N             B     -42      -1  s\n"},
    {"SevenDigitLengthFitsExactly", "N", 1234567, 8, 123456, "s",
     "N             B 1234567  123456  s\n"},
    {"WideLengthMovesTheRestRight", "N", 123456789, 8, 1992010199, "s",
     "N             B 123456789  1992010199  s\n"},
    {"NegativeLengthWiderThanColumn", "N", -1234567, 8, 1, "s",
     "N             B -1234567       1  s\n"},
    {"ExtremeNumbers", "N", std::numeric_limits<std::int32_t>::min(), 8,
     std::numeric_limits<std::int32_t>::max(), "s", "N             B -2147483648  2147483647  s\n"},
    {"TypeZeroIsBinary", "N", 1, 0, 1, "", "N             B       1       1  \n"},
    {"TypeMinusSevenIsBinary", "N", 1, -7, 1, "", "N             B       1       1  \n"},
    {"DescriptionIsWholeAndUncut", "N", 1, 7, 1,
     "A description that is a good deal longer than the fifty-nine characters of old",
     "N             A       1       1  A description that is a good deal longer than the "
     "fifty-nine characters of old\n"},
    // A description cut short by a missing quote keeps its newline, so the
    // row is followed by an empty line.
    {"DescriptionWithNewline", "N", 1, 7, 1, "open\n", "N             A       1       1  open\n\n"},
};

class RowLayoutTest : public testing::TestWithParam<RowCase> {};

TEST_P(RowLayoutTest, Row) {
  const RowCase& c = GetParam();
  IndexRecord record;
  std::snprintf(record.file_name, sizeof record.file_name, "%s", c.file_name);
  std::snprintf(record.description, sizeof record.description, "%s", c.description);
  record.length = c.length;
  record.type_code = c.type_code;
  record.date = c.date;
  ListingState state;
  state.has_directory = true;  // same (empty) directory: the row alone is written
  EXPECT_EQ(rendered([&](TextOutput& out) { print_record(out, record, state); }), c.row);
}

INSTANTIATE_TEST_SUITE_P(Table, RowLayoutTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<RowCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ListingFormat, FirstRecordOpensSectionEvenWithEmptyDirectory) {
  EXPECT_EQ(listing_of({"\n"}), heading("") + "              B       0       0  \n");
}

TEST(ListingFormat, LineSupplyingNothingRepeatsPreviousRow) {
  const std::string row = "F.COM         A       5       6  d\n";
  EXPECT_EQ(listing_of({"\"P:\",\"D/\",\"F.COM\",1,5,7,6,\"d\"\n", "# not a record\n", "\n"}),
            heading("P:D/") + row + row + row);
}

TEST(ListingFormat, SectionChangesOnPrefixOrCase) {
  const std::string listing = listing_of({
      "\"P:\",\"D/\",\"A\",1,1,7,1,\"\"\n",
      "\"Q:\",\"D/\",\"B\",1,1,7,1,\"\"\n",  // same name, other prefix
      "\"Q:\",\"d/\",\"C\",1,1,7,1,\"\"\n",  // same name in another case
      "\"Q:\",\"d/\",\"E\",1,1,7,1,\"\"\n",  // same section
      "\"Q\",\":d/\",\"G\",1,1,7,1,\"\"\n",  // same joined heading, other texts
  });
  EXPECT_EQ(listing, heading("P:D/") + "A             A       1       1  \n" + heading("Q:D/") +
                         "B             A       1       1  \n" + heading("Q:d/") +
                         "C             A       1       1  \n" +
                         "E             A       1       1  \n" + heading("Q:d/") +
                         "G             A       1       1  \n");
}

// The usual line's section check compares its directory with the last
// usual line's; a line of another form in between may change the section,
// or leave it, and the next usual line must see which.
TEST(ListingFormat, SectionAcrossLinesOfEitherForm) {
  const std::string a = "\"P:\",\"A/\",\"F\",1,1,7,1,\"\"\n";
  const std::string a_other_form = "\"P:\",\"A/\",\"G\",1,+2,7,1,\"\"\n";  // the sign
  const std::string b_other_form = "\"P:\",\"B/\",\"H\",1,+3,7,1,\"\"\n";
  const std::string f = "F             A       1       1  \n";
  const std::string g = "G             A       2       1  \n";
  const std::string h = "H             A       3       1  \n";
  EXPECT_EQ(listing_of({a, a_other_form, a}), heading("P:A/") + f + g + f);
  EXPECT_EQ(listing_of({a, b_other_form, a}),
            heading("P:A/") + f + heading("P:B/") + h + heading("P:A/") + f);
  EXPECT_EQ(listing_of({b_other_form, a, a}), heading("P:B/") + h + heading("P:A/") + f + f);
}

// A usual line in the section of the row before it leaves the record's
// directory texts as that row left them; they must still be the line's own
// where a line of the other form carries them over, and where the key is
// long enough to be compared in two pairs of blocks.
TEST(ListingFormat, DirectoryTextsKeptAcrossTheSection) {
  const std::string a = "\"P:\",\"A/\",\"F\",1,1,7,1,\"\"\n";
  const std::string f = "F             A       1       1  \n";
  // Supplies only the prefix: the name, file and numbers carry over.
  EXPECT_EQ(listing_of({a, a, "\"Q:\"\n", a}),
            heading("P:A/") + f + f + heading("Q:A/") + f + heading("P:A/") + f);
  // Keys of 37 bytes, which differ only in their 36th.
  const std::string common(30, 'd');
  const auto line = [&](char last, char file) {
    return "\"P\",\"" + common + last + "\",\"" + file + "\",1,1,7,1,\"\"\n";
  };
  const auto row = [](char file) {
    return file + std::string("             A       1       1  \n");
  };
  EXPECT_EQ(listing_of({line('1', 'A'), line('1', 'B'), line('2', 'C'), line('1', 'E')}),
            heading("P" + common + "1") + row('A') + row('B') + heading("P" + common + "2") +
                row('C') + heading("P" + common + "1") + row('E'));
}

// The usual line's number columns are written from its digits where they
// are the value's own, and from the value where leading zeros or width
// say otherwise.
TEST(ListingFormat, NumberColumnsFromDigitsOrValues) {
  const std::string head = "\"P\",\"D\",\"N\",1,";
  EXPECT_EQ(listing_of({head + "0,7,0,\"\"\n", head + "007,7,000120,\"\"\n",
                        head + "1234567,7,123456,\"\"\n", head + "00001234,7,00654321,\"\"\n",
                        head + "12345678,7,1234567,\"\"\n"}),
            heading("PD") + "N             A       0       0  \n" +
                "N             A       7     120  \n" + "N             A 1234567  123456  \n" +
                "N             A    1234  654321  \n" + "N             A 12345678  1234567  \n");
}

TEST(ListingFormat, LongDirectoryTextsAreComparedWhole) {
  // Two names that agree in their first 59 characters are still different.
  const std::string common(59, 'd');
  const std::string listing = listing_of({
      "\"P\",\"" + common + "1\",\"A\",1,1,7,1,\"\"\n",
      "\"P\",\"" + common + "2\",\"B\",1,1,7,1,\"\"\n",
  });
  EXPECT_EQ(listing, heading("P" + common + "1") + "A             A       1       1  \n" +
                         heading("P" + common + "2") + "B             A       1       1  \n");
}

// Whatever a field holds past its terminator (what an earlier, longer text
// left there) plays no part in the section test.
TEST(ListingFormat, SectionTestStopsAtTheTextsEnds) {
  const auto record_with_litter = [](char litter) {
    IndexRecord r;
    for (char* text : {r.dir_prefix, r.dir_name}) {
      std::fill(text, text + 40, litter);
      text[0] = 'B';
      text[1] = '\0';
    }
    std::snprintf(r.file_name, sizeof r.file_name, "%c", litter);
    r.type_code = 7;
    return r;
  };
  const std::string listing = rendered([&](TextOutput& out) {
    ListingState state;
    for (char litter : {'X', 'Y', '\0'}) print_record(out, record_with_litter(litter), state);
  });
  EXPECT_EQ(listing, heading("BB") + "X             A       0       0  \n" +
                         "Y             A       0       0  \n" +
                         "              A       0       0  \n");
}

}  // namespace
}  // namespace varlok
