/*
 * Exercises Bezier curves and the paths built from them. A path keeps two arrays in step, points
 * and kind/run entries; its parts are appended end to end, and normalise merges neighbours of one
 * kind into runs, whose first entry holds the length. The handle edits, hit tests, flattening and
 * storage tests then work on that form, so most of them normalise first. Curves enter a path as
 * three points, two controls and an end, because the start is already the path's last point.
 * Expected coordinates are exact, so the rounding of the splits is part of what is checked.
 */
#include "graphics/pathdata.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/snapquery.h"
#include "foundation/stream.h"

namespace {

std::vector<IPOINT> pts(const BEZIERPTS& b) { return {b.p0, b.p1, b.p2, b.p3}; }

// The fifth corner repeats the first, and that is what closes the path. The result is not
// normalised, so each point still has a run of its own.
PATHDATA square(int32_t s = 1000)
{
  PATHDATA p;
  const IPOINT corners[] = {{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}};
  for (const IPOINT& c : corners) p.append_point(c);
  return p;
}

// Parses the path block of a record of `size` bytes (its 32-bit prefix, then
// the block) into `p`, no byte past them read; the error code, 0 when taken.
int32_t parse_path_record(PATHDATA& p, const uint8_t* record, int64_t size)
{
  return ERRTRAP::protect([&] {
    RECCURSOR c(record, 1, size);
    // The block starts after the four prefix bytes, which is why errors in its header are reported
    // at offset 4.
    c.take(4);
    p.parse_block(c);
  });
}

// Jumps from the head of one run to the next, reading no entry in between. Each run must be at
// least 1 or the loop would not advance. A normalised square gives heads at 0 and 1, then 1 + 4 =
// 5 ends the walk.
std::vector<std::pair<int, int>> runs(const PATHDATA& p)
{
  std::vector<std::pair<int, int>> out;
  int32_t i = 0;
  while (i < p.count()) {
    out.emplace_back(p.entry(i).kind, p.entry(i).run);
    i += p.entry(i).run;
  }
  return out;
}

}  // namespace

// The controls lie about 0.562 of the radius from their ends, so 562 and 437 here; the common
// circle factor of 0.552 would give 552 and 448. The last argument picks the direction at the
// start: 1 leaves horizontally, 0 vertically.
TEST(BezierPts, QuarterUsesTheWiderControlFactor)
{
  BEZIERPTS b;
  b.quarter(0, 0, 1000, 1000, 1);
  EXPECT_EQ(pts(b), (std::vector<IPOINT>{{0, 0}, {562, 0}, {1000, 437}, {1000, 1000}}));
  b.quarter(0, 0, 1000, 1000, 0);
  EXPECT_EQ(pts(b), (std::vector<IPOINT>{{0, 0}, {0, 562}, {437, 1000}, {1000, 1000}}));
}

TEST(BezierPts, WholeQuarterArcIsNotSplit)
{
  // The fields are the centre, the start, the end and the two radii. Both ends lie exactly on the
  // axes through the centre, so the quarter is used as it is.
  ARCFIELDS arc{100, 200, 1100, 200, 100, 1200, 1000, 1000};
  BEZIERPTS b;
  b.from_arc(arc);
  EXPECT_EQ(pts(b), (std::vector<IPOINT>{{1100, 200}, {1100, 762}, {662, 1200}, {100, 1200}}));
}

TEST(BezierPts, PartialArcKeepsTheExactEnds)
{
  // Split at m, then at (t - m) / (1 - m); the ends are the given points,
  // the one nearer the quarter's vertical end first. Halves round to even
  // (890.5 gives 890).
  struct CASE {
    const char* name;
    ARCFIELDS arc;
    std::vector<IPOINT> want;
  };
  // At 45 degrees the quarter is split at 0.5. Its curve passes near (711, 711) there, but the
  // given (707, 707) is stored instead. From 15 to 75 degrees m is 1/6 and t is 5/6, so the second
  // split is at (5/6 - 1/6) / (5/6) = 0.8.
  const CASE cases[] = {
      {"45 degrees to the end",
       {0, 0, 707, 707, 0, 1000, 1000, 1000},
       {{707, 707}, {531, 890}, {281, 1000}, {0, 1000}}},
      {"start to 45 degrees", {0, 0, 1000, 0, 707, 707, 1000, 1000}, {{1000, 0}, {1000, 281}, {890, 531}, {707, 707}}},
      {"15 to 75 degrees", {0, 0, 966, 259, 259, 966, 1000, 1000}, {{966, 259}, {873, 611}, {610, 873}, {259, 966}}},
  };
  for (const CASE& c : cases) {
    BEZIERPTS b;
    b.from_arc(c.arc);
    EXPECT_EQ(pts(b), c.want) << c.name;
  }
}

