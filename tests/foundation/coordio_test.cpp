/*
 * Pins down how points, boxes and placements are laid out as bytes, and how two process-wide
 * settings act when they are read. Records are written to a memory stream, which is rewound before
 * the readers run; these multiply coordinates by file_unit_factor, while rotation_precision
 * decides whether degrees become tenths. Rescaling, the 8-byte legacy placement, the text form and
 * short data are checked separately, and the last test shows each RECREADER keeping a factor of
 * its own.
 */
#include "foundation/coordio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "tests/support/geometry_print.h"

namespace {

// The settings are process-wide: every test puts them back.
class CoordioTest : public ::testing::Test {
 protected:
  void TearDown() override
  {
    file_unit_factor = 1;
    rotation_precision = 1;
  }
};

TEST_F(CoordioTest, RecordsAreLittleEndianFieldByField)
{
  MEMSTREAM m;
  write_point({1, -2}, m);
  write_box(IBOX(3, 4, 5, 6), m);
  write_placement(PLACEMENT{{0x01020304, 7}, -900, 3}, m);
  // Nothing is padded: 8 bytes of point, 16 of box and 12 of placement make 36. Rotation and
  // mirror take two bytes each, so -900 is 0xFC7C, stored low byte first.
  const unsigned char expect[] = {
      1,    0,    0, 0, 0xFE, 0xFF, 0xFF, 0xFF,  // point
      3,    0,    0, 0, 4,    0,    0,    0,     // box corner 1
      5,    0,    0, 0, 6,    0,    0,    0,     // box corner 2
      4,    3,    2, 1, 7,    0,    0,    0,     // placement origin
      0x7C, 0xFC, 3, 0,                          // rotation, mirror
  };
  ASSERT_EQ(m.size(), int32_t(sizeof expect));
  EXPECT_EQ(std::memcmp(m.buffer(), expect, sizeof expect), 0);

  m.rewind();
  IPOINT p;
  IBOX b;
  PLACEMENT pl;
  read_point(p, m);
  read_box(b, m);
  read_placement(pl, m);
  EXPECT_EQ(p, (IPOINT{1, -2}));
  EXPECT_EQ(b, IBOX(3, 4, 5, 6));
  EXPECT_EQ(pl, (PLACEMENT{{0x01020304, 7}, -900, 3}));
}

TEST_F(CoordioTest, ReadersScaleByTheFileUnitFactorAndNormaliseBoxes)
{
  MEMSTREAM m;
  write_point({3, -5}, m);
  write_point({10, 10}, m);
  write_point({0, 0}, m);
  write_placement(PLACEMENT{{2, 3}, 90, 1}, m);
  m.rewind();
  // Set after the writes, so only the reading is scaled: 3 * 254 is 762 and -5 * 254 is -1270. The
  // box was written as two plain points, larger corner first, and comes back in order.
  file_unit_factor = 254;
  IPOINT p;
  read_point(p, m);
  EXPECT_EQ(p, (IPOINT{762, -1270}));
  IBOX b;
  read_box(b, m);
  EXPECT_EQ(b, IBOX::raw(0, 0, 2540, 2540));
  PLACEMENT pl;
  read_placement(pl, m);
  EXPECT_EQ(pl.origin, (IPOINT{508, 762}));
  EXPECT_EQ(pl.rotation, 900);  // degrees become tenths while the flag is set
}

TEST_F(CoordioTest, RescaleFollowsTheRotationPrecisionFlag)
{
  // Coordinates are multiplied by a and divided by b, dropping the fraction towards zero: -7 * 10
  // / 3 gives -23 and -7 / 10 gives 0. With the flag set, rotation follows for 10 to 1 and for 1
  // to 10, where 905 becomes 90; the pair 10 and 3 leaves it as it is.
  struct {
    const char* name;
    int16_t flag;
    int32_t a, b;
    int16_t rotation_in, rotation_out;
    IPOINT origin_out;
  } cases[] = {
      {"up, flag set", 1, 10, 1, 90, 900, {50, -70}},
      {"up, flag clear", 0, 10, 1, 90, 90, {50, -70}},
      {"down, flag set", 1, 1, 10, 905, 90, {0, 0}},
      {"other pair", 1, 10, 3, 90, 90, {16, -23}},
  };
  for (const auto& c : cases) {
    rotation_precision = c.flag;
    PLACEMENT p{{5, -7}, c.rotation_in, 0};
    p.rescale(c.a, c.b);
    EXPECT_EQ(p.rotation, c.rotation_out) << c.name;
    EXPECT_EQ(p.origin, c.origin_out) << c.name;
  }
}

TEST_F(CoordioTest, TruncatedRecordsRaise)
{
  // Six bytes are too few for each of the three records. A box is read as two points, so it fails
  // with the point message.
  unsigned char six[6] = {};
  struct {
    const char* name;
    void (*read)(STREAM&);
    const char* message;
  } cases[] = {
      {"point",
       [](STREAM& s) {
         IPOINT p;
         read_point(p, s);
       },
       "data ends inside a point record"},
      {"box",
       [](STREAM& s) {
         IBOX b;
         read_box(b, s);
       },
       "data ends inside a point record"},
      {"placement",
       [](STREAM& s) {
         PLACEMENT p;
         read_placement(p, s);
       },
       "data ends inside a placement record"},
  };
  for (const auto& c : cases) {
    MEMSTREAM m(six, sizeof six);
    EXPECT_EQ(ERRTRAP::protect([&] { c.read(m); }), ERR_STREAM_DATA) << c.name;
    EXPECT_STREQ(ERRTRAP::message(), c.message) << c.name;
  }
}

TEST_F(CoordioTest, LegacyPlacementThroughTheLegacyFactors)
{
  // x 100, y 50, rotation 90 (degrees, clockwise in a y-down frame), mirror 1.
  const unsigned char record[8] = {100, 0, 50, 0, 90, 0, 1, 0};
  PLACEMENT p = scale_legacy_placement(record);
  EXPECT_EQ(p, (PLACEMENT{{100, -50}, -900, 1}));
  // The y value is negated in more than 16 bits, since 32768 does not fit in a signed 16-bit
  // field. The -180 degrees become 1800 tenths.
  PLACEMENT q = scale_legacy_placement(-3, -32768, -180, 2);
  EXPECT_EQ(q, (PLACEMENT{{-3, 32768}, 1800, 2}));
}

TEST_F(CoordioTest, PlacementTextForm)
{
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  PLACEMENT{{-12, 34}, -900, 2}.write_text(f);
  std::rewind(f);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "-12 34 -900 2");
  std::rewind(f);
  PLACEMENT p;
  EXPECT_EQ(p.read_text(f), 1);
  EXPECT_EQ(p, (PLACEMENT{{-12, 34}, -900, 2}));
  EXPECT_EQ(p.read_text(f), 0);  // nothing left
  std::fclose(f);
}

}  // namespace

