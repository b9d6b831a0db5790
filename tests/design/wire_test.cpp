// Wires and junction dots: routes, attaching, splitting, joining, merging at
// dots, following moved ends.
#include <gtest/gtest.h>

#include "tests/design/sheet_fixture.h"

namespace {

// A staircase of n points from (0, 0): right, up, right, up...
std::vector<IPOINT> staircase(int n, int32_t step, IPOINT origin = {0, 0})
{
  // The origin is always the first point, so n below 2 still gives one point.
  std::vector<IPOINT> p{origin};
  for (int i = 1; i < n; ++i) {
    // Odd steps go along x and even ones along y. With n = 4 and step 100 the points are (0, 0),
    // (100, 0), (100, 100) and (200, 100). Every inner point is thus a true corner, and set_route
    // has none to drop.
    IPOINT q = p.back();
    (i % 2 ? q.x : q.y) += step;
    p.push_back(q);
  }
  return p;
}

TEST(Wire, SetRouteKeepsOnlyCorners)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({10, 5}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {0, 0}, b, {10, 5});
  ASSERT_TRUE(w);
  // (5, 0) lies on the straight line between its neighbours and is dropped.
  w->set_route(pts({{0, 0}, {5, 0}, {10, 0}, {10, 5}}));
  EXPECT_EQ(w->route(), pts({{0, 0}, {10, 0}, {10, 5}}));
  // The wire's own ends replace the given first and last points.
  w->set_route(pts({{7, 7}, {10, 0}, {3, 3}}));
  EXPECT_EQ(w->route(), pts({{0, 0}, {10, 0}, {10, 5}}));
  // One point makes no segment, so the wire is left with no route at all.
  w->set_route(pts({{0, 0}}));
  EXPECT_TRUE(w->route().empty());
}

TEST(Wire, HitTestOnRouteSegmentsOnly)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({100, 50}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {0, 0}, b, {100, 50});
  // Starts at a value that no check expects from a hit, to show when hit_test writes to it.
  int32_t c = 5;
  EXPECT_EQ(w->hit_test(50, 25, c), HIT_NONE);  // a direct line reports only its label
  w->set_route(pts({{0, 0}, {100, 0}, {100, 50}}));
  // (100, 20) is on the vertical segment.
  EXPECT_EQ(w->hit_test(100, 20, c), HIT_WIRE_SEGMENT);
  EXPECT_EQ(c, 0);
  c = 5;
  // One unit beside the line is already a miss, and a miss leaves the argument alone.
  EXPECT_EQ(w->hit_test(99, 20, c), HIT_NONE);
  EXPECT_EQ(c, 5);
}

TEST(Wire, AttachRefusesAZeroLengthOrOccupiedEnd)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({100, 0}, {{0, 0}});
  TESTOBJ* c = s.object({0, 100}, {{0, 0}});
  // Both ends are the same point of the same object, which would be a wire of no length.
  EXPECT_EQ(s.wire(a, {0, 0}, a, {0, 0}), nullptr);
  ASSERT_TRUE(s.wire(a, {0, 0}, b, {100, 0}));
  // The single connection of a went to the wire before, so this one is refused although its other
  // end at c is free.
  EXPECT_EQ(s.wire(c, {0, 100}, a, {0, 0}), nullptr);
  EXPECT_EQ(c->holder(0).wire, nullptr);  // nothing held on a refusal
  // The connection of b is at (100, 0), and a point one unit off does not count as that
  // connection.
  EXPECT_EQ(s.wire(c, {0, 100}, b, {100, 1}), nullptr);
  EXPECT_EQ(s.wires.count(), 1);
}

