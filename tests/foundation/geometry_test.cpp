/*
 * Pins the integer geometry of points, boxes, segments and placements, mostly through tables of
 * hand-worked cases. Angles are in tenths of a degree, and 900 takes (10, 0) to (0, 10). A
 * placement mirrors first, then rotates, then moves, and the box and composition tests rely on
 * that order. Boxes include their edges, and a box whose first corner lies beyond its second
 * counts as empty. Extreme coordinates recur throughout because results must saturate or be
 * computed in wider types, not wrap.
 */
#include <gtest/gtest.h>

#include <climits>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/placement.h"
#include "foundation/segment.h"
#include "tests/support/geometry_print.h"

namespace {

IPOINT rotated(IPOINT p, int angle)
{
  p.rotate(angle);
  return p;
}

TEST(IpointTest, QuarterTurnsAreExactAndOtherAnglesRound)
{
  // The 450 row rounds to nearest: (10 - 3) * 0.7071 = 4.95 gives 5, and (10 + 3) * 0.7071 = 9.19
  // gives 9.
  struct {
    const char* name;
    int angle;
    IPOINT expect;
  } cases[] = {
      {"zero", 0, {10, 3}},        {"900", 900, {-3, 10}},   {"-2700", -2700, {-3, 10}}, {"1800", 1800, {-10, -3}},
      {"-1800", -1800, {-10, -3}}, {"2700", 2700, {3, -10}}, {"-900", -900, {3, -10}},   {"450", 450, {5, 9}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rotated({10, 3}, c.angle), c.expect) << c.name;
  }
  EXPECT_EQ(rotated({10, 0}, 900), (IPOINT{0, 10}));
  EXPECT_EQ(rotated({10, 0}, -900), (IPOINT{0, -10}));
  EXPECT_EQ(rotated({10, 0}, 450), (IPOINT{7, 7}));
}

TEST(IpointTest, TransformMirrorsRotatesMovesAndUntransformUndoes)
{
  IPOINT p{5, 2};
  p.transform({100, 200}, 900, 1);  // (-5, 2) -> (-2, -5) -> (98, 195)
  EXPECT_EQ(p, (IPOINT{98, 195}));
  // The steps are undone in reverse: taking off the origin gives (-2, -5), turning back gives (-5,
  // 2) and mirroring gives (5, 2).
  p.untransform({100, 200}, 900, 1);
  EXPECT_EQ(p, (IPOINT{5, 2}));

  PLACEMENT pl{{100, 200}, 900, 1};
  IPOINT q{5, 2};
  q.transform_by(pl);
  EXPECT_EQ(q, (IPOINT{98, 195}));
}

TEST(IpointTest, ExtremeCoordinatesSaturateInsteadOfOverflowing)
{
  IPOINT p{INT_MIN, INT_MAX};
  // -INT_MIN does not fit in an int and becomes INT_MAX, while -INT_MAX does fit and stays exact.
  EXPECT_EQ(p.negate(), (IPOINT{INT_MAX, -INT_MAX}));
  EXPECT_EQ((IPOINT{INT_MAX, 0}).add({10, 0}).x, INT_MAX);
  // negate() left p as it was, so the half turn starts from the same extreme point and must
  // saturate in the same way.
  p.rotate(1800);
  EXPECT_EQ(p, (IPOINT{INT_MAX, -INT_MAX}));
}

TEST(IpointTest, DistanceTruncatesAndSurvivesFullRange)
{
  EXPECT_EQ((IPOINT{0, 0}).distance({3, 4}), 5);
  EXPECT_EQ((IPOINT{0, 0}).distance({1, 1}), 1);
  // 60000 squared overflows 32 bits.
  EXPECT_EQ((IPOINT{0, 0}).distance({60000, 80000}), 100000);
  // Past the 32-bit range: the largest coordinate, not a wrapped value.
  EXPECT_EQ((IPOINT{INT_MIN, INT_MIN}).distance({INT_MAX, INT_MAX}), INT_MAX);
  // Rounding can push a value that should be zero slightly below it, and the root must still come
  // out as 0.
  EXPECT_EQ(int_sqrt(-1e-9), 0);
}

TEST(IboxTest, ConstructionNormalisesAndDefaultIsEmpty)
{
  // The constructor puts the corners in order, while raw() stores them as given, so the expected
  // values do not depend on the sorting.
  EXPECT_EQ(IBOX(5, 5, 0, 0), IBOX::raw(0, 0, 5, 5));
  EXPECT_EQ(IBOX(IPOINT{5, 0}, IPOINT{0, 5}), IBOX::raw(0, 0, 5, 5));
  EXPECT_EQ(IBOX(), IBOX_EMPTY);
  EXPECT_TRUE(IBOX_EMPTY.is_empty());
  EXPECT_EQ(IBOX_EMPTY, IBOX::raw(1, 1, -1, -1));
  IBOX b(0, 0, 5, 5);
  EXPECT_TRUE(b.contains({0, 0}));
  EXPECT_TRUE(b.contains({5, 5}));
  EXPECT_FALSE(b.contains({6, 5}));
}

TEST(IboxTest, ExtendUniteIntersect)
{
  IBOX b = IBOX_EMPTY;
  // The first point replaces the empty box. Plain minimum and maximum with its stored corners (1,
  // 1, -1, -1) would give (1, 1, 3, 4).
  b.extend({3, 4});
  EXPECT_EQ(b, IBOX::raw(3, 4, 3, 4));
  b.extend({-1, 10});
  EXPECT_EQ(b, IBOX::raw(-1, 4, 3, 10));

  IBOX u = IBOX_EMPTY;
  u.unite(IBOX(1, 2, 3, 4));
  EXPECT_EQ(u, IBOX(1, 2, 3, 4));
  u.unite(IBOX_EMPTY);
  EXPECT_EQ(u, IBOX(1, 2, 3, 4));
  u.unite(IBOX(-5, 3, 0, 9));
  EXPECT_EQ(u, IBOX(-5, 2, 3, 9));

  IBOX i(0, 0, 10, 10);
  // Boxes that only touch do intersect, and the result is a single point, which is not empty.
  EXPECT_EQ(i.intersect(IBOX(10, 10, 20, 20)), 1);
  EXPECT_EQ(i, IBOX(10, 10, 10, 10));
  IBOX j(0, 0, 10, 10);
  EXPECT_EQ(j.intersect(IBOX(11, 0, 20, 10)), 0);
  EXPECT_EQ(j, IBOX_EMPTY);
}

TEST(IboxTest, InflateLeavesEmptyBoxesAlone)
{
  IBOX b(0, 0, 10, 10);
  b.inflate(2);
  EXPECT_EQ(b, IBOX(-2, -2, 12, 12));
  // -2 + 8 = 6 passes 12 - 8 = 4. The crossed corners are kept as they are and not replaced by
  // IBOX_EMPTY.
  b.deflate(8);
  EXPECT_EQ(b, IBOX::raw(6, 6, 4, 4));
  EXPECT_TRUE(b.is_empty());
  b.inflate(100);  // empty now: unchanged
  EXPECT_EQ(b, IBOX::raw(6, 6, 4, 4));
  IBOX edge(0, 0, INT_MAX - 1, 5);
  edge.inflate(10);
  EXPECT_EQ(edge.x2, INT_MAX);
}

TEST(IboxTest, CentreOverlapsContainsBox)
{
  EXPECT_EQ(IBOX(0, 0, 5, 7).centre(), (IPOINT{2, 3}));
  // Halves are cut towards zero: -2.5 gives -2 and -3.5 gives -3.
  EXPECT_EQ(IBOX(-5, -7, 0, 0).centre(), (IPOINT{-2, -3}));
  // The sum of these two x values does not fit in 32 bits, so the middle cannot be taken from a
  // plain int sum.
  EXPECT_EQ(IBOX(INT_MAX - 2, 0, INT_MAX, 0).centre().x, INT_MAX - 1);
  IBOX a(0, 0, 10, 10);
  EXPECT_TRUE(a.overlaps(IBOX(10, 10, 20, 20)));
  EXPECT_FALSE(a.overlaps(IBOX(11, 0, 20, 10)));
  // The ends of the segment are not in minimum and maximum order, and the check has to work all
  // the same.
  EXPECT_TRUE(a.contains_box(SEGMENT{{10, 0}, {0, 10}}));
  EXPECT_FALSE(a.contains_box(SEGMENT{{10, 0}, {0, 11}}));
  EXPECT_TRUE(a.contains_box(IBOX(2, 2, 3, 3)));
}

TEST(IboxTest, EdgeAt)
{
  IBOX b(0, 0, 10, 10);
  // Edges are numbered 0 at y1, 1 at x2, 2 at y2 and 3 at x1. The corner (0, 0) lies on edges 0
  // and 3 and reports the lower, and points off the border give -1.
  struct {
    IPOINT p;
    int edge;
  } cases[] = {{{0, 0}, 0}, {{10, 5}, 1}, {{5, 10}, 2}, {{0, 5}, 3}, {{5, 5}, -1}, {{11, 0}, -1}};
  for (const auto& c : cases) EXPECT_EQ(b.edge_at(c.p), c.edge) << c.p.x << "," << c.p.y;
}

TEST(IboxTest, CutToPointMovesTheNearestEdge)
{
  IBOX b(0, 0, 100, 10);
  // The right edge moves although it is 10 away and the edges above and below only 5. Both cuts in
  // this test shorten the longer side.
  b.cut_to_point({90, 5});
  EXPECT_EQ(b, IBOX(0, 0, 90, 10));
  IBOX c(0, 0, 100, 10);
  c.cut_to_point({50, 10});  // on an edge
  EXPECT_EQ(c, IBOX(0, 0, 100, 10));
  c.cut_to_point({200, 5});  // outside
  EXPECT_EQ(c, IBOX(0, 0, 100, 10));
  IBOX d(0, 0, 10, 100);
  d.cut_to_point({5, 3});
  EXPECT_EQ(d, IBOX(0, 3, 10, 100));
}

TEST(IboxTest, TransformByPlacement)
{
  IBOX b(0, 0, 10, 20);
  // The turn sends (x, y) to (-y, x), so x runs from -20 to 0 and y from 0 to 10 before the move
  // by 100.
  b.transform_by(PLACEMENT{{100, 0}, 900, 0});
  EXPECT_EQ(b, IBOX(80, 0, 100, 10));

  IBOX r(0, 0, 10, 10);
  IPOINT corners[4];
  // A box turned by 450 is no longer upright, so r is emptied and the corners carry the shape,
  // starting at (x1, y1) and going on to (x2, y1).
  r.corners_by(PLACEMENT{{0, 0}, 450, 0}, corners);
  EXPECT_EQ(r, IBOX_EMPTY);
  EXPECT_EQ(corners[1], (IPOINT{7, 7}));
  EXPECT_EQ(corners[3], (IPOINT{-7, 7}));

  IBOX s(0, 0, 10, 10);
  // transform_by gives the upright box around the turned one instead: the corner (10, 10) lands on
  // (0, 14).
  s.transform_by(PLACEMENT{{0, 0}, 450, 0});
  EXPECT_EQ(s, IBOX(-7, 0, 7, 14));
}

TEST(ClipTest, OutcodesAndClipBox)
{
  IBOX b(0, 0, 10, 10);
  // The bits are 1 beyond y2, 2 before y1, 4 beyond x2 and 8 before x1, so (-1, -1) gives 2 + 8 =
  // 10.
  EXPECT_EQ(outcode(5, 11, b), 1u);
  EXPECT_EQ(outcode(5, -1, b), 2u);
  EXPECT_EQ(outcode(11, 5, b), 4u);
  EXPECT_EQ(outcode(-1, -1, b), 10u);
  IBOX c(5, 5, 20, 20);
  EXPECT_EQ(clip_box(c, b), 1);
  EXPECT_EQ(c, IBOX(5, 5, 10, 10));
  IBOX d(11, 0, 20, 10);
  // A failed clip_box leaves the box alone, whereas a failed intersect() empties it.
  EXPECT_EQ(clip_box(d, b), 0);
  EXPECT_EQ(d, IBOX(11, 0, 20, 10));
}

TEST(ClipTest, ClipSegment)
{
  IBOX b(0, 0, 10, 10);
  // In "corner miss" the ends share no outcode bit, so comparing outcodes cannot reject it. Only
  // clipping shows that the segment is already at y = 13 where x reaches 0.
  struct {
    const char* name;
    SEGMENT in;
    int result;
    SEGMENT out;
  } cases[] = {
      {"through", {{-10, 5}, {20, 5}}, 1, {{0, 5}, {10, 5}}},
      {"below", {{-10, -5}, {20, -5}}, 0, {}},
      {"inside", {{1, 1}, {9, 9}}, 1, {{1, 1}, {9, 9}}},
      {"diagonal", {{-5, -5}, {15, 15}}, 1, {{0, 0}, {10, 10}}},
      {"corner miss", {{-5, 8}, {3, 16}}, 0, {}},
      {"full range", {{INT_MIN, 5}, {INT_MAX, 5}}, 1, {{0, 5}, {10, 5}}},
  };
  for (const auto& c : cases) {
    SEGMENT s = c.in;
    EXPECT_EQ(clip_segment(s, b), c.result) << c.name;
    if (c.result) {
      EXPECT_EQ(s, c.out) << c.name;
    }
  }
}

TEST(ClipTest, SegmentCrossingReportsInsideEnds)
{
  IBOX b(0, 0, 10, 10);
  SEGMENT s{{5, 5}, {20, 5}};
  // Bit 1 says that the segment meets the box, bit 2 that its first end is inside and bit 4 that
  // its second end is.
  EXPECT_EQ(b.segment_crossing(s), 1 | 2);
  EXPECT_EQ(s, (SEGMENT{{5, 5}, {20, 5}}));  // unchanged
  EXPECT_EQ(b.segment_crossing({{-5, 5}, {5, 5}}), 1 | 4);
  EXPECT_EQ(b.segment_crossing({{1, 1}, {2, 2}}), 1 | 2 | 4);
  EXPECT_EQ(b.segment_crossing({{-5, 5}, {20, 5}}), 1);
  EXPECT_EQ(b.segment_crossing({{-5, 20}, {20, 20}}), 0);
}

TEST(DistanceTest, PointLineAndSegment)
{
  SEGMENT h{{0, 0}, {10, 0}};
  // The nearest point is the end (10, 0), and the root of 100 + 9 is cut to 10. The endless line
  // further down gives 3 for the same point.
  EXPECT_EQ(point_segment_distance(h, {20, 3}), 10);
  EXPECT_EQ(point_segment_distance(h, {5, 3}), 3);
  EXPECT_EQ(point_segment_distance(h, {-3, 4}), 5);
  EXPECT_EQ(point_line_distance(h, {20, 3}), 3);
  EXPECT_EQ(point_line_distance({{0, 0}, {0, 10}}, {-4, 50}), 4);
  EXPECT_EQ(point_line_distance({{0, 0}, {10, 10}}, {10, 0}), 7);
  EXPECT_EQ(point_line_distance({{3, 3}, {3, 3}}, {0, 7}), 4);  // zero length: horizontal
  EXPECT_EQ(segment_length({{0, 0}, {3, 4}}), 5);
  // Differences need 33 bits and their squares more than 64.
  SEGMENT wide{{INT_MIN, 0}, {INT_MAX, 0}};
  EXPECT_EQ(point_segment_distance(wide, {0, 1000}), 1000);
  SEGMENT diag{{-2000000000, -2000000000}, {2000000000, 2000000000}};
  EXPECT_EQ(point_line_distance(diag, {1000, -1000}), 1414);
}

TEST(PlacementTest, NormaliseAndQuarterTurn)
{
  // Rotations end up above -1800 and at most 1800. Both mirrors together equal a half turn, so 900
  // with mirror 3 becomes 2700, then -900 with no mirror.
  struct {
    const char* name;
    PLACEMENT in;
    int16_t rotation;
    uint16_t mirror;
  } cases[] = {
      {"2700", {{}, 2700, 0}, -900, 0},          {"-1800", {{}, -1800, 0}, 1800, 0},
      {"both mirrors", {{}, 0, 3}, 1800, 0},     {"both mirrors 900", {{}, 900, 3}, -900, 0},
      {"x mirror kept", {{}, -2700, 1}, 900, 1},
  };
  for (const auto& c : cases) {
    PLACEMENT p = c.in;
    p.normalise();
    EXPECT_EQ(p.rotation, c.rotation) << c.name;
    EXPECT_EQ(p.mirror, c.mirror) << c.name;
  }
  EXPECT_TRUE((PLACEMENT{{}, -2700, 0}).is_quarter_turn());
  EXPECT_FALSE((PLACEMENT{{}, 1800, 0}).is_quarter_turn());
}

TEST(PlacementTest, ToggleMirror)
{
  PLACEMENT p{{}, 900, 0};
  // Toggling one mirror negates the rotation. Toggling both negates it twice, so the second call
  // changes only the mirror bits, from 1 to 2.
  p.toggle_mirror(1);
  EXPECT_EQ(p.rotation, -900);
  EXPECT_EQ(p.mirror, 1);
  p.toggle_mirror(3);
  EXPECT_EQ(p.rotation, -900);
  EXPECT_EQ(p.mirror, 2);
}

TEST(PlacementTest, ComposeAndInverseRoundTrip)
{
  PLACEMENT p{{10, 0}, 0, 0};
  // The given placement is applied after p: (10, 0) turns to (0, 10) and moves to (100, 110).
  // compose_orientation below leaves out that move.
  p.compose(PLACEMENT{{100, 100}, 900, 0});
  EXPECT_EQ(p.origin, (IPOINT{100, 110}));
  EXPECT_EQ(p.rotation, 900);

  PLACEMENT q{{10, 0}, 0, 0};
  q.compose_orientation(PLACEMENT{{100, 100}, 900, 0});
  EXPECT_EQ(q.origin, (IPOINT{0, 10}));

  // Composing must equal applying one placement, then the other.
  const PLACEMENT inner{{7, -3}, 900, 1}, outer{{50, 20}, 1800, 2};
  PLACEMENT both = inner.composed(outer);
  for (IPOINT pt : {IPOINT{1, 2}, IPOINT{-30, 11}}) {
    IPOINT step = pt;
    step.transform_by(inner);
    step.transform_by(outer);
    IPOINT once = pt;
    once.transform_by(both);
    EXPECT_EQ(once, step);
  }

  // The angles are all multiples of 900, so nothing is rounded and the point must come back
  // exactly.
  for (PLACEMENT pl : {PLACEMENT{{13, -8}, 900, 0}, PLACEMENT{{13, -8}, 2700, 1}, PLACEMENT{{-4, 99}, 1800, 2},
                       PLACEMENT{{5, 6}, -900, 3}}) {
    PLACEMENT inv = pl.inverse();
    IPOINT pt{31, -17};
    pt.transform_by(pl);
    pt.transform_by(inv);
    EXPECT_EQ(pt, (IPOINT{31, -17})) << pl.rotation << "/" << pl.mirror;
  }
}

}  // namespace
