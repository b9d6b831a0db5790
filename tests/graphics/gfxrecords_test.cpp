// Graphic object records, narrow records and text lines: hand-built bytes,
// round trips, and the refusal of records that fit neither class nor bytes.
#include <memory>

#include "foundation/coordio.h"
#include "graphics/gfxpoly.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/gfxtext.h"
#include "graphics/label.h"
#include "foundation/memstream.h"
#include "tests/graphics/gfxobj_fixture.h"

using RECORDS = GFXOBJTEST;

TEST_F(RECORDS, LineRecordIsFiftyEightBytes)
{
  GFXLINE line(SEGMENT{{1, 2}, {3, 4}}, parent);
  BYTES r = record_of(line);
  // 10 bytes of header, 32 of style block and 16 of coordinates. The size word at offset 4 is a
  // different number: the object's own size, fixed at 52 for a line whatever its style block
  // takes.
  ASSERT_EQ(r.size(), 58u);
  EXPECT_EQ(get_le32(&r[0]), 58u);
  EXPECT_EQ(get_le32(&r[4]), 52u);
  EXPECT_EQ(r[8], GFX_LINE);
  EXPECT_EQ(r[9], 2);
  EXPECT_EQ(get_le32(&r[10]), 32u);  // the style block with "PARENT7"
  // The block has 24 bytes before the name, so the name starts at 10 + 24 = 34. With its NUL it
  // takes 8 bytes, and the coordinates follow at 42.
  EXPECT_EQ(std::memcmp(&r[34], "PARENT7", 8), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(get_le32(&r[42 + 4 * i]), uint32_t(i + 1));
}

// Every class: written, read and written again gives the same bytes.
TEST_F(RECORDS, EveryClassRoundTrips)
{
  // Both definitions stand in the symbol cache before any reference to them is read back; the last
  // check expects that reading to show no message.
  auto definition = new SYMBOLDEF("NAND");
  definition->add(new GFXLINE(SEGMENT{{0, 0}, {100, 0}}, parent));
  memory_symbol_cache().insert(definition);
  auto marker = new SYMBOLDEF("$MKRORIGIN");
  memory_symbol_cache().insert(marker);

  GFXPOLYLINE poly;
  poly.count = 3;
  poly.points[0] = {0, 0}, poly.points[1] = {10, 20}, poly.points[2] = {-5, 7};
  PATHDATA square;
  for (IPOINT p : {IPOINT{0, 0}, IPOINT{100, 0}, IPOINT{100, 100}, IPOINT{0, 100}}) square.append_point(p);
  square.close();
  square.normalise();
  GFXBOX turned(IBOX(0, 0, 1000, 500), parent);
  // A turn and a mirror are set because a plain box would read back the same even if its placement
  // were lost.
  turned.placement.rotation = 900;
  turned.placement.mirror = 1;
  BEZIERPTS curve{{0, 0}, {10, 50}, {60, 50}, {100, 0}};

  std::vector<std::unique_ptr<GFXOBJ>> objects;
  objects.emplace_back(new GFXLINE(SEGMENT{{-7, 9}, {300, -400}}, parent));
  objects.emplace_back(new GFXBOX(turned));
  objects.emplace_back(new GFXCIRCLE(IPOINT{100, 200}, 50, nullptr));
  objects.emplace_back(new GFXBEZIER(curve, parent));
  objects.emplace_back(new GFXTEXT(PLACEMENT{{5, 6}, 450, 2}, parent, "AB"));
  objects.emplace_back(new GFXPOLYLINE(poly));
  objects.emplace_back(new GFXPATH(square, parent));
  objects.emplace_back(new GFXSYMBOL(PLACEMENT{{10, 20}, 900, 1}, definition));
  objects.emplace_back(new GFXSYMBOL(PLACEMENT{{-3, 4}, 0, 0}, marker));

  for (const auto& object : objects) {
    SCOPED_TRACE(gfx_keyword(object->type));
    BYTES first = record_of(*object);
    int32_t code = 0;
    std::unique_ptr<GFXOBJ> back(read_record(first, 1, &code));
    ASSERT_EQ(code, 0) << ERRTRAP::message();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, object->type);
    EXPECT_EQ(back->size, object->size);
    // Comparing the bytes covers all stored fields at once, so a field that is written but not
    // read back shows up without being named here.
    EXPECT_EQ(record_of(*back), first);
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(RECORDS, TextSizeFollowsItsText)
{
  GFXTEXT t(PLACEMENT{}, nullptr, "AB");
  // A text's size is 100 plus its length, so it varies from object to object, unlike a line's.
  EXPECT_EQ(t.size, 102u);
  BYTES r = record_of(t);
  // Header, a 25-byte style block, then 66 bytes of fields.
  EXPECT_EQ(r.size(), size_t(10 + 25 + 66));
  EXPECT_EQ(r[10 + 25 + 60], 'A');
  EXPECT_EQ(r[10 + 25 + 62], 0);
}

TEST_F(RECORDS, NarrowLineTakesTheLegacyFactors)
{
  // A narrow record has a 10-byte header and 16-bit values, and no style block. done(0) overwrites
  // the first word with the length.
  BYTES r = RECBUILDER().u16(0).u16(NARROW_LINE).zeros(6).u16(100).u16(200).u16(300).u16(400).done(0);
  int32_t code = 0;
  std::unique_ptr<GFXOBJ> object(read_record(r, 0, &code));
  ASSERT_EQ(code, 0) << ERRTRAP::message();
  auto* line = dynamic_cast<GFXLINE*>(object.get());
  ASSERT_TRUE(line);
  // The factors here are 1 for x and -1 for y, so 200 is read as -200.
  EXPECT_EQ(line->segment, (SEGMENT{{100, -200}, {300, -400}}));
  // The object gets the full size of its class, although the record itself is only 18 bytes long.
  EXPECT_EQ(line->size, 52u);
}

TEST_F(RECORDS, NarrowPolylineTakesItsCountRaw)
{
  BYTES r = RECBUILDER().u16(0).u16(NARROW_POLYLINE).zeros(6).u16(2).u16(10).u16(20).u16(30).u16(40).done(0);
  std::unique_ptr<GFXOBJ> object(read_record(r, 0));
  auto* poly = dynamic_cast<GFXPOLYLINE*>(object.get());
  ASSERT_TRUE(poly);
  // The count is no coordinate: it must be neither scaled nor negated, while the y values behind
  // it are.
  EXPECT_EQ(poly->count, 2);
  EXPECT_EQ(poly->points[0], (IPOINT{10, -20}));
  EXPECT_EQ(poly->points[1], (IPOINT{30, -40}));
  // 36 bytes of base, 4 for the count and 8 for each of the two points.
  EXPECT_EQ(poly->size, uint32_t(36 + 4 + 16));
}

// Old records: their layout in the bytes after offset 16.
BYTES old_record(int type, int version, const BYTES& fields)
{
  RECBUILDER b;
  // The header is 16 bytes long. The size word covers the record less its 4 length bytes, hence
  // the fields plus 12. The first word is left 0 for done() to fill.
  b.u32(0).u32(uint32_t(fields.size() + 12)).u8(uint32_t(type)).u8(uint32_t(version)).zeros(6);
  b.bytes.insert(b.bytes.end(), fields.begin(), fields.end());
  return b.done();
}

TEST_F(RECORDS, OldCurveRecordsByVersion)
{
  // A whole quarter of radius 1000 around the origin.
  BYTES arc = RECBUILDER().u32(0).u32(0).u32(1000).u32(0).u32(0).u32(1000).u32(1000).u32(1000).bytes;
  std::unique_ptr<GFXOBJ> v0(read_record(old_record(GFX_BEZIER, 0, arc), 1));
  ASSERT_TRUE(dynamic_cast<GFXARC*>(v0.get()));
  BEZIERPTS expected;
  // Version 0 holds an arc as centre, start, end and radii, so the reader has to convert it. The
  // expected curve is made by the same conversion.
  expected.from_arc(ARCFIELDS{0, 0, 1000, 0, 0, 1000, 1000, 1000});
  EXPECT_EQ(static_cast<GFXBEZIER*>(v0.get())->points.p1, expected.p1);
  // The object is a GFXARC, but its type byte is still that of a Bezier curve; only the C++ class
  // tells the two apart.
  EXPECT_EQ(v0->type, GFX_BEZIER);

  std::unique_ptr<GFXOBJ> v1(read_record(old_record(GFX_BEZIER, 1, arc), 1));
  auto* bezier = dynamic_cast<GFXBEZIER*>(v1.get());
  ASSERT_TRUE(bezier);
  EXPECT_FALSE(dynamic_cast<GFXARC*>(v1.get()));
  // The same 32 bytes are taken here as four control points without conversion, so p1 is simply
  // the second pair.
  EXPECT_EQ(bezier->points.p1, (IPOINT{1000, 0}));

  // Once read an arc writes itself as a Bezier curve of version 2.
  BYTES again = record_of(*v0);
  EXPECT_EQ(again[9], 2);
  std::unique_ptr<GFXOBJ> back(read_record(again, 1));
  EXPECT_FALSE(dynamic_cast<GFXARC*>(back.get()));
  // Writing turns the arc into an ordinary curve for good, and from then on the bytes no longer
  // change.
  EXPECT_EQ(record_of(*back), again);
}

TEST_F(RECORDS, OldLineFollowsItsParentAtTheNextStyle)
{
  BYTES fields = RECBUILDER().u32(1).u32(2).u32(3).u32(4).bytes;
  std::unique_ptr<GFXOBJ> line(read_record(old_record(GFX_LINE, 1, fields), 1));
  ASSERT_TRUE(line);
  // Old records carry no style block, so the style is set to follow its parent in everything.
  EXPECT_EQ(line->style.flags, GS_FOLLOW_ALL | GS_BIND);
  // The old size word was 16 + 12 = 28; the object takes the current size of its class instead.
  EXPECT_EQ(line->size, 52u);
  std::unique_ptr<GFXOBJ> box(read_record(old_record(GFX_BOX, 0, fields), 1));
  auto* b = dynamic_cast<GFXBOX*>(box.get());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->placement.origin, (IPOINT{1, 2}));
  // The four old values are two corners: width 3 - 1 and height 4 - 2.
  EXPECT_EQ(b->width, 2);
  EXPECT_EQ(b->height, 2);
}

TEST_F(RECORDS, UnknownTypeTakesNothing)
{
  BYTES r = RECBUILDER().u32(0).u32(52).u8(9).u8(2).plain_style().zeros(16).done();
  HELD held(r, 1);
  EXPECT_EQ(GFXOBJ::create_from_record(held.cursor), nullptr);
  // An unknown type is no error: the result is null and the cursor still stands on the record,
  // just behind the outer 4-byte length. The caller has to move past it.
  EXPECT_EQ(held.cursor.position(), held.bytes.data() + 4);
}

// One table of bad input: each is refused with error 210, or cut as decided.
TEST_F(RECORDS, BadRecordsAreRefused)
{
  // Builds a version 2 record whose size word is given separately, so that it can disagree with
  // both the class and the bytes.
  auto v2 = [](int type, uint32_t size, const BYTES& fields) {
    RECBUILDER b;
    b.u32(0).u32(size).u8(uint32_t(type)).u8(2).plain_style();
    b.bytes.insert(b.bytes.end(), fields.begin(), fields.end());
    return b.done();
  };
  BYTES sixteen(16, 0);
  // 256 points make the largest polyline, 36 + 4 + 8 * 256 = 2088. Here the size and the bytes fit
  // and only the count of 300 is wrong.
  BYTES poly = RECBUILDER().u32(300).zeros(8 * 256).bytes;
  // Here the count is small and the bytes are one point too many, 36 + 4 + 8 * 257 = 2096.
  BYTES big_poly = RECBUILDER().u32(3).zeros(8 * 257).bytes;
  // Each case breaks one rule and keeps the others where it can. The first line record has 20
  // field bytes to match its size of 56, and only the class wants 52. The text of size 99 is one
  // less than a text without characters. The old circle has 16 field bytes where centre and radius
  // take 12.
  struct CASE {
    const char* name;
    BYTES bytes;
    int wide;
  } cases[] = {
      {"size off its class", v2(GFX_LINE, 56, BYTES(20, 0)), 1},
      {"size past the record", v2(GFX_LINE, 52, BYTES(8, 0)), 1},
      {"polyline count 300", v2(GFX_POLYLINE, 2088, poly), 1},
      {"polyline over 2088", v2(GFX_POLYLINE, 36 + uint32_t(big_poly.size()), big_poly), 1},
      {"text shorter than its fields", v2(GFX_TEXT, 99, BYTES(63, 0)), 1},
      {"old record past its end", old_record(GFX_LINE, 1, BYTES(8, 0)), 1},
      {"old size word off its class", old_record(GFX_CIRCLE, 1, sixteen), 1},
      {"reference of 40 bytes", RECBUILDER().u32(0).u32(52).u8(GFX_SYMBOL).u8(2).zeros(30).done(), 1},
      {"narrow line of 3 values", RECBUILDER().u16(0).u16(NARROW_LINE).zeros(6).u16(1).u16(2).u16(3).done(0), 0},
      {"narrow polyline count 5 of 1", RECBUILDER().u16(0).u16(NARROW_POLYLINE).zeros(6).u16(5).u16(1).u16(2).done(0),
       0},
      {"narrow reference of 30 bytes", RECBUILDER().u16(0).u16(NARROW_SYMBOL).zeros(26).done(0), 0},
      {"path with size 90", v2(GFX_PATH, 90, BYTES(22, 0)), 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t code = 0;
    GFXOBJ* object = read_record(c.bytes, c.wide, &code);
    EXPECT_EQ(code, ERR_STREAM_DATA);
    // The error leaves the reader before it returns, so the pointer was never assigned.
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(std::string(ERRTRAP::message()).find("corrupt"), std::string::npos) << ERRTRAP::message();
  }
}

TEST_F(RECORDS, LongTextsAndFacesAreCut)
{
  // 41 characters and a face without its NUL.
  std::string text(41, 'x');
  RECBUILDER b;
  b.u32(0).u32(100 + 41).u8(GFX_TEXT).u8(2).plain_style();
  b.u32(1).u32(2).u16(0).u16(0).u16(0x1004).u16(0).u32(1000).u32(800);
  // All 32 bytes of the face are used with no NUL; the object keeps 31 of them to have room for
  // its own.
  for (int i = 0; i < 32; ++i) b.u8('F');
  b.u16(0).u16(0).text(text.c_str(), 41 + 4);
  // A second record after it, to see the cursor kept in step.
  BYTES two = b.done();
  GFXLINE after(SEGMENT{{1, 1}, {2, 2}}, nullptr);
  BYTES line = record_of(after);
  // Appended after done(), so the first record's length word does not include the second record.
  two.insert(two.end(), line.begin(), line.end());

  HELD held(two, 1);
  std::unique_ptr<GFXOBJ> first(GFXOBJ::create_from_record(held.cursor));
  std::unique_ptr<GFXOBJ> second(GFXOBJ::create_from_record(held.cursor));
  auto* t = dynamic_cast<GFXTEXT*>(first.get());
  ASSERT_TRUE(t);
  EXPECT_EQ(std::string(t->text), std::string(40, 'x'));
  // The size follows the text kept, 100 + 40, and not the 141 in the record.
  EXPECT_EQ(t->size, 140u);
  EXPECT_EQ(std::string(t->face), std::string(31, 'F'));
  // The second record can be read only if the cursor moved by the first record's length and not by
  // the shortened text.
  ASSERT_TRUE(dynamic_cast<GFXLINE*>(second.get()));
  EXPECT_EQ(record_of(*second), line);
}

TEST_F(RECORDS, NarrowTextEndsAtItsRecord)
{
  BYTES r = RECBUILDER()
                .u16(0)
                .u16(NARROW_TEXT)
                .zeros(6)
                .u16(10)
                .u16(20)
                .u16(900)
                .u16(0)
                .u16(4)
                .u16(100)
                .u16(80)
                .text("HELLO", 5)
                .done(0);
  std::unique_ptr<GFXOBJ> object(read_record(r, 0));
  auto* t = dynamic_cast<GFXTEXT*>(object.get());
  ASSERT_TRUE(t);
  // The record has no NUL after the text; its length alone ends the string.
  EXPECT_STREQ(t->text, "HELLO");
  EXPECT_EQ(t->placement.origin, (IPOINT{10, -20}));
  // The 4 in the record comes back with 0x1000 added, the same form a version 2 record stores
  // directly.
  EXPECT_EQ(t->justification, 0x1004);
  EXPECT_EQ(t->height, 100);
  EXPECT_EQ(t->width, 80);
  EXPECT_STREQ(t->face, "Default Font");
  EXPECT_EQ(t->size, 105u);
}

// Text lines.

TEST_F(RECORDS, CircleTextLine)
{
  GFXCIRCLE c(IPOINT{100, 200}, 50, nullptr);
  // The 3 is the number of values that follow it, not one of them.
  EXPECT_EQ(text_of(c), "CIRCLE 3 100 200 50\n");
  for (const char* line : {"CIRCLE 3 100 200 50", "circle 3 100 200 50", "CiRcLe 3 100 200 50"}) {
    TEXTFILE t;
    t.put(line);
    std::unique_ptr<GFXOBJ> back(GFXOBJ::create_from_text(t.file));
    auto* circle = dynamic_cast<GFXCIRCLE*>(back.get());
    ASSERT_TRUE(circle) << line;
    EXPECT_EQ(circle->centre, (IPOINT{100, 200}));
    EXPECT_EQ(circle->radius, 50);
  }
  // A longer keyword, a wrong count, a missing value and an empty line each give null, not a
  // trapped error.
  for (const char* line : {"CIRCLES 3 1 2 3", "CIRCLE 4 1 2 3 4", "CIRCLE 3 1 2", ""}) {
    TEXTFILE t;
    t.put(line);
    EXPECT_EQ(GFXOBJ::create_from_text(t.file), nullptr) << line;
  }
}

TEST_F(RECORDS, TextLinesRoundTrip)
{
  auto definition = new SYMBOLDEF("$MKRVALUE");
  memory_symbol_cache().insert(definition);
  PATHDATA tri;
  for (IPOINT p : {IPOINT{0, 0}, IPOINT{100, 0}, IPOINT{50, 80}}) tri.append_point(p);
  tri.close();
  tri.normalise();
  GFXPOLYLINE poly;
  const IPOINT two[] = {{1, 2}, {3, 4}};
  poly.set_points(two, 2);
  std::vector<std::unique_ptr<GFXOBJ>> objects;
  objects.emplace_back(new GFXLINE(SEGMENT{{-7, 9}, {300, -400}}, nullptr));
  objects.emplace_back(new GFXBOX(IBOX(0, 0, 1000, 500), nullptr));
  objects.emplace_back(new GFXBEZIER(BEZIERPTS{{0, 0}, {1, 5}, {6, 5}, {10, 0}}, nullptr));
  // The text contains a blank, so it survives only if it is written and read in quotes.
  objects.emplace_back(new GFXTEXT(PLACEMENT{{5, 6}, 450, 2}, nullptr, "two words"));
  objects.emplace_back(new GFXPOLYLINE(poly));
  objects.emplace_back(new GFXPATH(tri, nullptr));
  objects.emplace_back(new GFXSYMBOL(PLACEMENT{{1, 2}, 0, 0}, definition));
  for (const auto& object : objects) {
    std::string line = text_of(*object);
    SCOPED_TRACE(line);
    TEXTFILE t;
    t.put(line);
    std::unique_ptr<GFXOBJ> back(GFXOBJ::create_from_text(t.file));
    ASSERT_TRUE(back);
    EXPECT_EQ(text_of(*back), line);
  }
}

TEST_F(RECORDS, PathTextIsCheckedAsItsBlock)
{
  // After the keyword come the point count, the points, the entry count and then a kind and a run
  // for each entry. The first line has an entry of kind 5, and the last has one entry for two
  // points.
  for (const char* line : {"PATH 2 0 0 10 10 2 0 1 5 1", "PATH 3 0 0 1 1 0 0 3 0 1 2 1 2 1", "PATH 2 0 0 1 1 1 0 1"}) {
    TEXTFILE t;
    t.put(line);
    EXPECT_EQ(GFXOBJ::create_from_text(t.file), nullptr) << line;
  }
  TEXTFILE t;
  // Four points and four entries; the second entry, 1 3, is a run of three lines. The line has no
  // box of its own, so the one checked below is worked out from the points.
  t.put("path 4 0 0 10 0 10 10 0 0 4 0 1 1 3 1 1 1 1");
  std::unique_ptr<GFXOBJ> back(GFXOBJ::create_from_text(t.file));
  auto* path = dynamic_cast<GFXPATH*>(back.get());
  ASSERT_TRUE(path);
  EXPECT_EQ(path->path.box, IBOX(0, 0, 10, 10));
}

TEST_F(RECORDS, LongTextLinesAreCutAndNamesRefused)
{
  TEXTFILE t;
  t.put("TEXT 1 2 0 0 100 80 4 \"" + std::string(45, 'y') + "\"\nLINE 4 1 2 3 4\n");
  std::unique_ptr<GFXOBJ> text(GFXOBJ::create_from_text(t.file));
  auto* gt = dynamic_cast<GFXTEXT*>(text.get());
  ASSERT_TRUE(gt);
  EXPECT_EQ(std::string(gt->text), std::string(40, 'y'));
  EXPECT_EQ(gt->size, 140u);
  std::unique_ptr<GFXOBJ> line(GFXOBJ::create_from_text(t.file));
  // The five characters cut from the text must still be read past, or the next line would start
  // inside the quoted string.
  EXPECT_TRUE(dynamic_cast<GFXLINE*>(line.get()));

  TEXTFILE open;
  open.put("TEXT 1 2 0 0 100 80 4 \"no closing quote");
  EXPECT_EQ(GFXOBJ::create_from_text(open.file), nullptr);

  TEXTFILE named;
  named.put("MARKER 0 0 0 0 \"" + std::string(20, 'N') + "\"");
  // A text may be cut, but a name may not, since a shortened name could stand for another symbol.
  // Twenty characters are refused with a message, and the 19 below are kept whole.
  EXPECT_EQ(GFXOBJ::create_from_text(named.file), nullptr);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0][0], 'A');
  TEXTFILE fits;
  fits.put("MARKER 0 0 0 0 \"$" + std::string(18, 'N') + "\"");
  std::unique_ptr<GFXOBJ> marker(GFXOBJ::create_from_text(fits.file));
  ASSERT_TRUE(marker);
  EXPECT_EQ(std::string(static_cast<GFXSYMBOL*>(marker.get())->name()), "$" + std::string(18, 'N'));
}

