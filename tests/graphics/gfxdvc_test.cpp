/*
 * Checks the arithmetic and the call flow of the drawing base on recording devices, so each result
 * can be worked out by hand without a screen. The Transform tests set up resolution, scale, origin
 * or aspect and follow points, sizes and boxes into device units and back. The WorldDrawing tests
 * call the world-level functions and look at what arrives at the overridden device operations, by
 * then in device coordinates. RECDVC supplies a list of primitive calls, and CAPTUREDVC adds lists
 * for texts, curves and polylines. Where a test sets both, set_resolution comes before set_scale,
 * which combines the base rotation and y direction with the view's own rotation and mirror.
 */
#include "graphics/gfxdvc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/gstyle.h"
#include "graphics/pathdata.h"
#include "graphics/tstyle.h"
#include "tests/graphics/test_devices.h"
#include "tests/graphics/test_styles.h"
#include "tests/support/geometry_print.h"

namespace {

IPOINT to_device(GFXDVC& d, int32_t x, int32_t y)
{
  IPOINT p;
  d.point_to_device(p, x, y);
  return p;
}

IPOINT to_world(GFXDVC& d, IPOINT p)
{
  IPOINT w;
  d.device_to_world(w, p.x, p.y);
  return w;
}

// Keeps what the world-level functions hand to the device operations.
class CAPTUREDVC : public RECDVC {
 public:
  using RECDVC::RECDVC;
  // One text() call as the device receives it. The anchor is already in device units, while the
  // rotation and mirror are still those before the view's own turn and mirror are applied.
  struct TEXTCALL {
    IPOINT anchor;
    int16_t rotation;
    uint16_t mirror;
    std::string chars;
    std::string bars;  // '^' under a barred character, '.' elsewhere; empty for none
    int32_t pen_width;
  };
  std::vector<TEXTCALL> texts;
  std::vector<std::vector<IPOINT>> polylines;
  std::vector<std::vector<IPOINT>> beziers;
  std::vector<ARCRECORD> arcs;
  std::vector<ARCRECORD> ellipses;
  int offsets = 0;

  void text(const IPOINT& anchor, int16_t rot, uint16_t mirror, const char* chars, const uint8_t* overbars,
            const TSTYLE&, int32_t pen_width, int32_t) override
  {
    TEXTCALL t{anchor, rot, mirror, chars, "", pen_width};
    // A null bar pointer leaves bars empty, so a text without any bar compares equal to "" and not
    // to a row of dots.
    if (overbars)
      for (size_t i = 0; chars[i]; ++i) t.bars += (overbars[i] & 0x80) ? '^' : '.';
    texts.push_back(t);
  }
  void text_offset(const TSTYLE& style, int32_t flags, const char* chars, IPOINT& out) override
  {
    ++offsets;
    // Passed on to the base so that draw_text still gets a real offset for its anchor; the
    // override only adds the count.
    GFXDVC::text_offset(style, flags, chars, out);
  }
  // The points are copied into the list, so the checks do not depend on the caller's buffer after
  // the call.
  void polyline(const IPOINT* p, int32_t n, const GSTYLE&, int32_t) override { polylines.emplace_back(p, p + n); }
  void bezier(const IPOINT p[4], const GSTYLE&, int32_t) override { beziers.emplace_back(p, p + 4); }
  void arc(const ARCRECORD& r, const GSTYLE&, int32_t) override { arcs.push_back(r); }
  void ellipse(const ARCRECORD& r, const GSTYLE&, int32_t) override { ellipses.push_back(r); }
};

}  // namespace

TEST(Transform, NewDeviceIsTheIdentity)
{
  RECDVC d(true, 96);
  EXPECT_EQ(d.scale_x, 96);
  EXPECT_EQ(d.divisor, 96);
  // Scale 96 over divisor 96 is 1. The y axis is not reversed yet although the next test builds
  // its device with the same arguments: the reversal comes with set_scale.
  EXPECT_EQ(to_device(d, 12345, -678), (IPOINT{12345, -678}));
  EXPECT_EQ(d.colour_mask, 0xFFFFFFu);
  EXPECT_EQ(d.background_colour, -1);
  EXPECT_EQ(d.pen_step_x, 1);
}

