// The record reader and writer over a small test format: a signature, a
// version, then components (16-bit whole-record prefix: an id, a short-string
// name, a pin count and its pins, a NUL-terminated note).
#include "foundation/recreader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/recwriter.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

struct PART {
  std::int32_t id;
  std::string name;
  std::vector<std::int32_t> pins;
  std::string note;
};

// Both the block and the stream tests parse through this function. Failures leave it through the
// error trap and not by a return value, so a caller gets either the full list or nothing.
std::vector<PART> read_parts(RECREADER& in)
{
  std::vector<PART> parts;
  in.expect_signature("TST1", 4, "test");
  in.check_version(in.u16("version"), 2, "test");
  // The end is tested only between records, so a file of just the header gives no parts. The
  // number n starts at 1 and serves the error messages.
  for (std::int32_t n = 1; !in.at_end(); ++n) {
    in.begin_record("component", n, PREFIX16_WHOLE);
    PART p;
    p.id = in.i32("component id");
    p.name = in.pstring("name");
    // The 4 is the size of one pin, which lets the count be checked against the record before the
    // loop runs. With 11 bytes left, 2 pins need 8 and pass, while 3 need 12 and are refused
    // before one is read.
    const std::uint32_t count = in.count16("pin-text count", 4);
    for (std::uint32_t i = 0; i < count; ++i) p.pins.push_back(in.i32("pin"));
    // Holds seven characters and the terminator; a longer note is an error and is not cut short.
    char note[8];
    in.cstring(note, sizeof note, "note");
    p.note = note;
    // Moves to the end given by the length prefix, whatever was read. In the second component of
    // GOOD this steps over the extra 0x55, so the next end test sees offset 40, the end of the
    // file.
    in.end_record();
    parts.push_back(p);
  }
  return parts;
}

// Offsets: header 0-5; component 1 at 6 (id 8, name 12, count 16, pins 18,
// note 26, ends at 29); component 2 at 29 with one byte a newer writer added.
const BYTES GOOD = {
    'T', 'S', 'T',  '1',  2,    0,                                                                     //
    23,  0,   7,    0,    0,    0,    3, 'R', '1', '2', 2,    0, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0,  //
    11,  0,   0xFE, 0xFF, 0xFF, 0xFF, 0, 0,   0,   0,   0x55,                                          //
};

struct OUTCOME {
  std::int32_t code;
  std::string message;
  std::vector<PART> parts;
};

// The parts are assigned only when parsing returns, so after an error the list is empty even if
// earlier components were read well. The message is filled only for a nonzero code.
OUTCOME read_block(const BYTES& b)
{
  OUTCOME o;
  o.code = ERRTRAP::protect([&] {
    RECREADER in(b.data(), static_cast<std::int64_t>(b.size()), "TEST.DSN");
    o.parts = read_parts(in);
  });
  if (o.code) o.message = ERRTRAP::message();
  return o;
}

OUTCOME read_stream(const BYTES& b)
{
  // The stream works on a writable buffer, so it gets a copy that outlives it, and GOOD stays
  // unchanged.
  BYTES copy = b;
  MEMSTREAM stream(copy.data(), static_cast<std::int32_t>(copy.size()));
  // This reader constructor takes no file name, so the name has to be on the stream for the
  // messages to match those of the block reader.
  stream.set_name("TEST.DSN");
  OUTCOME o;
  o.code = ERRTRAP::protect([&] {
    RECREADER in(stream);
    o.parts = read_parts(in);
  });
  if (o.code) o.message = ERRTRAP::message();
  return o;
}

// Takes the bytes by value, so the caller's array keeps its contents. It overwrites in place and
// never lengthens, so the position plus the number of values must stay within the size.
BYTES with(BYTES b, std::size_t at, std::initializer_list<std::uint8_t> values)
{
  for (std::uint8_t v : values) b[at++] = v;
  return b;
}

