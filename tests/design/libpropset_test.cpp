// The component property set of a library device record: loading, changing
// through the property operations, packing the record back, the text dump,
// and an import script applied to it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "design/adiblock.h"
#include "design/libpropset.h"
#include "foundation/errtrap.h"
#include "foundation/stream.h"
#include "platform/base/lebytes.h"

namespace {

// A device record: header {length, property offset, pin count, scale}, some
// body bytes, then the property text with its 32-bit prefix (text and NUL).
std::vector<std::uint8_t> device_record(const char* properties, size_t body = 6)
{
  // The filler covers the 16 header bytes and the body, so with the default body of 6 the property
  // block starts at offset 22. SetDeleteAndPack and CorruptBlocksRaise count on that position.
  std::vector<std::uint8_t> r(16 + body, 0xAB);
  put_le32(&r[8], 0);
  put_le32(&r[12], 25400);
  if (properties) {
    // The offset must be taken before the vector grows: here r.size() is still the place where the
    // prefix will go, 22 by default.
    put_le32(&r[4], static_cast<std::uint32_t>(r.size()));
    std::uint32_t n = static_cast<std::uint32_t>(std::strlen(properties) + 1);
    r.resize(r.size() + 4);
    put_le32(&r[r.size() - 4], n);
    // The NUL is copied too, since n counts it. For TEXT that is 52 characters plus one, so the
    // prefix holds 53 and the record is 22 + 4 + 53 = 79 bytes.
    r.insert(r.end(), properties, properties + n);
  } else {
    // Offset 0 marks a record without properties, which load() refuses by returning false instead
    // of raising.
    put_le32(&r[4], 0);
  }
  // The length goes in last because it covers the whole record, property block included.
  put_le32(&r[0], static_cast<std::uint32_t>(r.size()));
  return r;
}

const char* const TEXT = "*COMPONENT\nVALUE=10k\n{PACKAGE=}R0805\n*SIM\nMODEL=RES\n";

TEST(LIBPROPSET_TEST, LoadsTheComponentSection)
{
  std::vector<std::uint8_t> r = device_record(TEXT);
  LIBPROPSET set;
  ASSERT_TRUE(set.load(r.data(), static_cast<std::int64_t>(r.size())));
  EXPECT_STREQ(set.get_property("VALUE"), "10k");
  EXPECT_STREQ(set.get_property("PACKAGE"), "R0805");
  // MODEL is in the text, but under *SIM, and look-ups see just the *COMPONENT section.
  EXPECT_EQ(set.get_property("MODEL"), nullptr) << "another section is no look-up value";
}

TEST(LIBPROPSET_TEST, RecordWithoutPropertiesIsRefused)
{
  std::vector<std::uint8_t> r = device_record(nullptr);
  LIBPROPSET set;
  EXPECT_FALSE(set.load(r.data(), static_cast<std::int64_t>(r.size())));
  // After a refused load there is no text to pack, so pack() returns null for the same record.
  EXPECT_EQ(set.pack(r.data(), static_cast<std::int64_t>(r.size())), nullptr);
}

TEST(LIBPROPSET_TEST, CorruptBlocksRaise)
{
  struct CASE {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
  };
  // Each case breaks one field of the 79-byte record: the offset past the end, the offset within
  // the 16 header bytes, the text prefix at byte 22, and the total length against the size passed
  // to load().
  const CASE cases[] = {
      {"offset beyond the record", [](std::vector<std::uint8_t>& r) { put_le32(&r[4], 5000); }},
      {"offset inside the header", [](std::vector<std::uint8_t>& r) { put_le32(&r[4], 3); }},
      {"text longer than the record", [](std::vector<std::uint8_t>& r) { put_le32(&r[22], 900); }},
      {"length beyond the bytes", [](std::vector<std::uint8_t>& r) { put_le32(&r[0], 900); }},
  };
  for (const CASE& c : cases) {
    std::vector<std::uint8_t> r = device_record(TEXT);
    c.damage(r);
    LIBPROPSET set;
    EXPECT_EQ(ERRTRAP::protect([&] { set.load(r.data(), static_cast<std::int64_t>(r.size())); }), ERR_STREAM_DATA)
        << c.name;
  }
}

TEST(LIBPROPSET_TEST, SetDeleteAndPack)
{
  std::vector<std::uint8_t> r = device_record(TEXT);
  LIBPROPSET set;
  ASSERT_TRUE(set.load(r.data(), static_cast<std::int64_t>(r.size())));
  // Values added this way answer look-ups and can be deleted like properties, yet they stay out of
  // the text and so out of the packed record.
  set.add_value("LIBRARY", "PASSIVE");
  set.add_value("DEVICE", "RES");
  EXPECT_EQ(set.set_property("TOL", "5%", PROP_VALUE_HIDDEN), 1);
  EXPECT_STREQ(set.get_property("TOL"), "5%");
  EXPECT_EQ(set.delete_property("LIBRARY"), 1);
  EXPECT_EQ(set.get_property("LIBRARY"), nullptr);
  EXPECT_EQ(set.set_property("BAD", "two\nlines", 0), 0) << "a value the text cannot hold";
  // The new line lands at the end of the component section, ahead of *SIM, and the hidden value is
  // written in braces.
  EXPECT_EQ(std::string(set.text().text()), "*COMPONENT\nVALUE=10k\n{PACKAGE=}R0805\nTOL={5%}\n*SIM\nMODEL=RES\n");

  std::unique_ptr<BYTEBUF> packed = set.pack(r.data(), static_cast<std::int64_t>(r.size()));
  ASSERT_NE(packed, nullptr);
  // TOL={5%} and its line end make 9 characters. The rejected BAD value and the two owner values
  // add nothing.
  EXPECT_EQ(packed->size(), static_cast<std::int32_t>(r.size() + 9)) << "longer by the added line";
  EXPECT_EQ(get_le32(packed->begin()), static_cast<std::uint32_t>(packed->size()));
  // Bytes 4 to 21 are compared: the length in bytes 0 to 3 has changed, and the text prefix at 22
  // has too.
  EXPECT_EQ(std::memcmp(packed->begin() + 4, r.data() + 4, 18), 0) << "the bytes before the block are kept";
  LIBPROPSET again;
  ASSERT_TRUE(again.load(packed->begin(), packed->size()));
  EXPECT_STREQ(again.get_property("TOL"), "5%");
  EXPECT_EQ(again.get_property("DEVICE"), nullptr) << "owner values never enter the text";
}

TEST(LIBPROPSET_TEST, TextIsIndentedAfterEachLineEnd)
{
  std::vector<std::uint8_t> r = device_record("A=1\nB=2\nC=3\n");
  LIBPROPSET set;
  ASSERT_TRUE(set.load(r.data(), static_cast<std::int64_t>(r.size())));
  std::ostringstream out;
  set.write_text(out, 21);
  const std::string pad(20, ' ');
  // Width 21 gives 20 spaces, one less than the width. The first line gets no padding, and none
  // follows the last line end.
  EXPECT_EQ(out.str(), "A=1\n" + pad + "B=2\n" + pad + "C=3\n");
  std::ostringstream wide;
  set.write_text(wide, 500);
  // Capped at 100, the width gives 99 spaces, so B=2 starts after the 4 characters of the first
  // line and those 99.
  EXPECT_EQ(wide.str().find("B=2"), 4u + 99u) << "the width counts at most 100";
}

TEST(LIBPROPSET_TEST, ImportScriptChangesTheLibraryDevice)
{
  std::vector<std::uint8_t> r = device_record(TEXT);
  LIBPROPSET set;
  ASSERT_TRUE(set.load(r.data(), static_cast<std::int64_t>(r.size())));
  // The script's IF line tests DEVICE, which the text lacks, so the block applies only because
  // this owner value is found.
  set.add_value("DEVICE", "RES");
  std::istringstream script("IF DEVICE=RES\nVALUE=22k\nPACKAGE, SHOW\nEND\n");
  std::ostringstream log;
  ADIBLOCKLIST blocks;
  ASSERT_EQ(adi_parse_stream(script, log, blocks, nullptr), 1);
  EXPECT_EQ(blocks[0]->apply(set), 1);
  // SHOW without a value keeps R0805 and takes the braces off the name. The *SIM section passes
  // through unchanged.
  EXPECT_EQ(std::string(set.text().text()), "*COMPONENT\nVALUE=22k\nPACKAGE=R0805\n*SIM\nMODEL=RES\n");
}

}  // namespace
