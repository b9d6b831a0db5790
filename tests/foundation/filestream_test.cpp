/*
 * Tests a buffered stream over a file descriptor or a C FILE, comparing what it reports with the
 * bytes that reach a temporary file. Reads and writes share one logical position, which differs
 * from the descriptor's offset whenever data is buffered. File contents are therefore checked only
 * after a flush or after the stream's scope has ended. Binary, text and append modes are covered,
 * as well as handing the position to and from the C library and reporting failed writes.
 */
#include "foundation/filestream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The fixture owns the descriptor and closes it in TearDown. Streams built on it leave it open, so
// one test can use several in turn, but they share its file offset.
class FilestreamTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Must be a writable array, since mkstemp replaces the X characters in place with the name it
    // chose.
    char tmpl[] = "/tmp/talo_filestream_XXXXXX";
    fd_ = mkstemp(tmpl);
    ASSERT_GE(fd_, 0);
    path_ = tmpl;
  }
  void TearDown() override
  {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  std::string contents() const
  {
    std::string out;
    // A separate open has its own offset, so looking at the file does not move the one the streams
    // use.
    int fd = open(path_.c_str(), O_RDONLY);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fd);
    return out;
  }
  // Pwrite does not move the descriptor's offset, so a stream built afterwards starts at the first
  // byte.
  void put(const std::string& data) { ASSERT_EQ(pwrite(fd_, data.data(), data.size(), 0), ssize_t(data.size())); }

  int fd_ = -1;
  std::string path_;
};

TEST_F(FilestreamTest, BinaryRoundTripAcrossBufferBoundaries)
{
  std::vector<unsigned char> data(200000);
  // The i / 251 term breaks the 256-byte repeat of i * 7, so data shifted by a multiple of 256
  // would not pass as correct.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + i / 251);
  {
    FILESTREAM s(fd_);
    EXPECT_EQ(s.is_file(), 1);
    EXPECT_EQ(s.write(data.data(), 100), 100);
    for (size_t i = 100; i < 1000; ++i) ASSERT_EQ(s.putc(data[i]), 0);
    EXPECT_EQ(s.write(data.data() + 1000, 150000), 150000);  // larger than the buffer
    EXPECT_EQ(s.write(data.data() + 151000, 49000), 49000);
    EXPECT_EQ(s.tell(), 200000);
    EXPECT_EQ(s.flush(), 0);
  }
  ASSERT_EQ(contents().size(), data.size());
  FILESTREAM r(fd_);
  // The writing stream left the shared offset at the end of the file, so reading has to go back
  // first.
  EXPECT_EQ(r.rewind(), 0);
  std::vector<unsigned char> back(data.size());
  EXPECT_EQ(r.read(back.data(), 10), 10);
  for (size_t i = 10; i < 70000; ++i) back[i] = static_cast<unsigned char>(r.getc());
  EXPECT_EQ(r.read(back.data() + 70000, 130000), 130000);
  EXPECT_EQ(back, data);
  EXPECT_EQ(r.getc(), -1);
  EXPECT_EQ(r.read(back.data(), 5), 0);
}

TEST_F(FilestreamTest, SeekTellAndOverwriteInPlace)
{
  put("0123456789");
  FILESTREAM s(fd_);
  EXPECT_EQ(s.seek(-3, 2), 0);  // the offset is added to the end
  EXPECT_EQ(s.tell(), 7);
  EXPECT_EQ(s.getc(), '7');
  // From here the position runs 2, 3 after the read, then 4 after the relative seek. The write
  // covers 4 and 5, the next read takes '6', and the refused seek leaves 7.
  EXPECT_EQ(s.seek(2, 0), 0);
  EXPECT_EQ(s.getc(), '2');
  EXPECT_EQ(s.seek(1, 1), 0);
  EXPECT_EQ(s.tell(), 4);
  // Writing after reading lands where reading stood, not after the read-ahead.
  EXPECT_EQ(s.write("ab", 2), 2);
  EXPECT_EQ(s.getc(), '6');
  EXPECT_EQ(s.seek(-1, 0), -1);
  EXPECT_EQ(s.tell(), 7);
  EXPECT_EQ(s.seek(12, 0), 0);
  s.putc('Z');
  EXPECT_EQ(s.flush(), 0);
  // Seeking to 12 in a 10-byte file leaves a gap that reads as two zero bytes. The explicit length
  // 13 keeps them in the expected string.
  EXPECT_EQ(contents(), std::string("0123ab6789\0\0Z", 13));
}

