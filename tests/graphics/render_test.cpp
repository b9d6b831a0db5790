/*
 * Checks how stroke text, lines, arcs, curves and polygon fills break down into primitive line and
 * pixel calls. A recording device stands in for a real one: a test makes drawing calls on it and
 * compares what it collected, in drawing order, with an expected list, a count or bounds. Settings
 * that steer the result, such as the divisor, colour mask, background colour, pen step and device
 * area, are put on the device before the drawing call. The small helpers reduce recorded calls to
 * bare segments or to the spans of one row, so that the geometry can be compared by itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/arcstep.h"
#include "foundation/ptrarray.h"
#include "graphics/gfxdvc.h"
#include "graphics/gstyle.h"
#include "graphics/strokefont.h"
#include "graphics/tstyle.h"
#include "tests/graphics/test_devices.h"
#include "tests/graphics/test_styles.h"
#include "tests/support/geometry_print.h"

namespace {

// Drops kind, colour and pen size, so a comparison made through this covers only geometry and
// order. Tests that care about the rest look at the calls themselves.
std::vector<SEGMENT> segments(const std::vector<PRIMCALL>& calls)
{
  std::vector<SEGMENT> out;
  for (const PRIMCALL& c : calls) out.push_back(c.segment);
  return out;
}

SEGMENT seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return SEGMENT{{x1, y1}, {x2, y2}}; }

POLYGON poly(std::initializer_list<IPOINT> pts) { return POLYGON::from_points(pts.begin(), int32_t(pts.size())); }

// Spans per row, in the order they were drawn.
std::vector<SEGMENT> spans_of_row(const RECDVC& d, int32_t y)
{
  // Looks only at LINE calls and at the first end's y, which is enough for horizontal spans. Wide
  // spans and column fills can't be picked out this way.
  std::vector<SEGMENT> out;
  for (const PRIMCALL& c : d.of(PRIM::LINE))
    if (c.segment.a.y == y) out.push_back(c.segment);
  return out;
}

}  // namespace

TEST(StrokeFont, LetterAStrokes)
{
  RECDVC d;
  d.text({0, 0}, 0, 0, "A", nullptr, text_style(), 0, 0);
  EXPECT_EQ(segments(d.calls),
            (std::vector<SEGMENT>{seg(0, 200, 0, 600), seg(0, 600, 200, 800), seg(200, 800, 400, 800),
                                  seg(400, 800, 600, 600), seg(600, 600, 600, 200), seg(0, 400, 600, 400)}));
  // The text is drawn with a pen width of 0, and its strokes still go through the wide-line
  // primitive in the style's colour.
  for (const PRIMCALL& c : d.calls) {
    EXPECT_EQ(c.kind, PRIM::WIDE);
    EXPECT_EQ(c.colour, 0x0000FF);
  }
}

TEST(StrokeFont, LetterIStemAndDot)
{
  RECDVC d;
  d.text({0, 0}, 0, 0, "i", nullptr, text_style(), 0, 0);
  // The dot is a segment of no length at (300, 800). A primitive has to mark a point for it, or
  // the letter loses its dot.
  EXPECT_EQ(segments(d.calls), (std::vector<SEGMENT>{seg(300, 600, 300, 200), seg(300, 800, 300, 800)}));
}

TEST(StrokeFont, CellsAdvanceOnePerCharacter)
{
  RECDVC one, three;
  one.text({0, 0}, 0, 0, "A", nullptr, text_style(), 0, 0);
  three.text({0, 0}, 0, 0, "A A", nullptr, text_style(), 0, 0);
  // The equal count also keeps the index below in range. The second A is in the third cell, so its
  // strokes are moved by 2 * 800 = 1600.
  ASSERT_EQ(three.calls.size(), 2 * one.calls.size());  // the space draws nothing
  for (size_t i = 0; i < one.calls.size(); ++i) {
    SEGMENT s = one.calls[i].segment;
    s.a.x += 1600;
    s.b.x += 1600;
    EXPECT_EQ(three.calls[one.calls.size() + i].segment, s);
  }
}

TEST(StrokeFont, CodesWithoutGlyphsTakeTheirCell)
{
  RECDVC plain, odd;
  plain.text({0, 0}, 0, 0, "xA", nullptr, text_style(), 0, 0);
  // Where char is signed, 0xE9 is a negative value, so this also covers the step from character to
  // glyph code. Two cells without glyphs put the A in the third cell, one further than in "xA".
  const char text[] = {'\x01', char(0xE9), 'A', 0};
  odd.text({0, 0}, 0, 0, text, nullptr, text_style(), 0, 0);
  std::vector<SEGMENT> a = segments(plain.calls), b = segments(odd.calls);
  // Only the A's strokes, one cell further along.
  std::vector<SEGMENT> expect(a.end() - 6, a.end());
  for (SEGMENT& s : expect) {
    s.a.x += 800;
    s.b.x += 800;
  }
  EXPECT_EQ(b, expect);
  // Glyphs exist for codes 0x20 to 0x7F, and the lookup gives null on both sides of that range.
  EXPECT_EQ(stroke_glyph(0x1F), nullptr);
  EXPECT_EQ(stroke_glyph(0x80), nullptr);
  EXPECT_NE(stroke_glyph(0x7F), nullptr);
}

TEST(StrokeFont, IllegibleCellsBecomeOnePointEach)
{
  RECDVC d;
  d.text({5, 7}, 0, 0, "ABC", nullptr, text_style(3, 3), 0, 0);
  // With cells 3 units wide the points advance by the cell width from the start at x = 5: 5, 8,
  // 11. The height stays at 7.
  EXPECT_EQ(d.calls, (std::vector<PRIMCALL>{pixel_call({5, 7}, 0x0000FF), pixel_call({8, 7}, 0x0000FF),
                                            pixel_call({11, 7}, 0x0000FF)}));
  // Without a pixel callback the strokes are drawn however small.
  RECDVC nopixel(false);
  nopixel.text({0, 0}, 0, 0, "A", nullptr, text_style(3, 3), 0, 0);
  EXPECT_EQ(nopixel.of(PRIM::WIDE).size(), 6u);
}

TEST(StrokeFont, TurnedAndMirroredGlyphs)
{
  RECDVC d;
  // Angles are in tenths of a degree, so 900 is the quarter turn. The stem's top (300, 600) goes
  // to (-600, 300).
  d.text({0, 0}, 900, 0, "i", nullptr, text_style(), 0, 0);
  // A quarter turn: (x, y) becomes (-y, x).
  EXPECT_EQ(segments(d.calls), (std::vector<SEGMENT>{seg(-600, 300, -200, 300), seg(-800, 300, -800, 300)}));
  RECDVC m;
  // Mirroring negates x about the text's origin, so the glyph lies to the left of it: 300 becomes
  // -300 while y is kept.
  m.text({0, 0}, 0, 1, "i", nullptr, text_style(), 0, 0);
  EXPECT_EQ(segments(m.calls), (std::vector<SEGMENT>{seg(-300, 600, -300, 200), seg(-300, 800, -300, 800)}));
}

TEST(StrokeFont, PenAndColourFlags)
{
  RECDVC d(true, 10);
  d.divisor = 100;  // 0.1 device units per world unit
  d.colour_mask = 0x00FFFF;
  // The pen is 250 * 0.1 = 25 device units. The colour in the flags replaces the style's own and
  // then goes through the mask: 0xABCDEF & 0x00FFFF = 0x00CDEF.
  d.text({0, 0}, 0, 0, "i", nullptr, text_style(10000, 8000), 250, DRAW_PEN_COLOUR | 0xABCDEF);
  ASSERT_FALSE(d.calls.empty());
  EXPECT_EQ(d.calls[0].width, 25);
  EXPECT_EQ(d.calls[0].height, 25);
  EXPECT_EQ(d.calls[0].colour, 0x00CDEF);
}

TEST(StrokeFont, OverbarOverTheLastTwoCharacters)
{
  RECDVC d;
  // The top bit of a byte marks its character as barred. Neighbouring marked characters share one
  // bar, here from 2 * 800 = 1600 to 4 * 800 - 1 = 3199, and it is drawn after the strokes.
  const uint8_t bars[] = {'A', 'B', 'C' | 0x80, 'D' | 0x80, 0};
  d.text({0, 0}, 0, 0, "ABCD", bars, text_style(), 0, 0);
  ASSERT_FALSE(d.calls.empty());
  EXPECT_EQ(d.calls.back().segment, seg(1600, 1000, 3199, 1000));
  RECDVC two;
  // An unmarked character between two marked ones splits the bar, which gives one segment for the
  // first cell and one for the third.
  const uint8_t split[] = {'A' | 0x80, 'B', 'C' | 0x80, 0};
  two.overbar({0, 0}, 0, 0, 1000, 800, 0, "ABC", split, 0x11);
  EXPECT_EQ(segments(two.calls), (std::vector<SEGMENT>{seg(0, 1000, 799, 1000), seg(1600, 1000, 2399, 1000)}));
}

TEST(StrokeFont, JustifyOffsetCodes)
{
  struct CASE {
    int32_t flags;
    IPOINT out;
  };
  // Height 1000, width 801; code 3 (or 12) leaves that coordinate as it was (7, 9).
  const CASE cases[] = {
      {0x0, {0, 0}},    {0x1, {-801, 0}}, {0x2, {-400, 0}},    {0x3, {7, 0}}, {0x4, {0, -1000}},
      {0x8, {0, -500}}, {0xC, {0, 9}},    {0xA, {-400, -500}}, {0xF, {7, 9}}, {0x2005, {-801, -1000}},
  };
  for (const CASE& c : cases) {
    RECDVC d;
    // Starting from (7, 9) rather than zero shows which coordinates were left alone.
    IPOINT out{7, 9};
    d.justify_offset(1000, 801, c.flags, out);
    EXPECT_EQ(out, c.out) << std::hex << c.flags;
  }
  // text_offset measures the stroke-font cell: length times the style width.
  RECDVC d;
  IPOINT out;
  d.text_offset(text_style(1000, 800), TEXT_RIGHT | TEXT_VCENTRE, "ABC", out);
  // Three characters of 800 give 3 * 800 = 2400 for right alignment, and centring takes half the
  // height of 1000.
  EXPECT_EQ(out, (IPOINT{-2400, -500}));
}

TEST(StrokeFont, EveryGlyphEndsWithinItsEntryAndCell)
{
  for (int code = STROKE_FIRST_CODE; code < STROKE_FIRST_CODE + STROKE_GLYPH_COUNT; ++code) {
    const uint8_t* g = stroke_glyph(code);
    ASSERT_NE(g, nullptr);
    if (g[0] == 0xFF) continue;
    int last = -1;
    // The end mark has to lie within the entry's own bytes; a walk that looked for it further on
    // would run into the next glyph.
    for (int i = 0; i < STROKE_GLYPH_BYTES && last < 0; ++i)
      if (g[i] & STROKE_LAST) last = i;
    EXPECT_GE(last, 0) << std::hex << code;
  }
  // Every point of each glyph lies in columns 0..7 of its cell (some glyphs
  // do reach column 7), rows 0.1H..0.8H, and each glyph draws something.
  for (int code = 0x21; code < 0x80; ++code) {
    RECDVC d;
    const char text[] = {char(code), 0};
    d.text({0, 0}, 0, 0, text, nullptr, text_style(1000, 800), 0, 0);
    EXPECT_FALSE(d.calls.empty()) << std::hex << code;
    for (const PRIMCALL& c : d.calls) {
      for (const IPOINT& p : {c.segment.a, c.segment.b}) {
        EXPECT_GE(p.x, 0) << std::hex << code;
        EXPECT_LE(p.x, 700) << std::hex << code;
        EXPECT_GE(p.y, 100) << std::hex << code;
        EXPECT_LE(p.y, 800) << std::hex << code;
      }
    }
  }
}

TEST(StrokeFont, GlyphsFromTheTable)
{
  struct CASE {
    const char* name;
    char code;
    std::vector<SEGMENT> strokes;
  };
  // The strokes are listed in drawing order and direction, so a glyph with the same shape but
  // reversed or reordered strokes fails. The default style has cells 800 wide and 1000 high, which
  // puts grid points on multiples of 100.
  const CASE cases[] = {
      // 70 FE: the descender row 7 lies at 0.1 H.
      {"underscore", '_', {seg(0, 100, 600, 100)}},
      // 03 4B EB: a stroke, then a single pen-up point drawn as a dot.
      {"exclamation", '!', {seg(300, 800, 300, 400), seg(300, 200, 300, 200)}},
      // 01 29 05 AD: two strokes, each ended by its pen-up byte.
      {"double quote", '"', {seg(100, 800, 100, 600), seg(500, 800, 500, 600)}},
      // 53 54 64 63 DB: a closed square dot.
      {"full stop",
       '.',
       {seg(300, 300, 400, 300), seg(400, 300, 400, 200), seg(400, 200, 300, 200), seg(300, 200, 300, 300)}},
      // 67 12 03 05 16 41 51 62 64 BF: starts and ends in column 7.
      {"ampersand",
       '&',
       {seg(700, 200, 200, 700), seg(200, 700, 300, 800), seg(300, 800, 500, 800), seg(500, 800, 600, 700),
        seg(600, 700, 100, 400), seg(100, 400, 100, 300), seg(100, 300, 200, 200), seg(200, 200, 400, 200),
        seg(400, 200, 700, 500)}},
  };
  for (const CASE& c : cases) {
    RECDVC d;
    const char text[] = {c.code, 0};
    d.text({0, 0}, 0, 0, text, nullptr, text_style(), 0, 0);
    EXPECT_EQ(segments(d.calls), c.strokes) << c.name;
  }
}

TEST(BaseShapes, LineUsesSignedScalesAndTheStyle)
{
  RECDVC d(true, 10);
  d.set_scale(1, 1, 1, 0, 0);  // y up is 0: scale y is negative
  d.line(seg(0, 0, 5, 5), pen(0x445566, 30), 0);
  // The pen of 30 is multiplied by each scale with its sign, so the height arrives as -30. The
  // sign is passed on to the primitive as it is.
  EXPECT_EQ(d.calls, (std::vector<PRIMCALL>{wide_call({0, 0}, {5, 5}, 30, -30, 0x445566)}));
}

TEST(BaseShapes, RectangleSidesInOrder)
{
  RECDVC d;
  d.rectangle(IBOX(0, 0, 4, 3), pen(), 0);
  EXPECT_EQ(segments(d.calls),
            (std::vector<SEGMENT>{seg(0, 0, 4, 0), seg(4, 0, 4, 3), seg(4, 3, 0, 3), seg(0, 3, 0, 0)}));
}

TEST(BaseShapes, PolygonClosesOnlyAnOpenList)
{
  const IPOINT open[] = {{0, 0}, {5, 0}, {5, 5}};
  const IPOINT closed[] = {{0, 0}, {5, 0}, {5, 5}, {0, 0}};
  RECDVC a, b;
  a.polygon(open, 3, pen(), 0);
  b.polygon(closed, 4, pen(), 0);
  // The open list gains a closing side from (5, 5) to (0, 0). The closed one already ends at its
  // first point, so it gets no extra side of zero length. A polyline is left open.
  EXPECT_EQ(a.calls.size(), 3u);
  EXPECT_EQ(a.calls.back().segment, seg(5, 5, 0, 0));
  EXPECT_EQ(b.calls.size(), 3u);
  RECDVC c;
  c.polyline(open, 3, pen(), 0);
  EXPECT_EQ(segments(c.calls), (std::vector<SEGMENT>{seg(0, 0, 5, 0), seg(5, 0, 5, 5)}));
}

TEST(BaseShapes, FillRectStepsByPenStep)
{
  RECDVC d;
  d.pen_step_y = 3;
  d.fill_rect(IBOX(0, 0, 9, 7), 0x77);
  // Rows advance by the pen step from the lower edge: 0, 3, 6. The next would be 9, past the edge
  // at 7, and no extra row is added there as scan_fill does.
  EXPECT_EQ(segments(d.calls), (std::vector<SEGMENT>{seg(0, 0, 9, 0), seg(0, 3, 9, 3), seg(0, 6, 9, 6)}));
}

TEST(BaseShapes, OutlinePolygonIsClosed)
{
  RECDVC d;
  d.outline_polygon(poly({{0, 0}, {4, 0}, {0, 4}}), 9);
  EXPECT_EQ(segments(d.calls), (std::vector<SEGMENT>{seg(0, 0, 4, 0), seg(4, 0, 0, 4), seg(0, 4, 0, 0)}));
}

TEST(BaseShapes, ThinArcPlotsTheWalk)
{
  RECDVC d;
  ARCRECORD r;
  r.radius_x = r.radius_y = 10;
  // With no pen width and a pixel callback the quadrant is plotted point by point, with both ends
  // included and no point repeated.
  d.arc_quadrant(r, 10, 0, 0, 10, 10, 10, 0, pen(), 0);
  std::vector<IPOINT> got;
  for (const PRIMCALL& c : d.calls) {
    ASSERT_EQ(c.kind, PRIM::PIXEL);
    got.push_back(c.segment.a);
  }
  EXPECT_EQ(got, (std::vector<IPOINT>{{10, 0},
                                      {10, 1},
                                      {10, 2},
                                      {10, 3},
                                      {9, 4},
                                      {9, 5},
                                      {8, 6},
                                      {7, 7},
                                      {6, 8},
                                      {5, 9},
                                      {4, 9},
                                      {3, 10},
                                      {2, 10},
                                      {1, 10},
                                      {0, 10}}));
}

TEST(BaseShapes, ArcChordsGrowWithTheRadius)
{
  struct CASE {
    const char* name;
    int32_t radius;
    int64_t chord_steps;  // trunc(R * b / (R + d)) with b = 50, d = 300
  };
  // The expected steps follow from the formula: 30 * 50 / 330 = 4.5, 100 * 50 / 400 = 12.5 and
  // 1000 * 50 / 1300 = 38.4, each cut to a whole number. Large arcs therefore get longer chords.
  const CASE cases[] = {{"small", 30, 4}, {"medium", 100, 12}, {"large", 1000, 38}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // No pixel callback: chords even for a hairline.
    RECDVC d(false, 100);
    ARCRECORD r;
    r.radius_x = r.radius_y = c.radius;
    d.arc_quadrant(r, c.radius, 0, 0, c.radius, c.radius, c.radius, 0, pen(), 0);
    // The same walk is run separately to count its steps, since the device reports only the
    // chords.
    ARCSTEP walk;
    walk.init({0, 0}, {c.radius, 0}, {0, c.radius}, c.radius, c.radius, 0);
    int64_t steps = 0;
    while (walk.running) {
      walk.step();
      ++steps;
    }
    ASSERT_FALSE(d.calls.empty());
    EXPECT_EQ(d.calls.front().segment.a, (IPOINT{c.radius, 0}));
    EXPECT_EQ(d.calls.back().segment.b, (IPOINT{0, c.radius}));
    for (size_t i = 0; i < d.calls.size(); ++i) {
      EXPECT_EQ(d.calls[i].kind, PRIM::WIDE);
      // Each chord has to start exactly where the last one ended, or the arc would show gaps.
      if (i) {
        EXPECT_EQ(d.calls[i].segment.a, d.calls[i - 1].segment.b);
      }
    }
    // The first chord is half a chord long (the counter starts at N / 2).
    const int64_t n = c.chord_steps;
    // The allowance of two covers the short first chord and a remainder at the end. With n = 4, a
    // walk of 46 steps would allow (46 - 2) / 4 = 11 up to 13 chords.
    EXPECT_GE(int64_t(d.calls.size()), (steps - n / 2) / n);
    EXPECT_LE(int64_t(d.calls.size()), (steps - n / 2) / n + 2);
  }
}

TEST(BaseShapes, ArcWithZeroRadiusDrawsNothing)
{
  RECDVC d(false, 100);
  ARCRECORD r;
  d.arc(r, pen(), 0);
  d.ellipse(r, pen(), 0);
  EXPECT_TRUE(d.calls.empty());

  // A zero divisor leaves no chord length: every step of the walk is a chord.
  RECDVC z(false, 100);
  z.divisor = 0;
  ARCRECORD q;
  q.radius_x = q.radius_y = 20;
  z.arc_quadrant(q, 20, 0, 0, 20, 20, 20, 0, pen(), 0);
  ARCSTEP walk;
  walk.init({0, 0}, {20, 0}, {0, 20}, 20, 20, 0);
  size_t steps = 0;
  for (; walk.running; walk.step()) ++steps;
  EXPECT_EQ(z.calls.size(), steps);
}

TEST(BaseShapes, ArcPassesTheOuterEndFirst)
{
  RECDVC d;
  ARCRECORD r;
  r.radius_x = r.radius_y = 10;
  // The record names (0, 10) as its start, yet the walk begins at (10, 0). Code that relies on
  // drawing order can't take it from start and end.
  r.start = {0, 10};
  r.end = {10, 0};
  d.arc(r, pen(), 0);
  ASSERT_FALSE(d.calls.empty());
  EXPECT_EQ(d.calls.front().segment.a, (IPOINT{10, 0}));
  EXPECT_EQ(d.calls.back().segment.a, (IPOINT{0, 10}));
}

TEST(BaseShapes, BezierToleranceIgnoresTheAxisDirection)
{
  const IPOINT curve[] = {{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}};
  RECDVC up(false, 5000), down(false, 5000);
  // The resolution call sets the y direction, which set_scale then uses for the sign of the y
  // scale, so it has to come first.
  up.set_resolution(5000, 5000, 0, 1, 0);
  up.set_scale(1, 1, 1, 0, 0);
  down.set_scale(1, 1, 1, 0, 0);  // y down: scale y is negative
  up.bezier(curve, pen(), 0);
  down.bezier(curve, pen(), 0);
  // Tolerance 5 both ways: the same chords, and not one per unit step.
  EXPECT_EQ(up.calls.size(), down.calls.size());
  // A tolerance that took the negative scale's sign could never be met and would split the curve
  // down to unit steps, far above 200 chords for a curve 3000 wide. The ends still have to be
  // exact.
  EXPECT_LT(down.calls.size(), 200u);
  EXPECT_GT(down.calls.size(), 4u);
  EXPECT_EQ(down.calls.front().segment.a, (IPOINT{0, 0}));
  EXPECT_EQ(down.calls.back().segment.b, (IPOINT{3000, 0}));
}

TEST(ScanFill, SquareWithSquareHole)
{
  RECDVC d;
  POLYGON outer = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  POLYGON hole = poly({{3, 3}, {6, 3}, {6, 6}, {3, 6}});
  PTRARRAY holes(1);
  holes.insert(&hole);
  d.scan_fill(outer, holes, 0, 1, 0, 0, 0x55);
  holes.count = 0;  // the hole is not the array's to free
  // Rows 3 and 6 run along the hole's edges and stay whole, because the hole's boundary belongs to
  // the fill. Only rows 4 and 5 are split, and their spans include columns 3 and 6.
  for (int32_t y : {0, 2, 3, 6, 7, 10}) EXPECT_EQ(spans_of_row(d, y), (std::vector<SEGMENT>{seg(0, y, 10, y)})) << y;
  for (int32_t y : {4, 5})
    EXPECT_EQ(spans_of_row(d, y), (std::vector<SEGMENT>{seg(0, y, 3, y), seg(6, y, 10, y)})) << y;
  // Nine whole rows and two split ones give 9 + 2 * 2 = 13 spans.
  EXPECT_EQ(d.calls.size(), 13u);
}

TEST(ScanFill, VertexSharedOnAScanLineGivesNoStraySpan)
{
  // Two triangles meeting at (5, 5): one above, one below.
  RECDVC d;
  POLYGON bow = poly({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}});
  PTRARRAY none(1);
  d.scan_fill(bow, none, 0, 1, 0, 0, 1);
  // Each triangle's tip is its own one-point span; nothing reaches across.
  std::vector<SEGMENT> tips = spans_of_row(d, 5);
  ASSERT_FALSE(tips.empty());
  // The shared point may be drawn once or twice; the check only demands that no span is wider than
  // the point.
  for (const SEGMENT& s : tips) EXPECT_EQ(s, seg(5, 5, 5, 5));
  EXPECT_EQ(spans_of_row(d, 4), (std::vector<SEGMENT>{seg(4, 4, 6, 4)}));
  EXPECT_EQ(spans_of_row(d, 6), (std::vector<SEGMENT>{seg(4, 6, 6, 6)}));
  EXPECT_EQ(spans_of_row(d, 0), (std::vector<SEGMENT>{seg(0, 0, 10, 0)}));
}

TEST(ScanFill, PeakAndValleyVerticesStayFilled)
{
  // A diamond: its top and bottom points are single-point spans, its side
  // points are where the boundary passes through.
  RECDVC d;
  PTRARRAY none(1);
  d.scan_fill(poly({{5, 0}, {10, 5}, {5, 10}, {0, 5}}), none, 0, 1, 0, 0, 1);
  EXPECT_EQ(spans_of_row(d, 0), (std::vector<SEGMENT>{seg(5, 0, 5, 0)}));
  // The side points count as one crossing each. Counted once per edge, the crossings 0, 0, 10, 10
  // would pair up as two single points and leave the row empty between them.
  EXPECT_EQ(spans_of_row(d, 5), (std::vector<SEGMENT>{seg(0, 5, 10, 5)}));
  EXPECT_EQ(spans_of_row(d, 10), (std::vector<SEGMENT>{seg(5, 10, 5, 10)}));
  EXPECT_EQ(d.calls.size(), 11u);
}

TEST(ScanFill, StepsClampToTheLastRowAndTheDeviceArea)
{
  RECDVC d;
  PTRARRAY none(1);
  POLYGON square = poly({{0, 0}, {10, 0}, {10, 7}, {0, 7}});
  d.scan_fill(square, none, 0, 3, 0, 0, 1);
  std::vector<int32_t> rows;
  for (const PRIMCALL& c : d.calls) rows.push_back(c.segment.a.y);
  // Steps of 3 reach 0, 3 and 6; the next is held at the last row, 7, so the far edge is always
  // covered.
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 3, 6, 7}));
  RECDVC clipped;
  // Both limits of the device area are included, so rows 2 to 4 are drawn and the rest are
  // skipped.
  clipped.device_area = IBOX::raw(0, 2, 100, 4);
  clipped.scan_fill(square, none, 0, 1, 0, 0, 1);
  rows.clear();
  for (const PRIMCALL& c : clipped.calls) rows.push_back(c.segment.a.y);
  EXPECT_EQ(rows, (std::vector<int32_t>{2, 3, 4}));
}

TEST(ScanFill, ColumnsAndWideSpans)
{
  RECDVC d;
  PTRARRAY none(1);
  // The third argument of 4 turns the fill to columns, one span for each x.
  d.scan_fill(poly({{0, 0}, {2, 0}, {2, 5}, {0, 5}}), none, 4, 1, 0, 0, 1);
  EXPECT_EQ(segments(d.calls), (std::vector<SEGMENT>{seg(0, 0, 0, 5), seg(1, 0, 1, 5), seg(2, 0, 2, 5)}));
  // Wide spans go through track: a filled row plus two round ends.
  RECDVC w;
  w.scan_fill(poly({{0, 0}, {8, 0}, {8, 1}, {0, 1}}), none, 0, 2, 3, 3, 1);
  EXPECT_GT(w.calls.size(), 2u);
  // A pen 3 high centred on row 0 covers rows -1 to 1, so the first line lies at -1.
  EXPECT_EQ(w.calls.front().segment.a.y, -1);
}

TEST(ScanFill, EmptyPolygonFillsNothing)
{
  RECDVC d;
  PTRARRAY none(1);
  d.scan_fill(POLYGON(), none, 0, 1, 0, 0, 1);
  d.fill_convex_polygon(POLYGON(), 1);
  EXPECT_TRUE(d.calls.empty());
}

TEST(ScanFill, ConvexPolygonOneSpanPerRow)
{
  RECDVC d;
  d.fill_convex_polygon(poly({{0, 0}, {8, 0}, {0, 4}}), 3);
  // The slanting side is x = 8 - 2y, so the spans shrink by two a row down to a single point at
  // row 4.
  EXPECT_EQ(segments(d.calls), (std::vector<SEGMENT>{seg(0, 0, 8, 0), seg(0, 1, 6, 1), seg(0, 2, 4, 2), seg(0, 3, 2, 3),
                                                     seg(0, 4, 0, 4)}));
}

TEST(BaseShapes, RadiusSignsPickTheQuadrant)
{
  struct CASE {
    int32_t rx, ry;
    int quadrant;
  };
  // Zero counts with the negative radii: only x > 0 and y > 0 together give quadrant 0, while (5,
  // 0) falls in 3, (0, 5) in 1 and (0, 0) in 2.
  const CASE cases[] = {{5, 5, 0}, {1, 1, 0}, {5, 0, 3}, {5, -5, 3}, {0, 5, 1}, {-5, 5, 1}, {-5, -5, 2}, {0, 0, 2}};
  for (const CASE& c : cases) {
    ARCRECORD r;
    r.radius_x = c.rx;
    r.radius_y = c.ry;
    EXPECT_EQ(r.quadrant(), c.quadrant) << c.rx << "," << c.ry;
  }
}

TEST(StrokeFont, EraseTakesTheBackgroundBeforeTheColourBit)
{
  // -2 has every flag bit set, the pen-colour bit among them.
  RECDVC d;
  d.background_colour = 0xD0E0E0;
  // With a mask of 0 a masked colour would come out as 0, so the expected value also shows that
  // the background colour is used unmasked.
  d.colour_mask = 0;
  d.text({0, 0}, 0, 0, "i", nullptr, text_style(), 0, DRAW_ERASE);
  ASSERT_FALSE(d.calls.empty());
  for (const PRIMCALL& c : d.calls) EXPECT_EQ(c.colour, 0xD0E0E0);
}