BYTES cut(const BYTES& b, std::size_t n) { return BYTES(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

TEST(RecReader, GoodFileGivesItsValuesFromBlockAndStream)
{
  for (const OUTCOME& o : {read_block(GOOD), read_stream(GOOD)}) {
    ASSERT_EQ(o.code, 0) << o.message;
    ASSERT_EQ(o.parts.size(), 2u);
    EXPECT_EQ(o.parts[0].id, 7);
    EXPECT_EQ(o.parts[0].name, "R12");
    EXPECT_EQ(o.parts[0].pins, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(o.parts[0].note, "ab");
    EXPECT_EQ(o.parts[1].id, -2);
    EXPECT_EQ(o.parts[1].name, "");
    EXPECT_TRUE(o.parts[1].pins.empty());
    EXPECT_EQ(o.parts[1].note, "");
  }
}

TEST(RecReader, DamagedFilesGiveTheCodeAndThePlace)
{
  // An offset in a message is where the failing field starts, while the bytes left are counted
  // after a length or count that was read: the name length at 12 leaves 29 - 13 = 16. In the last
  // case, length 31 stretches record 1 to offset 37, so the zero at 35 ends the note inside the
  // record and only the 8-byte buffer is too small.
  struct CASE {
    const char* name;
    BYTES bytes;
    std::int32_t code;
    const char* message;
  } cases[] = {
      {"not this kind of file", with(GOOD, 3, {'2'}), ERR_FILE_KIND, "TEST.DSN is not a test file"},
      {"shorter than the signature", cut(GOOD, 2), ERR_FILE_KIND, "TEST.DSN is not a test file"},
      {"newer version", with(GOOD, 4, {3}), ERR_FILE_NEWER,
       "TEST.DSN is a test file of a newer format (version 3) than this program reads (up to 2)"},
      {"ends inside the version", cut(GOOD, 5), ERR_STREAM_DATA,
       "TEST.DSN at offset 4: the file ends inside the version (1 byte left)"},
      {"ends inside a record's length", cut(GOOD, 7), ERR_STREAM_DATA,
       "TEST.DSN: component record 1 at offset 6: the file ends inside the record length (1 byte left)"},
      {"length past the file", with(GOOD, 29, {200}), ERR_STREAM_DATA,
       "TEST.DSN: component record 2 at offset 29: length 200 exceeds the file (9 bytes left)"},
      {"length shorter than its prefix", with(GOOD, 6, {1}), ERR_STREAM_DATA,
       "TEST.DSN: component record 1 at offset 6: length 1 is shorter than its 2-byte prefix"},
      {"record too short for its id", with(GOOD, 6, {5}), ERR_STREAM_DATA,
       "TEST.DSN: component record 1 at offset 8: the record ends inside the component id (3 bytes left)"},
      {"name past the record", with(GOOD, 12, {30}), ERR_STREAM_DATA,
       "TEST.DSN: component record 1 at offset 12: the name length 30 exceeds the record (16 bytes left)"},
      {"count past the bytes left", with(GOOD, 16, {0x84, 0x03}), ERR_STREAM_DATA,
       "TEST.DSN: component record 1 at offset 16: pin-text count 900 exceeds the record (11 bytes left)"},
      {"count past the bytes left by one pin", with(GOOD, 16, {3}), ERR_STREAM_DATA,
       "TEST.DSN: component record 1 at offset 16: pin-text count 3 exceeds the record (11 bytes left)"},
      {"note without its terminator", with(GOOD, 28, {'c'}), ERR_STREAM_DATA,
       "TEST.DSN: component record 1 at offset 26: the note has no terminator before the end of the record (3 "
       "bytes left)"},
      {"note longer than its buffer", with(with(GOOD, 6, {31}), 26, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}),
       ERR_STREAM_DATA, "TEST.DSN: component record 1 at offset 26: the note is longer than 7 characters"},
  };
  // Both sources must give the same code and the same text, so a message may not depend on how the
  // bytes arrive.
  for (const CASE& c : cases) {
    for (const OUTCOME& o : {read_block(c.bytes), read_stream(c.bytes)}) {
      EXPECT_EQ(o.code, c.code) << c.name;
      EXPECT_EQ(o.message, c.message) << c.name;
    }
  }
}

TEST(RecReader, TruncatedAtEveryByteIsCorruptUnlessAtARecordsEnd)
{
  for (std::size_t n = 0; n < GOOD.size(); ++n) {
    const BYTES b = cut(GOOD, n);
    for (const OUTCOME& o : {read_block(b), read_stream(b)}) {
      // Cuts at 6 and 29 fall right after the header and the first component. The format stores no
      // number of components, so such a file reads as a complete one with 0 or 1 of them.
      if (n == 6 || n == 29) {
        EXPECT_EQ(o.code, 0) << n << ": " << o.message;
        EXPECT_EQ(o.parts.size(), n == 6 ? 0u : 1u) << n;
      } else {
        // Below 4 bytes the signature itself is incomplete, which counts as the wrong kind of
        // file; from 4 on the file is known and the cut is damage.
        EXPECT_EQ(o.code, n < 4 ? ERR_FILE_KIND : ERR_STREAM_DATA) << n;
        EXPECT_EQ(o.message.rfind("TEST.DSN", 0), 0u) << n << ": " << o.message;
      }
    }
  }
}

TEST(RecReader, CancelHookStopsAtTheNextRecord)
{
  int asked = 0;
  const std::int32_t code = ERRTRAP::protect([&] {
    RECREADER in(GOOD.data(), static_cast<std::int64_t>(GOOD.size()), "TEST.DSN");
    // A nonzero result stops the reading. The hook is a plain function pointer, so the lambda
    // captures nothing and the counter travels through the data pointer. The count of 2 afterwards
    // shows that it is not asked again once it has cancelled.
    in.set_cancel_hook([](void* data) { return ++*static_cast<int*>(data) == 2 ? 1 : 0; }, &asked);
    read_parts(in);
  });
  EXPECT_EQ(code, ERR_CANCELLED);
  EXPECT_STREQ(ERRTRAP::message(), "TEST.DSN: reading cancelled by the user");
  EXPECT_EQ(asked, 2);
}

TEST(RecReader, NestedRecordCannotPassItsParent)
{
  // An outer 32-bit body-counted record of 6 bytes holding a 16-bit record that claims 9.
  const BYTES b = {6, 0, 0, 0, 9, 0, 1, 2, 3, 4};
  const std::int32_t code = ERRTRAP::protect([&] {
    // The base of 100 is added to reported offsets. The outer prefix takes 100 to 103, so the
    // inner record starts at 104, and its 2-byte prefix leaves 4 of the 6 body bytes.
    RECREADER in(b.data(), static_cast<std::int64_t>(b.size()), "LIB.LIB", 100);
    in.begin_record("symbol", 4, PREFIX32_BODY);
    in.begin_record("pin", 1, PREFIX16_WHOLE);
  });
  EXPECT_EQ(code, ERR_STREAM_DATA);
  EXPECT_STREQ(ERRTRAP::message(),
               "LIB.LIB: pin record 1 at offset 104: length 9 exceeds the enclosing record (4 bytes left)");
}

TEST(RecReader, OffsetsReadFromTheFileStayInsideTheRecord)
{
  const BYTES b = {1, 2, 3, 4, 5, 6, 7, 8};
  RECREADER in(b.data(), static_cast<std::int64_t>(b.size()), "X.DAT");
  // Positions count from the start of the data and may go backwards. Position 6 is the seventh
  // byte, and the two bytes at 0 are read low byte first, giving 0x0201.
  in.move_to(6, "table offset");
  EXPECT_EQ(in.u8("entry"), 7);
  in.move_to(0, "table offset");
  EXPECT_EQ(in.u16("entry"), 0x0201);
  // The end position 8 would still be allowed, but 9 is not. The message names offset 2, where the
  // last successful read stopped, and not the refused target.
  EXPECT_EQ(ERRTRAP::protect([&] { in.move_to(9, "table offset"); }), ERR_STREAM_DATA);
  EXPECT_STREQ(ERRTRAP::message(), "X.DAT at offset 2: the table offset 9 lies outside the file (0 to 8)");
}

TEST(RecWriter, BackFillsLengthsAndOffsetsToTheBytesTheReaderTakes)
{
  RECWRITER out;
  out.bytes("TST1", 4);
  out.u16(2);
  // The length is not known yet, so its place is kept and end_record fills it in: 2 for the
  // prefix, 4 for the id, 4 for the name, 2 for the count, 8 for the pins and 3 for the note make
  // 23.
  out.begin_record(PREFIX16_WHOLE);
  out.i32(7);
  out.pstring("R12");
  out.u16(2);
  out.i32(1);
  out.i32(2);
  out.cstring("ab");
  out.end_record();
  out.begin_record(PREFIX16_WHOLE);
  out.i32(-2);
  out.pstring("");
  out.u16(0);
  out.cstring("");
  out.u8(0x55);
  out.end_record();
  EXPECT_EQ(BYTES(out.data(), out.data() + out.size()), GOOD);

  // Saving into an empty stream must give the same bytes as the writer's own buffer.
  MEMSTREAM saved;
  ASSERT_EQ(out.save(saved), 1);
  EXPECT_EQ(BYTES(saved.buffer(), saved.buffer() + saved.size()), GOOD);
}

TEST(RecWriter, PrefixKindsAndReservedSlots)
{
  RECWRITER out(1000);
  // Reserving returns a position to be filled later, so a value that depends on what follows can
  // stand in front of it.
  const std::int64_t slot = out.reserve32();
  const std::int64_t count = out.reserve16();
  out.begin_record(PREFIX32_BODY);
  out.begin_record(PREFIX16_BODY);
  out.u8(9);
  // Records close innermost first. Body lengths leave out their own prefix: the inner one is 1,
  // and the outer one is 3, made of the inner prefix and its byte.
  out.end_record();
  out.end_record();
  // Stores the current end of the output, so it has to come right before the value the offset
  // points to, here the 64-bit number.
  out.fill_offset(slot);
  out.fill16(count, 1);
  out.i64(-3);
  const BYTES expected = {
      0xF5, 0x03, 0,    0,                             // offset 1013: the base and 13 bytes
      1,    0,                                         //
      3,    0,    0,    0,    1,    0,    9,           //
      0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  //
  };
  EXPECT_EQ(BYTES(out.data(), out.data() + out.size()), expected);

  RECREADER in(out.data(), out.size(), "X.DAT", 1000);
  EXPECT_EQ(in.u32("offset"), 1013u);
  in.skip(2, "count");
  in.begin_record("outer", -1, PREFIX32_BODY);
  in.begin_record("inner", -1, PREFIX16_BODY);
  EXPECT_EQ(in.u8("value"), 9);
  // Inside an open record the end means the end of that record; the eight bytes of the last number
  // still follow in the block.
  EXPECT_TRUE(in.at_end());
  in.end_record();
  in.end_record();
  EXPECT_EQ(in.i64("value"), -3);
  EXPECT_TRUE(in.at_end());
}

TEST(RecWriter, NarrowRecordThatCannotHoldItsLengthIsRefused)
{
  RECWRITER out;
  out.begin_record(PREFIX16_WHOLE);
  // With the 2-byte prefix this makes 65,536, one more than 16 bits can hold. The size is known
  // only when the record is closed, so the error comes there.
  out.zeros(65534);
  EXPECT_EQ(ERRTRAP::protect([&] { out.end_record(); }), ERR_STREAM_DATA);
  EXPECT_STREQ(ERRTRAP::message(), "a record of 65,536 bytes does not fit its 16-bit length");
}

TEST(RecReader, GroupsDigitsForMessages)
{
  char b[32];
  // The buffer is reused, so each result has to be compared before the next call.
  EXPECT_STREQ(group_digits(4312, b), "4,312");
  EXPECT_STREQ(group_digits(999, b), "999");
  EXPECT_STREQ(group_digits(-1234567, b), "-1,234,567");
  EXPECT_STREQ(group_digits(0, b), "0");
}

}  // namespace
