// Device definitions: the record bytes of a symbol and a two-pin device,
// legacy records, the factory and names, pin directions and drawing
// placements, default label positions, and missing pin symbols.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/devicedef.h"
#include "design/libcache.h"
#include "design/pinoutdef.h"
#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"

namespace {

// Checks symbol and device definitions against hand-written records and literal expected
// placements. The helpers build pin symbols out of marker symbols and put them in the global
// symbol cache; pins then hold plain pointers to them, and reading a record finds them again by
// name. Records go out through a BYTEBUF and come back through a RECCURSOR. The caches, the
// message hook and the alert list are shared by all the tests, so the fixture resets them around
// each one. Positions are in design units, 2540 to a thou.
constexpr std::int32_t THOU = 2540;

// The lambda installed in SetUp captures nothing, so the texts it receives need a home outside the
// fixture object.
std::vector<std::string> alerts;

class DEVICEDEF_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    load_builtin_styles();
    rotation_precision = 0;  // as the editor leaves it before any design is read
    alerts.clear();
    saved_hook = gfx_message_hook;
    gfx_message_hook = [](char, const char* text) { alerts.push_back(text); };
    device_cache().clear();  // forgets which missing pin symbols were reported
  }
  void TearDown() override
  {
    // Pins hold plain pointers into the symbol cache, so it is emptied only after the test body
    // and its local devices are gone. A leftover "$PINDEFAULT" would also give the missing-symbol
    // test a fallback where it expects none.
    gfx_message_hook = saved_hook;
    memory_symbol_cache().clear();
  }
  // A pin symbol pointing left: its node 100 thou out, with name and number markers.
  SYMBOLDEF* pin_symbol(const char* name, bool markers = true, bool bus = false)
  {
    auto* s = new SYMBOLDEF(name);
    s->add(new GFXLINE(SEGMENT{IPOINT{0, 0}, IPOINT{-100 * THOU, 0}}, nullptr));
    s->add(new GFXSYMBOL(PLACEMENT{IPOINT{-100 * THOU, 0}, 0, 0}, marker(bus ? "$MKRBUSNODE" : "$MKRNODE")));
    if (markers) {
      s->add(new GFXSYMBOL(PLACEMENT{IPOINT{20 * THOU, 0}, 0, 0}, marker("$MKRPINNAME")));
      s->add(new GFXSYMBOL(PLACEMENT{IPOINT{-20 * THOU, 10 * THOU}, 0, 0}, marker("$MKRPINNUM")));
    }
    memory_symbol_cache().insert(s);
    return s;
  }
  // Reuses a marker already in the cache, so several pin symbols in one test share one definition
  // per marker name. The markers are empty symbols: they serve by name and position, not by any
  // drawing of their own.
  SYMBOLDEF* marker(const char* name)
  {
    if (auto* m = find_symbol(name)) return m;
    auto* m = new SYMBOLDEF(name);
    memory_symbol_cache().insert(m);
    return m;
  }
  // Takes x and y in thou and the rotation in tenths of a degree. The symbol goes in through
  // set_symbol, which also adjusts the pin's flags to its markers; a test that needs exact flags
  // assigns the symbol field directly instead.
  static std::unique_ptr<PINDESC> pin_at(int x, int y, int rotation, SYMBOLDEF* symbol)
  {
    auto pin = std::make_unique<PINDESC>();
    pin->placement = PLACEMENT{IPOINT{x * THOU, y * THOU}, static_cast<std::int16_t>(rotation), 0};
    pin->set_symbol(symbol);
    return pin;
  }

  GFX_MESSAGE_HOOK saved_hook = nullptr;
};

