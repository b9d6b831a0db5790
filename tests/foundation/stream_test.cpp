/*
 * Checks the STREAM operations and the helpers that store strings and integers in a stream.
 * BYTESTREAM supplies getc, putc, seek and tell over a string, so gets, read, write, puts and
 * printf run in their base versions; MEMSTREAM serves where the stored bytes or their number
 * matter. Reading tests either start from fixed data or write first and then rewind. Truncated
 * data is read inside ERRTRAP::protect, which returns the error code and leaves the text in
 * ERRTRAP::message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/errtrap.h"
#include "foundation/memstream.h"

namespace {

// A stream with only the abstract operations, to exercise the base ones.
class BYTESTREAM : public STREAM {
 public:
  // A write at position room or beyond fails, which lets a test provoke a full stream; the default
  // of 1 MiB is more than these tests write.
  explicit BYTESTREAM(std::string data, size_t room = 1 << 20) : data_(std::move(data)), room_(room) {}
  // The cast keeps a byte of 0xFF at 255, apart from the -1 that means end of data.
  int getc() override { return pos_ < data_.size() ? (unsigned char)data_[pos_++] : -1; }
  int putc(int byte) override
  {
    if (pos_ >= room_) return -1;
    if (pos_ == data_.size())
      data_.push_back(char(byte));
    else
      data_[pos_] = char(byte);
    ++pos_;
    return 0;
  }
  // Whence counts as in fseek: 0 from the start, 1 from the current position, otherwise from the
  // end of the data.
  int seek(int64_t offset, int whence) override
  {
    pos_ = whence == 0 ? offset : whence == 1 ? pos_ + offset : data_.size() + offset;
    return 0;
  }
  int64_t tell() override { return int64_t(pos_); }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
  size_t room_;
  size_t pos_ = 0;
};

TEST(StreamTest, GetsSplitsLinesAndLongLines)
{
  // The limit n includes the terminator: with n = 4, "abcdef" gives "abc" and leaves 'd' for the
  // next read. The result is 1 when the line ended or the buffer filled, and 0 when the data ran
  // out first.
  struct {
    const char* name;
    const char* data;
    int n;
    int result;
    const char* line;
    int next;  // the next byte left in the stream
  } cases[] = {
      {"long line", "abcdef", 4, 1, "abc", 'd'},
      {"line", "ab\nc", 4, 1, "ab", 'c'},
      {"end", "ab", 4, 0, "ab", -1},
      {"empty end", "", 4, 0, "", -1},
      {"carriage return kept", "ab\r\nx", 8, 1, "ab\r", 'x'},
  };
  for (const auto& c : cases) {
    BYTESTREAM s(c.data);
    char buf[16];
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(s.gets(buf, c.n), c.result) << c.name;
    EXPECT_STREQ(buf, c.line) << c.name;
    EXPECT_EQ(s.getc(), c.next) << c.name;
  }
}

TEST(StreamTest, BaseReadWritePutsPrintf)
{
  BYTESTREAM s("", 6);
  EXPECT_EQ(s.write("abcdefgh", 8), 6);  // stops at the first failed putc
  BYTESTREAM t("");
  EXPECT_EQ(t.puts("x=1"), 0);
  EXPECT_EQ(t.printf("%s-%03d", "n", 7), 0);
  // Formatting to no characters at all is still a success.
  EXPECT_EQ(t.printf("%s", ""), 0);
  EXPECT_EQ(t.data(), "x=1n-007");
  t.rewind();
  char buf[4];
  EXPECT_EQ(t.read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "x=1n");
  EXPECT_EQ(t.is_file(), 0);
}

TEST(StreamTest, PrintfIntoMemoryIsCutAt1023Characters)
{
  MEMSTREAM m;
  std::string longtext(2000, 'z');
  m.printf("%s", longtext.c_str());
  EXPECT_EQ(m.size(), 1023);
}

TEST(PstringTest, RoundTripEmptyAndLimit)
{
  MEMSTREAM m;
  write_pstring("", m);
  EXPECT_EQ(m.size(), 1);
  write_pstring("R12", m);
  std::string longtext(300, 'k');
  write_pstring(longtext.c_str(), m);
  // One length byte for the empty string, 1 + 3 bytes for "R12", and 1 + 255 for the long one.
  EXPECT_EQ(m.size(), 1 + 4 + 256);  // cut to 255 characters
  m.rewind();
  char buf[256];
  EXPECT_STREQ(read_pstring(buf, m), "");
  // With no buffer given, the result is a new array that the caller must free with delete[].
  char* owned = read_pstring(nullptr, m);
  EXPECT_STREQ(owned, "R12");
  delete[] owned;
  EXPECT_EQ(std::strlen(read_pstring(buf, m)), 255u);
  EXPECT_STREQ(read_pstring(buf, m), "");  // no length byte left: empty
}

TEST(PstringTest, TruncatedStringRaisesWithTheStreamsName)
{
  // The length byte promises 10 characters but three follow.
  unsigned char data[] = {10, 'a', 'b', 'c'};
  MEMSTREAM m(data, sizeof data);
  m.set_name("PARTS.LIB");
  char buf[256] = "old";
  int code = ERRTRAP::protect([&] { read_pstring(buf, m); });
  EXPECT_EQ(code, ERR_STREAM_DATA);
  EXPECT_STREQ(ERRTRAP::message(), "PARTS.LIB: data ends inside a short string");
  // The old contents are cleared even though the read fails.
  EXPECT_STREQ(buf, "");

  MEMSTREAM again(data, sizeof data);
  // The read raises, so delete[] is not reached.
  code = ERRTRAP::protect([&] { delete[] read_pstring(nullptr, again); });
  EXPECT_EQ(code, ERR_STREAM_DATA);
  EXPECT_STREQ(ERRTRAP::message(), "data ends inside a short string");
}

TEST(StreamTest, LittleEndianFieldsAndShortReads)
{
  MEMSTREAM m;
  write_int16(-900, m);
  write_int32(-2, m);
  // Low byte first: -900 is 0xFC7C and is stored as 7C FC; -2 is 0xFFFFFFFE.
  const unsigned char expect[] = {0x7C, 0xFC, 0xFE, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(m.size(), 6);
  EXPECT_EQ(std::memcmp(m.buffer(), expect, 6), 0);
  m.rewind();
  EXPECT_EQ(read_int16(m), -900);
  EXPECT_EQ(read_int32(m), -2);
  // The six bytes are used up, so the read fails; the second argument names the field in the
  // message.
  int code = ERRTRAP::protect([&] { read_int32(m, "a record length"); });
  EXPECT_EQ(code, ERR_STREAM_DATA);
  EXPECT_STREQ(ERRTRAP::message(), "data ends inside a record length");
}

}  // namespace