TEST(Transform, YDownDeviceReversesTheYAxis)
{
  RECDVC d(true, 96);
  d.set_scale(1, 1, 1, 0, 0);
  EXPECT_EQ(d.scale_x, 96);
  EXPECT_EQ(d.scale_y, -96);
  EXPECT_EQ(to_device(d, 0, 1), (IPOINT{0, -1}));
  EXPECT_EQ(to_device(d, 1, 0), (IPOINT{1, 0}));
}

TEST(Transform, SetScaleAxisCases)
{
  // Rotations are in tenths of a degree, and the base rotation is taken off the view's. The mirror
  // acts first, then the turn, then the y-down flip: mirror x on a quarter turn sends (1, 0) to
  // (-1, 0) and then to (0, -1).
  struct CASE {
    const char* name;
    int16_t rotation, base, y_up, mirror;
    int16_t swapped;
    IPOINT step_x;  // device move of one world step along +x (scale 1)
    IPOINT step_y;  // and along +y
  };
  const CASE cases[] = {
      {"upright y-up", 0, 0, 1, 0, 0, {1, 0}, {0, 1}},
      {"upright y-down", 0, 0, 0, 0, 0, {1, 0}, {0, -1}},
      {"half turn y-up", 1800, 0, 1, 0, 0, {-1, 0}, {0, -1}},
      {"half turn y-down", 1800, 0, 0, 0, 0, {-1, 0}, {0, 1}},
      {"quarter turn y-up", 900, 0, 1, 0, 1, {0, 1}, {-1, 0}},
      {"quarter turn y-down", 900, 0, 0, 0, 1, {0, -1}, {-1, 0}},
      {"three quarters y-up", 2700, 0, 1, 0, 1, {0, -1}, {1, 0}},
      {"negative quarter as three quarters", -900, 0, 1, 0, 1, {0, -1}, {1, 0}},
      {"base rotation cancels", 900, 900, 1, 0, 0, {1, 0}, {0, 1}},
      {"mirror x", 0, 0, 1, 1, 0, {-1, 0}, {0, 1}},
      {"mirror y", 0, 0, 1, 2, 0, {1, 0}, {0, -1}},
      {"mirror x on a quarter turn", 900, 0, 1, 1, 1, {0, -1}, {-1, 0}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    RECDVC d;
    d.set_resolution(1, 1, c.base, c.y_up, 0);
    d.set_scale(1, 1, 1, c.rotation, c.mirror);
    EXPECT_EQ(d.axes_swapped, c.swapped);
    EXPECT_EQ(to_device(d, 1, 0), c.step_x);
    EXPECT_EQ(to_device(d, 0, 1), c.step_y);
    // The scales may be negative, but the magnitudes carry no sign.
    EXPECT_EQ(d.magnitude_x, 1);
    EXPECT_EQ(d.magnitude_y, 1);
  }
}

TEST(Transform, QuarterTurnMovesOnlyDeviceY)
{
  RECDVC d(true, 96);
  d.set_scale(1, 1, 1, 900, 0);
  d.set_origin(500, 700);
  IPOINT a = to_device(d, 500, 700), b = to_device(d, 510, 700);
  EXPECT_EQ(a.x, b.x);
  EXPECT_NE(a.y, b.y);
}

TEST(Transform, ViewPlacementFollowsRotationMirrorAndFlip)
{
  RECDVC d;
  d.set_resolution(1, 1, 0, 1, 0);
  d.set_scale(1, 1, 1, 900, 1);
  // Mirror x negates the identity's rotation (still 0), then the quarter turn.
  EXPECT_EQ(d.view_placement.rotation, 900);
  EXPECT_EQ(d.view_placement.mirror, 1);
  d.set_resolution(1, 1, 0, 0, 0);
  d.set_scale(1, 1, 1, 900, 0);
  // The y-down flip adds mirror 2 and reverses the rotation's sense.
  EXPECT_EQ(d.view_placement.rotation, -900);
  EXPECT_EQ(d.view_placement.mirror, 2);
}

TEST(Transform, ConversionsTruncateTowardZero)
{
  RECDVC d;
  d.set_resolution(1, 1, 0, 1, 0);
  d.set_scale(7, 7, 10, 0, 0);  // 0.7 device units per world unit
  // -0.7 becomes 0 and -1.4 becomes -1, where rounding down would give -1 and -2. A shape
  // therefore keeps the same size on both sides of the origin.
  EXPECT_EQ(to_device(d, -1, 1), (IPOINT{0, 0}));
  EXPECT_EQ(to_device(d, -2, 2), (IPOINT{-1, 1}));
  EXPECT_EQ(to_device(d, -3, 3), (IPOINT{-2, 2}));

  // The product comes before the division: (1 / 49) * 49 is just below 1
  // in floating point and would truncate to 0.
  RECDVC p(true, 1);
  p.set_resolution(1, 1, 0, 1, 0);
  p.set_scale(1, 1, 1, 0, 0);
  p.divisor = 49;
  EXPECT_EQ(to_device(p, 49, 98), (IPOINT{1, 2}));
  IPOINT size;
  p.size_to_device(size, 49, -49);
  // A size keeps its sign and takes no part of the origin.
  EXPECT_EQ(size, (IPOINT{1, -1}));
}

TEST(Transform, AspectIsAppliedAfterTheScaleIsTruncated)
{
  RECDVC d;
  d.set_resolution(1, 1, 0, 1, 0);
  d.set_scale(1, 1, 2, 0, 0);  // 0.5
  d.set_aspect(1.5f, 1.0f);
  // trunc(trunc(3 * 0.5) * 1.5) = 1, where one rounding would give 2.
  EXPECT_EQ(to_device(d, 3, 0).x, 1);
  EXPECT_EQ(d.aspect_on, 1);
}

TEST(Transform, AspectFactorsExchangeOnTurnedBase)
{
  RECDVC d;
  d.set_resolution(1, 1, 900, 1, 0);
  d.set_aspect(2.0f, 3.0f);
  // With the base turned by 900 the device's axes are exchanged, so the factor given for x is
  // stored for y and the other way round.
  EXPECT_EQ(d.aspect_x, 3.0f);
  EXPECT_EQ(d.aspect_y, 2.0f);
  d.set_aspect(1.0f, 1.0f);
  // Factors of 1 and 1 switch the compensation off altogether.
  EXPECT_EQ(d.aspect_on, 0);
}

TEST(Transform, DeviceToWorldInvertsPointToDevice)
{
  struct CASE {
    const char* name;
    int16_t rotation;
    float ax, ay;
  };
  const CASE cases[] = {{"plain", 0, 1, 1},
                        {"swapped", 900, 1, 1},
                        {"aspect", 0, 1.25f, 0.8f},
                        {"swapped with aspect", 2700, 0.9f, 1.1f}};
  const IPOINT points[] = {{0, 0}, {254000, -127000}, {-2540000, 3000000}, {17, -33333}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    RECDVC d(true, 600);
    d.set_scale(1, 1, 1, c.rotation, 0);
    // At 600 over 2540000 one device unit is 2540000 / 600 = 4233.3 world units, so a round trip
    // cannot return the exact point.
    d.divisor = 2540000;
    d.set_device_size(5000, 4000);
    d.set_origin(100000, 200000);
    d.set_aspect(c.ax, c.ay);
    for (const IPOINT& p : points) {
      IPOINT back = to_world(d, to_device(d, p.x, p.y));
      // One device unit is about 4233 world units, and both ways truncate.
      EXPECT_LE(std::abs(back.x - p.x), 2 * 4234 * 2) << p.x;
      EXPECT_LE(std::abs(back.y - p.y), 2 * 4234 * 2) << p.y;
    }
  }
}

TEST(Transform, PenStepsCoverOnePenStroke)
{
  RECDVC d(true, 600);
  // Set before set_scale, which works out the steps from it: 25400 * 600 / 2540000 = 6.
  d.pen_size = 25400;
  d.set_scale(1, 1, 1, 0, 0);
  EXPECT_EQ(d.pen_step_x, 6);
  EXPECT_EQ(d.pen_step_y, 6);
  RECDVC s(true, 96);
  s.pen_size = 25400;  // 0.96 units: at least 1
  s.set_scale(1, 1, 1, 0, 0);
  EXPECT_EQ(s.pen_step_y, 1);
}

TEST(Transform, DeviceSizeCentredAndPlain)
{
  RECDVC d;
  d.centred = 1;
  d.set_device_size(101, 51);
  // The low end is half the size, truncated and negated, and the high end is the low end plus the
  // full size: -50 and -50 + 101 = 51. An odd size thus loses nothing.
  EXPECT_EQ(d.device_area, IBOX::raw(-50, -25, 51, 26));
  EXPECT_EQ(d.device_origin, (IPOINT{0, 0}));
  d.centred = 0;
  d.set_device_size(101, 51);
  EXPECT_EQ(d.device_area, IBOX::raw(0, 0, 101, 51));
  EXPECT_EQ(d.device_origin, (IPOINT{50, 25}));
}

TEST(Transform, BeginPageShowsTheBoxCentred)
{
  RECDVC d(true, 100);
  d.set_resolution(100, 100, 0, 1, 0);
  d.set_scale(1, 1, 1, 0, 0);
  d.divisor = 1000;  // 10 world units per device unit
  d.begin_page(IBOX(1000, 2000, 3000, 6000), IPOINT{});
  // The origin is the middle of the page box, and the device area is the box's size over 10, so
  // 2000 by 4000 becomes 200 by 400. The corner x 1000 then maps to (1000 - 2000) / 10 + 100 = 0.
  EXPECT_EQ(d.origin, (IPOINT{2000, 4000}));
  EXPECT_EQ(d.device_area, IBOX::raw(0, 0, 200, 400));
  EXPECT_EQ(to_device(d, 1000, 2000), (IPOINT{0, 0}));
  EXPECT_EQ(to_device(d, 3000, 6000), (IPOINT{200, 400}));
  IBOX seen;
  d.visible_box(seen);
  EXPECT_EQ(seen, IBOX::raw(1000, 2000, 3000, 6000));
}

TEST(Transform, EmptyPageShowsTheWholePlane)
{
  RECDVC d;
  d.begin_page(IBOX_EMPTY, IPOINT{5, 6});
  EXPECT_TRUE(d.device_area.is_empty());
  // With an empty box there is no middle to take, so the origin comes from the second argument.
  EXPECT_EQ(d.origin, (IPOINT{5, 6}));
  IBOX seen;
  d.visible_box(seen);
  EXPECT_EQ(seen, IBOX::raw(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
}

TEST(Transform, ZoomAboutAndRestoreView)
{
  RECDVC d(true, 100);
  d.set_origin(1000, 2000);
  double got = 0;
  d.zoom_about(400, 800, 50, 0, &got);  // limit 0: the divisor is taken as given
  EXPECT_EQ(got, 50);
  EXPECT_EQ(d.divisor, 50);
  EXPECT_EQ(d.origin, (IPOINT{300, 600}));  // (1000 - 400) * 50 / 100
  d.zoom_about(0, 0, 50, 10, &got);         // magnitude 100 > limit 10
  // The magnitude 100 is ten times the limit 10, so the divisor asked for is raised by the same
  // factor: 50 * 100 / 10 = 500.
  EXPECT_EQ(got, 500);
  // One call undoes both zooms: the view kept is the one from before the first.
  d.restore_view();
  EXPECT_EQ(d.origin, (IPOINT{1000, 2000}));
  EXPECT_EQ(d.divisor, 100);
}

TEST(Transform, PanMarksTheOriginDirty)
{
  RECDVC d(true, 1);
  d.set_device_size(100, 100);
  IPOINT centre;
  d.pan(centre, 10, -20);
  // The device origin starts in the middle at (50, 50) and moves against the pan: 50 - 10 = 40 and
  // 50 + 20 = 70. The world origin is left alone, which is what the dirty mark records.
  EXPECT_EQ(d.device_origin, (IPOINT{40, 70}));
  EXPECT_EQ(d.origin_dirty, 1);
  EXPECT_EQ(centre, (IPOINT{10, -20}));
  // Setting the origin to the centre that pan returned settles the pan: the device origin goes
  // back to the middle and the mark is cleared.
  d.set_origin(10, -20);
  EXPECT_EQ(d.device_origin, (IPOINT{50, 50}));
  EXPECT_EQ(d.origin_dirty, 0);
}

TEST(Transform, LegibilityNeedsFourUnitsBothWays)
{
  RECDVC d(true, 10);
  d.divisor = 100;  // 0.1 device units per world unit
  // 40 * 0.1 is exactly 4 and passes; 39 * 0.1 is 3.9 and fails, however large the other side is.
  EXPECT_TRUE(d.is_legible(0, 40, 40));
  EXPECT_FALSE(d.is_legible(0, 39, 400));
  EXPECT_FALSE(d.is_legible(0, 400, 39));
}

TEST(WorldDrawing, FlagsMinusOneDrawNothing)
{
  CAPTUREDVC d;
  GSTYLE s = pen();
  TSTYLE t = text_style();
  const IPOINT pts[] = {{0, 0}, {5, 5}};
  d.draw_line(0, 0, 10, 10, s, DRAW_NOTHING);
  d.draw_box(0, 0, 10, 10, s, DRAW_NOTHING);
  d.draw_circle(0, 0, 10, s, DRAW_NOTHING);
  d.draw_arc(0, 0, 10, 0, 0, 10, 10, 10, s, DRAW_NOTHING);
  d.draw_polyline(pts, 2, s, DRAW_NOTHING);
  d.draw_polygon(pts, 2, s, DRAW_NOTHING);
  d.draw_text(PLACEMENT{}, 0, "AB", t, -1, DRAW_NOTHING);
  // CAPTUREDVC takes polylines, texts and arcs into its own lists, so an empty calls list alone
  // would not prove that nothing was drawn.
  EXPECT_TRUE(d.calls.empty());
  EXPECT_TRUE(d.polylines.empty());
  EXPECT_TRUE(d.texts.empty());
  EXPECT_TRUE(d.arcs.empty());
}

TEST(WorldDrawing, DollarBars)
{
  struct CASE {
    const char* text;
    const char* chars;
    const char* bars;
  };
  // A single '$' switches the bar on or off and is itself dropped: in "A$BC$D" the first opens it
  // at B and the second closes it before D.
  const CASE cases[] = {
      {"A$BC$D", "ABCD", ".^^."},
      {"A$$B", "A$B", ""},  // a doubled '$' is one '$' and no bar
      {"$ab$c", "abc", "^^."},
      {"x$yz", "xyz", ".^^"},  // a bar left open runs to the end
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    CAPTUREDVC d;
    d.draw_text(PLACEMENT{}, TEXT_DOLLAR_BARS, c.text, text_style(), -1, 0);
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].chars, c.chars);
    EXPECT_EQ(d.texts[0].bars, c.bars);
    IBOX box;
    GFXDVC::text_box(box, text_style(), TEXT_DOLLAR_BARS, c.text);
    EXPECT_EQ(box.x2 - box.x1, int32_t(std::strlen(c.chars)) * 800) << "the box holds the characters drawn";
  }
}

TEST(WorldDrawing, BitSevenBars)
{
  CAPTUREDVC d;
  // 0xC2 is 'B', 0x42, with bit 7 set. The bit moves into the bars and the character is drawn
  // without it.
  const char text[] = {'A', char(0xC2), 'C', 0};
  d.draw_text(PLACEMENT{}, TEXT_BIT7_BARS, text, text_style(), -1, 0);
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_EQ(d.texts[0].chars, "ABC");
  EXPECT_EQ(d.texts[0].bars, ".^.");
  IBOX box;
  // With both flags given, bit 7 wins and '$' is an ordinary character, so all four count at 800
  // each.
  GFXDVC::text_box(box, text_style(), TEXT_BIT7_BARS | TEXT_DOLLAR_BARS, "A$$B");
  EXPECT_EQ(box.x2 - box.x1, 4 * 800) << "bit-7 bars leave every '$'";
}

TEST(WorldDrawing, LongTextsAreNotCut)
{
  CAPTUREDVC d;
  std::string text(2000, 'W');
  text[1500] = '$';
  d.draw_text(PLACEMENT{}, TEXT_DOLLAR_BARS, text.c_str(), text_style(), -1, 0);
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_EQ(d.texts[0].chars.size(), 1999u);
  // The '$' at 1500 is dropped, so the character behind it moves to index 1500 and is the first
  // barred one. The bar is never closed and runs to the end.
  EXPECT_EQ(d.texts[0].bars.substr(1498, 3), "..^");
  IBOX box;
  GFXDVC::text_box(box, text_style(), 0, text.c_str());
  // Without the bar flag the '$' is counted too, giving 2000 characters and not 1999.
  EXPECT_EQ(box, IBOX::raw(0, 0, 2000 * 800, 1000));
}

TEST(WorldDrawing, TextPenWidthAndInvisibleStyle)
{
  CAPTUREDVC d;
  TSTYLE t = text_style(2540000, 2000000);
  d.draw_text(PLACEMENT{}, 0, "A", t, -1, 0);
  ASSERT_EQ(d.texts.size(), 1u);
  // A pen width of -1 asks for one derived from the style, here a tenth of the height 2540000.
  EXPECT_EQ(d.texts[0].pen_width, 254000);
  t.flags &= ~TS_VISIBLE;
  d.draw_text(PLACEMENT{}, 0, "A", t, -1, 0);
  EXPECT_EQ(d.texts.size(), 1u);
  EXPECT_EQ(d.offsets, 1);  // nothing measured for the invisible text
}

TEST(WorldDrawing, TextAnchorFollowsJustificationAndPlacement)
{
  CAPTUREDVC d;
  PLACEMENT at{{10000, 20000}, 900, 0};
  // Right and top justified: the offset (-1600, -1000) turned a quarter.
  d.draw_text(at, TEXT_RIGHT | TEXT_TOP, "AB", text_style(), -1, 0);
  ASSERT_EQ(d.texts.size(), 1u);
  // A quarter turn takes (x, y) to (-y, x), so (-1600, -1000) becomes (1000, -1600), which is
  // added to the origin (10000, 20000).
  EXPECT_EQ(d.texts[0].anchor, (IPOINT{11000, 18400}));
  EXPECT_EQ(d.texts[0].rotation, 900);
}

TEST(WorldDrawing, ReadableTextUndoesTheViewMirror)
{
  CAPTUREDVC d;
  d.set_resolution(1, 1, 0, 1, 0);
  d.set_scale(1, 1, 1, 0, 1);  // mirrored in x
  d.readable_text = 1;
  d.draw_text(PLACEMENT{}, 0, "AB", text_style(), -1, 0);
  ASSERT_EQ(d.texts.size(), 1u);
  // The glyphs are mirrored back, and the text is right-justified so that it
  // covers the same device cells as the mirrored text would.
  EXPECT_EQ(d.texts[0].mirror, 1);
  // Two characters of 800 cover world x 0 to 1600, which the mirrored view puts at device -1600 to
  // 0; the anchor is the left end of that range.
  EXPECT_EQ(d.texts[0].anchor, (IPOINT{-1600, 0}));
}

TEST(WorldDrawing, TextBoxJustification)
{
  struct CASE {
    int32_t flags;
    IBOX box;
  };
  // Three characters of 800 by 1000. Bit 1 moves the box left by its width and 2 by half of it; 4
  // moves it down by its height and 8 by half of that. All four bits together give a box without
  // extent instead of the sum of the shifts.
  const CASE cases[] = {
      {0x0, IBOX::raw(0, 0, 2400, 1000)},  {0x1, IBOX::raw(-2400, 0, 0, 1000)},  {0x2, IBOX::raw(-1200, 0, 1200, 1000)},
      {0x4, IBOX::raw(0, -1000, 2400, 0)}, {0x8, IBOX::raw(0, -500, 2400, 500)}, {0xF, IBOX::raw(0, 0, 0, 0)},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.flags);
    IBOX box;
    GFXDVC::text_box(box, text_style(), c.flags, "ABC");
    EXPECT_EQ(box, c.box);
  }
}