// A new wire to a dot that holds one wire merges the two; the dot goes.
TEST(Wire, AttachToADotWithOneWireMerges)
{
  struct ROW {
    const char* name;
    bool dot_at_start, dot_at_end;
  };
  const ROW rows[] = {{"dot at the start", true, false}, {"dot at the end", false, true}, {"both ends", true, true}};
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    SHEET s;
    TESTOBJ* left = s.object({-1000, 0}, {{0, 0}});
    TESTOBJ* right = s.object({2000, 0}, {{0, 0}});
    DOTOBJ* d1 = s.dot({0, 0});
    DOTOBJ* d2 = s.dot({1000, 0});
    ASSERT_TRUE(d1 && d2);
    // The casts give both branches the common base type. Without them the conditional would mix
    // two unrelated pointer types.
    PLACEDOBJ* start = r.dot_at_start ? static_cast<PLACEDOBJ*>(d1) : left;
    PLACEDOBJ* end = r.dot_at_end ? static_cast<PLACEDOBJ*>(d2) : right;
    IPOINT ps = r.dot_at_start ? IPOINT{0, 0} : IPOINT{-1000, 0};
    IPOINT pe = r.dot_at_end ? IPOINT{1000, 0} : IPOINT{2000, 0};
    // Each dot holds one wire to the outside.
    TESTOBJ* up1 = s.object({0, 1000}, {{0, 0}});
    TESTOBJ* up2 = s.object({1000, 1000}, {{0, 0}});
    // Laid before the wire under test, so that each dot already holds exactly one wire when that
    // wire arrives.
    ASSERT_TRUE(s.wire(up1, {0, 1000}, d1, {0, 0}, pts({{0, 1000}, {0, 0}})));
    ASSERT_TRUE(s.wire(up2, {1000, 1000}, d2, {1000, 0}, pts({{1000, 1000}, {1000, 0}})));
    // The pointer returned must be the wire that survives the merging, since the checks below go
    // on using it.
    WIREOBJ* w = s.wire(start, ps, end, pe, pts({ps, pe}));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->has(OBJ_MARK));
    // The surviving wire runs from the far objects and they hold it.
    const WIREEND& ws = w->start();
    const WIREEND& we = w->end();
    // With a dot at the start, that end has moved on to up1, the far object of the wire the dot
    // held. Otherwise it stays at left.
    EXPECT_EQ(ws.object, r.dot_at_start ? static_cast<PLACEDOBJ*>(up1) : left);
    EXPECT_EQ(we.object, r.dot_at_end ? static_cast<PLACEDOBJ*>(up2) : right);
    ASSERT_TRUE(ws.holder && we.holder);
    EXPECT_EQ(ws.holder->wire, w);
    EXPECT_EQ(we.holder->wire, w);
    EXPECT_EQ(w->route().front(), ws.point);
    EXPECT_EQ(w->route().back(), we.point);
    // Three wires were laid and each merge uses up one: 3 - 1 = 2 with one dot, 3 - 2 = 1 with
    // both.
    EXPECT_EQ(s.wires.count(), r.dot_at_start && r.dot_at_end ? 1 : 2);
    // A dot that took part in a merge is no longer live, but it is still asked here, so the sheet
    // has to keep removed objects readable.
    EXPECT_EQ(d1->is_live(), !r.dot_at_start);
    EXPECT_EQ(d2->is_live(), !r.dot_at_end);
    for (WIREOBJ* x : s.all_wires()) {
      // Wire and holder have to point at each other. A holder left pointing to a merged wire would
      // be caught here.
      EXPECT_EQ(x->start().holder->wire, x);
      EXPECT_EQ(x->end().holder->wire, x);
    }
  }
}

TEST(Wire, SplitAtACornerKeepsTheCorner)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({20, 10}, {{0, 0}});
  ASSERT_TRUE(s.wire(a, {0, 0}, b, {20, 10}, pts({{0, 0}, {10, 0}, {10, 10}, {20, 10}})));
  // This is the first corner of the route, so no new point is needed: it ends one half and starts
  // the other.
  DOTOBJ* d = s.dot({10, 0});
  ASSERT_TRUE(d);
  std::vector<WIREOBJ*> w = s.all_wires();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0]->route(), pts({{0, 0}, {10, 0}}));
  EXPECT_EQ(w[1]->route(), pts({{10, 0}, {10, 10}, {20, 10}}));
  // A dot placed on a wire keeps its two halves apart, unlike a new wire attached to a dot that
  // holds one.
  EXPECT_EQ(d->wire_count(), 2);
  // Inside a segment the point becomes the shared end.
  SHEET t;
  a = t.object({0, 0}, {{0, 0}});
  b = t.object({20, 10}, {{0, 0}});
  ASSERT_TRUE(t.wire(a, {0, 0}, b, {20, 10}, pts({{0, 0}, {10, 0}, {10, 10}, {20, 10}})));
  // (10, 4) is between the corners (10, 0) and (10, 10), so the first half keeps one corner and
  // the second the other.
  DOTOBJ* inner = t.dot({10, 4});
  ASSERT_TRUE(inner);
  w = t.all_wires();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0]->route(), pts({{0, 0}, {10, 0}, {10, 4}}));
  EXPECT_EQ(w[1]->route(), pts({{10, 4}, {10, 10}, {20, 10}}));
  // Removing the dot joins them back into one wire.
  inner->remove(0);
  EXPECT_FALSE(inner->is_live());
  w = t.all_wires();
  ASSERT_EQ(w.size(), 1u);
  // (10, 4) is gone again: after the join it lies on a straight line between two corners and is
  // dropped.
  EXPECT_EQ(w[0]->route(), pts({{0, 0}, {10, 0}, {10, 10}, {20, 10}}));
}

