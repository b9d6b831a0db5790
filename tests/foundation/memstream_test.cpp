/*
 * Checks the memory streams' growth, seeking and end-of-data results. A MEMSTREAM either owns a
 * block that grows or works in a caller's block of fixed size, and VMEMSTREAM is held to the same
 * growth start and round trip. One position serves reading and writing, so the tests go back to
 * the start before reading what they wrote.
 */
#include "foundation/memstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MemstreamTest, GrowthTriplesSmallBlocks)
{
  MEMSTREAM a;
  EXPECT_EQ(a.putc('x'), 0);
  EXPECT_EQ(a.capacity(), 4096);
  // These 4095 bytes fill the block exactly. Only the next one makes it grow, to 3 * 4096 = 12288.
  for (int i = 1; i < 4096; ++i) a.putc(i);
  EXPECT_EQ(a.capacity(), 4096);
  a.putc(0);
  EXPECT_EQ(a.capacity(), 12288);
  EXPECT_EQ(a.size(), 4097);

  MEMSTREAM b;
  std::string big(5000, 'q');
  // When the request is larger than the usual first block of 4096, the block gets exactly the size
  // asked for.
  EXPECT_EQ(b.write(big.data(), 5000), 5000);
  EXPECT_EQ(b.capacity(), 5000);
}

TEST(MemstreamTest, LargeBlocksGrowByOneMebibyteMore)
{
  MEMSTREAM s;
  ASSERT_EQ(s.seek(2 * 1048576, 0), 1);
  int32_t cap = s.capacity();
  ASSERT_EQ(s.seek(0, 2), 1);
  s.putc(1);
  // A block this large no longer triples: it doubles and adds 1048576.
  EXPECT_EQ(s.capacity(), cap + cap + 1048576);
}

TEST(MemstreamTest, ReadWriteRoundTripAndReset)
{
  MEMSTREAM s;
  EXPECT_EQ(s.write("hello", 5), 5);
  EXPECT_EQ(s.tell(), 5);
  EXPECT_EQ(s.getc(), -1);
  EXPECT_EQ(s.rewind(), 1);
  char buf[8] = {};
  // Eight bytes are asked for and five exist, so the count is 5 and the zeroed buffer ends the
  // string.
  EXPECT_EQ(s.read(buf, 8), 5);
  EXPECT_STREQ(buf, "hello");
  unsigned char* block = s.buffer();
  s.reset();
  EXPECT_EQ(s.size(), 0);
  EXPECT_EQ(s.getc(), -1);
  s.write("ab", 2);
  EXPECT_EQ(s.buffer(), block);  // reused, not reallocated
}

TEST(MemstreamTest, SeekRules)
{
  // Seeking before the start fails and leaves the position at 0 (2 - 5 gives 0), while an unknown
  // whence fails and keeps the position at 3.
  struct {
    const char* name;
    int64_t offset;
    int whence;
    int32_t start;  // position before the seek, over 10 bytes of data
    int result;
    int32_t position;
    int32_t size;
  } cases[] = {
      {"from start", 4, 0, 0, 1, 4, 10},
      {"from current", 3, 1, 5, 1, 8, 10},
      {"back past start", -5, 1, 2, 0, 0, 10},
      {"from end counts back with a negative offset", -3, 2, 0, 1, 7, 10},
      {"end", 0, 2, 0, 1, 10, 10},
      {"before the start from the end", -11, 2, 0, 0, 0, 10},
      {"past the end from the end", 6, 2, 0, 1, 16, 16},
      {"past the end from the start", 20, 0, 0, 1, 20, 20},
      {"unknown whence", 1, 7, 3, 0, 3, 10},
  };
  for (const auto& c : cases) {
    MEMSTREAM s;
    s.write("0123456789", 10);
    s.seek(c.start, 0);
    EXPECT_EQ(s.seek(c.offset, c.whence), c.result) << c.name;
    EXPECT_EQ(s.tell(), c.position) << c.name;
    EXPECT_EQ(s.size(), c.size) << c.name;
    EXPECT_LE(s.size(), s.capacity()) << c.name;
  }
}

TEST(MemstreamTest, SeekOnEmptyStreamGrowsAndZeroFillsTheGap)
{
  MEMSTREAM s;
  EXPECT_EQ(s.seek(100, 0), 1);
  EXPECT_EQ(s.size(), 100);
  EXPECT_GE(s.capacity(), 100);
  s.rewind();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(s.getc(), 0) << i;
}

TEST(MemstreamTest, CallersBlockIsNeverReallocated)
{
  char block[8] = "abcdefg";
  MEMSTREAM s(block, 8);
  // A caller's block counts as already full of data, so it can be read at once and its end is the
  // end of the stream.
  EXPECT_EQ(s.size(), 8);
  EXPECT_EQ(s.getc(), 'a');
  s.seek(0, 0);
  EXPECT_EQ(s.write("XYZ", 3), 3);
  EXPECT_EQ(std::memcmp(block, "XYZdefg", 7), 0);
  s.seek(0, 2);
  EXPECT_EQ(s.putc('!'), -1);      // past the end: fails
  EXPECT_EQ(s.write("12", 2), 0);  // nothing written
  EXPECT_EQ(s.seek(4, 2), 0);      // no room to extend
  EXPECT_EQ(s.tell(), 8);
  EXPECT_EQ(s.buffer(), reinterpret_cast<unsigned char*>(block));
  EXPECT_EQ(s.capacity(), 8);
  s.seek(6, 0);
  EXPECT_EQ(s.write("!!", 2), 2);  // exactly to the end still fits
}

TEST(VmemstreamTest, GrowsLikeAMemoryStreamAndKeepsItsData)
{
  VMEMSTREAM s;
  std::string chunk(1000, 'v');
  for (int i = 0; i < 100; ++i) {
    // The number in the first byte shows whether a chunk was lost or misplaced while the block
    // grew.
    chunk[0] = static_cast<char>(i);
    ASSERT_EQ(s.write(chunk.data(), 1000), 1000);
  }
  EXPECT_EQ(s.size(), 100000);
  EXPECT_GE(s.capacity(), 100000);
  s.rewind();
  char back[1000];
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(s.read(back, 1000), 1000);
    ASSERT_EQ(back[0], static_cast<char>(i));
    ASSERT_EQ(back[999], 'v');
  }
  VMEMSTREAM t;
  EXPECT_EQ(t.putc(7), 0);
  EXPECT_EQ(t.capacity(), 4096);
}

}  // namespace
