// The auto-router on small sheets: each test's routes are also written out
// with the sheet's obstacles and checked by an outside geometry library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "design/router.h"
#include "tests/design/sheet_fixture.h"

namespace {

constexpr int32_t G = ROUTE_GRID;

// Writes the sheet's obstacles (object extents, other wires) and the routes
// to a file and runs the checker on it.
void check_with_shapely(SHEET& s, const std::vector<WIREOBJ*>& routed)
{
  char path[] = "/tmp/talo-routes-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream out(path);
    for (SCHOBJ* o = s.objects.first(); o; o = OBJLIST::next(o)) {
      if (dynamic_cast<DOTOBJ*>(o)) continue;
      IBOX b = o->current_extent();
      out << "RECT " << b.x1 << ' ' << b.y1 << ' ' << b.x2 << ' ' << b.y2 << '\n';
    }
    for (WIREOBJ* w : s.all_wires()) {
      const WIREROUTE& r = w->route();
      bool mine = std::find(routed.begin(), routed.end(), w) != routed.end();
      out << (mine ? "ROUTE " : "WIRE ") << r.size();
      for (const IPOINT& p : r) out << ' ' << p.x << ' ' << p.y;
      out << '\n';
    }
  }
  std::string command = "/usr/bin/python3 " TALO_SOURCE_DIR "/tests/design/route_check.py " + std::string(path);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) report += buffer;
  int status = pclose(pipe);
  unlink(path);
  EXPECT_EQ(status, 0) << report;
}

struct PINS {
  TESTOBJ* a;
  TESTOBJ* b;
  WIREOBJ* wire;
};

// Two one-pin objects with a direct wire between them.
PINS pins(SHEET& s, IPOINT pa, IPOINT pb)
{
  PINS p;
  p.a = s.object(pa, {{0, 0}});
  p.b = s.object(pb, {{0, 0}});
  p.wire = s.wire(p.a, pa, p.b, pb);
  return p;
}

TEST(Router, FacingPinsGetTwoOrThreePoints)
{
  struct ROW {
    const char* name;
    IPOINT b;
    size_t points;
  };
  const ROW rows[] = {
      {"level", {10 * G, 0}, 2},
      {"above", {0, 7 * G}, 2},
      {"offset", {10 * G, 3 * G}, 3},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    SHEET s;
    PINS p = pins(s, {0, 0}, r.b);
    ASSERT_TRUE(p.wire);
    s.settle();
    EXPECT_EQ(p.wire->autoroute(), 1);
    EXPECT_EQ(p.wire->route().size(), r.points);
    check_with_shapely(s, {p.wire});
  }
}

TEST(Router, ABoxBetweenIsPassedOnGridLinesOutside)
{
  SHEET s;
  PINS p = pins(s, {0, 0}, {20 * G, 0});
  TESTOBJ* body = s.object({10 * G, 0}, {}, 3 * G + 1000);  // 7,3 .. 13,3 plus a little
  s.settle();
  EXPECT_EQ(p.wire->autoroute(), 1);
  const WIREROUTE& r = p.wire->route();
  ASSERT_GE(r.size(), 4u);
  IBOX b = body->cached_extent();
  for (size_t i = 1; i + 1 < r.size(); ++i) {
    // Corners sit on the first grid lines strictly outside the body.
    bool on_x = r[i].x == grid_below(b.x1) || r[i].x == grid_above(b.x2) || r[i].x == 0 || r[i].x == 20 * G;
    bool on_y = r[i].y == grid_below(b.y1) || r[i].y == grid_above(b.y2) || r[i].y == 0;
    EXPECT_TRUE(on_x && on_y) << r[i].x << ' ' << r[i].y;
  }
  check_with_shapely(s, {p.wire});
}

// A closed ring of walls around the origin, from -5G to 5G.
void ring_of_walls(SHEET& s)
{
  s.object({0, 5 * G}, {{-6 * G, 0}, {6 * G, 0}}, 0);
  s.object({0, -5 * G}, {{-6 * G, 0}, {6 * G, 0}}, 0);
  s.object({-5 * G, 0}, {{0, -6 * G}, {0, 6 * G}}, 0);
  s.object({5 * G, 0}, {{0, -6 * G}, {0, 6 * G}}, 0);
}