TEST(Wire, JoinRefusals)
{
  SHEET s;
  DOTOBJ* d = s.dot({0, 0});
  TESTOBJ* a = s.object({-100, 0}, {{0, 0}, {0, 0}});
  TESTOBJ* b = s.object({100, 0}, {{0, 0}});
  // A bus and a plain wire meet at the dot. As they cannot become one wire, attaching the second
  // leaves both in place.
  WIREOBJ* bus = s.wire(a, {-100, 0}, d, {0, 0}, {}, WIRE_BUS);
  WIREOBJ* wire = s.wire(d, {0, 0}, b, {100, 0});
  ASSERT_TRUE(bus && wire);
  EXPECT_EQ(WIREOBJ::join(bus, wire, 0, 0), 0);
  // A wire cannot be joined to itself.
  EXPECT_EQ(WIREOBJ::join(wire, wire, 0, 0), 0);
  // Two wires whose far ends coincide stay apart.
  SHEET t;
  DOTOBJ* e = t.dot({0, 0});
  // Two connections at one point, so that both wires below can end at the same place.
  TESTOBJ* c = t.object({0, 100}, {{0, 0}, {0, 0}});
  TESTOBJ* f = t.object({500, 500}, {{0, 0}});
  // Attached directly, so the dot keeps them apart for the test.
  ASSERT_TRUE(t.wire(f, {500, 500}, e, {0, 0}, {}, WIRE_PLAIN, 0));
  WIREOBJ* w1 = t.wire(c, {0, 100}, e, {0, 0}, {}, WIRE_PLAIN, 0);
  ASSERT_TRUE(w1);
  EXPECT_EQ(e->wire_count(), 2);
  WIREOBJ* w2 = t.wire(e, {0, 0}, c, {0, 100}, {}, WIRE_PLAIN, 0);
  ASSERT_TRUE(w2);
  EXPECT_EQ(e->wire_count(), 3);
  // The first wire runs from c to the dot and the second from the dot back to c. Joined, they
  // would start and end at (0, 100).
  EXPECT_EQ(WIREOBJ::join(w1, w2, 0, 0), 0);
}

TEST(Wire, LongRoutesSplitAdjustAndJoin)
{
  SHEET s;
  const int32_t step = 100;
  // Thirty steps right and twenty-nine up: the route ends at (3000, 2900).
  std::vector<IPOINT> route = staircase(60, step);
  TESTOBJ* a = s.object(route.front(), {{0, 0}});
  TESTOBJ* b = s.object(route.back(), {{0, 0}});
  WIREOBJ* w = s.wire(a, route.front(), b, route.back(), route);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->route(), route);
  // Split at the 31st corner.
  DOTOBJ* d = s.dot(route[30]);
  ASSERT_TRUE(d);
  std::vector<WIREOBJ*> halves = s.all_wires();
  ASSERT_EQ(halves.size(), 2u);
  // Point 30 belongs to both halves, so they have 31 and 30 points, one more than the whole route.
  EXPECT_EQ(halves[0]->route(), std::vector<IPOINT>(route.begin(), route.begin() + 31));
  EXPECT_EQ(halves[1]->route(), std::vector<IPOINT>(route.begin() + 30, route.end()));
  // Moving one end object with the block bends only its own part of the route.
  IPOINT v{0, 1000};
  b->move(v.x, v.y, 0, 0);
  // Covers the last two points where they lie after the move, (2900, 3900) and (3000, 3900), with
  // 10 units to spare. The rest of the route stays outside and must not change.
  IBOX block = IBOX::raw(route[58].x - 10, route[58].y + v.y - 10, route[59].x + 10, route[59].y + v.y + 10);
  halves[1]->adjust_route(&block, &v);
  std::vector<IPOINT> bent(route.begin() + 30, route.end());
  bent.back() = bent.back().add(v);
  bent[bent.size() - 2].y += v.y;  // keeps the last segment vertical
  EXPECT_EQ(halves[1]->route(), bent);
  // Removing the dot joins the two back: one route of 60 points again.
  d->remove(0);
  std::vector<WIREOBJ*> joined = s.all_wires();
  ASSERT_EQ(joined.size(), 1u);
  std::vector<IPOINT> expect(route);
  // Only the last two points differ from the first route. The segment between points 57 and 58
  // takes up the whole 1000 units.
  expect[58].y += v.y;
  expect[59] = expect[59].add(v);
  EXPECT_EQ(joined[0]->route(), expect);
}