// One zero radius is enough for this case, although the other is 1000. Only the ends are checked,
// and they must be the given points.
TEST(BezierPts, ZeroRadiusArcIsItsChord)
{
  ARCFIELDS arc{0, 0, 10, 0, 0, 10, 0, 1000};
  BEZIERPTS b;
  b.from_arc(arc);
  EXPECT_EQ(b.p0, (IPOINT{10, 0}));
  EXPECT_EQ(b.p3, (IPOINT{0, 10}));
}

TEST(BezierPts, SplitHalfAndSplitAtAgreeAtTheMiddle)
{
  BEZIERPTS b{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  BEZIERPTS l1, r1, l2, r2;
  // Midpoints of the sides are (0, 500), (500, 1000) and (1000, 500); their midpoints are (250,
  // 750) and (750, 750), and the middle of those, (500, 750), is the shared end of both halves.
  b.split_half(l1, r1);
  b.split_at(0.5, l2, r2);
  EXPECT_EQ(pts(l1), (std::vector<IPOINT>{{0, 0}, {0, 500}, {250, 750}, {500, 750}}));
  EXPECT_EQ(pts(r1), (std::vector<IPOINT>{{500, 750}, {750, 750}, {1000, 500}, {1000, 0}}));
  EXPECT_EQ(pts(l1), pts(l2));
  EXPECT_EQ(pts(r1), pts(r2));
}

TEST(BezierPts, SplitAtKeepsTheMiddleControlUnrounded)
{
  // At t = 0.3 the middle point B = (8.7, 2.1) enters D and E unrounded;
  // rounding it first would give E = (11, 3).
  BEZIERPTS b{{20, 12}, {6, 3}, {15, 0}, {12, 13}};
  BEZIERPTS l, r;
  b.split_at(0.3, l, r);
  EXPECT_EQ(pts(l), (std::vector<IPOINT>{{20, 12}, {16, 9}, {14, 7}, {13, 6}}));
  EXPECT_EQ(pts(r), (std::vector<IPOINT>{{13, 6}, {10, 3}, {14, 4}, {12, 13}}));
}

TEST(BezierPts, StraightCurveFlattensToItsEnds)
{
  BEZIERPTS b{{0, 0}, {100, 100}, {200, 200}, {300, 300}};
  // The controls lie on the chord, so even a tolerance of 0 needs no point in between. Both forms
  // of flattening, array and list, must agree on that.
  for (int32_t tol : {0, 10, 100000}) {
    VALARRAY<IPOINT> a;
    b.flatten_into(a, tol);
    ASSERT_EQ(a.count, 2) << tol;
    EXPECT_EQ(a[0], (IPOINT{0, 0}));
    EXPECT_EQ(a[1], (IPOINT{300, 300}));
    SLIST<IPOINT> list;
    b.flatten(list, tol);
    int n = 0;
    for (auto* node = list.head; node; node = node->next) ++n;
    EXPECT_EQ(n, 2);
    list.clear();
  }
}

// With this size and no tolerance the pieces do not become flat enough by themselves, so the cap
// ends the division. 512 chords have 513 points because the start counts too, and the last one
// must still be exactly p3.
TEST(BezierPts, ZeroToleranceGivesAtMost512Chords)
{
  BEZIERPTS b{{0, 0}, {0, 10000000}, {10000000, 10000000}, {10000000, 0}};
  VALARRAY<IPOINT> a;
  b.flatten_into(a, 0);
  EXPECT_EQ(a.count, 513);
  EXPECT_EQ(a[a.count - 1], b.p3);
  VALARRAY<IPOINT> coarse;
  b.flatten_into(coarse, 100000);
  EXPECT_LT(coarse.count, 513);
  EXPECT_GT(coarse.count, 2);
}

TEST(BezierPts, DistanceAndClosestParameter)
{
  // The controls are evenly spaced on a line, so x is 3000t and the point at x = 1500 belongs to t
  // = 0.5.
  BEZIERPTS b{{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}};
  EXPECT_EQ(b.distance({1500, 40}), 40);
  double t = 0;
  ASSERT_EQ(b.closest_parameter(t, {1500, 0}, 10), 1);
  EXPECT_NEAR(t, 0.5, 0.01);
  EXPECT_EQ(b.closest_parameter(t, {1500, 500}, 10), 0);
  // A miss overwrites t with -1, so a caller cannot keep an earlier value through a failed search.
  EXPECT_EQ(t, -1.0);
}

// Five runs of 1 become a start of 1 and one line run of 4. The start is never merged with what
// follows it, and a path without curves ends with no state flags set.
TEST(PathData, ClosedSquareNormalisesToOneRun)
{
  PATHDATA p = square();
  ASSERT_EQ(p.count(), 5);
  EXPECT_TRUE(p.is_closed());
  EXPECT_EQ(p.entry(0).kind, PATH_START);
  EXPECT_EQ(p.entry(0).run, 1);
  ASSERT_EQ(p.normalise(), 1);
  EXPECT_EQ(runs(p), (std::vector<std::pair<int, int>>{{0, 1}, {1, 4}}));
  EXPECT_EQ(p.box, IBOX(0, 0, 1000, 1000));
  EXPECT_EQ(p.state, 0);
}

TEST(PathData, AppendRules)
{
  PATHDATA p;
  EXPECT_EQ(p.append_point({0, 0}), 1);
  EXPECT_EQ(p.append_point({0, 0}), 0);  // repeats the last point
  // The segment's second end touches: its first end is added.
  EXPECT_EQ(p.append_segment(SEGMENT{{500, 0}, {0, 0}}), 1);
  EXPECT_EQ(p.point(1), (IPOINT{500, 0}));
  // Neither end touches the path's last point (500, 0), so the segment is refused and nothing is
  // added.
  EXPECT_EQ(p.append_segment(SEGMENT{{7, 7}, {8, 8}}), 0);
  // A curve given backwards is reversed onto the path.
  EXPECT_EQ(p.append_bezier(BEZIERPTS{{900, 900}, {900, 500}, {700, 0}, {500, 0}}), 1);
  EXPECT_EQ(p.point(2), (IPOINT{700, 0}));
  EXPECT_EQ(p.point(4), (IPOINT{900, 900}));
  EXPECT_EQ(p.state & PATH_HAS_CURVE, PATH_HAS_CURVE);
  // The last point equals the path's end, so the polyline is walked backwards and its joint is not
  // repeated: only (0, 900) and (0, 0) are added, and the latter closes the path.
  const IPOINT back[] = {{0, 0}, {0, 900}, {900, 900}};
  EXPECT_EQ(p.append_polyline(back, 3), 1);  // joined at its last point
  EXPECT_EQ(p.point(5), (IPOINT{0, 900}));
  EXPECT_EQ(p.point(6), (IPOINT{0, 0}));
  EXPECT_TRUE(p.is_closed());
  // A closed path takes no more points, even one that differs from its end.
  EXPECT_EQ(p.append_point({1, 1}), 0);
  EXPECT_EQ(p.normalise(), 1);
  EXPECT_EQ(runs(p), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 3}, {1, 2}}));
}

