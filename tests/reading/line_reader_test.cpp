// Tests for reading/line_reader.cpp: a table of byte inputs and the lines
// they give, each read with several block sizes so that lines, CR LF pairs
// and Ctrl-Z bytes fall across block edges; plus short reads, read errors,
// and a real pipe.
#include "reading/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace varlok {
namespace {

// A scripted input: the chunks that successive reads return (a read never
// returns more than one chunk), then the end or a read error.
struct Script {
  std::deque<std::string> chunks;
  bool error_at_end = false;
  int errno_at_end = 0;  // what the failed read leaves in errno; 0 leaves it alone
};
Script script;
// The reads made on a thread other than the test's: those read ahead.
std::atomic<int> reads_elsewhere{0};
const std::thread::id test_thread = std::this_thread::get_id();

long scripted_read(platform::InputHandle, char* buffer, std::size_t size) {
  if (std::this_thread::get_id() != test_thread) ++reads_elsewhere;
  if (script.chunks.empty()) {
    if (!script.error_at_end) return 0;
    if (script.errno_at_end != 0) errno = script.errno_at_end;
    return -1;
  }
  std::string& chunk = script.chunks.front();
  const std::size_t n = chunk.size() < size ? chunk.size() : size;
  chunk.copy(buffer, n);
  chunk.erase(0, n);
  if (chunk.empty()) script.chunks.pop_front();
  return static_cast<long>(n);
}

// Every line until the end, checking each returned length against the bytes.
std::vector<std::string> read_all(LineReader& reader) {
  std::vector<std::string> lines;
  char line[kLineBufferSize];
  for (LineReader::Line got; (got = reader.read_line(line)).length >= 0;) {
    EXPECT_LE(got.length, 255);
    EXPECT_EQ(got.text[got.length], '\0');
    lines.emplace_back(got.text, static_cast<std::size_t>(got.length));
  }
  EXPECT_EQ(reader.read_line(line).length, -1) << "the end must be final";
  return lines;
}

// read_line_plain's lines, the reference for read_line.
std::vector<std::string> read_all_plain(LineReader& reader) {
  std::vector<std::string> lines;
  char line[kLineBufferSize];
  for (int length; (length = reader.read_line_plain(line)) >= 0;) {
    lines.emplace_back(line, static_cast<std::size_t>(length));
  }
  return lines;
}

// The lines of input, read by the quick path, which must give what the
// plain one does, with and without each block read ahead.
std::vector<std::string> lines_of(const std::string& input, std::size_t block_size) {
  script = Script{{input}, false};
  LineReader plain(platform::InputHandle{}, block_size, scripted_read);
  const std::vector<std::string> want = read_all_plain(plain);
  script = Script{{input}, false};
  LineReader reader(platform::InputHandle{}, block_size, scripted_read);
  std::vector<std::string> lines = read_all(reader);
  EXPECT_EQ(lines, want);
  script = Script{{input}, false};
  LineReader ahead(platform::InputHandle{}, block_size, scripted_read,
                   LineReader::ReadAhead::always);
  EXPECT_EQ(read_all(ahead), want) << "read ahead";
  return lines;
}

struct ReadCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

// Its name, for the test names and failures, in place of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string k300(300, 'a');
const std::string k255(255, 'b');

// count numbered lines, each ended by ending, over several blocks of the
// table's larger sizes, so that whole lines lie in blocks read ahead.
std::string numbered_lines(const char* ending, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "line " + std::to_string(100 + i) + ending;
  return lines;
}
std::vector<std::string> numbered_lines_read(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(100 + i) + "\n");
  return lines;
}
std::vector<std::string> with(std::vector<std::string> lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

const ReadCase kCases[] = {
    {"Empty", "", {}},
    {"TwoLines", "one\ntwo\n", {"one\n", "two\n"}},
    {"LastLineWithoutNewline", "one\ntwo", {"one\n", "two"}},
    {"EmptyLines", "\n\n", {"\n", "\n"}},
    {"LongLineArrivesInPieces", k300 + "\n", {std::string(255, 'a'), std::string(45, 'a') + "\n"}},
    {"Exactly255ThenNewline", k255 + "\nx\n", {k255, "\n", "x\n"}},
    {"Exactly255AtEnd", k255, {k255}},
    {"ThreePieces",
     std::string(600, 'c'),
     {std::string(255, 'c'), std::string(255, 'c'), std::string(90, 'c')}},
    {"CrLfLineEnds", "one\r\ntwo\r\n", {"one\n", "two\n"}},
    {"CarriageReturnsRemovedAnywhere", "a\rb\r\r\nc\r", {"ab\n", "c"}},
    {"OnlyCarriageReturns", "\r\r\r", {}},
    // Removed carriage returns do not count towards the 255 characters.
    {"CarriageReturnsDoNotCount",
     std::string(254, 'd') + "\r\r\ree\n",
     {std::string(254, 'd') + "e", "e\n"}},
    {"Exactly255ThenCrLf", k255 + "\r\n", {k255, "\n"}},
    {"CtrlZMidLineKeepsWhatPrecedes", "one\ntw\x1ao\nthree\n", {"one\n", "tw"}},
    {"CtrlZAtLineStart", "one\n\x1atwo\n", {"one\n"}},
    {"CtrlZFirst",
     "\x1a"
     "abc\n",
     {}},
    {"CtrlZAfter255",
     k255 + "\x1a"
            "x",
     {k255}},
    // The block's scan stops at the first of the two: each order, and a
    // carriage return or Ctrl-Z past the first 256-byte step of a block.
    {"CarriageReturnAfterCtrlZIsNeverRead", "a\nb\x1a\r\nc\r\n", {"a\n", "b"}},
    {"CtrlZAfterCarriageReturn",
     "a\r\nb\nc\x1a"
     "d\n",
     {"a\n", "b\n", "c"}},
    {"CtrlZPastTheFirst256Bytes",
     std::string(299, 'e') + "\n" + "f\x1ag\n",
     {std::string(255, 'e'), std::string(44, 'e') + "\n", "f"}},
    {"CrLfPastTheFirst256Bytes",
     std::string(40, 'h') + "\n" + std::string(260, 'i') + "\r\nj\n",
     {std::string(40, 'h') + "\n", std::string(255, 'i'), "iiiii\n", "j\n"}},
    // Blocks after the first: their scan is made where they are read.
    {"CrLfInLaterBlocks", numbered_lines("\r\n", 80), numbered_lines_read(80)},
    {"CtrlZInALaterBlock", numbered_lines("\n", 80) + "cut\x1a" + numbered_lines("\n", 2),
     with(numbered_lines_read(80), "cut")},
    {"NulBytesAreDelivered",
     std::string("a\0b\n\0\n", 6),
     {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
    {"HighBytesUntouched", "\xff\xfe\x80\n", {"\xff\xfe\x80\n"}},
};

class LineReaderTest : public testing::TestWithParam<std::tuple<ReadCase, std::size_t>> {};

TEST_P(LineReaderTest, Lines) {
  const auto& [c, block_size] = GetParam();
  EXPECT_EQ(lines_of(c.input, block_size), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, LineReaderTest,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(1, 2, 3, 7, 254, 256,
                                                          LineReader::kBlockSize)),
                         [](const testing::TestParamInfo<std::tuple<ReadCase, std::size_t>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_Block" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(LineReader, ShortReadsJoinIntoOneLine) {
  script = Script{{"\"VOL", "1:\",", "\r", "\n", "x"}, false};
  LineReader reader(platform::InputHandle{}, LineReader::kBlockSize, scripted_read);
  EXPECT_EQ(read_all(reader), (std::vector<std::string>{"\"VOL1:\",\n", "x"}));
}

TEST(LineReader, ReadErrorDropsThePartialLine) {
  script = Script{{"whole\npart"}, true};
  LineReader reader(platform::InputHandle{}, LineReader::kBlockSize, scripted_read);
  EXPECT_EQ(read_all(reader), (std::vector<std::string>{"whole\n"}));
}

TEST(LineReader, ReadErrorAtLineStartEndsInput) {
  script = Script{{"whole\n"}, true};
  LineReader reader(platform::InputHandle{}, LineReader::kBlockSize, scripted_read);
  EXPECT_EQ(read_all(reader), (std::vector<std::string>{"whole\n"}));
}

long directory_read(platform::InputHandle, char*, std::size_t) {
  errno = EISDIR;
  return -1;
}

// read_error() gives the errno of the failed read, whichever path met it;
// EIO when the read function set none; 0 after a clean end.
TEST(LineReader, ReadErrorKeepsItsReason) {
  LineReader directory(platform::InputHandle{}, LineReader::kBlockSize, directory_read);
  EXPECT_EQ(directory.read_error(), 0);
  EXPECT_EQ(read_all(directory), std::vector<std::string>{});
  EXPECT_EQ(directory.read_error(), EISDIR);

  LineReader through_window(platform::InputHandle{}, LineReader::kBlockSize, directory_read);
  const LineReader::Window w = through_window.window();
  EXPECT_EQ(w.begin, w.end);
  EXPECT_EQ(through_window.read_error(), EISDIR);

  errno = EBADF;  // left over from before: not the reason of the read
  script = Script{{"whole\npart"}, true};
  LineReader unset(platform::InputHandle{}, LineReader::kBlockSize, scripted_read);
  read_all(unset);
  EXPECT_EQ(unset.read_error(), EIO);

  script = Script{{"whole\n"}, false};
  LineReader clean(platform::InputHandle{}, LineReader::kBlockSize, scripted_read);
  read_all(clean);
  EXPECT_EQ(clean.read_error(), 0);
}

TEST(LineReader, NothingIsReadAfterCtrlZ) {
  script = Script{{"a\x1a", "b\n"}, false};
  LineReader reader(platform::InputHandle{}, LineReader::kBlockSize, scripted_read);
  EXPECT_EQ(read_all(reader), (std::vector<std::string>{"a"}));
  EXPECT_EQ(script.chunks.size(), 1u) << "the block after the Ctrl-Z was read";

  // Nor ahead, after a full block that holds one.
  script = Script{{"a\n\x1a", "b\n"}, false};
  LineReader ahead(platform::InputHandle{}, 3, scripted_read, LineReader::ReadAhead::always);
  EXPECT_EQ(read_all(ahead), (std::vector<std::string>{"a\n"}));
  EXPECT_EQ(script.chunks.size(), 1u) << "the block after the Ctrl-Z was read ahead";
}

// Every full block is followed by a read ahead on the reader thread; one
// that fails ends the input where the blocks before it end, drops the
// partial line, and keeps its errno, though another thread met it.
TEST(LineReader, ReadAheadKeepsTheLinesAndTheReasonOfAFailedRead) {
  for (const int error : {ENOSPC, 0}) {
    script = Script{{"one\ntwo", "\nthree\n", "partial"}, true, error};
    reads_elsewhere = 0;
    LineReader reader(platform::InputHandle{}, 7, scripted_read, LineReader::ReadAhead::always);
    EXPECT_EQ(read_all(reader), (std::vector<std::string>{"one\n", "two\n", "three\n"}));
    EXPECT_EQ(reader.read_error(), error != 0 ? error : EIO);
    EXPECT_EQ(reads_elsewhere, 3) << "the three reads after the first full block go ahead";
  }

  // Not once it is no longer allowed.
  script = Script{{"one\ntwo", "\nthree\n", "partial"}, false};
  reads_elsewhere = 0;
  LineReader reader(platform::InputHandle{}, 7, scripted_read, LineReader::ReadAhead::always);
  reader.allow_read_ahead(false);
  EXPECT_EQ(read_all(reader), (std::vector<std::string>{"one\n", "two\n", "three\n", "partial"}));
  EXPECT_EQ(reads_elsewhere, 0);
}

// The window is the buffered input up to the first Ctrl-Z, says whether the
// block holds a carriage return, and is read on from where skip_to() moved;
// a used-up block is refilled, and the end gives an empty window.
TEST(LineReader, WindowEndsAtCtrlZAndSkipToMovesPastLines) {
  script = Script{{"a\nb\r\nc\x1a"
                   "d\n",
                   "e\n"},
                  false};
  LineReader reader(platform::InputHandle{}, 64, scripted_read);
  LineReader::Window w = reader.window();
  EXPECT_EQ(std::string(w.begin, w.end), "a\nb\r\nc");
  EXPECT_TRUE(w.has_carriage_returns);
  reader.skip_to(w.begin + 2);  // past "a\n"
  char line[kLineBufferSize];
  LineReader::Line got = reader.read_line(line);
  EXPECT_EQ(std::string(got.text, static_cast<std::size_t>(got.length)), "b\n");
  got = reader.read_line(line);  // "c", then the Ctrl-Z ends the input
  EXPECT_EQ(std::string(got.text, static_cast<std::size_t>(got.length)), "c");
  w = reader.window();
  EXPECT_EQ(w.begin, w.end);
  EXPECT_EQ(reader.read_line(line).length, -1);

  // A carriage return after the Ctrl-Z is never read, so the window says
  // there is none.
  script = Script{{"p\nq\x1a\r\n"}, false};
  LineReader cut(platform::InputHandle{}, 64, scripted_read);
  w = cut.window();
  EXPECT_EQ(std::string(w.begin, w.end), "p\nq");
  EXPECT_FALSE(w.has_carriage_returns);

  script = Script{{"x\ny\n", "z\n"}, false};
  LineReader refilled(platform::InputHandle{}, 64, scripted_read);
  w = refilled.window();
  EXPECT_EQ(std::string(w.begin, w.end), "x\ny\n");
  EXPECT_FALSE(w.has_carriage_returns);
  refilled.skip_to(w.end);
  w = refilled.window();
  EXPECT_EQ(std::string(w.begin, w.end), "z\n");
  refilled.skip_to(w.end);
  w = refilled.window();
  EXPECT_EQ(w.begin, w.end);
  EXPECT_EQ(refilled.read_line(line).length, -1);
}

// A line handed over where it lies in the block is ended there for as long
// as it is out; the next call puts the bytes after it back, so the window
// and the next line see the input as read. With CR LF ends the carriage
// return stands in for the newline while the line is out.
TEST(LineReader, LinesHandedOverInPlaceLeaveTheInputAsRead) {
  for (const char* input : {"\"A\",1\n\"B\",2\nC\n", "\"A\",1\r\n\"B\",2\r\nC\r\n"}) {
    const std::string raw = input;
    const bool crlf = raw.find('\r') != std::string::npos;
    script = Script{{raw}, false};
    LineReader reader(platform::InputHandle{}, LineReader::kBlockSize, scripted_read);
    char line[kLineBufferSize] = {};
    LineReader::Line got = reader.read_line(line);
    ASSERT_EQ(std::string(got.text, static_cast<std::size_t>(got.length)), "\"A\",1\n");
    EXPECT_NE(got.text, line) << "a whole line is not copied";
    const LineReader::Window w = reader.window();
    EXPECT_EQ(std::string(w.begin, w.end), raw.substr(crlf ? 7 : 6));
    got = reader.read_line(line);
    EXPECT_EQ(std::string(got.text, static_cast<std::size_t>(got.length)), "\"B\",2\n");
    got = reader.read_line(line);
    EXPECT_EQ(std::string(got.text, static_cast<std::size_t>(got.length)), "C\n");
    EXPECT_EQ(reader.read_line(line).length, -1);
  }
}

TEST(LineReader, ReadsLargeInputThroughAPipe) {
  // More than one input block, written by a child while the reader reads.
  std::string input;
  std::vector<std::string> expected;
  for (int i = 0; i < 12000; ++i) {
    std::string line = "\"PD1:\",\"DIR" + std::to_string(i % 7) + "/\",\"F" + std::to_string(i) +
                       "\",1,2,3,4,\"" + std::string(static_cast<std::size_t>(i % 40), 'z') + "\"";
    input += line + "\r\n";
    expected.push_back(line + "\n");
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(fds[0]);
    const char* at = input.data();
    std::size_t left = input.size();
    while (left > 0) {
      const ssize_t put = write(fds[1], at, left);
      if (put <= 0) _exit(1);
      at += put;
      left -= static_cast<std::size_t>(put);
    }
    _exit(0);
  }
  close(fds[1]);
  LineReader reader(platform::InputHandle{fds[0]});
  EXPECT_EQ(read_all(reader), expected);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
}

// A regular file of several blocks is read ahead where the process may use
// more than one processor, and gives the lines that reading each block
// where it is needed gives; a pipe is never read ahead.
TEST(LineReader, ReadsARegularFileAheadWhereThatPays) {
  std::string input;
  for (int i = 0; i < 40000; ++i) {
    input += "\"PD1:\",\"D" + std::to_string(i % 9) + "/\",\"F" + std::to_string(i) +
             "\",1,2,3,4,\"" + std::string(static_cast<std::size_t>(i % 50), 'q') +
             (i % 3 == 0 ? "\"\r\n" : "\"\n");
  }
  ASSERT_GT(input.size(), 3 * LineReader::kBlockSize);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("varlok-read-ahead-" + std::to_string(getpid())))
          .string();
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(platform::background_reads(platform::InputHandle{fds[0]}));
  EXPECT_EQ(platform::background_reads(platform::InputHandle{file}), platform::background_writes());
  close(fds[0]);
  close(fds[1]);

  lseek(file, 0, SEEK_SET);
  LineReader plain(platform::InputHandle{file});
  const std::vector<std::string> want = read_all_plain(plain);
  lseek(file, 0, SEEK_SET);
  std::vector<std::string> lines;
  {
    LineReader reader(platform::InputHandle{file});
    lines = read_all(reader);
  }
  EXPECT_EQ(lines.size(), 40000u);
  EXPECT_TRUE(lines == want);
  close(file);
  unlink(path.c_str());
}

}  // namespace
}  // namespace varlok