TEST(Wire, JoinPastTheRecordLimitDropsTheRouteAndMarks)
{
  SHEET s;
  // Each half can hold its 40001 points, but one route of both would need 80001, as the shared
  // point counts once and is a corner.
  std::vector<IPOINT> r1 = staircase(40001, 10);
  std::vector<IPOINT> r2 = staircase(40001, 10, r1.back());
  TESTOBJ* a = s.object(r1.front(), {{0, 0}});
  TESTOBJ* c = s.object(r2.back(), {{0, 0}});
  TESTOBJ* f = s.object({-1000, -1000}, {{0, 0}});
  DOTOBJ* d = s.dot(r1.back());
  // A third wire on the dot. It is still there after the join, first in the list, which is why the
  // joined wire is looked up as w[1].
  ASSERT_TRUE(s.wire(f, {-1000, -1000}, d, r1.back()));
  WIREOBJ* w1 = s.wire(a, r1.front(), d, r1.back(), r1, WIRE_PLAIN, 0);
  WIREOBJ* w2 = s.wire(d, r1.back(), c, r2.back(), r2, WIRE_PLAIN, 0);
  ASSERT_TRUE(w1 && w2);
  ASSERT_EQ(w1->route().size(), 40001u);
  // The join succeeds even though the points do not fit: the new wire has the right ends, no
  // route, and the mark set.
  EXPECT_EQ(WIREOBJ::join(w1, w2, r1.back().x, r1.back().y), 1);
  std::vector<WIREOBJ*> w = s.all_wires();
  ASSERT_EQ(w.size(), 2u);
  WIREOBJ* joined = w[1];
  EXPECT_EQ(joined->start().point, r1.front());
  EXPECT_EQ(joined->end().point, r2.back());
  EXPECT_TRUE(joined->route().empty());
  EXPECT_TRUE(joined->has(OBJ_MARK));
}

TEST(Dot, PlacingOnWiresSplitsAndRemovingJoins)
{
  SHEET s;
  TESTOBJ* a = s.object({-100, 0}, {{0, 0}});
  TESTOBJ* b = s.object({100, 0}, {{0, 0}});
  TESTOBJ* c = s.object({0, -100}, {{0, 0}});
  TESTOBJ* e = s.object({0, 100}, {{0, 0}});
  ASSERT_TRUE(s.wire(a, {-100, 0}, b, {100, 0}, pts({{-100, 0}, {100, 0}})));
  ASSERT_TRUE(s.wire(c, {0, -100}, e, {0, 100}, pts({{0, -100}, {0, 100}})));
  // The dot lies where two wires cross and splits both, which gives four wires that end at it.
  DOTOBJ* d = s.dot({0, 0});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->wire_count(), 4);
  EXPECT_EQ(s.wires.count(), 4);
  int32_t v = 1;
  // Four wires fill the dot. With three it reports a free connection again.
  EXPECT_EQ(d->hit_test(0, 0, v), HIT_USED_CONNECTION);
  // Taking one wire away leaves three; a second leaves two, which join.
  s.all_wires()[0]->remove(1);
  EXPECT_EQ(d->wire_count(), 3);
  EXPECT_EQ(d->hit_test(0, 0, v), HIT_FREE_CONNECTION);
  s.all_wires()[0]->remove(1);
  EXPECT_FALSE(d->is_live());
  ASSERT_EQ(s.wires.count(), 1);
  WIREOBJ* left = s.all_wires()[0];
  // Two points mean a straight line: the halves that were left belonged to the same wire, and the
  // dot's point between them is dropped.
  EXPECT_EQ(left->route().size(), 2u);
  EXPECT_NE(left->start().holder, nullptr);
}