TEST(PathData, LongRunsAreSplitToFitTheRunByte)
{
  using RUNS = std::vector<std::pair<int, int>>;
  // 600 straight points after the start, expanded to runs of 1 and merged again.
  std::vector<IPOINT> line;
  // The zigzag ends at (5990, 10), so close() adds the start point once more. That makes 601
  // points: 1 for the start, then 255 + 255 + 90.
  for (int i = 0; i < 600; ++i) line.push_back({i * 10, (i % 2) * 10});
  PATHDATA lines;
  ASSERT_EQ(lines.append_polyline(line.data(), int32_t(line.size())), 1);
  lines.close();
  lines.expand_runs();
  ASSERT_EQ(lines.normalise(), 1);
  EXPECT_EQ(runs(lines), (RUNS{{0, 1}, {1, 255}, {1, 255}, {1, 90}}));

  // 100 curves: merged curve runs stay whole curves (255 is 85 of them).
  PATHDATA curves;
  curves.append_point({0, 0});
  // Each curve begins where the one before ended. Together they add 300 points, split as 255 + 45,
  // and both parts are multiples of three.
  for (int i = 0; i < 100; ++i) {
    const int32_t x = i * 30;
    ASSERT_EQ(curves.append_bezier(BEZIERPTS{{x, 0}, {x + 10, 10}, {x + 20, 10}, {x + 30, 0}}), 1);
  }
  ASSERT_EQ(curves.normalise(), 1);
  EXPECT_EQ(runs(curves), (RUNS{{0, 1}, {2, 255}, {2, 45}}));

  // The split runs store and read back as a valid block.
  BYTEBUF buf(64, 1);
  // Leaves room for the record's size, which is known only once the block has been appended; it is
  // filled in afterwards, low byte first.
  buf.append(4);
  curves.append_block(buf);
  uint8_t* b = buf.begin();
  const int32_t size = buf.size();
  b[0] = uint8_t(size);
  b[1] = uint8_t(size >> 8);
  b[2] = uint8_t(size >> 16);
  PATHDATA back;
  EXPECT_EQ(parse_path_record(back, b, size), 0);
  EXPECT_EQ(runs(back), runs(curves));
}

