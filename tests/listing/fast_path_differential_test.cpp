// Differential test of the fast line loop against the plain one: generated
// indexes (well-formed and malformed records, CR LF and lone carriage
// returns, Ctrl-Z, NUL bytes, lines over 255 characters, long runs of one
// byte, inputs without a newline, bytes 128-255) and generated patterns,
// with and without -i, read in blocks of several sizes, so that every
// finder and decider of the selection plan runs, with its sixteen-lane
// scans and with its wide ones. The complete listings must
// be the same bytes; so must the lines that the fast and the byte-at-a-time
// reader deliver.
//
//   "ZI\rP" in a line: the carriage return goes, the line holds "ZIP", and
//   both loops list it for the pattern "ZIP"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/wide_lanes.h"
#include "listing/line_loop.h"
#include "output/text_output.h"
#include "pattern/compile.h"
#include "pattern/program.h"
#include "platform/platform.h"
#include "reading/line_reader.h"
#include "selection/line_selection.h"
#include "selection/selection_plan.h"

namespace varlok {
namespace {

// The input that memory_read serves, in reads of at most its block size.
std::string input_bytes;
std::size_t input_at = 0;

long memory_read(platform::InputHandle, char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, input_bytes.size() - input_at);
  input_bytes.copy(buffer, n, input_at);
  input_at += n;
  return static_cast<long>(n);
}

// The text with every carriage return dropped and CR LF line ends: the
// form an index is made in, whose blocks the candidate finders search as
// they are.
std::string crlf_only(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    if (c != '\r') out += c;
  }
  return out;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  std::string index() {
    std::string text;
    const int lines = below(40);
    for (int i = 0; i < lines; ++i) text += line();
    if (percent(25)) text = crlf_only(text);
    if (percent(15)) text.insert(below(static_cast<int>(text.size()) + 1), 1, '\x1a');
    if (percent(5)) std::erase(text, '\n');  // no newline at all: 255-character pieces
    return text;
  }

  std::string pattern() {
    static const char* const kParts[] = {
        "ZIP",    "zip",    "Z",      "IP",         ".EXE", "\"PD", ",",
        "[A-Z]",  "[^,]*",  ".",      "a*",         "\xE1", "E",    "\\(ZI\\)P",
        "\\<ZIP", "ZIP\\>", "[0-9]+", "\\(Z\\)\\1", " ",    "\x1a", "\r",
        "A*B",    "x",      "[#]",    "#",          "0000", "abab", "     "};
    // No required literal, but a pair of bytes that every match starts
    // with: the start pairs find the candidates.
    // Or one byte that every match starts with or takes second: that byte
    // with the other start byte as its neighbour.
    static const char* const kPairPatterns[] = {
        "[PZ][IK0-9]",  "[p-z][a-z]$", "[0-9][0-9]*,", "\\<[A-Z][A-Z]*\\>",
        "[\341a][a-z]", "Z[IO]",       "[KP]Z",        "x[ ,]"};
    // No required literal, and a rare class every match takes a byte of:
    // the required bytes find the candidates.
    static const char* const kRareSetPatterns[] = {"[A-Z][A-Z]*[#%]", "[a-z]*[#x]", "a*[#\341]",
                                                   "[0-9][#Z]\\>"};
    // Literals read by the automaton (over sixteen bytes), a literal no
    // line can hold, and the backtracker with and without a finder.
    static const char* const kPlanPatterns[] = {"aaaaaaaaaaaaaaaaaaaaaa",
                                                "                    ",
                                                "abababababababababab",
                                                "a*b*Z",
                                                "\\(.\\)\\1",
                                                "\r\\(x\\)\\1",
                                                "a\nb",
                                                "a[#]",
                                                "a*\r",
                                                "\\(a\\)\\1b",
                                                "z",
                                                "aaaaaaaaaaaaaaaaaaaa[#]"};
    std::string p;
    if (percent(15)) p += '^';
    const int parts = 1 + below(3);
    for (int i = 0; i < parts; ++i) p += kParts[below(sizeof kParts / sizeof kParts[0])];
    if (percent(15)) p += '$';
    if (percent(20)) p = kPairPatterns[below(sizeof kPairPatterns / sizeof kPairPatterns[0])];
    if (percent(10)) p = kRareSetPatterns[below(4)];
    if (percent(15)) p = kPlanPatterns[below(sizeof kPlanPatterns / sizeof kPlanPatterns[0])];
    if (percent(6)) p = percent(50) ? ".*" : ".*$";  // the default: every line, unsearched
    if (percent(3)) p = "[ZIP";                      // a compile error: no line selected
    return p;
  }