TEST(Dot, BusRules)
{
  struct ROW {
    const char* name;
    int buses, wires;
    bool bus, shown;
    int hit;
  };
  // One bus is enough to make it a bus dot. It is shown when its wires are all of one kind and
  // hidden when they are mixed. The hit depends on the count as well: a bus dot with three wires
  // gives HIT_BUS_DOT, but with four it is full and reports a used connection.
  const ROW rows[] = {
      {"plain wires", 0, 3, false, true, HIT_FREE_CONNECTION}, {"one bus, two wires", 1, 2, true, false, HIT_BUS_DOT},
      {"two buses, one wire", 2, 1, true, false, HIT_BUS_DOT}, {"three buses", 3, 0, true, true, HIT_BUS_DOT},
      {"four buses", 4, 0, true, true, HIT_USED_CONNECTION},
  };
  const IPOINT around[4] = {{-100, 0}, {100, 0}, {0, -100}, {0, 100}};
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    SHEET s;
    DOTOBJ* d = s.dot({0, 0});
    for (int i = 0; i < r.buses + r.wires; ++i) {
      TESTOBJ* o = s.object(around[i], {{0, 0}});
      // The last argument, 0, attaches without merging. Otherwise the second wire of a kind would
      // merge with the first and the dot would be gone before the rest arrive.
      ASSERT_TRUE(s.wire(o, around[i], d, {0, 0}, {}, i < r.buses ? WIRE_BUS : WIRE_PLAIN, 0));
    }
    s.settle();
    EXPECT_EQ(d->is_bus(), r.bus);
    EXPECT_EQ(d->is_shown(), r.shown);
    int32_t v = 1;
    EXPECT_EQ(d->hit_test(0, 0, v), r.hit);
    EXPECT_EQ(d->hit_test(0, 1, v), HIT_NONE);
  }
}

TEST(Wire, MovingBothEndsMovesTheRouteRigidly)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({1000, 500}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {0, 0}, b, {1000, 500}, pts({{0, 0}, {500, 0}, {500, 500}, {1000, 500}}));
  a->move(300, 200, 0, 0);
  b->move(300, 200, 0, 0);
  // Holds both ends where they are after the move.
  IBOX block = IBOX::raw(-100, -100, 1500, 1000);
  IPOINT v{300, 200};
  s.wires.reroute_wires(&block, &v);
  // Each point has moved by (300, 200), for example (500, 0) to (800, 200), so the shape is the
  // same.
  EXPECT_EQ(w->route(), pts({{300, 200}, {800, 200}, {800, 700}, {1300, 700}}));
  EXPECT_FALSE(w->has(OBJ_MARK));
}

TEST(Wire, MovingOneEndBendsOrReroutes)
{
  constexpr int32_t G = 254000;
  struct ROW {
    const char* name;
    bool wall;  // an object across the bent route
  };
  for (ROW r : {ROW{"bent route still clear", false}, ROW{"bent route blocked: re-routed", true}}) {
    SCOPED_TRACE(r.name);
    SHEET s;
    TESTOBJ* a = s.object({0, 0}, {{0, 0}});
    TESTOBJ* b = s.object({10 * G, 5 * G}, {{0, 0}});
    WIREOBJ* w = s.wire(a, {0, 0}, b, {10 * G, 5 * G}, pts({{0, 0}, {5 * G, 0}, {5 * G, 5 * G}, {10 * G, 5 * G}}));
    // The middle segment ends at 5 G before the move and reaches 8 G after it. An object at 7 G is
    // therefore clear of the old route and in the way of the bent one.
    if (r.wall) s.object({5 * G, 7 * G}, {}, G / 2);  // on the stretched middle segment
    s.settle();
    b->move(0, 3 * G, 0, 0);
    IBOX block = IBOX::raw(9 * G, 7 * G, 11 * G, 9 * G);
    // Here no vector is given, unlike in the rigid move above, since just one end has moved.
    s.wires.reroute_wires(&block, nullptr);
    EXPECT_FALSE(w->has(OBJ_MARK));
    ASSERT_FALSE(w->route().empty());
    EXPECT_EQ(w->route().front(), (IPOINT{0, 0}));
    EXPECT_EQ(w->route().back(), (IPOINT{10 * G, 8 * G}));
    if (!r.wall) {
      EXPECT_EQ(w->route(), pts({{0, 0}, {5 * G, 0}, {5 * G, 8 * G}, {10 * G, 8 * G}}));
    } else {
      EXPECT_NE(w->route(), pts({{0, 0}, {5 * G, 0}, {5 * G, 8 * G}, {10 * G, 8 * G}}));
      // Clear of everything but the wire itself.
      std::vector<IPOINT> route = w->route().vector();
      // The route was copied first because this call drops it. If the wire kept it, the check
      // would find the wire's own segments in the way.
      w->set_route(nullptr, 0);
      EXPECT_TRUE(WIREOBJ::route_clear(route.data(), int32_t(route.size())));
    }
  }
}

}  // namespace