TEST(PathData, DeleteCornerOfSquareLeavesClosedTriangle)
{
  // Corner 0 is also the closing point, so deleting it must close the path again on its new first
  // point. The other corners simply drop out, and five points become four in each case.
  for (int corner : {0, 1, 2, 3}) {
    PATHDATA p = square();
    p.normalise();
    ASSERT_EQ(p.delete_handle(corner), 1);
    EXPECT_EQ(p.count(), 4) << corner;
    EXPECT_TRUE(p.is_closed()) << corner;
    EXPECT_EQ(p.normalise(), 1) << corner;
  }
  PATHDATA open;
  open.append_point({0, 0});
  open.append_point({5, 5});
  open.append_point({9, 0});
  // This open path of three points refuses to lose its middle one and stays as it was.
  EXPECT_EQ(open.delete_handle(1), 0);
  EXPECT_EQ(open.count(), 3);
}

TEST(PathData, DeleteCurveEndRemovesTheWholeCurve)
{
  PATHDATA p;
  p.append_point({0, 0});
  p.append_bezier(BEZIERPTS{{0, 0}, {300, 0}, {600, 0}, {900, 900}});
  p.append_point({0, 900});
  p.append_point({0, 0});
  ASSERT_EQ(p.normalise(), 1);
  ASSERT_EQ(p.count(), 6);
  // Point 3 ends the curve, so its controls 1 and 2 go with it and 6 - 3 = 3 points remain. As no
  // curve is left, the state flag must be cleared as well.
  ASSERT_EQ(p.delete_handle(3), 1);
  EXPECT_EQ(p.count(), 3);
  EXPECT_EQ(p.state & PATH_HAS_CURVE, 0);
}

TEST(PathData, InsertHandleWithCurveMakesTwoCurvesAtThirds)
{
  PATHDATA p = square(900);
  p.normalise();
  // The index names the segment by its end point, here the side from (0, 0) to (900, 0). That one
  // end point is replaced by six, so 5 points become 10, and the two new curves share a single
  // run.
  ASSERT_EQ(p.insert_handle(1, {450, 300}, 1), 1);
  ASSERT_EQ(p.count(), 10);
  const std::vector<IPOINT> want = {{0, 0}, {150, 100}, {300, 200}, {450, 300}, {600, 200}, {750, 100}, {900, 0}};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(p.point(int32_t(i)), want[i]) << i;
  EXPECT_EQ(p.entry(1).kind, PATH_CURVE);
  EXPECT_EQ(p.entry(1).run, 6);
  EXPECT_EQ(p.state & PATH_HAS_CURVE, PATH_HAS_CURVE);
}

