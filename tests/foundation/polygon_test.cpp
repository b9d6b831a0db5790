/*
 * Checks a polygon's vertex list and its bounds through appending, merging, copying and
 * offsetting, and the orientation derived from the vertices. points_of copies the vertices into a
 * vector so that a whole outline can be compared at once, order included.
 */
#include "foundation/polygon.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/geometry_print.h"

namespace {

std::vector<IPOINT> points_of(const POLYGON& p) { return std::vector<IPOINT>(p.vertices(), p.vertices() + p.count()); }

TEST(PolygonTest, AppendGrowsFromTenAndKeepsBounds)
{
  POLYGON p;
  EXPECT_EQ(p.bounds(), IBOX_EMPTY);
  for (int i = 0; i < 11; ++i) p.append({i, -i});
  EXPECT_EQ(p.count(), 11);
  // The eleventh point no longer fits into ten places and takes the capacity to 20.
  EXPECT_EQ(p.capacity(), 20);
  EXPECT_EQ(p.bounds(), IBOX(0, -10, 10, 0));
}

TEST(PolygonTest, AddVertexDropsRepeatsAndMergesCollinearRuns)
{
  POLYGON p;
  p.add_vertex({0, 0});
  p.add_vertex({10, 0});
  p.add_vertex({10, 0});
  p.add_vertex({20, 0});
  // The repeated (10, 0) is dropped, and (20, 0) runs on along the same line, so it takes the
  // place of (10, 0).
  EXPECT_EQ(points_of(p), (std::vector<IPOINT>{{0, 0}, {20, 0}}));
  EXPECT_EQ(p.bounds(), IBOX(0, 0, 20, 0));
  p.add_vertex({20, 10});
  EXPECT_EQ(p.count(), 3);
}

TEST(PolygonTest, CopiesAreIndependent)
{
  const IPOINT pts[] = {{0, 0}, {4, 0}, {4, 4}};
  POLYGON a = POLYGON::from_points(pts, 3);
  POLYGON b(a);
  b.append({-1, 9});
  EXPECT_EQ(a.count(), 3);
  EXPECT_EQ(b.count(), 4);
  a.assign(b);
  EXPECT_EQ(points_of(a), points_of(b));
  EXPECT_EQ(a.bounds(), IBOX(-1, 0, 4, 9));
}

TEST(PolygonTest, Orientation)
{
  const IPOINT ccw[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const IPOINT cw[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  EXPECT_EQ(POLYGON::from_points(ccw, 4).orientation(), 1);
  EXPECT_EQ(POLYGON::from_points(cw, 4).orientation(), 0);
  // With no vertices the answer is the same as for a counterclockwise outline.
  EXPECT_EQ(POLYGON().orientation(), 1);
}

TEST(PolygonTest, OffsetMovesEdgesOutwardWhateverTheOrientation)
{
  const IPOINT ccw[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const IPOINT cw[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  POLYGON a = POLYGON::from_points(ccw, 4);
  a.offset(1);
  EXPECT_EQ(points_of(a), (std::vector<IPOINT>{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
  EXPECT_EQ(a.bounds(), IBOX(-1, -1, 11, 11));
  POLYGON b = POLYGON::from_points(cw, 4);
  b.offset(1);
  EXPECT_EQ(points_of(b), (std::vector<IPOINT>{{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}));
  POLYGON c = POLYGON::from_points(ccw, 4);
  // A negative distance shrinks the outline: (0, 0) moves inward to (2, 2).
  c.offset(-2);
  EXPECT_EQ(points_of(c), (std::vector<IPOINT>{{2, 2}, {8, 2}, {8, 8}, {2, 8}}));
}

TEST(PolygonTest, OffsetOfAClosedOrStraightOutlineStaysFinite)
{
  // Closed by repeating the first point, and with a straight run at (5, 0).
  const IPOINT closed[] = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  POLYGON p = POLYGON::from_points(closed, 6);
  // The edges meeting at (5, 0) are parallel and have no single crossing, so that point moves
  // straight out to (5, -1). The repeated last point must move exactly as the first does, or the
  // outline would open.
  p.offset(1);
  EXPECT_EQ(points_of(p), (std::vector<IPOINT>{{-1, -1}, {5, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}));
  EXPECT_EQ(p.bounds(), IBOX(-1, -1, 11, 11));
}

}  // namespace