// Attaching at known slots (as the reader does) takes exactly the slots
// attach(0) takes: the first free one at each end point, whatever slot the
// hint names.
TEST(Wire, AttachAtSlotsTakesTheSlotsAttachTakes)
{
  // One arrangement of connections. The a_slot and b_slot fields are the hints given to
  // attach_at_slots, and a_end and b_end are the points given to both ways of attaching.
  struct ROW {
    const char* name;
    std::vector<IPOINT> a_points;  // the start object's offsets, at (0, 0)
    std::vector<int> a_taken;      // its slots already holding a wire
    int a_slot;
    IPOINT a_end;
    bool same_object;  // the wire ends at the start object again
    int b_slot;
    IPOINT b_end;
  };
  // Where slots 0 and 1 are taken and the hint is 3, both ways have to take slot 2, the first free
  // one at (5, 0). With three free slots and hint 2 they take slot 0.
  const ROW rows[] = {
      {"hinted slot is the first at its point", {{0, 0}, {10, 0}}, {}, 1, {10, 0}, false, 0, {500, 0}},
      {"an earlier free slot at the same point wins", {{5, 0}, {5, 0}, {5, 0}}, {}, 2, {5, 0}, false, 0, {500, 0}},
      {"taken earlier slots are passed over", {{5, 0}, {5, 0}, {5, 0}, {5, 0}}, {0, 1}, 3, {5, 0}, false, 0, {500, 0}},
      {"the hinted slot already taken", {{5, 0}, {5, 0}}, {1}, 1, {5, 0}, false, 0, {500, 0}},
      {"every slot at the point taken", {{5, 0}, {5, 0}}, {0, 1}, 1, {5, 0}, false, 0, {500, 0}},
      {"the same object at both ends", {{0, 0}, {0, 0}, {30, 0}}, {}, 1, {0, 0}, true, 2, {30, 0}},
      {"the same object, one point for both ends", {{0, 0}, {0, 0}}, {}, 0, {0, 0}, true, 1, {0, 0}},
      {"a slot past the object's count", {{0, 0}}, {}, 4, {0, 0}, false, 0, {500, 0}},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::vector<bool>> held[2];  // which slots of each end object hold the new wire
    int results[2];
    // Round 0 attaches by searching and round 1 by hints. Each builds a new sheet, so the slots
    // taken in one round cannot affect the other.
    for (int fast = 0; fast < 2; ++fast) {
      SHEET s;
      TESTOBJ* a = s.object({0, 0}, r.a_points);
      TESTOBJ* b = s.object({500, 0}, {{0, 0}});
      // Has as many connections as the start object, so that a wire blocking slot t there can use
      // slot t here.
      TESTOBJ* filler = s.object({-500, 0}, std::vector<IPOINT>(r.a_points.size(), IPOINT{-500, 0}));
      for (int t : r.a_taken) {
        auto* w = new WIREOBJ(filler, -500, 0, a, r.a_points[size_t(t)].x, 0, WIRE_PLAIN);
        // Linked by hand to reach exactly slot t. The normal way would take the first free slot
        // and could not fill slot 1 while slot 0 is open.
        link_attach(a->connection_slot(t), w);
        link_attach(filler->connection_slot(t), w);
        s.wires.insert(w, 1);
      }
      PLACEDOBJ* end = r.same_object ? static_cast<PLACEDOBJ*>(a) : b;
      auto* w = new WIREOBJ(a, r.a_end.x, r.a_end.y, end, r.b_end.x, r.b_end.y, WIRE_PLAIN);
      results[fast] = fast ? w->attach_at_slots(r.a_slot, r.b_slot) : w->attach(0);
      for (TESTOBJ* o : {a, b}) {
        std::vector<bool> slots;
        for (int i = 0; i < o->connection_count(); ++i) slots.push_back(o->holder(i).wire == w);
        held[fast].push_back(slots);
      }
      // A wire that attaches is added to the sheet and a refused one is not, so the result of 1 or
      // 0 is also the growth of the list.
      EXPECT_EQ(s.wires.count(), int(r.a_taken.size()) + results[fast]);
      // A refused wire does not belong to the sheet, so the test has to free it. An attached one
      // must not be deleted here.
      if (!results[fast]) delete w;
    }
    // The two ways are compared with each other and not with a fixed result, so rows where
    // attaching is refused count as well.
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(held[1], held[0]);
  }
}