namespace {

// A closed path whose first side is a straight-lying curve:
// (0,0) curve to (900,0), line to (900,900), line back to (0,0).
PATHDATA curve_then_lines()
{
  PATHDATA p;
  p.append_point({0, 0});
  p.append_bezier(BEZIERPTS{{0, 0}, {300, 0}, {600, 0}, {900, 0}});
  p.append_point({900, 900});
  p.append_point({0, 0});
  p.normalise();
  return p;
}

}  // namespace

TEST(PathData, InsertHandleOnACurve)
{
  using RUNS = std::vector<std::pair<int, int>>;
  // One insertion into the path above: the segment's index, the new point and whether curves are
  // wanted, then the return value and the whole path expected afterwards. A curve is named by its
  // first control point. A result of 1 does not prove a change, as the case with the point off the
  // curve shows.
  struct CASE {
    const char* name;
    int32_t segment;
    IPOINT at;
    int curve;
    int result;
    std::vector<IPOINT> points;
    RUNS runs;
  };
  const std::vector<IPOINT> unchanged = {{0, 0}, {300, 0}, {600, 0}, {900, 0}, {900, 900}, {0, 0}};
  const CASE cases[] = {
      {"without curve: two straight segments through the point",
       1,
       {450, 10},
       0,
       1,
       {{0, 0}, {450, 10}, {900, 0}, {900, 900}, {0, 0}},
       {{0, 1}, {1, 4}}},
      {"with curve: split at the nearest parameter",
       1,
       {450, 0},
       1,
       1,
       {{0, 0}, {150, 0}, {300, 0}, {450, 0}, {600, 0}, {750, 0}, {900, 0}, {900, 900}, {0, 0}},
       {{0, 1}, {2, 6}, {1, 2}}},
      {"with curve, point off the curve: nothing changes", 1, {450, 500}, 1, 1, unchanged, {{0, 1}, {2, 3}, {1, 2}}},
      {"second control point is not a segment", 2, {450, 0}, 0, 0, unchanged, {{0, 1}, {2, 3}, {1, 2}}},
  };
  for (const CASE& c : cases) {
    PATHDATA p = curve_then_lines();
    EXPECT_EQ(p.insert_handle(c.segment, c.at, c.curve), c.result) << c.name;
    std::vector<IPOINT> got;
    for (int32_t i = 0; i < p.count(); ++i) got.push_back(p.point(i));
    EXPECT_EQ(got, c.points) << c.name;
    EXPECT_EQ(runs(p), c.runs) << c.name;
    EXPECT_TRUE(p.is_closed()) << c.name;
  }
}

TEST(PathData, DeleteBeforeACurveStraightensIt)
{
  // (0,0) line (900,0) curve to (900,900) line (0,900) line (0,0): deleting
  // (900,0) removes the curve's control points too, and the piece after the
  // deleted point becomes a straight segment.
  PATHDATA p;
  p.append_point({0, 0});
  p.append_point({900, 0});
  p.append_bezier(BEZIERPTS{{900, 0}, {1200, 300}, {1200, 600}, {900, 900}});
  p.append_point({0, 900});
  p.append_point({0, 0});
  ASSERT_EQ(p.normalise(), 1);
  // Of the seven points, the deleted one and the two controls after it go, which leaves four. The
  // curve's end (900, 900) stays and is reached by a line.
  ASSERT_EQ(p.delete_handle(1), 1);
  std::vector<IPOINT> got;
  for (int32_t i = 0; i < p.count(); ++i) got.push_back(p.point(i));
  EXPECT_EQ(got, (std::vector<IPOINT>{{0, 0}, {900, 900}, {0, 900}, {0, 0}}));
  EXPECT_EQ(runs(p), (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}}));
  EXPECT_EQ(p.state & PATH_HAS_CURVE, 0);
}

TEST(PathData, InsertHandleWithoutCurveSplitsTheSegment)
{
  PATHDATA p = square();
  p.normalise();
  // The new point takes index 2 and the old corner (1000, 1000) moves up to 3. Index 0 is refused
  // below because the start point ends no segment.
  ASSERT_EQ(p.insert_handle(2, {1000, 400}, 0), 1);
  EXPECT_EQ(p.count(), 6);
  EXPECT_EQ(p.point(2), (IPOINT{1000, 400}));
  EXPECT_EQ(p.insert_handle(0, {0, 0}, 0), 0);
}