TEST(WorldDrawing, OpenPathWalksItsRuns)
{
  PATHDATA p;
  p.append_point({0, 0});
  p.append_point({10, 0});
  p.append_point({10, 10});
  p.append_point({0, 10});
  p.append_bezier(BEZIERPTS{{0, 10}, {-5, 15}, {-5, 20}, {0, 25}});
  // Joins the three line segments into one entry with a run of 3; the expected single polyline
  // depends on it.
  p.merge_runs();
  ASSERT_EQ(p.entry(1).kind, PATH_LINE);
  ASSERT_EQ(p.entry(1).run, 3);
  CAPTUREDVC d;
  d.draw_path(p, pen(), 0);
  ASSERT_EQ(d.polylines.size(), 1u);
  // A run of 3 segments needs 4 points, the start point included. The curve in turn starts at the
  // run's last point, (0, 10).
  EXPECT_EQ(d.polylines[0].size(), 4u);
  ASSERT_EQ(d.beziers.size(), 1u);
  EXPECT_EQ(d.beziers[0], (std::vector<IPOINT>{{0, 10}, {-5, 15}, {-5, 20}, {0, 25}}));
}

TEST(WorldDrawing, ClosedPathIsStrokedAndFilledAsOne)
{
  PATHDATA p;
  // The last corner repeats the first, and that alone makes the path closed; close() is not
  // called.
  const IPOINT corners[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  for (const IPOINT& c : corners) p.append_point(c);
  RECDVC d;
  GSTYLE s;
  s.init_fill(0, 0x00FF00, 0x0000FF);
  d.draw_path(p, s, 0);
  // Four edges, then rows 0..4 filled in the pen colour.
  EXPECT_EQ(d.of(PRIM::WIDE).size(), 4u);
  std::vector<PRIMCALL> rows = d.of(PRIM::LINE);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], line_call({0, 0}, {4, 0}, 0x00FF00));
  EXPECT_EQ(rows[4], line_call({0, 4}, {4, 4}, 0x00FF00));
}