// Each length counts its own bytes: 12 for the symbol header plus 51 for the line make 63. The
// line's 51 are a 10-byte head, a 25-byte style block, which includes its size byte and the empty
// parent name, and four 4-byte coordinates.
TEST_F(DEVICEDEF_TEST, OneMemberSymbolRecordBytes)
{
  SYMBOLDEF s("S");
  auto* line = new GFXLINE(SEGMENT{IPOINT{1, 2}, IPOINT{3, -4}}, nullptr);
  // Starts from a plain style so that the expected bytes depend only on the two fields set below,
  // not on what the line's constructor chose.
  line->style = GSTYLE{};
  line->style.pen_width = 7;
  line->style.flags = 0x7F80;
  s.add(line);
  BYTEBUF b(64, 1);
  s.store(b);
  const std::vector<std::uint8_t> want = {
      63,   0,    0, 0, 1,  0, 0, 0, 1, 0, 0, 0,     // symbol: length, members, unit scale
      51,   0,    0, 0, 52, 0, 0, 0, 0, 2,           // line: length, object size, type, version
      25,   0,    0, 0, 0,  7, 0, 0, 0,              // style block: size, pen style, pen width
      0,    0,    0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  // pen colour, brush style, brush colours
      0x80, 0x7F, 0,                                 // flags, empty parent name
      1,    0,    0, 0, 2,  0, 0, 0, 3, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF,
  };
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()), want);
}

// The record is a 16-byte header, a 12-byte empty body symbol, two 64-byte pins and 8 bytes of
// properties, 164 in all; the second header field is that total less 8. The property length of 4
// counts the closing zero of "A=1".
TEST_F(DEVICEDEF_TEST, TwoPinDeviceRecordBytesAndBack)
{
  SYMBOLDEF* sym = pin_symbol("$PINX", false);
  DEVICEDEF d("D");
  auto a = std::make_unique<PINDESC>();
  // Flags and symbol are assigned directly, not through set_symbol, so the name and number bits
  // stay on although "$PINX" has no such markers here. They are written as they stand and only
  // drop out on reading.
  a->flags = 0x0E01;
  a->placement = PLACEMENT{IPOINT{254000, -508000}, 900, 1};
  a->symbol = sym;
  std::strcpy(a->name, "A");
  std::strcpy(a->number, "1");
  auto q = std::make_unique<PINDESC>();
  q->flags = 0x0202;
  q->symbol = sym;
  std::strcpy(q->name, "Q");
  std::strcpy(q->number, "12");
  d.pins.push_back(std::move(a));
  d.pins.push_back(std::move(q));
  d.properties.set("A=1");
  BYTEBUF b(256, 1);
  d.write(b);

  std::vector<std::uint8_t> want = {164, 0, 0, 0, 156, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,  // header
                                    12,  0, 0, 0, 0,   0, 0, 0, 1, 0, 0, 0};             // empty body symbol
  // Flags take bytes 0-3, x 4-7, y 8-11, rotation 12-13 and mirror 14-15, low byte first: 254000
  // is 0x0003E030, hence 30 E0 03 00. The name starts at 20, the number at 36 and the symbol name
  // at 44.
  std::uint8_t pin[64] = {0x01, 0x0E, 0,    0, 0x30, 0xE0, 0x03, 0, 0xA0, 0x3F, 0xF8,
                          0xFF, 0x84, 0x03, 1, 0,    0,    0,    0, 0,    'A'};
  pin[36] = '1';
  std::memcpy(pin + 44, "$PINX", 5);
  want.insert(want.end(), pin, pin + 64);
  std::uint8_t pin2[64] = {0x02, 0x02};
  std::memcpy(pin2 + 20, "Q", 1);
  std::memcpy(pin2 + 36, "12", 2);
  std::memcpy(pin2 + 44, "$PINX", 5);
  want.insert(want.end(), pin2, pin2 + 64);
  const std::uint8_t props[] = {4, 0, 0, 0, 'A', '=', '1', 0};
  want.insert(want.end(), props, props + 8);
  ASSERT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()), want);

  // Bytes 16-19 of a pin are ignored on reading.
  b.begin()[28 + 16] = 0xEE;
  // The changed byte lies in the first pin, which starts at 28, after the 16-byte header and the
  // 12-byte body.
  DEVICEDEF back("D");
  RECCURSOR c(b);
  back.read(c);
  ASSERT_EQ(back.pins.size(), 2u);
  EXPECT_EQ(back.pins[0]->placement, (PLACEMENT{IPOINT{254000, -508000}, 900, 1}));
  EXPECT_EQ(back.pins[0]->symbol, sym);
  // Reading applies the symbol's markers to the stored flags: 0x0E01 loses 0x0C00 and leaves
  // 0x0201. The low bits, the pin type, are kept.
  EXPECT_EQ(back.pins[0]->flags, 0x0201u) << "no name or number markers on the symbol";
  EXPECT_STREQ(back.pins[1]->number, "12");
  EXPECT_STREQ(back.properties.text(), "A=1");
  EXPECT_TRUE(alerts.empty());
}

