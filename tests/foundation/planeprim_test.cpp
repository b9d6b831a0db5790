/*
 * Checks integer plane geometry: stepping along lines and arcs, crossing a segment with a circle,
 * the distance to a rim, and snapping to points and segments. walk_line and walk_arc run a stepper
 * to its end and collect the points, so that whole walks can be compared. In the snap tests the
 * query's best point and the flags carry over between calls, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "foundation/arcstep.h"
#include "foundation/circle.h"
#include "foundation/linestep.h"
#include "foundation/snapquery.h"
#include "tests/support/geometry_print.h"

namespace {

// init already stands on the first point, so it is stored before any step. The step past the end
// clears running without moving, hence the test before storing. The guard bounds a walk that fails
// to stop.
std::vector<IPOINT> walk_line(SEGMENT s)
{
  LINESTEP w;
  w.init(s);
  std::vector<IPOINT> out{w.point};
  for (int guard = 0; guard < 1000; ++guard) {
    w.step();
    if (!w.running) break;
    out.push_back(w.point);
  }
  return out;
}

TEST(LinestepTest, WalksEveryPointThenStops)
{
  struct {
    const char* name;
    SEGMENT s;
    std::vector<IPOINT> points;
  } cases[] = {
      {"shallow", {{0, 0}, {4, 2}}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"down", {{0, 0}, {0, -3}}, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
      {"diagonal", {{0, 0}, {-2, 2}}, {{0, 0}, {-1, 1}, {-2, 2}}},
      {"single", {{5, 5}, {5, 5}}, {{5, 5}}},
  };
  for (const auto& c : cases) EXPECT_EQ(walk_line(c.s), c.points) << c.name;

  LINESTEP w;
  w.init({{0, 0}, {2, 0}});
  w.step();
  w.step();
  // Two steps reach the end point, yet running stays set until a third step finds nothing left.
  EXPECT_TRUE(w.running);
  w.step();
  EXPECT_FALSE(w.running);
  EXPECT_EQ(w.point, (IPOINT{2, 0}));
}

TEST(LinestepTest, FullRangeSegmentKeepsItsCounts)
{
  LINESTEP w;
  w.init({{INT_MIN, 0}, {INT_MAX, 1}});
  EXPECT_EQ(w.major, INT_MAX);  // 2^32 - 1 wide: the walk saturates, not wraps
  EXPECT_GT(w.minor, 0);
  w.step();
  EXPECT_EQ(w.point, (IPOINT{INT_MIN + 1, 0}));
}

// Unlike walk_line, this tests running before storing the first point, since init may leave
// nothing to walk, as with a zero radius.
std::vector<IPOINT> walk_arc(int32_t rx, int32_t ry, IPOINT start, IPOINT end, int quadrant)
{
  ARCSTEP a;
  a.init({0, 0}, start, end, rx, ry, quadrant);
  std::vector<IPOINT> out;
  for (int guard = 0; a.running && guard < 1000; ++guard) {
    out.push_back(a.point);
    a.step();
  }
  return out;
}

TEST(ArcstepTest, CircleQuarter)
{
  const std::vector<IPOINT> q0 = {{10, 0}, {10, 1}, {10, 2}, {10, 3}, {9, 4},  {9, 5},  {8, 6}, {7, 7},
                                  {6, 8},  {5, 9},  {4, 9},  {3, 10}, {2, 10}, {1, 10}, {0, 10}};
  EXPECT_EQ(walk_arc(10, 10, {10, 0}, {0, 10}, 0), q0);
  // Start and end are still given as for quadrant 0; quadrant 2 yields the same walk mirrored
  // through the centre.
  std::vector<IPOINT> q2;
  for (IPOINT p : q0) q2.push_back(p.negate());
  EXPECT_EQ(walk_arc(10, 10, {10, 0}, {0, 10}, 2), q2);
}

TEST(ArcstepTest, TallEllipseWalksFromTheEndAndZeroRadiusStops)
{
  std::vector<IPOINT> pts = walk_arc(4, 8, {4, 0}, {0, 8}, 0);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.front(), (IPOINT{0, 8}));
  EXPECT_EQ(pts.back(), (IPOINT{4, 0}));
  for (size_t i = 1; i < pts.size(); ++i) {
    EXPECT_LE(std::abs(pts[i].x - pts[i - 1].x), 1);
    EXPECT_LE(std::abs(pts[i].y - pts[i - 1].y), 1);
  }
  ARCSTEP a;
  // Set beforehand, so the check shows that init itself clears it.
  a.running = 1;
  a.init({0, 0}, {0, 0}, {0, 0}, 0, 10, 0);
  EXPECT_FALSE(a.running);
}

TEST(CircleTest, SegmentCrossings)
{
  const CIRCLE c{{0, 0}, 10};
  struct {
    const char* name;
    SEGMENT s;
    // Value 2 marks the second crossing as lying on the segment, and 3 marks both. From the centre
    // to (20, 0) only the exit at (10, 0) is on it, which gives 2.
    int code;
    // Ordered along the segment's direction, with fractions cut off: at x = 3 the rim is at 9.54,
    // which gives 9 and -9.
    IPOINT first, second;
  } cases[] = {
      {"through", {{-20, 0}, {20, 0}}, 3, {-10, 0}, {10, 0}},
      {"backwards", {{20, 0}, {-20, 0}}, 3, {10, 0}, {-10, 0}},
      {"from centre", {{0, 0}, {20, 0}}, 2, {-10, 0}, {10, 0}},
      {"vertical", {{3, -20}, {3, 20}}, 3, {3, -9}, {3, 9}},
      {"diagonal", {{-20, -20}, {20, 20}}, 3, {-7, -7}, {7, 7}},
      {"ends inside", {{-5, 0}, {5, 0}}, 0, {}, {}},
      {"misses", {{-20, 11}, {20, 11}}, 0, {}, {}},
  };
  for (const auto& k : cases) {
    IPOINT f{99, 99}, s{99, 99};
    EXPECT_EQ(segment_circle_intersect(c, k.s, f, s), k.code) << k.name;
    if (k.code == 3) {
      EXPECT_EQ(f, k.first) << k.name;
    }
    if (k.code & 2) {
      EXPECT_EQ(s, k.second) << k.name;
    }
  }
}

TEST(CircleTest, TangentAndLargeCoordinatesGiveNumbers)
{
  // A tangent line whose foot lands a rounding step outside the rim.
  const CIRCLE c{{0, 0}, 707};
  IPOINT f, s;
  int code = segment_circle_intersect(c, {{-1000, 1000}, {1000, -1000}}, f, s);
  EXPECT_EQ(code, 3);
  // This line passes 707.1 from the centre, just over the radius, and still counts as a touch,
  // with both crossings at the foot.
  int near = segment_circle_intersect(c, {{0, 1000}, {1000, 0}}, f, s);
  EXPECT_EQ(near, 3);
  EXPECT_EQ(f, (IPOINT{500, 500}));
  EXPECT_EQ(s, (IPOINT{500, 500}));

  // Squares of these differences overflow 64-bit integers.
  const CIRCLE big{{0, 0}, 2000000000};
  code = segment_circle_intersect(big, {{-2100000000, 5}, {2100000000, 6}}, f, s);
  EXPECT_EQ(code, 3);
  EXPECT_NEAR(f.x, -2000000000, 2);
  EXPECT_NEAR(s.x, 2000000000, 2);
}

TEST(CircleTest, PointDistanceToTheRim)
{
  const CIRCLE c{{0, 0}, 10};
  EXPECT_EQ(point_circle_distance(c, {0, 20}), 10);
  // The distance has no sign: 10 inside the rim gives the same as 10 outside.
  EXPECT_EQ(point_circle_distance(c, {0, 0}), 10);
  EXPECT_EQ(point_circle_distance(c, {6, 8}), 0);
}

TEST(SnapTest, PointTakesAnyWithinDistanceFirstThenOnlyCloser)
{
  SNAPQUERY q{{0, 0}, {0, 0}};
  uint16_t flags = 0;
  // Flags of 0 mean that nothing is held, so best's starting distance of 0 does not count; (3, 4)
  // is exactly 5 away, which the limit admits.
  EXPECT_EQ((IPOINT{3, 4}).try_snap(flags, q, 5), 1);
  EXPECT_EQ(q.best, (IPOINT{3, 4}));
  EXPECT_EQ(flags, SNAP_POINT);
  EXPECT_EQ((IPOINT{0, 5}).try_snap(flags, q, 5), 0);  // not closer
  EXPECT_EQ((IPOINT{1, 1}).try_snap(flags, q, 5), 1);
  EXPECT_EQ((IPOINT{9, 9}).try_snap(flags, q, 5), 0);  // too far
  EXPECT_EQ(q.best, (IPOINT{1, 1}));
}

TEST(SnapTest, SegmentSnapsOntoItsLineAndKeepsAFixedAxis)
{
  SNAPQUERY q{{50, 3}, {50, 3}};
  uint16_t flags = 0;
  EXPECT_EQ((SEGMENT{{0, 0}, {100, 0}}).try_snap(flags, q, 5), 1);
  EXPECT_EQ(q.best, (IPOINT{50, 0}));
  EXPECT_EQ(flags, SNAP_Y);

  // A vertical segment fixed x; a horizontal one then fixes y and keeps that x.
  SNAPQUERY k{{52, 47}, {52, 47}};
  flags = 0;
  EXPECT_EQ((SEGMENT{{50, 0}, {50, 100}}).try_snap(flags, k, 5), 1);
  EXPECT_EQ(k.best, (IPOINT{50, 47}));
  EXPECT_EQ(flags, SNAP_X);
  // Not closer to the target than (50, 47): rejected once something is held.
  EXPECT_EQ((SEGMENT{{0, 50}, {100, 50}}).try_snap(flags, k, 5), 0);
  // With flags of 0 the held point no longer competes, but its x of 50 is still used in place of
  // the target's 52.
  uint16_t fresh = 0;
  EXPECT_EQ((SEGMENT{{0, 50}, {100, 50}}).try_snap(fresh, k, 5), 1);
  EXPECT_EQ(k.best, (IPOINT{50, 50}));
}

TEST(SnapTest, SegmentEndsAndDiagonals)
{
  SNAPQUERY q{{-3, 1}, {-3, 1}};
  uint16_t flags = 0;
  EXPECT_EQ((SEGMENT{{0, 0}, {100, 0}}).try_snap(flags, q, 5), 1);  // beyond a
  EXPECT_EQ(q.best, (IPOINT{0, 0}));
  // The nearest place is the segment's end, which fixes both axes, not y alone.
  EXPECT_EQ(flags, SNAP_POINT);

  SNAPQUERY d{{10, 0}, {10, 0}};
  flags = 0;
  EXPECT_EQ((SEGMENT{{0, 0}, {20, 20}}).try_snap(flags, d, 8), 1);
  EXPECT_EQ(d.best, (IPOINT{5, 5}));
  EXPECT_EQ(flags, SNAP_POINT);

  // The diagonal is 7.07 away, within the limit of 8 used above but beyond 6.
  SNAPQUERY far{{10, 0}, {10, 0}};
  flags = 0;
  EXPECT_EQ((SEGMENT{{0, 0}, {20, 20}}).try_snap(flags, far, 6), 0);
}

}  // namespace