TEST_F(RECORDS, OlderTextFormatsTakeTheirLayouts)
{
  // A global setting; the fixture's SetUp puts the current format back for the next test.
  text_format_version = 100;
  TEXTFILE t;
  t.put("BOX 4 10 20 110 70\nBEZIER 8 0 0 1000 0 0 1000 1000 1000\nTEXT 1 2 0 0 100 80 \"old\"\n");
  std::unique_ptr<GFXOBJ> box(GFXOBJ::create_from_text(t.file));
  std::unique_ptr<GFXOBJ> curve(GFXOBJ::create_from_text(t.file));
  std::unique_ptr<GFXOBJ> text(GFXOBJ::create_from_text(t.file));
  auto* b = dynamic_cast<GFXBOX*>(box.get());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->placement.origin, (IPOINT{10, 20}));
  // The old box line gives two corners, so the width is 110 - 10.
  EXPECT_EQ(b->width, 100);
  ASSERT_TRUE(dynamic_cast<GFXBEZIER*>(curve.get()));
  // The eight old values are an arc's centre, start, end and radii. The curve therefore begins at
  // the start (1000, 0) and not at the first pair.
  EXPECT_EQ(static_cast<GFXBEZIER*>(curve.get())->points.p0, (IPOINT{1000, 0}));
  auto* gt = dynamic_cast<GFXTEXT*>(text.get());
  ASSERT_TRUE(gt);
  EXPECT_STREQ(gt->text, "old");
  // The old text line has no justification between the width and the quoted text, so it is read as
  // 0.
  EXPECT_EQ(gt->justification, 0);
}