TEST(PathData, MoveOfLastIndexMovesBothEnds)
{
  PATHDATA p = square();
  // Index 4 is the closing point, so point 0 must move with it or the path would come open. The
  // box is brought up to date by the move itself, without a normalise.
  ASSERT_EQ(p.move_handle(4, {-10, -10}), 1);
  EXPECT_EQ(p.point(0), (IPOINT{-10, -10}));
  EXPECT_EQ(p.point(4), (IPOINT{-10, -10}));
  EXPECT_EQ(p.box.x1, -10);
}

TEST(PathData, HitTestAndSnap)
{
  PATHDATA p = square();
  p.normalise();
  int32_t limit = 20;
  // The result is the index of the point that ends the side which was hit, and 0 means no hit. The
  // distance found is written back, so the limit of 20 becomes 10 here.
  EXPECT_EQ(p.hit_test({1010, 500}, limit), 2);
  EXPECT_EQ(limit, 10);
  limit = 5;
  EXPECT_EQ(p.hit_test({500, 500}, limit), 0);
  // A negative limit accepts a hit at any distance; the top side is the nearest, 10 away.
  limit = -1;
  EXPECT_EQ(p.hit_test({500, 990}, limit), 3);
  SNAPQUERY q{{503, 12}, {503, 12}};
  uint16_t flags = 0;
  EXPECT_EQ(p.snap(flags, q, q.target, 50), 1);
  EXPECT_EQ(q.best.y, 0);
  EXPECT_EQ(p.find_vertex({1000, 1000}), -1);  // inside a merged run, not a run start
  EXPECT_EQ(p.find_vertex({1000, 0}), 1);
}