TEST(WorldDrawing, ArcRecordKeepsSignsAndCompensation)
{
  CAPTUREDVC d;
  d.set_resolution(1, 1, 0, 0, 0);  // y down
  d.set_scale(1, 1, 1, 0, 0);
  d.draw_arc(100, 100, 110, 100, 100, 110, 10, 10, pen(), 0);
  ASSERT_EQ(d.arcs.size(), 1u);
  EXPECT_EQ(d.arcs[0].centre, (IPOINT{100, -100}));
  EXPECT_EQ(d.arcs[0].start, (IPOINT{110, -100}));
  EXPECT_EQ(d.arcs[0].end, (IPOINT{100, -110}));
  EXPECT_EQ(d.arcs[0].radius_x, 10);
  // The signs of the radii tell which quarter the arc is in. The end lies at a smaller device y
  // than the centre, so radius_y is negative.
  EXPECT_EQ(d.arcs[0].radius_y, -10);
  EXPECT_EQ(d.arcs[0].quadrant(), 3);
  // With compensation the ends land where point_to_device puts them.
  d.set_aspect(1.5f, 2.0f);
  d.draw_arc(100, 100, 110, 100, 100, 110, 10, 10, pen(), 0);
  ASSERT_EQ(d.arcs.size(), 2u);
  EXPECT_EQ(d.arcs[1].start, to_device(d, 110, 100));
  EXPECT_EQ(d.arcs[1].end, to_device(d, 100, 110));
  EXPECT_EQ(d.arcs[1].radius_x, 15);
  EXPECT_EQ(d.arcs[1].radius_y, -20);
  d.draw_circle(0, 0, 10, pen(), 0);
  ASSERT_EQ(d.ellipses.size(), 1u);
  // A whole ellipse has no quarter to name, so its radii come without signs even in this y-down
  // view: 10 * 1.5 and 10 * 2.
  EXPECT_EQ(d.ellipses[0].radius_x, 15);
  EXPECT_EQ(d.ellipses[0].radius_y, 20);
}

