// Length-prefixed records: BYTEBUF, RECCURSOR and the record form of DYNSTR.
#include "foundation/bytebuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/dynstr.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/coordio.h"
#include "foundation/reccursor.h"
#include "foundation/recreader.h"
#include "tests/support/stream_bytes.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

// Copies the used bytes, prefix included, into a vector that can be compared with a literal list.
BYTES bytes_of(const BYTEBUF& b) { return BYTES(b.begin(), b.end()); }

TEST(DynStr, SaveWritesLengthWithNulThenText)
{
  // The length counts the closing NUL, so "abc" is stored as 4 and "" as 1. Null is stored as 0
  // with no text after it, which keeps it distinct from the empty string. The buffer's width
  // decides whether the length takes 2 or 4 bytes, low byte first.
  struct CASE {
    const char* name;
    const char* text;
    int wide;
    BYTES expected;
  } cases[] = {
      {"narrow text", "abc", 0, {4, 0, 'a', 'b', 'c', 0}},
      {"wide text", "abc", 1, {4, 0, 0, 0, 'a', 'b', 'c', 0}},
      {"narrow null", nullptr, 0, {0, 0}},
      {"wide null", nullptr, 1, {0, 0, 0, 0}},
      {"empty text keeps its NUL", "", 0, {1, 0, 0}},
  };
  for (const CASE& c : cases) {
    BYTEBUF buffer(0, c.wide);
    DYNSTR(c.text).save(buffer);
    EXPECT_EQ(bytes_of(buffer), c.expected) << c.name;
  }
}

TEST(DynStr, LoadReadsBackWhatSaveWrote)
{
  for (int wide : {0, 1}) {
    for (const char* text : {"abc", "", static_cast<const char*>(nullptr)}) {
      BYTEBUF buffer(0, wide);
      // Leaves room at the front for the record's own length, which save fills in. With "abc" and
      // a narrow prefix the record is 2 + 2 + 4 = 8 bytes.
      buffer.append(buffer.prefix_size());
      DYNSTR(text).save(buffer);
      MEMSTREAM out;
      ASSERT_EQ(buffer.save(out), 1);
      out.rewind();
      BYTEBUF in(0, wide);
      in.load(out);
      RECCURSOR cursor(in);
      // Steps over the record's prefix so that the cursor stands on the text's length.
      cursor.take(in.prefix_size());
      // Starts with other text, so a loaded null has to clear it and not merely leave the string
      // alone.
      DYNSTR back("old");
      back.load(cursor);
      if (text)
        EXPECT_STREQ(back.text(), text);
      else
        EXPECT_EQ(back.text(), nullptr);
      EXPECT_EQ(cursor.remaining(), 0);
    }
  }
}

TEST(DynStr, LoadCopiesOnlyTheRecordedBytes)
{
  // No NUL where the length says the text ends: the copy still stops there.
  const std::uint8_t sub[] = {9, 0, 3, 0, 'x', 'y', 'z', 'Q', 'Q'};
  // The record is 9 bytes: its prefix, a text length of 3, "xyz" and two bytes that do not belong
  // to the text.
  RECCURSOR c(sub, 0, sizeof sub);
  c.take(2);
  DYNSTR s;
  s.load(c);
  EXPECT_STREQ(s.text(), "xyz");
}

TEST(DynStr, LengthBeyondTheRecordIsACorruptRecord)
{
  // The record holds 8 bytes; the text claims 200.
  const std::uint8_t record[] = {8, 0, 200, 0, 'a', 'b', 'c', 0};
  RECCURSOR cursor(record, 0, sizeof record);
  cursor.take(2);
  DYNSTR s("kept");
  EXPECT_EQ(ERRTRAP::protect([&] { s.load(cursor); }), ERR_STREAM_DATA);
  EXPECT_NE(std::strstr(ERRTRAP::message(), "corrupt record"), nullptr);
  // The length is checked before the old text is given up, so a failed load leaves the string as
  // it was.
  EXPECT_STREQ(s.text(), "kept");
}