namespace {

// A library read inside a design read sets its own factor; the design's is
// untouched when the library's reader ends, and so is the program's.
TEST_F(CoordioTest, EachReaderKeepsItsOwnUnitFactor)
{
  MEMSTREAM points;
  write_point({2, 3}, points);
  write_point({2, 3}, points);
  write_placement(PLACEMENT{{1, 1}, 90, 0}, points);
  const std::vector<unsigned char> bytes(points.buffer(), points.buffer() + points.size());
  {
    RECREADER design(bytes.data(), static_cast<std::int64_t>(bytes.size()), "TEST.DSN");
    // Has to follow the reader's construction, because a new reader starts from factor 1.
    file_unit_factor = 254;
    IPOINT p;
    read_point(p, design);
    EXPECT_EQ(p, (IPOINT{508, 762}));
    {
      RECREADER library(bytes.data(), static_cast<std::int64_t>(bytes.size()), "PARTS.LIB");
      EXPECT_EQ(std::int32_t(file_unit_factor), 1) << "a new reader starts from the default";
      file_unit_factor = 10;
      read_point(p, library);
      EXPECT_EQ(p, (IPOINT{20, 30}));
    }
    // The end of the inner reader brought back 254, so the design's next point scales as its first
    // one did.
    EXPECT_EQ(std::int32_t(file_unit_factor), 254);
    read_point(p, design);
    EXPECT_EQ(p, (IPOINT{508, 762}));
    PLACEMENT pl;
    read_placement(pl, design);
    EXPECT_EQ(pl.origin, (IPOINT{254, 254}));
  }
  EXPECT_EQ(std::int32_t(file_unit_factor), 1);
}

}  // namespace