TEST(WorldDrawing, ColourMaskSparesTheBackground)
{
  RECDVC d;
  d.background_colour = 0xD0E0E0;
  d.colour_mask = 0;
  // Box bounds are inclusive, so a box from 0 to 0 is one pixel and gives one call.
  d.fill_box(0, 0, 0, 0, 0x3366FF);
  d.erase_box(IBOX(0, 0, 0, 0));
  ASSERT_EQ(d.calls.size(), 2u);
  EXPECT_EQ(d.calls[0].colour, 0);
  EXPECT_EQ(d.calls[1].colour, 0xD0E0E0);
  d.calls.clear();
  // A colour of -1 means no fill and must not reach the device as a colour.
  d.fill_box(0, 0, 1, 1, -1);
  d.fill_rotated_box(IBOX(0, 0, 1, 1), nullptr, -1);
  EXPECT_TRUE(d.calls.empty());
}

TEST(WorldDrawing, EraseFlagsBeatTheColourBit)
{
  RECDVC d;
  d.background_colour = 0xD0E0E0;
  // Erase has every flag bit, the pen colour bit among them, so it has to be recognised first;
  // otherwise its low bits would be taken for a colour.
  EXPECT_EQ(d.flag_colour(0x123456, DRAW_ERASE, DRAW_PEN_COLOUR), 0xD0E0E0);
  EXPECT_EQ(d.flag_colour(0x123456, DRAW_PEN_COLOUR | 0xABCDEF, DRAW_PEN_COLOUR), 0xABCDEF);
  // The low bits count as a colour only when the asked flag bit is set; without it the style's
  // colour stands.
  EXPECT_EQ(d.flag_colour(0x123456, 0x00ABCDEF, DRAW_PEN_COLOUR), 0x123456);
  d.colour_mask = 0;
  EXPECT_EQ(d.flag_colour(0x123456, DRAW_ERASE, DRAW_PEN_COLOUR), 0xD0E0E0);
  EXPECT_EQ(d.flag_colour(0x123456, 0, DRAW_PEN_COLOUR), 0);
}

