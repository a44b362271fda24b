// Tests for the buffered text writer: bytes pass through unchanged and in
// order across buffer flushes, a failed write is remembered, also one made
// by the background writer, a message on standard error follows every byte
// handed over before it, and every live writer is flushed when the process
// ends through std::exit, with the buffers still being written.
#include "output/text_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace varlok {
namespace {

// A temporary file that the writer's descriptor points at.
class TempFile {
 public:
  TempFile() {
    path_ = (std::filesystem::temp_directory_path() / "varlok-text-output-XXXXXX").string();
    fd_ = mkstemp(path_.data());
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  platform::OutputHandle handle() const { return platform::OutputHandle{fd_}; }
  std::string contents() const {
    std::string text;
    int fd = open(path_.c_str(), O_RDONLY);
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    close(fd);
    return text;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

TEST(TextOutput, KeepsEveryByteInOrderAcrossFlushes) {
  TempFile file;
  std::string expected;
  {
    TextOutput out(file.handle());
    // Mixed put, write and reserve/commit, well past two buffers' worth.
    for (int i = 0; expected.size() < 3 * TextOutput::kBufferSize; ++i) {
      std::string piece = "row " + std::to_string(i) + std::string(i % 97, 'x');
      out.write(piece.data(), piece.size());
      out.put('\n');
      char* room = out.reserve(3);
      room[0] = '\0';
      room[1] = static_cast<char>(0xE1);
      room[2] = '|';
      out.commit(3);
      expected += piece + '\n' + std::string("\0\xE1|", 3);
    }
    EXPECT_TRUE(out.flush());
    EXPECT_FALSE(out.failed());
  }
  EXPECT_EQ(file.contents(), expected);
}

TEST(TextOutput, RemembersAFailedWrite) {
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    TextOutput out(platform::OutputHandle{fd});
    out.write_text("lost");
    EXPECT_FALSE(out.failed());  // nothing has been handed over yet
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    out.write_text("more");
    EXPECT_FALSE(out.flush());  // the failure stays
  }
  close(fd);
}

// Bytes that differ from one buffer to the next, so that a buffer written
// twice, dropped or out of order shows.
std::string numbered_bytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ' ';
  bytes.resize(size);
  return bytes;
}

TEST(TextOutput, RemembersAFailedWriteOfAHandedOverBuffer) {
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    TextOutput out(platform::OutputHandle{fd});
    const std::string bytes = numbered_bytes(TextOutput::kBufferSize * 5 / 2);
    out.write(bytes.data(), bytes.size());  // two buffers handed over, both fail
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
  }
  close(fd);
}

// Standard error on the same open file as the listing: the message lands
// after the three full buffers handed over before it and before the rest,
// as if every buffer were written the moment it filled.
TEST(TextOutputDeathTest, MessageFollowsEveryByteHandedOver) {
  TempFile file;
  const std::string bytes = numbered_bytes(3 * TextOutput::kBufferSize + 10);
  EXPECT_EXIT(
      {
        dup2(file.handle().fd, STDERR_FILENO);
        TextOutput out(file.handle());
        out.write(bytes.data(), bytes.size());
        platform::write_error("message\n");
        std::exit(out.flush() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  const std::size_t handed_over = 3 * TextOutput::kBufferSize;
  const std::string written = file.contents();
  EXPECT_EQ(written.find("message"), handed_over);
  EXPECT_TRUE(written == bytes.substr(0, handed_over) + "message\n" + bytes.substr(handed_over));
}

TEST(TextOutputDeathTest, ExitWritesTheBuffersInFlightAndTheRest) {
  TempFile file;
  const std::string bytes = numbered_bytes(TextOutput::kBufferSize * 7 / 2);
  EXPECT_EXIT(
      {
        TextOutput out(file.handle());
        out.write(bytes.data(), bytes.size());
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(file.contents() == bytes) << file.contents().size() << " bytes";
}

TEST(TextOutputDeathTest, ExitFlushesEveryLiveWriter) {
  TempFile file;
  EXPECT_EXIT(
      {
        TextOutput out(file.handle());
        out.write_text("written before the exit\n");
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(file.contents(), "written before the exit\n");
}

}  // namespace
}  // namespace varlok