TEST(Router, AnEnclosedEndGivesTheDirectSegment)
{
  SHEET s;
  PINS p = pins(s, {0, 0}, {30 * G, 2 * G});
  ring_of_walls(s);
  s.settle();
  EXPECT_EQ(p.wire->autoroute(), 0);
  EXPECT_EQ(p.wire->route(), pts({{0, 0}, {30 * G, 2 * G}}));
}

// Expands every node the search queues, up to the router's limit; the points in order.
std::vector<IPOINT> exhaust(ROUTESEARCH& search)
{
  for (int32_t i = 0; i < ROUTE_EXPANSIONS && i < int32_t(search.nodes().size()); ++i) search.expand(i);
  std::vector<IPOINT> got;
  for (const ROUTENODE& n : search.nodes()) got.push_back(n.point);
  return got;
}

TEST(Router, ASearchStartedAgainQueuesWhatAFreshOneDoes)
{
  SHEET s;
  ring_of_walls(s);
  // A field of small boxes between, for a search with many corners.
  for (int32_t i = 0; i < 7; ++i)
    for (int32_t j = 0; j < 7; ++j) s.object({(10 + 4 * i) * G, (4 * j - 8) * G}, {}, G);
  s.settle();
  const IPOINT inside{G, G}, far{44 * G, 13 * G}, outside{8 * G, -11 * G};
  ROUTESEARCH reused(far, inside);
  const std::vector<IPOINT> first = exhaust(reused);
  ASSERT_GT(first.size(), 40u);  // past the seen-table's first size
  struct ROW {
    IPOINT root, goal;
  };
  for (const ROW& r : {ROW{far, inside}, ROW{outside, far}, ROW{inside, outside}, ROW{far, inside}}) {
    reused.reset(r.root, r.goal);
    ROUTESEARCH fresh(r.root, r.goal);
    EXPECT_EQ(exhaust(reused), exhaust(fresh)) << r.root.x << ',' << r.root.y;
  }
}

TEST(Router, CrossesAWireAtRightAnglesButNotAlongOne)
{
  SHEET s;
  PINS p = pins(s, {0, 0}, {20 * G, 0});
  PINS across = pins(s, {10 * G, -5 * G}, {10 * G, 5 * G});
  across.wire->set_route(pts({{10 * G, -5 * G}, {10 * G, 5 * G}}));
  s.settle();
  EXPECT_EQ(p.wire->autoroute(), 1);
  EXPECT_EQ(p.wire->route(), pts({{0, 0}, {20 * G, 0}}));
  check_with_shapely(s, {p.wire});

  SHEET t;
  PINS q = pins(t, {0, 0}, {20 * G, 0});
  PINS along = pins(t, {5 * G, 0}, {15 * G, 0});
  along.wire->set_route(pts({{5 * G, 0}, {15 * G, 0}}));
  t.settle();
  EXPECT_EQ(q.wire->autoroute(), 1);
  EXPECT_GT(q.wire->route().size(), 2u);
  check_with_shapely(t, {q.wire});
}

TEST(Router, OwnObjectAreaDoesNotBlockInside)
{
  SHEET s;
  // A segment from the pin with both ends inside the object's own box.
  TESTOBJ* o = s.object({0, 0}, {{-G, 0}}, 2 * G);
  s.settle();
  IBOX box;
  EXPECT_FALSE(segment_blocked(-G, 0, G, 0, {-G, 0}, {9 * G, 0}, nullptr));
  EXPECT_TRUE(segment_blocked(-G, 0, 5 * G, 0, {-G, 0}, {9 * G, 0}, &box));
  IBOX e = o->cached_extent();
  // The box starts at the far end and takes in the obstacle on the grid.
  EXPECT_EQ(box, IBOX::raw(grid_below(e.x1), grid_below(e.y1), 5 * G, grid_above(e.y2)));
  // Touching the wire's own end object at the end point does not count.
  EXPECT_FALSE(segment_blocked(-5 * G, 0, -2 * G, 0, {-5 * G, 0}, {-2 * G, 0}, nullptr));
  EXPECT_TRUE(segment_blocked(-5 * G, 0, -2 * G, 0, {-5 * G, 0}, {9 * G, 0}, nullptr));
}