 private:
  std::string line() {
    std::string l;
    const int kind = below(100);
    const char* names[] = {"PKZIP.EXE", "unzip.zip", "ZOO.ARC", "A", "SORT-LINES.TXT", "\xE1Z.ZIP"};
    const char* dirs[] = {"GAMES/", "ARC/", "", "ZIP/"};
    l = "\"PD" + std::to_string(below(3)) + ":\",\"" + dirs[below(4)] + "\",\"" + names[below(6)] +
        "\"," + std::to_string(below(9)) + "," + std::to_string(below(2000000) - 1000) + "," +
        (percent(50) ? "7" : "8") + "," + std::to_string(850101 + below(80000)) + ",\"" +
        description() + "\"";
    if (kind < 5) {
      // A long run of one or two bytes, as blank padding or a repeated
      // word makes, sometimes past 255 characters.
      static const char* const kRuns[] = {"a", " ", "ab", "0", "#"};
      const char* unit = kRuns[below(5)];
      l.clear();
      for (int n = below(420); static_cast<int>(l.size()) < n;) l += unit;
      if (percent(50)) l += percent(50) ? "Z" : "b";
    } else if (kind < 8) {
      l.insert(below(static_cast<int>(l.size())), 1, ' ');  // a blank anywhere
    } else if (kind < 14) {
      l.resize(below(static_cast<int>(l.size())));  // cut short anywhere
    } else if (kind < 17) {
      l = "no quote ZIP here";
    } else if (kind < 20) {
      l.clear();
    }
    if (percent(5)) l.insert(below(static_cast<int>(l.size()) + 1), 1, '\0');
    if (percent(6)) l.insert(below(static_cast<int>(l.size()) + 1), 1, '\r');
    if (percent(5))
      l.insert(below(static_cast<int>(l.size()) + 1), 1, static_cast<char>(128 + below(128)));
    l += percent(15) ? "\r\n" : "\n";
    if (percent(3)) l.pop_back();  // the last line may lack its newline, others run on
    return l;
  }

  std::string description() {
    static const char* const kWords[] = {"ZIP", "zip", "Zi\rp", "archive", "EXE", "tool", "x", ","};
    std::string d;
    const int words = percent(6) ? 40 + below(60) : below(6);  // some lines pass 255
    for (int i = 0; i < words; ++i) d += std::string(i > 0 ? " " : "") + kWords[below(8)];
    return d;
  }

  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool percent(int p) { return below(100) < p; }

  std::mt19937 rng_;
};

// At this block size the fast loop reads each block ahead on the reader
// thread, where the plan lets it: many hand-overs for an input, and quick.
constexpr std::size_t kReadAheadBlockSize = 64;