// The old layout uses 2-byte fields: 6 bytes of header, 6 of body symbol, 56 for the pin and 6 of
// properties make 74. One old unit is 25400 new ones, so x 10 becomes 254000; y 20 becomes -508000
// because the axis flips, and for the same reason 90 degrees becomes -900 tenths.
TEST_F(DEVICEDEF_TEST, LegacyRecordReads)
{
  SYMBOLDEF* sym = pin_symbol("$PINX");
  std::vector<std::uint8_t> r = {74, 0, 0, 0, 1, 0,   // length, unused, one pin
                                 6,  0, 0, 0, 0, 0};  // empty body symbol, legacy form
  // Flags, x, y and rotation come first, two bytes each. The name starts at 14, the number at 30
  // and the symbol name at 36, where its 20-byte field ends the pin.
  std::uint8_t pin[56] = {2, 0x0E, 10, 0, 20, 0, 90, 0, 0, 0};
  pin[14] = 'Q';
  pin[30] = '5';
  std::memcpy(pin + 36, "$PINX", 5);
  r.insert(r.end(), pin, pin + 56);
  const std::uint8_t props[] = {4, 0, 'A', '=', '1', 0};
  r.insert(r.end(), props, props + 6);
  ASSERT_EQ(r.size(), 74u);
  DEVICEDEF d("OLD");
  RECCURSOR c(r.data(), 0, static_cast<std::int64_t>(r.size()));
  d.read(c);
  ASSERT_EQ(d.pins.size(), 1u);
  EXPECT_EQ(d.pins[0]->type(), static_cast<std::uint32_t>(PIN_OUTPUT));
  EXPECT_EQ(d.pins[0]->flags, 0x0E02u);
  EXPECT_EQ(d.pins[0]->placement, (PLACEMENT{IPOINT{254000, -508000}, -900, 0})) << "legacy units, y down";
  EXPECT_STREQ(d.pins[0]->name, "Q");
  EXPECT_STREQ(d.pins[0]->number, "5");
  EXPECT_EQ(d.pins[0]->symbol, sym);
  EXPECT_STREQ(d.properties.text(), "A=1");
}

// Each case spoils one field of a good one-pin record and expects an error that names it. The 68
// bytes left in the first message are the 64-byte pin and the 4-byte length of empty properties,
// so the count is checked after the body symbol has been read.
TEST_F(DEVICEDEF_TEST, CorruptRecordsNameWhatDoesNotFit)
{
  pin_symbol("$PINX");
  DEVICEDEF good("D");
  good.pins.push_back(pin_at(0, 0, 0, find_symbol("$PINX")));
  BYTEBUF b(256, 1);
  good.write(b);
  const std::vector<std::uint8_t> bytes(b.begin(), b.end());
  struct CASE {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
    const char* message;
  };
  const CASE cases[] = {
      {"pin count", [](std::vector<std::uint8_t>& r) { put_le32(&r[8], 900); },
       "corrupt record: pin count 900 exceeds the record (68 bytes left)"},
      {"pin name without end", [](std::vector<std::uint8_t>& r) { std::memset(&r[28 + 20], 'N', 16); },
       "corrupt record: pin name has no end"},
      {"unit scale", [](std::vector<std::uint8_t>& r) { put_le32(&r[12], 0); }, "corrupt record: unit scale 0"},
  };
  for (const CASE& c : cases) {
    // A fresh copy for each case keeps the damages from adding up.
    std::vector<std::uint8_t> r = bytes;
    c.damage(r);
    DEVICEDEF d("D");
    RECCURSOR cursor(r.data(), 1, static_cast<std::int64_t>(r.size()));
    // read reports damage by raising an error, which protect turns into a returned code; the text
    // is then fetched from ERRTRAP::message.
    EXPECT_EQ(ERRTRAP::protect([&] { d.read(cursor); }), ERR_STREAM_DATA) << c.name;
    EXPECT_STREQ(ERRTRAP::message(), c.message) << c.name;
  }
}