TEST(PathData, PolygonLeavesOutTheClosingPoint)
{
  PATHDATA p = square();
  POLYGON poly;
  p.to_polygon(poly, 0);
  ASSERT_EQ(poly.count(), 4);
  const IPOINT corners[] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(poly[i], corners[i]) << i;

  // A curve side is flattened in place, its start point not repeated.
  PATHDATA c;
  c.append_point({0, 0});
  c.append_bezier(BEZIERPTS{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
  c.append_point({0, 0});
  VALARRAY<IPOINT> flat;
  // Flattening keeps the closing point, while to_polygon drops it. That is why the polygon below
  // has one point fewer than the flat array.
  c.flatten(flat, 100);
  ASSERT_GT(flat.count, 4);
  EXPECT_EQ(flat[0], (IPOINT{0, 0}));
  EXPECT_NE(flat[1], flat[0]);
  EXPECT_EQ(flat[flat.count - 2], (IPOINT{1000, 0}));
  EXPECT_EQ(flat[flat.count - 1], (IPOINT{0, 0}));
  POLYGON curved;
  c.to_polygon(curved, 100);
  EXPECT_EQ(curved.count(), flat.count - 1);
  // A walk that meets an unknown kind stops there.
  c.entries[4].kind = 7;
  VALARRAY<IPOINT> cut;
  c.flatten(cut, 100);
  EXPECT_EQ(cut.count, flat.count - 1);
}

TEST(PathData, BlockRoundTrip)
{
  PATHDATA p;
  p.append_point({0, 0});
  // The control has a negative coordinate and one beyond 16 bits, so a format that stores less
  // than signed 32-bit values would fail here.
  p.append_bezier(BEZIERPTS{{0, 0}, {-300, 70000}, {600, 0}, {900, 900}});
  p.append_point({0, 900});
  p.close();
  p.normalise();
  BYTEBUF buf(64, 1);
  buf.append(4);
  p.append_block(buf);
  // Each point takes ten bytes: eight for its coordinates, and one each for kind and run.
  ASSERT_EQ(buf.size(), 4 + PATH_BLOCK_HEADER + 10 * p.count());
  uint8_t* b = buf.begin();
  int32_t size = buf.size();
  b[0] = uint8_t(size);
  b[1] = uint8_t(size >> 8);
  RECCURSOR c(b, 1, size);
  c.take(4);
  PATHDATA q;
  q.parse_block(c);
  ASSERT_EQ(q.count(), p.count());
  for (int32_t i = 0; i < p.count(); ++i) {
    EXPECT_EQ(q.point(i), p.point(i));
    EXPECT_EQ(q.entry(i).kind, p.entry(i).kind);
    EXPECT_EQ(q.entry(i).run, p.entry(i).run);
  }
  EXPECT_EQ(q.box, p.box);
  EXPECT_EQ(q.state, p.state);
}

TEST(PathData, ACutHeaderIsPlacedInItsRecord)
{
  struct CASE {
    const char* name;
    int32_t held;  // header bytes after the record's prefix
    const char* message;
  } cases[] = {
      {"no header", 0, "corrupt record at offset 4: the record ends inside the path header (0 bytes left)"},
      {"half a header", 11, "corrupt record at offset 4: the record ends inside the path header (11 bytes left)"},
  };
  for (const CASE& c : cases) {
    // The prefix gives the record's true length, so only the header is too short. The number of
    // bytes left in the message is then simply the held count.
    std::vector<uint8_t> rec(size_t(4 + c.held), 0);
    rec[0] = uint8_t(rec.size());
    PATHDATA p;
    int32_t code = parse_path_record(p, rec.data(), int64_t(rec.size()));
    EXPECT_EQ(code, ERR_STREAM_DATA) << c.name;
    EXPECT_STREQ(ERRTRAP::message(), c.message) << c.name;
  }
}

TEST(PathData, CorruptBlocksAreRefused)
{
  // One damaged block. The count goes into the header, its coordinates stay zero, and the entries
  // follow as given before the tail is cut. In the last case the start and a run of 3 reach 4
  // entries where the count says 3.
  struct CASE {
    const char* name;
    int16_t count;
    std::vector<uint8_t> entries;  // kind, run pairs
    int drop;                      // bytes cut from the end
  };
  const CASE cases[] = {
      {"negative count", -1, {}, 0},
      {"short", 3, {0, 1, 1, 2, 1, 1}, 3},
      {"first not a start", 2, {1, 1, 1, 1}, 0},
      {"empty run", 2, {0, 1, 1, 0}, 0},
      {"unknown kind", 2, {0, 1, 5, 1}, 0},
      {"curve run not three", 3, {0, 1, 2, 2, 2, 1}, 0},
      {"runs overshoot", 3, {0, 1, 1, 3, 1, 1}, 0},
  };
  for (const CASE& k : cases) {
    std::vector<uint8_t> rec(4 + PATH_BLOCK_HEADER, 0);
    rec[4] = uint8_t(k.count);
    rec[5] = uint8_t(uint16_t(k.count) >> 8);
    // A negative count gets no coordinates, so its record holds just the header.
    int n = k.count > 0 ? k.count : 0;
    rec.resize(rec.size() + 8 * n, 0);
    rec.insert(rec.end(), k.entries.begin(), k.entries.end());
    rec.resize(rec.size() - k.drop);
    uint32_t size = uint32_t(rec.size());
    rec[0] = uint8_t(size);
    rec[1] = uint8_t(size >> 8);
    PATHDATA p;
    int32_t code = parse_path_record(p, rec.data(), int64_t(rec.size()));
    EXPECT_EQ(code, ERR_STREAM_DATA) << k.name;
    // A refused block must leave the path empty, not filled up to the bad entry.
    EXPECT_EQ(p.count(), 0) << k.name;
  }
}

TEST(PathData, WalksStopWhereEitherArrayEnds)
{
  // Arrays let out of step by a caller: the walks read neither past its end.
  PATHDATA p = square();
  p.normalise();
  // Seven entries now face five points, and the first added run claims three more points that do
  // not exist.
  p.entries.insert(PATHENTRY{PATH_CURVE, 3});
  p.entries.insert(PATHENTRY{PATH_CURVE, 1});
  EXPECT_EQ(p.find_vertex({7, 7}), -1);
  int32_t limit = -1;
  EXPECT_EQ(p.hit_test({500, 990}, limit), 3);  // the top side, as with matched arrays
  SNAPQUERY q{{503, 12}, {503, 12}};
  uint16_t flags = 0;
  EXPECT_EQ(p.snap(flags, q, q.target, 50), 1);
  EXPECT_EQ(p.normalise(), 0);  // and the path is no longer valid
}