TEST(WorldDrawing, RotatedBoxFillsByRowsOrAsAPolygon)
{
  RECDVC d;
  PLACEMENT quarter{{0, 0}, 900, 0};
  d.fill_rotated_box(IBOX(0, 0, 4, 2), &quarter, 0x11);
  // A quarter turn stays a box: rows 0..4 of x -2..0.
  std::vector<PRIMCALL> rows = d.of(PRIM::LINE);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], line_call({-2, 0}, {0, 0}, 0x11));
  d.calls.clear();
  PLACEMENT slant{{0, 0}, 450, 0};
  d.fill_rotated_box(IBOX(-10, -10, 10, 10), &slant, 0x22);
  rows = d.of(PRIM::LINE);
  // A diamond: one span per row, widest in the middle.
  ASSERT_FALSE(rows.empty());
  const PRIMCALL& mid = rows[rows.size() / 2];
  EXPECT_EQ(mid.segment.a.y, 0);
  EXPECT_EQ(mid.segment.a.x, -mid.segment.b.x);
  // The corner (10, 10) is 14.1 from the centre and turns onto an axis, so the middle row runs
  // from about -14 to 14; 13 leaves room for rounding.
  EXPECT_GE(mid.segment.b.x, 13);
}

TEST(Transform, OrientationComposesWithTheView)
{
  struct CASE {
    int16_t view_rotation, view_mirror, y_up;
    int16_t rotation;
    uint16_t mirror;
    int16_t out_rotation;
    uint16_t out_mirror;
  };
  const CASE cases[] = {
      {0, 0, 1, 900, 0, 900, 0},     // upright view: unchanged
      {0, 0, 0, 900, 0, -900, 2},    // y-down view: mirrored in y, turned the other way
      {900, 0, 1, 900, 0, 1800, 0},  // turned view adds its turn
  };
  for (const CASE& c : cases) {
    RECDVC d;
    d.set_resolution(1, 1, 0, c.y_up, 0);
    d.set_scale(1, 1, 1, c.view_rotation, c.view_mirror);
    int16_t rot = c.rotation;
    uint16_t mirror = c.mirror;
    d.orientation_to_device(&rot, &mirror);
    EXPECT_EQ(rot, c.out_rotation);
    EXPECT_EQ(mirror, c.out_mirror);
  }
}
