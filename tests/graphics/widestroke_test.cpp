/*
 * Drives the wide-stroke and filled-shape drawing of a device through RECDVC, whose calls list
 * holds the primitives it was asked for, with their segments and colours. Several tests compare
 * that list element by element, so a change in the order of spans fails them even if the painted
 * picture stays the same. fill_track and fill_track_sloped take just a colour, so set_stroke has
 * to place the stroke before them, while track takes the segment and pen itself. The
 * prepare_stroke tests read the computed points in the stroke member and look at no drawing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/ptrarray.h"
#include "graphics/gfxdvc.h"
#include "tests/graphics/test_devices.h"
#include "tests/support/geometry_print.h"

namespace {

SEGMENT seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return SEGMENT{{x1, y1}, {x2, y2}}; }

// Drops the colours, so comparisons made through it check geometry and order alone.
std::vector<SEGMENT> segments(const std::vector<PRIMCALL>& calls)
{
  std::vector<SEGMENT> out;
  for (const PRIMCALL& c : calls) out.push_back(c.segment);
  return out;
}

// Takes its list by value, which leaves ELLIPSE_5X5 untouched when it is moved to a cap's centre.
std::vector<SEGMENT> shifted(std::vector<SEGMENT> v, int32_t dx, int32_t dy)
{
  for (SEGMENT& s : v) {
    s.a.x += dx;
    s.b.x += dx;
    s.a.y += dy;
    s.b.y += dy;
  }
  return v;
}

// fill_ellipse of 5 by 5 at the origin, worked through by hand.
const std::vector<SEGMENT> ELLIPSE_5X5 = {seg(0, -2, 0, -2),  seg(0, 2, 0, 2),  seg(-1, -2, 1, -2), seg(-1, 2, 1, 2),
                                          seg(-2, -1, 2, -1), seg(-2, 1, 2, 1), seg(-2, 0, 2, 0),   seg(-2, 0, 2, 0)};

}  // namespace

TEST(WideStroke, FilledEllipseFiveByFive)
{
  RECDVC d;
  d.fill_ellipse({0, 0}, 5, 5, 7);
  // The spans come in mirrored pairs from the tips inwards: dots at rows -2 and 2, those rows from
  // -1 to 1, rows -1 and 1 from -2 to 2. Row 0 is its own mirror and therefore appears twice.
  EXPECT_EQ(segments(d.calls), ELLIPSE_5X5);
}

TEST(WideStroke, HorizontalTrackRowsAndEndCaps)
{
  RECDVC d;
  d.track(seg(10, 20, 30, 20), 5, 5, 0x1234);
  std::vector<SEGMENT> expect;
  // A pen of 5 around y = 20 covers rows 18 to 22. The rows stop exactly at x = 10 and 30; the
  // rounding beyond them comes from the two complete ellipses that follow, start before end, for 5
  // + 8 + 8 calls.
  for (int32_t y = 18; y <= 22; ++y) expect.push_back(seg(10, y, 30, y));
  for (const SEGMENT& s : shifted(ELLIPSE_5X5, 10, 20)) expect.push_back(s);
  for (const SEGMENT& s : shifted(ELLIPSE_5X5, 30, 20)) expect.push_back(s);
  EXPECT_EQ(segments(d.calls), expect);
  for (const PRIMCALL& c : d.calls) EXPECT_EQ(c.colour, 0x1234);
}

TEST(WideStroke, VerticalTrackFillsColumns)
{
  RECDVC d;
  d.set_stroke(5, 0, 5, 9, 3, 3);
  d.fill_track(1);
  // A pen of 3 around x = 5 gives columns 4 to 6. fill_track adds no caps, so these three are the
  // whole list.
  EXPECT_EQ(segments(d.calls), (std::vector<SEGMENT>{seg(4, 0, 4, 9), seg(5, 0, 5, 9), seg(6, 0, 6, 9)}));
}

TEST(WideStroke, DiagonalOutlineIsEnlargedThenHalved)
{
  RECDVC d;
  d.set_stroke(100, 100, 110, 110, 4, 4);
  // At 45 degrees a pen of 4 has offsets of about 2.83 on both axes, and half of that in whole
  // units is 1. q1 and q3 therefore lie one unit either side of the start, q2 and q4 either side
  // of the end.
  EXPECT_EQ(d.stroke.q1, (IPOINT{99, 101}));
  EXPECT_EQ(d.stroke.q3, (IPOINT{101, 99}));
  EXPECT_EQ(d.stroke.q2, (IPOINT{109, 111}));
  EXPECT_EQ(d.stroke.q4, (IPOINT{111, 109}));
}

TEST(WideStroke, LargePensKeepTheirSquaresIn64Bits)
{
  // A 100000-unit pen at 45 degrees: the offsets (70710, 70710) square to
  // more than 32 bits hold; both are enlarged (1e10 > 9999808200, then
  // > 9999949621) and halved.
  RECDVC d;
  d.set_stroke(0, 0, 1000, 1000, 100000, 100000);
  EXPECT_EQ(d.stroke.q1, (IPOINT{-35355, 35355}));
  EXPECT_EQ(d.stroke.q3, (IPOINT{35355, -35355}));
  // A filled ellipse whose squared radius is past 32 bits.
  RECDVC e;
  e.fill_ellipse({0, 0}, 200000, 200000, 1);
  ASSERT_FALSE(e.calls.empty());
  EXPECT_EQ(e.calls.front().segment, seg(0, -100000, 0, -100000));
  EXPECT_EQ(e.calls.back().segment, seg(-100000, 0, 100000, 0));
  for (const PRIMCALL& c : e.calls) {
    const int64_t x = c.segment.b.x, y = c.segment.a.y;
    // b.x is the right end of a span and a.y its row, so this bounds the point's distance from the
    // centre by the radius of 100000 plus one unit for rounding. The products pass 32 bits, hence
    // the int64_t operands.
    EXPECT_LE(x * x + y * y, int64_t(100001) * 100001);
  }
}

TEST(WideStroke, TrimsAreIgnoredWhenTheDeviceStrokesItself)
{
  RECDVC d(true, 1);
  const SEGMENT s = seg(0, 0, 100, 0);
  d.prepare_stroke(&s, 10, 20, 30);
  EXPECT_EQ(d.stroke.p1, (IPOINT{20, 0}));
  EXPECT_EQ(d.stroke.p2, (IPOINT{70, 0}));
  // Half the pen of 10 lies on either side of the trimmed centre line: q1 at y = -5 by the start,
  // q4 at y = 5 by the end.
  EXPECT_EQ(d.stroke.q1, (IPOINT{20, -5}));
  EXPECT_EQ(d.stroke.q4, (IPOINT{70, 5}));
  d.line_mode = 2;
  // The same device is prepared a second time, so the points and trims have to be set afresh: the
  // ends return to 0 and 100 in place of the first call's 20 and 70.
  d.prepare_stroke(&s, 10, 20, 30);
  EXPECT_EQ(d.stroke.p1, (IPOINT{0, 0}));
  EXPECT_EQ(d.stroke.p2, (IPOINT{100, 0}));
  EXPECT_EQ(d.stroke.start_trim_x, 0);
  EXPECT_EQ(d.stroke.end_trim_y, 0);
}

TEST(WideStroke, StraightTrimsInBothDirections)
{
  struct CASE {
    const char* name;
    SEGMENT s;
    // p1 and p2 are the trimmed ends of the centre line. q1 and q2 run along the side with the
    // lower coordinate and q3 and q4 along the other, whichever way the stroke points; leftward,
    // for example, still has q1 at y = -5.
    IPOINT p1, p2, q1, q2, q3, q4;
  };
  // Pen 10, start trim 20, end trim 30.
  const CASE cases[] = {
      {"rightward", seg(0, 0, 100, 0), {20, 0}, {70, 0}, {20, -5}, {70, -5}, {20, 5}, {70, 5}},
      {"leftward", seg(100, 0, 0, 0), {80, 0}, {30, 0}, {80, -5}, {30, -5}, {80, 5}, {30, 5}},
      {"upward", seg(0, 0, 0, 100), {0, 20}, {0, 70}, {-5, 20}, {-5, 70}, {5, 20}, {5, 70}},
      {"downward", seg(0, 100, 0, 0), {0, 80}, {0, 30}, {-5, 80}, {-5, 30}, {5, 80}, {5, 30}},
  };
  for (const CASE& c : cases) {
    RECDVC d(true, 1);
    // Trims are measured from the stroke's own start and end, not from the lower coordinate:
    // leftward from 100 to 0 gives 100 - 20 = 80 and 0 + 30 = 30.
    d.prepare_stroke(&c.s, 10, 20, 30);
    EXPECT_EQ(d.stroke.p1, c.p1) << c.name;
    EXPECT_EQ(d.stroke.p2, c.p2) << c.name;
    EXPECT_EQ(d.stroke.q1, c.q1) << c.name;
    EXPECT_EQ(d.stroke.q2, c.q2) << c.name;
    EXPECT_EQ(d.stroke.q3, c.q3) << c.name;
    EXPECT_EQ(d.stroke.q4, c.q4) << c.name;
  }
}

TEST(WideStroke, SlopedTrimMovesAlongTheStroke)
{
  RECDVC d(true, 1);
  const SEGMENT s = seg(0, 0, 30, 40);  // length 50
  d.prepare_stroke(&s, 2, 10, 5);
  // The direction is (3/5, 4/5), so a start trim of 10 moves the start by (6, 8), and an end trim
  // of 5 takes (3, 4) off (30, 40).
  EXPECT_EQ(d.stroke.p1, (IPOINT{6, 8}));
  EXPECT_EQ(d.stroke.p2, (IPOINT{27, 36}));
}

TEST(WideStroke, DotSizedEllipsesAndHoles)
{
  RECDVC dot;
  dot.fill_ellipse({3, 4}, 1, 1, 5);
  EXPECT_EQ(segments(dot.calls), (std::vector<SEGMENT>{seg(3, 4, 3, 4)}));
  RECDVC hole;
  // Colour 0 makes the same 1 by 1 size come out larger than the single dot above: it reaches one
  // unit from the centre in the four axis directions, with the middle row drawn twice.
  hole.fill_ellipse({3, 4}, 1, 1, 0);
  EXPECT_EQ(segments(hole.calls),
            (std::vector<SEGMENT>{seg(3, 3, 3, 3), seg(3, 5, 3, 5), seg(2, 4, 4, 4), seg(2, 4, 4, 4)}));
  RECDVC none;
  // A zero width draws nothing, even with the hole colour and a height of 8.
  none.fill_ellipse({3, 4}, 0, 8, 0);
  EXPECT_TRUE(none.calls.empty());
}

TEST(WideStroke, RoundRectCorners)
{
  RECDVC plain;
  plain.fill_roundrect({0, 0}, 6, 4, 3, 0, 1);
  // Rows go from the middle outwards, 0, -1, 1, -2, 2. With a second corner size of 0 they keep
  // the full width of 6.
  EXPECT_EQ(segments(plain.calls), (std::vector<SEGMENT>{seg(-3, 0, 3, 0), seg(-3, -1, 3, -1), seg(-3, 1, 3, 1),
                                                         seg(-3, -2, 3, -2), seg(-3, 2, 3, 2)}));
  RECDVC cut;
  cut.fill_roundrect({0, 0}, 10, 10, 2, 2, 1);
  std::vector<SEGMENT> got = segments(cut.calls);
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(got[0], seg(-5, 0, 5, 0));
  // Rows -5 to 5 make 11 spans, and row -n sits at index 2n - 1. The corner of 2 narrows the half
  // width from 5 to 4 at row -4 and to 3 at row -5.
  EXPECT_EQ(got[7], seg(-4, -4, 4, -4));
  EXPECT_EQ(got[9], seg(-3, -5, 3, -5));
}

TEST(WideStroke, ZeroLengthTrackIsADotAndTwoCaps)
{
  RECDVC d;
  d.track(seg(7, 7, 7, 7), 5, 5, 2);
  // With no length there is no direction to widen across, so the body is one dot despite the pen
  // of 5; the two caps then cover the same place, giving 17 calls.
  std::vector<SEGMENT> expect{seg(7, 7, 7, 7)};
  for (int i = 0; i < 2; ++i)
    for (const SEGMENT& s : shifted(ELLIPSE_5X5, 7, 7)) expect.push_back(s);
  EXPECT_EQ(segments(d.calls), expect);
}

TEST(WideStroke, SlopedTrackCoversItsCentreLine)
{
  RECDVC d;
  d.set_stroke(0, 0, 20, 10, 5, 5);
  d.fill_track_sloped(3);
  std::vector<PRIMCALL> rows = d.calls;
  ASSERT_FALSE(rows.empty());
  // One span per row, rows -2..12, and every point of the centre line inside.
  EXPECT_EQ(rows.front().segment.a.y, -2);
  EXPECT_EQ(rows.back().segment.a.y, 12);
  for (int32_t x = 0; x <= 20; ++x) {
    const int32_t y = x / 2;
    // Rows ascend one at a time from -2, so row y is found at index y + 2. The a.y check below
    // fails if a row is missing or doubled.
    const SEGMENT& s = rows[size_t(y + 2)].segment;
    EXPECT_EQ(s.a.y, y);
    EXPECT_LE(s.a.x, x);
    EXPECT_GE(s.b.x, x);
  }
}

TEST(WideStroke, SlopedTrackRowsAreClippedToThePage)
{
  RECDVC d;
  d.device_area = IBOX::raw(0, 0, 99, 49);
  d.set_stroke(-50, -100, 150, 300, 9, 9);
  d.fill_track_sloped(1);
  ASSERT_FALSE(d.calls.empty());
  // These checks concern rows alone; they say nothing about how far a span runs in x.
  for (const PRIMCALL& c : d.calls) {
    EXPECT_GE(c.segment.a.y, 0);
    EXPECT_LE(c.segment.a.y, 49);
  }
  EXPECT_LE(d.calls.size(), 50u);
  // A stroke whose rows reach far past the page: only the page's rows.
  RECDVC far;
  far.device_area = IBOX::raw(0, 0, 99, 49);
  // The stroke spans four billion rows, a difference that does not fit in a signed 32-bit value,
  // yet one call for each of the page's 50 rows is expected.
  far.set_stroke(10, -2000000000, 20, 2000000000, 9, 9);
  far.fill_track_sloped(1);
  EXPECT_EQ(far.calls.size(), 50u);
  RECDVC off;
  off.device_area = IBOX::raw(0, 0, 99, 49);
  off.set_stroke(0, 1000, 50, 2000, 9, 9);
  off.fill_track_sloped(1);
  EXPECT_TRUE(off.calls.empty());
}

TEST(WideStroke, SlopedTrackWithoutWidthIsALine)
{
  RECDVC d;
  d.set_stroke(0, 0, 5, 9, 0, 0);
  d.fill_track(4);
  // Whole calls are compared here, so the colour and the end points must match as well as the
  // count.
  EXPECT_EQ(d.calls, (std::vector<PRIMCALL>{line_call({0, 0}, {5, 9}, 4)}));
}

TEST(WideStroke, DrawingColoursAreMasked)
{
  // A monochrome run (mask 0x0000FF here) must not leave shapes coloured;
  // holes keep colour 0.
  struct CASE {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; device and
    // colour arrive as arguments.
    void (*draw)(GFXDVC& d, int32_t colour);
  };
  const CASE cases[] = {
      {"track, fill and caps", [](GFXDVC& d, int32_t c) { d.track(seg(0, 0, 10, 0), 3, 3, c); }},
      {"end cap",
       [](GFXDVC& d, int32_t c) {
         d.end_cap({0, 0}, 5, 5, c);
       }},
      {"blob ellipse",
       [](GFXDVC& d, int32_t c) {
         d.blob_ellipse({0, 0}, 5, 5, 1, 1, c);
       }},
      {"blob roundrect",
       [](GFXDVC& d, int32_t c) {
         d.blob_roundrect({0, 0}, 6, 6, 1, 1, 3, 3, c);
       }},
      {"blob turned square",
       [](GFXDVC& d, int32_t c) {
         d.blob_rotated(PLACEMENT{{0, 0}, 0, 0}, 6, 6, 1, 2, 2, c);
       }},
      {"blob turned octagon",
       [](GFXDVC& d, int32_t c) {
         d.blob_rotated(PLACEMENT{{0, 0}, 450, 0}, 20, 20, 4, 3, 3, c);
       }},
      {"wide arc",
       [](GFXDVC& d, int32_t c) {
         ARCRECORD r;
         r.radius_x = r.radius_y = 10;
         d.wide_arc(r, 4, 4, c);
       }},
      {"polygon with holes",
       [](GFXDVC& d, int32_t c) {
         const IPOINT pts[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
         // An empty list of holes, so the polygon is filled without anything being punched out.
         PTRARRAY none(1);
         d.fill_polygon_holes(POLYGON::from_points(pts, 4), none, c);
       }},
      {"polygon outline",
       [](GFXDVC& d, int32_t c) {
         const IPOINT pts[] = {{0, 0}, {9, 0}, {9, 9}};
         d.outline_polygon(POLYGON::from_points(pts, 3), c);
       }},
  };
  for (const CASE& c : cases) {
    RECDVC d;
    d.colour_mask = 0x0000FF;
    c.draw(d, 0x123456);
    ASSERT_FALSE(d.calls.empty()) << c.name;
    size_t drawn = 0;
    for (const PRIMCALL& call : d.calls) {
      // 0x123456 under the mask 0x0000FF leaves 0x56; an unmasked call would show the full value.
      EXPECT_TRUE(call.colour == 0x56 || call.colour == 0) << c.name << " " << call.colour;
      drawn += call.colour == 0x56;
    }
    // Calls in colour 0 alone would pass the check above, so at least one has to carry the masked
    // colour.
    EXPECT_GT(drawn, 0u) << c.name;
  }
}

TEST(WideStroke, BlobsFillThenPunchTheHole)
{
  RECDVC d;
  d.blob_ellipse({0, 0}, 5, 5, 1, 1, 9);
  // Eight spans fill the 5 by 5 ellipse and four draw the 1 by 1 hole. The hole has to come last,
  // since it is painted over the fill.
  ASSERT_EQ(d.calls.size(), 12u);
  EXPECT_EQ(segments(std::vector<PRIMCALL>(d.calls.begin(), d.calls.begin() + 8)), ELLIPSE_5X5);
  for (size_t i = 8; i < 12; ++i) EXPECT_EQ(d.calls[i].colour, 0);
}

TEST(WideStroke, BlobRotatedByQuarterTurnsIsARoundRect)
{
  RECDVC d;
  // Angles are in tenths of a degree, so 900 is the quarter turn and 450 in the next test is 45
  // degrees.
  PLACEMENT p{{0, 0}, 900, 0};
  d.blob_rotated(p, 10, 4, 0, 0, 0, 6);
  // The quarter turn exchanges the sizes: 4 wide, 10 high.
  std::vector<SEGMENT> got = segments(d.calls);
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(got[0], seg(-2, 0, 2, 0));
  EXPECT_EQ(got.back(), seg(-2, 5, 2, 5));
}

TEST(WideStroke, BlobRotatedByHalfAQuarterIsAnOctagon)
{
  RECDVC d;
  PLACEMENT p{{0, 0}, 450, 0};
  d.blob_rotated(p, 20, 20, 4, 3, 3, 6);
  size_t filled = 0, holes = 0;
  for (const PRIMCALL& c : d.calls) (c.colour == 6 ? filled : holes) += 1;
  EXPECT_GT(filled, 20u);
  EXPECT_EQ(holes, 4u);  // a 3 by 3 hole has radius 1: two dots and two rows
  // Octagon first, hole last.
  EXPECT_EQ(d.calls.front().colour, 6);
  EXPECT_EQ(d.calls.back().colour, 0);
  // The tips of the turned square are cut off: no span reaches the full half diagonal (14).
  for (const PRIMCALL& c : d.calls) EXPECT_LT(std::abs(c.segment.a.y), 14);
}

TEST(WideStroke, ChamferedBoxVertices)
{
  RECDVC d;
  POLYGON out;
  d.chamfered_box(out, 100, 200, 0, 20, 10, 2);
  ASSERT_EQ(out.count(), 8);
  // The box spans 90 to 110 by 195 to 205, and a cut of 2 replaces each corner with two points, 2
  // units along its sides: (90, 205) becomes (90, 203) and (92, 205).
  const IPOINT expect[] = {{90, 203}, {92, 205}, {108, 205}, {110, 203}, {110, 197}, {108, 195}, {92, 195}, {90, 197}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expect[i]) << i;
  EXPECT_EQ(out.bounds(), IBOX::raw(90, 195, 110, 205));
  // Without a cut the four plain corners remain. The polygon is reused, so its eight earlier
  // points must be replaced, not added to.
  d.chamfered_box(out, 0, 0, 0, 20, 10, 0);
  EXPECT_EQ(out.count(), 4);
}

TEST(WideStroke, WideArcFillsTheQuarterRing)
{
  RECDVC d;
  ARCRECORD r;
  r.centre = {50, 50};
  r.radius_x = r.radius_y = 10;
  d.wide_arc(r, 4, 4, 1);
  std::vector<SEGMENT> got = segments(d.calls);
  // A radius of 10 with a pen of 4 makes a ring from 8 to 12, one span for each row 50 to 62. At
  // row 60 the inner edge is already passed, so the span starts at the centre's x and ends at 50 +
  // 6, the whole part of the root of 144 - 100.
  ASSERT_EQ(got.size(), 13u);
  EXPECT_EQ(got[0], seg(58, 50, 62, 50));
  EXPECT_EQ(got[10], seg(50, 60, 56, 60));
  EXPECT_EQ(got[12], seg(50, 62, 50, 62));
  RECDVC q2;
  // Negative radii select the opposite quarter. Its spans still run outwards from the inner edge,
  // so the first x is the larger one.
  r.radius_x = r.radius_y = -10;
  q2.wide_arc(r, 4, 4, 1);
  ASSERT_EQ(q2.calls.size(), 13u);
  EXPECT_EQ(q2.calls[0].segment, seg(42, 50, 38, 50));
  RECDVC none;
  // One zero radius is enough to draw nothing; radius_y is still -10 here.
  r.radius_x = 0;
  none.wide_arc(r, 4, 4, 1);
  EXPECT_TRUE(none.calls.empty());
}