TEST_F(FilestreamTest, TextModeReadsCrLfAsLfAndStopsAtCtrlZ)
{
  put("one\r\ntwo\nthr\ree\r\n\x1Aignored");
  FILESTREAM s(fd_, 0);
  char line[32];
  EXPECT_EQ(s.gets(line, sizeof line), 1);
  EXPECT_STREQ(line, "one");
  EXPECT_EQ(s.gets(line, sizeof line), 1);
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(s.gets(line, sizeof line), 1);
  EXPECT_STREQ(line, "thr\ree");  // a lone CR is data
  // Ctrl-Z ends the text although more bytes follow, and a failed gets also empties the line.
  EXPECT_EQ(s.gets(line, sizeof line), 0);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(s.getc(), -1);

  FILESTREAM b(fd_);  // binary: every byte as it is
  // The text stream has moved the shared offset by reading ahead, so the second stream must
  // rewind.
  b.rewind();
  EXPECT_EQ(b.gets(line, sizeof line), 1);
  EXPECT_STREQ(line, "one\r");
}

TEST_F(FilestreamTest, TextIsWrittenWithLf)
{
  {
    // Nothing calls flush, so the file check relies on the stream writing its buffer out when the
    // scope ends.
    FILESTREAM s(fd_, 0);
    s.puts("a\n");
    s.printf("%d\n", 42);
  }
  EXPECT_EQ(contents(), "a\n42\n");
}

TEST_F(FilestreamTest, PrintfHasNoLengthLimit)
{
  std::string longtext(5000, 'p');
  {
    FILESTREAM s(fd_);
    EXPECT_EQ(s.printf("[%s]", longtext.c_str()), 5002);
  }
  EXPECT_EQ(contents(), "[" + longtext + "]");
}

TEST_F(FilestreamTest, AppendModeWritesAtTheEnd)
{
  put("head");
  {
    // The read at offset 0 must not decide where the text goes: it lands after the 4 existing
    // bytes, and 4 + 5 = 9.
    FILESTREAM s(fd_, OPEN_BINARY | OPEN_APPEND);
    s.rewind();
    EXPECT_EQ(s.getc(), 'h');
    s.puts("+tail");
    EXPECT_EQ(s.tell(), 9);
  }
  EXPECT_EQ(contents(), "head+tail");
}

TEST_F(FilestreamTest, OverACFileStartsAndLeavesItWhereTheStreamStands)
{
  put("abcdefgh");
  // The FILE gets a duplicate, so fclose closes only that and the fixture's descriptor remains for
  // TearDown.
  FILE* f = fdopen(dup(fd_), "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'a');  // the C library has read ahead
  {
    // The stream must start at the FILE's logical position 1, not at the read-ahead offset. When
    // destroyed it hands back position 3, so fgetc continues with 'd'.
    FILESTREAM s(f);
    EXPECT_EQ(s.tell(), 1);
    EXPECT_EQ(s.getc(), 'b');
    EXPECT_EQ(s.getc(), 'c');
  }
  EXPECT_EQ(std::fgetc(f), 'd');
  std::fclose(f);
}

TEST(FilestreamErrorTest, FailedWritesAreReported)
{
  // Writes to this Linux device fail with a disk-full error, which shows only when the buffer is
  // flushed. After that the failure sticks and putc refuses further data.
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  FILESTREAM s(fd);
  EXPECT_EQ(s.write("abc", 3), 3);  // buffered so far
  EXPECT_EQ(s.flush(), -1);
  EXPECT_TRUE(s.failed());
  EXPECT_EQ(s.putc('x'), -1);
  close(fd);
}

}  // namespace