TEST(DynStr, HugeWideLengthIsACorruptRecordNotAnAllocation)
{
  // The text length is 4294967295 unsigned but -1 as a signed 32-bit number, and -1 is the value
  // take() treats as a request for a sub-record. It has to be refused before it is used as a size.
  const std::uint8_t record[] = {10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0};
  RECCURSOR cursor(record, 1, sizeof record);
  cursor.take(4);
  DYNSTR s;
  EXPECT_EQ(ERRTRAP::protect([&] { s.load(cursor); }), ERR_STREAM_DATA);
}

TEST(DynStr, GrowKeepsTextOrAllocatesForNull)
{
  DYNSTR none;
  char* p = none.grow(10);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(none.text(), "");
  DYNSTR some("hello");
  some.grow(20);
  EXPECT_STREQ(some.text(), "hello");
  // The argument counts characters without the NUL, and it can also shorten: 2 leaves "he".
  some.grow(2);
  EXPECT_STREQ(some.text(), "he");
}

TEST(DynStr, SetFromItsOwnTextAndAssign)
{
  DYNSTR s("abcdef");
  // The source lies inside the string's own storage, so it has to be copied before that storage is
  // released or overwritten.
  s.set(s.text() + 2);
  EXPECT_STREQ(s.text(), "cdef");
  DYNSTR other;
  s.assign(other);
  EXPECT_EQ(s.text(), nullptr);
  DYNSTR copy(s);
  EXPECT_EQ(copy.text(), nullptr);
}

TEST(ByteBuf, SaveStoresWholeLengthInPrefix)
{
  BYTEBUF narrow(0, 0);
  // These two bytes are reserved for the prefix. save stores the whole length in them, prefix
  // included: 2 + 3 = 5.
  narrow.append(2);
  std::memcpy(narrow.append(3), "xyz", 3);
  MEMSTREAM out;
  EXPECT_EQ(narrow.save(out), 1);
  EXPECT_EQ(bytes_of(out), (BYTES{5, 0, 'x', 'y', 'z'}));

  // A capacity of 16 does not reach the stream; only the 4 + 1 bytes in use are saved.
  BYTEBUF wide(16, 1);
  wide.append(4);
  *wide.append(1) = 7;
  MEMSTREAM out2;
  wide.save(out2);
  EXPECT_EQ(bytes_of(out2), (BYTES{5, 0, 0, 0, 7}));
}

TEST(ByteBuf, AppendGrowsByExactlyTheRequest)
{
  BYTEBUF b(4, 1);
  EXPECT_EQ(b.capacity(), 4);
  std::uint8_t* p = b.append(4);
  EXPECT_EQ(p, b.begin());
  // The first 4 bytes filled the capacity exactly, so this grows it to 7 with nothing to spare.
  // Growing may move the storage, so a pointer from an earlier append should not be used
  // afterwards.
  b.append(3);
  EXPECT_EQ(b.capacity(), 7);
  EXPECT_EQ(b.size(), 7);
  for (std::uint8_t* q = b.begin(); q < b.end(); ++q) EXPECT_EQ(*q, 0);
}

TEST(ByteBuf, NarrowRecordOver64KIsRefused)
{
  BYTEBUF b(0, 0);
  // A 16-bit prefix holds at most 65535; cut down to fit, 70000 would be stored as 4464. The
  // refusal comes before anything is written, so the stream stays empty.
  b.append(70000);
  MEMSTREAM out;
  EXPECT_EQ(ERRTRAP::protect([&] { b.save(out); }), ERR_STREAM_DATA);
  EXPECT_EQ(out.size(), 0);
}