TEST_F(DEVICEDEF_TEST, FactoryAndNames)
{
  struct CASE {
    const char* name;
    bool pinout;
  };
  // Only a name with both brackets makes a pinout, even with nothing between them; "[7400" is an
  // ordinary device. Both casts are checked below, so neither class may pass for the other.
  const CASE made[] = {{"[7400]", true}, {"7400", false}, {"[7400", false}, {"[]", true}};
  for (const CASE& c : made) {
    std::unique_ptr<LIBOBJ> o(make_library_object(c.name));
    EXPECT_EQ(dynamic_cast<PINOUTDEF*>(o.get()) != nullptr, c.pinout) << c.name;
    EXPECT_EQ(dynamic_cast<DEVICEDEF*>(o.get()) != nullptr, !c.pinout) << c.name;
    EXPECT_STREQ(o->name(), c.name);
  }
  // The index comes from the capital letter after the last colon, counted from A as 0: "A:B:C"
  // gives C, so 2. A lower-case letter or a missing colon gives 0.
  EXPECT_EQ(DEVICEDEF("7400:B").element_index(), 1);
  EXPECT_EQ(DEVICEDEF("7400:b").element_index(), 0);
  EXPECT_EQ(DEVICEDEF("7400").element_index(), 0);
  EXPECT_EQ(DEVICEDEF("A:B:C").element_index(), 2);
  // The name is cut at the first dot that follows some other character, so leading dots belong to
  // the base: "..X.Y" keeps "..X".
  EXPECT_STREQ(DEVICEDEF::base_name("RES.A.B"), "RES");
  EXPECT_STREQ(DEVICEDEF::base_name("..X.Y"), "..X");
  EXPECT_STREQ(DEVICEDEF::base_name("PLAIN"), "PLAIN");
}

// A left-pointing pin at each device rotation, on components turned and
// mirrored: its sheet direction and the placement it is drawn with.
TEST_F(DEVICEDEF_TEST, DirectionsAndDrawingPlacements)
{
  SYMBOLDEF* sym = pin_symbol("$PINX");
  struct CASE {
    int pin_rotation;
    PLACEMENT component;
    int device_direction;
    int sheet_direction;
    unsigned mirror;
    int rotation;
  };
  // Directions run counterclockwise in tenths of a degree from up at 0, so left is 900. An
  // unturned pin points left, hence device direction is rotation plus 900, wrapped at 3600: 2700
  // gives 0. Component mirror 1 swaps left and right, mirror 2 swaps up and down.
  const CASE cases[] = {
      {0, {{0, 0}, 0, 0}, 900, 900, 0, 0},          {0, {{0, 0}, 900, 0}, 900, 1800, 0, 900},
      {0, {{0, 0}, -900, 0}, 900, 0, 2, 2700},      {0, {{0, 0}, 0, 1}, 900, 2700, 1, 0},
      {0, {{0, 0}, 0, 2}, 900, 900, 0, 0},          {1800, {{0, 0}, 0, 0}, 2700, 2700, 0, 0},
      {1800, {{0, 0}, 0, 1}, 2700, 900, 1, 0},      {2700, {{0, 0}, 0, 0}, 0, 0, 0, 0},
      {2700, {{0, 0}, 0, 2}, 0, 1800, 2, 0},        {900, {{0, 0}, 1800, 0}, 1800, 0, 2, 0},
      {900, {{0, 0}, 2700, 0}, 1800, 900, 0, 2700},
  };
  for (const CASE& c : cases) {
    auto pin = pin_at(100, 0, c.pin_rotation, sym);
    EXPECT_EQ(pin->device_direction(), c.device_direction) << c.pin_rotation;
    EXPECT_EQ(pin->direction(c.component), c.sheet_direction) << c.pin_rotation << " " << c.component.rotation;
    // The drawing rotation carries the component's turn but not the pin's own: a pin at 1800 on an
    // unturned component expects 0. A half turn comes out as a mirror, and a mirror that leaves
    // the pin's direction alone is dropped, as for a left pin under mirror 2.
    PLACEMENT p = pin->draw_placement(c.component);
    EXPECT_EQ(p.mirror, c.mirror) << c.pin_rotation << " " << c.component.rotation << "/" << c.component.mirror;
    EXPECT_EQ(p.rotation, c.rotation) << c.pin_rotation << " " << c.component.rotation << "/" << c.component.mirror;
    EXPECT_EQ(p.origin, pin->origin_point(c.component));
  }
  // The node point follows the drawing placement: on the component's side of the turn.
  auto pin = pin_at(100, 0, 0, sym);
  // The pin sits 100 thou right of the origin and its node 100 thou back to the left, so the two
  // cancel however the component is turned. If the offset were not turned or mirrored with the
  // pin, the node would miss the component's origin.
  EXPECT_EQ(pin->node_point(PLACEMENT_IDENTITY), (IPOINT{0, 0}));
  EXPECT_EQ(pin->node_point(PLACEMENT{{0, 0}, 900, 0}), (IPOINT{0, 0}));
  EXPECT_EQ(pin->node_point(PLACEMENT{{1000, 0}, 0, 1}), (IPOINT{1000, 0}));
}