// The listing of input by one loop, block size and pattern.
std::string listing(const std::string& input, const std::string& pattern, bool fold,
                    std::size_t block_size, LinePath path) {
  reset_pattern_engine();
  std::string prepared = pattern;
  const SelectionPlan plan = prepare_pattern(prepared.data(), fold);  // folds it under fold

  std::string name = (std::filesystem::temp_directory_path() / "varlok-fast-path-XXXXXX").string();
  const int fd = mkstemp(name.data());
  EXPECT_GE(fd, 0);
  close(fd);
  platform::OutputHandle output;
  EXPECT_TRUE(platform::open_listing_file(name.c_str(), platform::InputHandle{}, &output));
  {
    TextOutput out(output);
    input_bytes = input;
    input_at = 0;
    const LineReader::ReadAhead ahead = path == LinePath::fast && block_size == kReadAheadBlockSize
                                            ? LineReader::ReadAhead::always
                                            : LineReader::ReadAhead::where_it_pays;
    LineReader reader(platform::InputHandle{}, block_size, memory_read, ahead);
    list_lines(reader, plan, out, path);
    out.flush();
  }
  platform::close_output(output);
  std::ifstream file(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

// The plan for the pattern, prepared as the listing prepares it.
SelectionPlan plan_for(const std::string& pattern, bool fold) {
  reset_pattern_engine();
  std::string prepared = pattern;
  return prepare_pattern(prepared.data(), fold);
}

std::vector<std::string> lines_read(const std::string& input, std::size_t block_size, bool plain) {
  input_bytes = input;
  input_at = 0;
  LineReader reader(platform::InputHandle{}, block_size, memory_read);
  std::vector<std::string> lines;
  char line[kLineBufferSize];
  for (;;) {
    const LineReader::Line got =
        plain ? LineReader::Line{line, reader.read_line_plain(line)} : reader.read_line(line);
    if (got.length < 0) break;
    lines.emplace_back(got.text, static_cast<std::size_t>(got.length));
  }
  return lines;
}

std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

enum class Lanes { narrow, wide };

void PrintTo(Lanes lanes, std::ostream* out) {
  *out << (lanes == Lanes::wide ? "wide" : "narrow");
}

// The listing tests, once with the plan's sixteen-lane scans and, where the
// processor has them, once with the wide ones.
class FastPathLanes : public ::testing::TestWithParam<Lanes> {
 protected:
  void SetUp() override {
    if (GetParam() == Lanes::wide && !wide_lanes_available()) {
      GTEST_SKIP() << "no wide lanes on this processor";
    }
    keep_to_narrow_lanes(GetParam() == Lanes::narrow);
  }
  void TearDown() override { keep_to_narrow_lanes(false); }
};

INSTANTIATE_TEST_SUITE_P(Lanes, FastPathLanes, ::testing::Values(Lanes::narrow, Lanes::wide),
                         [](const ::testing::TestParamInfo<Lanes>& info) {
                           return info.param == Lanes::wide ? "Wide" : "Narrow";
                         });

const std::size_t kBlockSizes[] = {LineReader::kBlockSize, 300, kReadAheadBlockSize, 7, 1};

TEST(FastPathDifferential, ReadersDeliverTheSameLines) {
  Generator generate(4242u);
  for (int i = 0; i < 300; ++i) {
    const std::string input = generate.index();
    const auto want = lines_read(input, LineReader::kBlockSize, true);
    for (std::size_t block : kBlockSizes) {
      EXPECT_EQ(lines_read(input, block, false), want)
          << "block " << block << " input " << printable(input);
    }
  }
}

// The reader takes a line where it lies when it has up to 255 characters,
// ends in a newline or a carriage return and a newline inside the block,
// and holds no other carriage return and no Ctrl-Z; its end is found from
// masks of 64 bytes, in two steps of 128. Lines of every length around the
// masks' edges and the 255-character limit, with either end, each with a special byte at
// every distance from its start (inside the line, at its end and past it),
// in a block large enough for the quick path and in blocks that end near it.
TEST(FastPathDifferential, ReadersAgreeAroundTheQuickLineLimit) {
  for (std::size_t length : {1, 2, 63, 64, 65, 127, 128, 129, 191, 192, 253, 254, 255, 256, 257}) {
    for (const char* end : {"\n", "\r\n"}) {
      const std::string first = std::string(length - 1, 'x') + end;
      for (std::size_t distance = 0; distance <= length + 3; ++distance) {
        for (char special : {'\r', '\x1a', '\0', '\n'}) {
          std::string input = first + std::string(132, 'y') + "\r\nlast\n";
          input.insert(distance, 1, special);
          input = input + input;
          const auto want = lines_read(input, LineReader::kBlockSize, true);
          for (std::size_t block : {LineReader::kBlockSize, length, length + 1, length + 2,
                                    std::size_t{255}, std::size_t{256}}) {
            ASSERT_EQ(lines_read(input, block, false), want)
                << "length " << length << " end " << printable(end) << " distance " << distance
                << " special " << printable(std::string(1, special)) << " block " << block;
          }
        }
      }
    }
  }
}

// CR LF line ends of short lines, with the pair split by every block edge
// and a lone carriage return now and then: the quick read drops the pair's
// carriage return, and the byte-at-a-time reader is its reference.
TEST(FastPathDifferential, ReadersAgreeOnCrLfLinesAcrossBlockEdges) {
  std::string input;
  for (std::size_t i = 0; i < 200; ++i) {
    input += std::string(i % 70, static_cast<char>('a' + i % 26));
    input += i % 17 == 0 ? "\r\r\n" : i % 13 == 0 ? "\rz\r\n" : "\r\n";
  }
  const auto want = lines_read(input, LineReader::kBlockSize, true);
  for (std::size_t block = 1; block <= 300; ++block) {
    ASSERT_EQ(lines_read(input, block, false), want) << "block " << block;
  }
}

TEST_P(FastPathLanes, ListingsAreTheSameBytes) {
  Generator generate(2024u);
  int failures = 0;
  int rows = 0;           // listings that hold more than the title, so that rows are compared
  int crlf_searched = 0;  // listings with a finder on an index of CR LF ends only
  // Listings by each finder and decider of the plan.
  std::map<std::pair<SelectionPlan::Finder, SelectionPlan::Decider>, int> routes;
  const std::string title = listing("", ".*", false, LineReader::kBlockSize, LinePath::plain);
  for (int i = 0; i < 900 && failures < 5; ++i) {
    const std::string input = generate.index();
    const std::string pattern = generate.pattern();
    const bool fold = i % 3 == 0;
    const std::string want = listing(input, pattern, fold, LineReader::kBlockSize, LinePath::plain);
    rows += want.size() > title.size() ? 1 : 0;
    const SelectionPlan plan = plan_for(pattern, fold);
    ++routes[{plan.finder(), plan.decider()}];
    const bool crlf_ends = input.find('\r') != std::string::npos && input == crlf_only(input) &&
                           input.find('\x1a') == std::string::npos;
    crlf_searched += crlf_ends && plan.passes_lines_over() ? 1 : 0;
    for (std::size_t block : kBlockSizes) {
      if (listing(input, pattern, fold, block, LinePath::fast) != want) {
        ADD_FAILURE() << "pattern \"" << printable(pattern) << "\" fold " << fold << " block "
                      << block << " input \"" << printable(input) << "\"";
        ++failures;
        break;
      }
    }
  }
  EXPECT_GT(rows, 180) << "too few listings with rows: the comparison says little";
  EXPECT_GT(crlf_searched, 40) << "too few CR LF listings searched in the reader's block";
  using F = SelectionPlan::Finder;
  using D = SelectionPlan::Decider;
  for (const auto& route : {std::pair{F::every_line, D::recogniser},
                            {F::every_line, D::backtracker},
                            {F::no_line, D::literal},
                            {F::no_line, D::recogniser},
                            {F::no_line, D::backtracker},
                            {F::one_byte, D::literal},
                            {F::one_byte, D::prefix},
                            {F::one_byte, D::recogniser},
                            {F::one_byte, D::backtracker},
                            {F::literal, D::literal},
                            {F::literal, D::prefix},
                            {F::literal, D::recogniser},
                            {F::literal, D::anchored},
                            {F::one_byte, D::anchored},
                            {F::literal, D::backtracker},
                            {F::start_pairs, D::recogniser},
                            {F::required_bytes, D::recogniser}}) {
    EXPECT_GT(routes[route], 5) << "too few listings by finder " << static_cast<int>(route.first)
                                << " and decider " << static_cast<int>(route.second);
  }
}

// An index with CR LF line ends lists as its copy with LF ends does, for
// literals (one with a newline: some lines lack their closing quote) and
// for start pairs, with and without a run left for the carriage return,
// for one byte with the start byte beside it, and for a literal at the
// line's start, in blocks of every size up to 300 so that each CR LF pair
// is split by a block edge; and so does a copy in which lone carriage
// returns split a literal, a start pair and a byte from its neighbour.
TEST_P(FastPathLanes, CrLfIndexListsAsItsLfCopy) {
  std::string lf;
  for (int i = 0; i < 60; ++i) {
    lf += "\"PD1:\",\"ZIP/\",\"F" + std::to_string(i) + (i % 7 == 0 ? ".ZIP" : ".EXE") +
          "\",8,1234,7,850101,\"" + (i % 5 == 0 ? "Q1X tool" : "text") +
          (i % 3 == 0 ? "\n" : "\"\n");
  }
  const std::string crlf = crlf_only(lf);
  std::string split = crlf;
  split.replace(split.find("Q1X", split.size() / 2), 3, "Q\r1X");
  split.replace(split.find("Q1X", split.size() / 4), 3, "Q1\rX");
  split.replace(split.find("ZIP", split.size() / 2), 3, "Z\rIP");
  split.replace(split.find("ext", split.size() / 2), 3, "e\r\rxt");
  split.replace(split.find("PD1", split.size() / 3), 3, "P\rD1");
  // The finder each case is meant to take; the last pair set has no run
  // left for a carriage return, so every line of a CR LF block is read.
  using F = SelectionPlan::Finder;
  const struct {
    const char* pattern;
    F finder;
  } cases[] = {{"ZIP", F::literal},
               {"zip", F::literal},
               {"t\n", F::literal},
               {"Z", F::one_byte},
               {"z", F::one_byte},
               {"a[#]", F::literal},
               {"[QXZ][0-9][A-Z]", F::start_pairs},
               {"[qxz][0-9][a-z]", F::start_pairs},
               {"[tl][\n\"]", F::start_pairs},
               {"[et][acegikmo]", F::start_pairs},
               {"Q[0-9]", F::one_byte},  // with the neighbour test
               {"[0-9]X", F::one_byte},
               {"^\"PD1", F::literal},
               {"^\"", F::one_byte},
               {".*", F::every_line}};
  for (const auto& [pattern, finder] : cases) {
    for (bool fold : {false, true}) {
      const std::string want = listing(lf, pattern, fold, LineReader::kBlockSize, LinePath::plain);
      ASSERT_EQ(plan_for(pattern, fold).finder(), finder) << printable(pattern);
      for (std::size_t block = 1; block <= 300; ++block) {
        ASSERT_EQ(listing(crlf, pattern, fold, block, LinePath::fast), want)
            << "pattern " << printable(pattern) << " fold " << fold << " block " << block;
        ASSERT_EQ(listing(split, pattern, fold, block, LinePath::fast), want)
            << "lone carriage returns: pattern " << printable(pattern) << " fold " << fold
            << " block " << block;
      }
    }
  }
}

// Programs whose every match starts where their literal stands, decided
// from the literal's first place in the line: the literal at several
// places, overlapping, after a NUL, at the line's end, across the edge of
// a 255-character piece, and at the end of a last line without its
// newline; with LF and with CR LF ends, in blocks of every size up to 300,
// so that the places lie in lines handed over where they were found and in
// lines read into a copy.
TEST_P(FastPathLanes, LeadingLiteralsListAsThePlainLoopDoes) {
  using namespace std::string_literals;
  const std::string record = "\"PD1:\",\"ZIP/\",\"F.ZIP\",1,2";
  std::string lf = record + ",8,851231,\"d\"\n";
  lf += record + ",8,8,8,851231,\"d zip\"\n";            // overlapping places
  lf += record + ",8,8x,8,812345,\"d\"\n";               // the second place matches
  lf += record + ",7,8\0,8,812345,\"zip\"\n"s;           // a place after a NUL
  lf += std::string(250, 'a') + "aab,8,812,\"xzip\"\n";  // across a piece's edge
  lf += record + ",7,850101,\"aaaab printer ZIP\"\n";
  lf += record + ",7,850101,\"abbb\"\n";         // the literal at the line's end
  lf += record + ",7,850101,\"\3701 \3301\"\n";  // 0xF8 and 0xD8: 'x' plus 128, 'X' plus 128
  lf += "\"PD1:\",\"ZIP/\",\"G.ZIP\",1,2,8,8";   // no newline after the last line
  const std::string inputs[] = {lf, crlf_only(lf)};
  for (const char* pattern :
       {",8,8[0-9][0-9]*,", "ZIP\\>", "\\<zip", "aa*b", "ab*$", "8\\>", "x[0-9]"}) {
    for (bool fold : {false, true}) {
      ASSERT_EQ(plan_for(pattern, fold).decider(), SelectionPlan::Decider::anchored) << pattern;
      for (const std::string& input : inputs) {
        const std::string want =
            listing(input, pattern, fold, LineReader::kBlockSize, LinePath::plain);
        for (std::size_t block = 1; block <= 300; ++block) {
          ASSERT_EQ(listing(input, pattern, fold, block, LinePath::fast), want)
              << "pattern " << pattern << " fold " << fold << " block " << block << " input "
              << printable(input);
        }
      }
    }
  }
}

// A candidate's line is the piece of at most 255 characters that holds it:
// a line of every length around that limit with the match at its end, then
// a line cut by a carriage return or a Ctrl-Z, a NUL before a match (the
// line ends there for the search), a match across a line end, and lines
// that end on a block's edge.
TEST_P(FastPathLanes, StartPairLinesAgreeAroundTheLineLimit) {
  const std::string match = "Q1Z";
  for (std::size_t length = 250; length <= 258; ++length) {
    using namespace std::string_literals;
    for (const std::string& after :
         {""s, "Q1\rZ\n"s, "X\x1aQ1Z\n"s, "a\0Q1Z\n"s, "aQ\n1Z\n"s, "x\r\nQ1Z\r\n"s}) {
      std::string input = std::string(length - match.size() - 1, 'x') + match + "\n";
      input += after;
      input += "\"A\",\"B\",\"X9Y.ZIP\",1,2,7,850101,\"d\"\nlast\n";
      for (bool fold : {false, true}) {
        const char* pattern = fold ? "[qxz][0-9][a-z]" : "[QXZ][0-9][A-Z]";
        const std::string want =
            listing(input, pattern, fold, LineReader::kBlockSize, LinePath::plain);
        ASSERT_EQ(plan_for(pattern, fold).finder(), SelectionPlan::Finder::start_pairs);
        for (std::size_t block : {LineReader::kBlockSize, length, length + 1, std::size_t{64}}) {
          EXPECT_EQ(listing(input, pattern, fold, block, LinePath::fast), want)
              << "length " << length << " after " << printable(after) << " block " << block;
        }
      }
    }
  }
}

// Long lines and inputs without a newline arrive in 255-character pieces:
// lines of up to 16,000 characters and whole inputs without a newline, with
// a match at the end, in the middle, across a piece boundary, at a piece's
// start and nowhere, LF and CR LF, for a literal, one byte, a long literal,
// start pairs, every line and a literal at the line's start, in blocks
// that cut the pieces.
TEST_P(FastPathLanes, PiecesOfLongLinesListAsThePlainLoopLists) {
  const char* const patterns[] = {
      "QZX", "Q", "[QXZ][0-9][A-Z]", "a*b*Z", "aaaaaaaaaaaaaaaaaaaaZ", ".*", "^QZX", "^Q", "^a"};
  for (std::size_t length : {300, 509, 510, 511, 4000, 16000}) {
    for (std::size_t at :
         {std::size_t{0}, std::size_t{253}, std::size_t{255}, length / 2, length - 3}) {
      std::string line(length, 'a');
      line.replace(at, 3, at == 253 || at == 255 ? "QZX" : "Q1Z");
      if (at == 0) line.replace(length / 3, 3, "QZX");
      for (const std::string& input : {line + "\n" + line + "\n", line, crlf_only(line + "\n"),
                                       "x\n" + line + "x\r\n" + line}) {
        for (const char* pattern : patterns) {
          for (bool fold : {false, true}) {
            const std::string want =
                listing(input, pattern, fold, LineReader::kBlockSize, LinePath::plain);
            for (std::size_t block :
                 {LineReader::kBlockSize, std::size_t{1000}, std::size_t{255}}) {
              ASSERT_EQ(listing(input, pattern, fold, block, LinePath::fast), want)
                  << "length " << length << " at " << at << " pattern " << pattern << " fold "
                  << fold << " block " << block;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace varlok