TEST(ByteBuf, LoadReadsExactlyOneRecord)
{
  std::uint8_t data[] = {5, 0, 'a', 'b', 'c', 'N', 'E', 'X', 'T'};
  MEMSTREAM in(data, sizeof data);
  BYTEBUF b(0, 0);
  EXPECT_EQ(b.load(in), 1);
  EXPECT_EQ(bytes_of(b), (BYTES{5, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(b.capacity(), 5);
  // The stream stops right behind the record, at "NEXT", so another load would begin at the
  // following one.
  EXPECT_EQ(in.tell(), 5);
}

TEST(ByteBuf, LoadOfADamagedRecordIsACorruptRecord)
{
  // A length includes its prefix, so the smallest valid wide record is 4 bytes and a claim of 3 is
  // as wrong as one that runs past the end.
  struct CASE {
    const char* name;
    int wide;
    BYTES data;
  } cases[] = {
      {"claims more than the stream holds", 0, {50, 0, 'a', 'b'}},
      {"wide claims 4 GiB", 1, {0xF0, 0xFF, 0xFF, 0xFF, 'a'}},
      {"length smaller than its prefix", 1, {3, 0, 0, 0, 'a'}},
      {"stream ends inside the prefix", 1, {9, 0}},
      {"empty stream", 0, {}},
  };
  for (CASE& c : cases) {
    MEMSTREAM in(c.data.data(), static_cast<std::int32_t>(c.data.size()));
    // The name has to appear in the message, so that a user can tell which file is damaged.
    in.set_name("PARTS.LIB");
    BYTEBUF b(0, c.wide);
    EXPECT_EQ(ERRTRAP::protect([&] { b.load(in); }), ERR_STREAM_DATA) << c.name;
    EXPECT_NE(std::strstr(ERRTRAP::message(), "PARTS.LIB"), nullptr) << c.name;
  }
}

TEST(ByteBuf, LoadPlacesTheFaultInTheStream)
{
  // The offset counts from the start of the stream, not of the record. Data that runs out is
  // reported where it ends: 4 bytes give offset 4, and with 3 bytes in front 7. A length too large
  // for a record is reported just behind its prefix, one that is too short at the record's start.
  struct CASE {
    const char* name;
    int wide;
    std::int32_t skip;  // bytes before the record
    BYTES data;
    const char* message;
  } cases[] = {
      {"claims more than the stream holds",
       0,
       0,
       {50, 0, 'a', 'b'},
       "PARTS.LIB: corrupt record at offset 4: the file ends inside the record"},
      {"a record further on",
       0,
       3,
       {'x', 'y', 'z', 50, 0, 'a', 'b'},
       "PARTS.LIB: corrupt record at offset 7: the file ends inside the record"},
      {"wide claims 4 GiB",
       1,
       0,
       {0xF0, 0xFF, 0xFF, 0xFF, 'a'},
       "PARTS.LIB: corrupt record at offset 4: length 4294967280 is more than a record can hold"},
      {"length smaller than its prefix",
       1,
       0,
       {3, 0, 0, 0, 'a'},
       "PARTS.LIB: corrupt record at offset 0: length 3 is shorter than its 4-byte prefix"},
      {"stream ends inside the prefix",
       1,
       0,
       {9, 0},
       "PARTS.LIB: corrupt record at offset 2: the file ends inside the record length"},
  };
  for (CASE& c : cases) {
    MEMSTREAM in(c.data.data(), static_cast<std::int32_t>(c.data.size()));
    in.set_name("PARTS.LIB");
    in.seek(c.skip, 0);
    BYTEBUF b(0, c.wide);
    EXPECT_EQ(ERRTRAP::protect([&] { b.load(in); }), ERR_STREAM_DATA) << c.name;
    EXPECT_STREQ(ERRTRAP::message(), c.message) << c.name;
  }
}

TEST(RecCursor, TakeAdvancesAndSubRecordsTakeTheirPrefix)
{
  // A wide record of 20 bytes: its prefix, a sub-record of 12, 4 more bytes.
  std::uint8_t record[20] = {20, 0, 0, 0, 12, 0, 0, 0};
  RECCURSOR cursor(record, 1, sizeof record);
  EXPECT_EQ(cursor.length(), 20u);
  EXPECT_EQ(cursor.take(4), record);
  // -1 asks for a whole sub-record. Its own prefix says 12, prefix included, so the cursor returns
  // its start and moves from 4 to 16.
  EXPECT_EQ(cursor.take(-1), record + 4);
  EXPECT_EQ(cursor.position(), record + 16);
  EXPECT_EQ(cursor.take(4), record + 16);
  EXPECT_EQ(cursor.remaining(), 0);
  // Taking nothing at the very end is allowed and gives the end pointer.
  EXPECT_EQ(cursor.take(0), record + 20);
}

TEST(RecCursor, NarrowCursorReadsSixteenBitPrefixes)
{
  std::uint8_t record[10] = {10, 0, 6, 0, 1, 2, 3, 4, 9, 9};
  // Without a held size the cursor goes by the record's own prefix, so the caller must know that
  // the block really has those 10 bytes.
  RECCURSOR cursor(record, 0);
  EXPECT_EQ(cursor.length(), 10u);
  cursor.take(2);
  EXPECT_EQ(cursor.take(-1), record + 2);
  // 10 bytes less the prefix of 2 and the sub-record of 6.
  EXPECT_EQ(cursor.remaining(), 2);
}

TEST(RecCursor, EveryTakeIsCheckedAgainstTheRecord)
{
  // The sub-record at offset 4 claims 200 bytes where 4 are left. Among negative sizes only -1 has
  // a meaning; -7 is refused like a size that is too large.
  std::uint8_t record[8] = {8, 0, 0, 0, 200, 0, 0, 0};
  struct CASE {
    const char* name;
    void (*take)(RECCURSOR&);
  } cases[] = {
      {"plain take past the end", [](RECCURSOR& c) { c.take(9); }},
      {"sub-record claiming 200", [](RECCURSOR& c) { c.take(4), c.take(-1); }},
      {"negative length from a field", [](RECCURSOR& c) { c.take(-7); }},
      {"peek past the end", [](RECCURSOR& c) { c.take(6), c.peek(4); }},
  };
  for (const CASE& c : cases) {
    // A new cursor for each case, since the earlier takes in a case move the position.
    RECCURSOR cursor(record, 1, sizeof record);
    EXPECT_EQ(ERRTRAP::protect([&] { c.take(cursor); }), ERR_STREAM_DATA) << c.name;
  }
}

TEST(RecCursor, SubRecordShorterThanItsPrefixIsCorrupt)
{
  // A zero length would never advance a reader looping over sub-records.
  std::uint8_t record[8] = {8, 0, 0, 0, 0, 0, 0, 0};
  RECCURSOR cursor(record, 1, sizeof record);
  cursor.take(4);
  EXPECT_EQ(ERRTRAP::protect([&] { cursor.take(-1); }), ERR_STREAM_DATA);
}

TEST(RecCursor, PrefixClaimingMoreThanTheBlockHoldsIsCorrupt)
{
  std::uint8_t record[6] = {50, 0, 0, 0, 1, 2};
  EXPECT_EQ(ERRTRAP::protect([&] { RECCURSOR c(record, 1, sizeof record); }), ERR_STREAM_DATA);
  // Three held bytes cannot cover a 4-byte prefix, so the length itself must not be read.
  EXPECT_EQ(ERRTRAP::protect([&] { RECCURSOR c(record, 1, 3); }), ERR_STREAM_DATA);
}

TEST(RecCursor, FaultsArePlacedInTheRecord)
{
  // Offsets count from the record's start and give the position before the failing step. After
  // take(6) in an 8-byte record, a take of 4 fails at offset 6 with 2 bytes left. The optional
  // second argument names the field in the message; without it the text says "field".
  struct CASE {
    const char* name;
    BYTES record;
    int wide;
    void (*read)(RECCURSOR&);
    const char* message;
  } cases[] = {
      {"take past the end",
       {8, 0, 0, 0, 0, 0, 0, 0},
       1,
       [](RECCURSOR& c) { c.take(9); },
       "corrupt record at offset 0: the record ends inside the field (8 bytes left)"},
      {"named take past the end",
       {8, 0, 0, 0, 0, 0, 0, 0},
       1,
       [](RECCURSOR& c) { c.take(6), c.take(4, "pin"); },
       "corrupt record at offset 6: the record ends inside the pin (2 bytes left)"},
      {"negative take",
       {8, 0, 0, 0, 0, 0, 0, 0},
       1,
       [](RECCURSOR& c) { c.take(-7); },
       "corrupt record at offset 0: the field has a negative size"},
      {"peek past the end",
       {8, 0, 0, 0, 0, 0, 0, 0},
       1,
       [](RECCURSOR& c) { c.take(7), c.peek(2); },
       "corrupt record at offset 7: the record ends inside the field (1 byte left)"},
      {"sub-record claiming 200",
       {8, 0, 0, 0, 200, 0, 0, 0},
       1,
       [](RECCURSOR& c) { c.take(4), c.take(-1); },
       "corrupt record at offset 4: the record ends inside the sub-record (4 bytes left)"},
      {"sub-record shorter than its prefix",
       {6, 0, 1, 0, 9, 9},
       0,
       [](RECCURSOR& c) { c.take(2), c.take(-1); },
       "corrupt record at offset 2: the sub-record length 1 is shorter than its 2-byte prefix"},
      {"sub-record prefix cut",
       {5, 0, 0, 0, 7},
       1,
       [](RECCURSOR& c) { c.take(4), c.take(-1); },
       "corrupt record at offset 4: the record ends inside the sub-record length (1 byte left)"},
      {"text longer than the record",
       {8, 0, 200, 0, 'a', 'b', 'c', 0},
       0,
       [](RECCURSOR& c) {
         c.take(2);
         DYNSTR s;
         // The text's length has already been taken when the text proves too long: 2 for the
         // prefix and 2 for the length give offset 4.
         s.load(c);
       },
       "corrupt record at offset 4: the record ends inside the text (4 bytes left)"},
      {"text length cut",
       {3, 0, 5},
       0,
       [](RECCURSOR& c) {
         c.take(2);
         DYNSTR s;
         // One byte is left where the length needs two, so nothing is taken and the offset stays
         // at 2.
         s.load(c);
       },
       "corrupt record at offset 2: the record ends inside the text length (1 byte left)"},
  };
  for (const CASE& c : cases) {
    RECCURSOR cursor(c.record.data(), c.wide, static_cast<std::int64_t>(c.record.size()));
    EXPECT_EQ(ERRTRAP::protect([&] { c.read(cursor); }), ERR_STREAM_DATA) << c.name;
    EXPECT_STREQ(ERRTRAP::message(), c.message) << c.name;
  }
}

TEST(RecCursor, PrefixFaultsArePlacedAtTheRecordsStart)
{
  struct CASE {
    const char* name;
    BYTES record;
    // The number of bytes the block holds, given apart from the data so that a case can cut the
    // prefix. With 6 held and a prefix of 4, the message counts 2 bytes left.
    std::int64_t held;
    const char* message;
  } cases[] = {
      {"claims more than held",
       {50, 0, 0, 0, 1, 2},
       6,
       "corrupt record at offset 0: length 50 exceeds the file (2 bytes left)"},
      {"held bytes cut the prefix",
       {50, 0, 0, 0, 1, 2},
       3,
       "corrupt record at offset 0: the file ends inside the record length (3 bytes left)"},
      {"shorter than its prefix",
       {3, 0, 0, 0, 1, 2},
       6,
       "corrupt record at offset 0: length 3 is shorter than its 4-byte prefix"},
      {"nothing held", {}, 0, "corrupt record at offset 0: the file ends inside the record length (0 bytes left)"},
  };
  for (const CASE& c : cases) {
    // An empty vector's data() need not be null, so null is passed explicitly; with nothing held
    // it must not be read. The cursor is built inside the trap because its constructor is what
    // raises.
    EXPECT_EQ(ERRTRAP::protect([&] { RECCURSOR cursor(c.record.empty() ? nullptr : c.record.data(), 1, c.held); }),
              ERR_STREAM_DATA)
        << c.name;
    EXPECT_STREQ(ERRTRAP::message(), c.message) << c.name;
  }
}

TEST(RecCursor, RecordsReadInsideAFileKeepTheFilesUnitFactor)
{
  // Objects read from a cursor scale their coordinates by the file's factor.
  const std::uint8_t file[] = {0};
  RECREADER in(file, sizeof file, "T.DSN");
  in.set_unit_factor(10);
  {
    // The smallest narrow record, nothing but its own prefix.
    const std::uint8_t record[] = {2, 0};
    RECCURSOR cursor(record, 0, sizeof record);
    EXPECT_EQ(static_cast<std::int32_t>(file_unit_factor), 10);
    // Set while the cursor is alive: the new factor must reach the file's reader and outlast the
    // cursor, so the reader reports 20 after the block ends.
    file_unit_factor = 20;
  }
  EXPECT_EQ(in.unit_factor(), 20);
}

}  // namespace