TEST_F(DEVICEDEF_TEST, DefaultLabelPositions)
{
  SYMBOLDEF* sym = pin_symbol("$PINS", false);
  const std::int32_t e = global_tstyles().find("COMPONENT ID")->style.height;
  const std::int32_t f = global_tstyles().find("COMPONENT VALUE")->style.height;
  // Pins with their nodes at 100 thou beyond a box of 200 x 200 thou: (-300..300) each way at most.
  struct CASE {
    const char* sides;  // L R T B
    IPOINT reference;
    unsigned reference_mirror;
    IPOINT value;
    unsigned value_mirror;
  };
  const std::int32_t B = 100 * THOU;  // half the body
  const std::int32_t P = 200 * THOU;  // out to a node
  // Labels go where no pins are: above with pins below, below with pins above, to the right when
  // only that side is free, and past the right-hand corners when all four are taken. Stacked
  // labels are one text height apart, so with "B" the reference sits e above the value.
  const CASE cases[] = {
      {"LR", {-P, B}, 0, {-P, -B}, 2},
      {"B", {-B, B + f + e}, 2, {-B, B + f}, 2},
      {"T", {-B, -B}, 2, {-B, -B - e}, 2},
      {"TBL", {B + 127000, P}, 2, {B + 127000, P - e}, 2},
      {"TBLR", {P + 10, P + 254000}, 0, {P + 10, -P - 254000}, 2},
  };
  for (const CASE& c : cases) {
    DEVICEDEF d("D");
    d.symbol = std::make_unique<SYMBOLDEF>("D");
    // A single diagonal is enough, since only its bounds matter: a square of 200 x 200 thou.
    d.symbol->add(new GFXLINE(SEGMENT{IPOINT{-B, -B}, IPOINT{B, B}}, nullptr));
    // Each letter puts a pin on the middle of its side, turned to point outward. T uses 2700,
    // which is direction 0, so its node lands at y = 200 thou.
    for (const char* s = c.sides; *s; ++s) {
      if (*s == 'L') d.pins.push_back(pin_at(-100, 0, 0, sym));
      if (*s == 'R') d.pins.push_back(pin_at(100, 0, 1800, sym));
      if (*s == 'T') d.pins.push_back(pin_at(0, 100, 2700, sym));
      if (*s == 'B') d.pins.push_back(pin_at(0, -100, 900, sym));
    }
    // This pin points up, so if it counted it would add a top side to cases such as "LR" that have
    // none.
    d.pins.push_back(pin_at(0, 0, 2700, sym));
    d.pins.back()->flags &= ~PIN_DRAWN;  // a hidden pin never counts
    PLACEMENT ref, val;
    d.place_labels(PLACEMENT_IDENTITY, ref, val);
    EXPECT_EQ(ref.origin, c.reference) << c.sides;
    EXPECT_EQ(ref.mirror, c.reference_mirror) << c.sides;
    EXPECT_EQ(val.origin, c.value) << c.sides;
    EXPECT_EQ(val.mirror, c.value_mirror) << c.sides;
  }
}