TEST(Router, GridLinesByFloorDivision)
{
  struct ROW {
    int32_t v, below, above;
  };
  const ROW rows[] = {
      {0, -G, G}, {1, 0, G}, {G, 0, 2 * G}, {-1, -G, 0}, {-G, -2 * G, 0}, {-G - 1, -2 * G, -G},
  };
  for (const ROW& r : rows) {
    EXPECT_EQ(grid_below(r.v), r.below) << r.v;
    EXPECT_EQ(grid_above(r.v), r.above) << r.v;
  }
}

TEST(Router, SearchOrderAsWritten)
{
  SHEET s;
  s.object({5 * G, 0}, {}, G / 2);
  s.settle();
  // From (0, 0) the search starts at (10G, 0): blocked leftwards, so it adds
  // the box's nearer edge above or below, then the other, then the box's side.
  ROUTESEARCH search({10 * G, 0}, {0, 0});
  search.expand(0);
  std::vector<IPOINT> got;
  for (const ROUTENODE& n : search.nodes()) got.push_back(n.point);
  IBOX b = IBOX::raw(grid_below(5 * G - G / 2), grid_below(-G / 2), grid_above(5 * G + G / 2), grid_above(G / 2));
  EXPECT_EQ(got, pts({{10 * G, 0}, {10 * G, b.y1}, {10 * G, b.y2}, {b.x2, 0}}));
  std::vector<IPOINT> path;
  EXPECT_TRUE(route_search({0, 0}, {10 * G, 0}, path));
  EXPECT_EQ(path.front(), (IPOINT{0, 0}));
  EXPECT_EQ(path.back(), (IPOINT{10 * G, 0}));
}

}  // namespace

// The router asks obstacles in the order the index holds them: three boxes
// whose edges lie within a grid step of each other, filed in every order
// and at either end of the list, widen a blocked segment's box exactly as
// the plain walk in list order does, and a route around them is the same.
TEST(Router, ObstaclesInAnyOrderGiveTheSameBox)
{
  struct BOXSPEC {
    IPOINT at;
    int32_t half;
  };
  const std::vector<BOXSPEC> specs{
      {{10 * G, 0}, G + G / 3}, {{10 * G + G / 2, G / 4}, G + G / 5}, {{9 * G, -G / 3}, G}};
  std::vector<int> order{0, 1, 2};
  IBOX first_box;
  std::vector<IPOINT> first_route;
  bool have_first = false;
  do {
    for (int front : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2] << " at front " << front);
      SHEET s;
      for (int i : order) {
        auto* o = new TESTOBJ(specs[size_t(i)].at, {}, specs[size_t(i)].half);
        s.objects.insert(o, front ? 0 : 1);
      }
      PINS p = pins(s, {0, 0}, {20 * G, 0});
      s.settle();
      IBOX indexed, plain;
      bool hi = segment_blocked(0, 0, 20 * G, 0, {0, 0}, {20 * G, 0}, &indexed);
      OBJLIST::plain_walk = true;
      bool hp = segment_blocked(0, 0, 20 * G, 0, {0, 0}, {20 * G, 0}, &plain);
      OBJLIST::plain_walk = false;
      EXPECT_TRUE(hi);
      EXPECT_EQ(hi, hp);
      EXPECT_EQ(indexed, plain);
      ASSERT_TRUE(p.wire->autoroute());
      std::vector<IPOINT> route = p.wire->route().vector();
      if (!have_first) {
        first_box = indexed;
        first_route = route;
        have_first = true;
      }
      EXPECT_EQ(indexed, first_box);
      EXPECT_EQ(route, first_route);
    }
  } while (std::next_permutation(order.begin(), order.end()));
}