TEST_F(DEVICEDEF_TEST, MissingPinSymbolsAlertOnceAndFallBack)
{
  std::uint8_t record[64] = {0x00, 0x0E};
  std::memcpy(record + 20, "P", 1);
  std::memcpy(record + 44, "$PINGONE", 8);
  PINDESC a, b;
  a.read(record, true);
  EXPECT_EQ(a.symbol, nullptr) << "no $PINDEFAULT either: no symbol";
  EXPECT_EQ(a.node_point(PLACEMENT{{5, 6}, 0, 0}), (IPOINT{5, 6})) << "the node is the origin";
  IBOX box = IBOX_EMPTY;
  a.extent(box, PLACEMENT_IDENTITY, nullptr);
  EXPECT_EQ(box, IBOX::raw(0, 0, 0, 0));
  // The same missing name again must not alert, because reported names are remembered until the
  // device cache is cleared.
  b.read(record, true);
  ASSERT_EQ(alerts, std::vector<std::string>{"Pin type $PINGONE used but not in library"}) << "once per name";
  SYMBOLDEF* fallback = pin_symbol("$PINDEFAULT");
  device_cache().clear();
  PINDESC c;
  c.read(record, true);
  EXPECT_EQ(c.symbol, fallback);
  EXPECT_EQ(alerts.size(), 2u) << "clearing the caches lets the alert come again";
}

TEST_F(DEVICEDEF_TEST, PinFlagsFollowTheSymbolsMarkers)
{
  SYMBOLDEF* plain = pin_symbol("$PLAIN", false);
  SYMBOLDEF* full = pin_symbol("$FULL", true);
  SYMBOLDEF* bus = pin_symbol("$BUS", true, true);
  PINDESC pin;
  EXPECT_EQ(pin.flags, 0x0E00u);
  pin.set_symbol(nullptr);
  EXPECT_EQ(pin.symbol, nullptr);
  pin.set_symbol(bus);
  EXPECT_EQ(pin.flags, 0x0F00u);
  pin.set_symbol(plain);
  EXPECT_EQ(pin.flags, 0x0200u);
  // The name and number bits, 0x0C00, can only be cleared by set_symbol, so a symbol with both
  // markers does not bring them back. The bus bit, 0x0100, follows the symbol both ways: it came
  // with "$BUS" and went with "$PLAIN".
  pin.set_symbol(full);
  EXPECT_EQ(pin.flags, 0x0200u) << "a symbol without the markers turns the bits off for good";
}

TEST_F(DEVICEDEF_TEST, BuiltFromObjectsAboutAnOrigin)
{
  SYMBOLDEF* sym = pin_symbol("$PINX");
  GFXOBJLIST objects;
  objects.insert(new GFXLINE(SEGMENT{IPOINT{1000, 2000}, IPOINT{3000, 2000}}, nullptr));
  std::vector<std::unique_ptr<PINDESC>> pins;
  pins.push_back(pin_at(0, 0, 0, sym));
  pins[0]->placement.origin = IPOINT{1000, 2000};
  PROPTEXT text("*COMPONENT\nVALUE=1\n");
  DEVICEDEF d("MADE", PLACEMENT{IPOINT{1000, 2000}, 0, 0}, objects, std::move(pins), text);
  EXPECT_EQ(objects.count, 0) << "the objects are taken over";
  ASSERT_EQ(d.symbol->count(), 1);
  IBOX body;
  d.symbol->bounds(body);
  // The line from x 1000 to 3000 moves to 0 to 2000. The sum of the edges is checked because it
  // stays 2000 even if the bounds are widened equally on both sides.
  EXPECT_EQ(body.x1 + body.x2, 2000) << "the body is in the device's own frame";
  EXPECT_EQ(d.pins[0]->placement.origin, (IPOINT{0, 0}));
  EXPECT_STREQ(d.properties.text(), "*COMPONENT\nVALUE=1\n");
}

TEST_F(DEVICEDEF_TEST, StarredPinIsNotDrawnButCountsInTheExtent)
{
  SYMBOLDEF* sym = pin_symbol("$PINX");
  DEVICEDEF d("D");
  d.pins.push_back(pin_at(0, 0, 0, sym));
  std::strcpy(d.pins[0]->number, "*");
  IBOX box;
  d.extent(box, false, PLACEMENT_IDENTITY, nullptr);
  EXPECT_LE(box.x1, -100 * THOU);
  IBOX nodes;
  // With true only the node points count, so a single pin gives a box of no size at its node, 100
  // thou left of the origin. With false, above, the pin's drawing is taken in as well.
  d.extent(nodes, true, PLACEMENT_IDENTITY, nullptr);
  EXPECT_EQ(nodes, IBOX::raw(-100 * THOU, 0, -100 * THOU, 0));
  EXPECT_STREQ(d.pin_name_of("*"), "");
  EXPECT_EQ(d.pin_number_of("nothing"), nullptr);
}

}  // namespace
