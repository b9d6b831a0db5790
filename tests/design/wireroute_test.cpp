// Routes kept inside the wire up to a few points and on the heap past that:
// every copy, move and shrink keeps the points, and a wire whose route
// crosses that limit (set, copied, moved, re-routed, split and joined) is
// found by the list's queries as by the plain walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "design/router.h"
#include "design/wireroute.h"
#include "tests/design/sheet_fixture.h"

namespace {

constexpr int32_t G = ROUTE_GRID;

std::vector<IPOINT> staircase(int n, IPOINT origin = {0, 0})
{
  std::vector<IPOINT> p{origin};
  for (int i = 1; i < n; ++i) {
    IPOINT q = p.back();
    (i % 2 ? q.x : q.y) += 3 * G;
    p.push_back(q);
  }
  return p;
}

WIREROUTE made(const std::vector<IPOINT>& points)
{
  WIREROUTE r;
  for (const IPOINT& p : points) r.push_back(p);
  return r;
}

// Sizes either side of the inline limit.
const std::vector<int> SIZES{0, 1, 2, int(WIREROUTE::INLINE), int(WIREROUTE::INLINE) + 1, 60};

TEST(WireRoute, CopiesMovesAndShrinksKeepThePoints)
{
  for (int n : SIZES) {
    SCOPED_TRACE(testing::Message() << n << " points");
    const std::vector<IPOINT> p = staircase(n == 0 ? 1 : n);
    const std::vector<IPOINT> want(p.begin(), p.begin() + n);
    WIREROUTE r = made(want);
    EXPECT_EQ(r, want);
    EXPECT_EQ(r.on_heap(), size_t(n) > WIREROUTE::INLINE);
    WIREROUTE copy(r);
    EXPECT_EQ(copy, want);
    for (int m : SIZES) {
      // Assigned over a route of every other size, copied and moved.
      WIREROUTE over = made(staircase(m == 0 ? 1 : m, {G, G}));
      over = r;
      EXPECT_EQ(over, want) << "copied over " << m;
      WIREROUTE moved_over = made(staircase(m == 0 ? 1 : m, {G, G}));
      WIREROUTE source(r);
      moved_over = std::move(source);
      EXPECT_EQ(moved_over, want) << "moved over " << m;
      EXPECT_TRUE(source.empty());
    }
    WIREROUTE taken(std::move(copy));
    EXPECT_EQ(taken, want);
    EXPECT_TRUE(copy.empty());
    copy = r;  // a moved-from route takes points again
    EXPECT_EQ(copy, want);
    // Shrinking to each smaller size: inside the wire once the points fit.
    for (int k = n; k >= 0; --k) {
      WIREROUTE s(r);
      while (int(s.size()) > k) s.pop_back();
      s.shrink_to_fit();
      EXPECT_EQ(s, std::vector<IPOINT>(want.begin(), want.begin() + k));
      EXPECT_EQ(s.on_heap(), size_t(k) > WIREROUTE::INLINE);
      s.push_back({-G, -G});
      EXPECT_EQ(s.back(), (IPOINT{-G, -G}));
      EXPECT_EQ(s.size(), size_t(k + 1));
    }
    // Assigning from its own later points.
    if (n > 1) {
      WIREROUTE self(r);
      self.assign(self.data() + 1, self.size() - 1);
      EXPECT_EQ(self, std::vector<IPOINT>(want.begin() + 1, want.end()));
    }
  }
}

// Every query over the wire list and the router's segment test answer as the
// plain walk does, probing across each route segment and at its corners.
void expect_queries_equal_plain_walk(SHEET& s)
{
  std::vector<IPOINT> probes;
  for (WIREOBJ* w : s.all_wires())
    for (size_t i = 0; i < w->route().size(); ++i) {
      probes.push_back(w->route()[i]);
      if (i > 0) {
        const IPOINT& a = w->route()[i - 1];
        const IPOINT& b = w->route()[i];
        probes.push_back(IPOINT{a.x / 2 + b.x / 2, a.y / 2 + b.y / 2});
      }
    }
  for (const IPOINT& p : probes) {
    SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
    SCHOBJ* indexed = s.wires.find_at(p.x, p.y, 0);
    OBJLIST::plain_walk = true;
    SCHOBJ* plain = s.wires.find_at(p.x, p.y, 0);
    OBJLIST::plain_walk = false;
    EXPECT_EQ(indexed, plain);
    EXPECT_NE(indexed, nullptr);
    for (IPOINT e : {IPOINT{p.x + 2 * G, p.y + G}, IPOINT{p.x - G, p.y - 2 * G}}) {
      for (bool horizontal : {true, false}) {
        IPOINT a = horizontal ? IPOINT{p.x - 2 * G, e.y} : IPOINT{e.x, p.y - 2 * G};
        IPOINT b = horizontal ? IPOINT{p.x + 2 * G, e.y} : IPOINT{e.x, p.y + 2 * G};
        IBOX bi, bp;
        bool hi = segment_blocked(a.x, a.y, b.x, b.y, a, b, &bi);
        OBJLIST::plain_walk = true;
        bool hp = segment_blocked(a.x, a.y, b.x, b.y, a, b, &bp);
        OBJLIST::plain_walk = false;
        EXPECT_EQ(hi, hp);
        EXPECT_EQ(bi, bp);
      }
    }
  }
}

std::vector<IPOINT> shifted(const std::vector<IPOINT>& p, const IPOINT& by)
{
  std::vector<IPOINT> out;
  for (const IPOINT& q : p) out.push_back(q.add(by));
  return out;
}

TEST(WireRoute, WiresAcrossTheInlineLimitAnswerAsThePlainWalk)
{
  for (int n : {2, 3, int(WIREROUTE::INLINE), int(WIREROUTE::INLINE) + 1, 6, 60}) {
    SCOPED_TRACE(testing::Message() << n << " points");
    SHEET s;
    const std::vector<IPOINT> route = staircase(n);
    TESTOBJ* a = s.object(route.front(), {{0, 0}});
    TESTOBJ* b = s.object(route.back(), {{0, 0}});
    WIREOBJ* w = s.wire(a, route.front(), b, route.back(), route);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->route(), route);
    s.settle();
    expect_queries_equal_plain_walk(s);

    // Copied with both ends: the copy's route is the original's, moved.
    const IPOINT by{0, 100 * G};
    a->tag();
    b->tag();
    s.objects.clone_tagged(by.x, by.y);
    s.objects.untag_all();
    std::vector<WIREOBJ*> wires = s.all_wires();
    ASSERT_EQ(wires.size(), 2u);
    WIREOBJ* copy = wires[0] == w ? wires[1] : wires[0];
    EXPECT_EQ(copy->route(), shifted(route, by));
    EXPECT_EQ(w->route(), route);
    expect_queries_equal_plain_walk(s);
    s.settle();

    // Both ends moved together: the route follows in place.
    const IPOINT v{5 * G, -7 * G};
    a->move(v.x, v.y, 0, 0);
    b->move(v.x, v.y, 0, 0);
    w->adjust_route(nullptr, nullptr);
    EXPECT_EQ(w->route(), shifted(route, v));
    expect_queries_equal_plain_walk(s);
    s.settle();
    expect_queries_equal_plain_walk(s);

    // Re-routed on a clear sheet, then given the long route back.
    ASSERT_TRUE(w->autoroute());
    EXPECT_EQ(w->route().front(), w->start().point);
    EXPECT_EQ(w->route().back(), w->end().point);
    EXPECT_LE(w->route().size(), 3u);
    expect_queries_equal_plain_walk(s);
    w->set_route(shifted(route, v));
    EXPECT_EQ(w->route(), shifted(route, v));
    expect_queries_equal_plain_walk(s);

    // Split at a middle corner and joined again when the dot goes.
    if (n >= 3) {
      const size_t at = size_t(n) / 2;
      DOTOBJ* d = s.dot(route[at].add(v));
      ASSERT_TRUE(d);
      expect_queries_equal_plain_walk(s);
      d->remove(0);
      bool found = false;
      for (WIREOBJ* x : s.all_wires())
        if (x->start().point == route.front().add(v) || x->end().point == route.front().add(v)) {
          found = true;
          std::vector<IPOINT> r = x->route().vector();
          if (!(x->start().point == route.front().add(v))) std::reverse(r.begin(), r.end());
          EXPECT_EQ(r, shifted(route, v));
        }
      EXPECT_TRUE(found);
      expect_queries_equal_plain_walk(s);
    }
  }
}

// A copy moved past the largest coordinate stops there with its ends, as the
// objects it joins do.
TEST(WireRoute, ACopyMovedPastTheCoordinateLimitEndsOnItsObjects)
{
  SHEET s;
  const int32_t top = INT32_MAX - 10;
  TESTOBJ* a = s.object({top - 100, 0}, {{0, 0}});
  TESTOBJ* b = s.object({top, 0}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {top - 100, 0}, b, {top, 0});
  ASSERT_TRUE(w);
  s.settle();
  a->tag();
  b->tag();
  s.objects.clone_tagged(50, 0);
  s.objects.untag_all();
  std::vector<WIREOBJ*> wires = s.all_wires();
  ASSERT_EQ(wires.size(), 2u);
  WIREOBJ* copy = wires[0] == w ? wires[1] : wires[0];
  EXPECT_EQ(copy->start().point, (IPOINT{top - 50, 0}));
  EXPECT_EQ(copy->end().point, (IPOINT{INT32_MAX, 0}));
  ASSERT_TRUE(copy->start().object && copy->end().object);
  EXPECT_NE(copy->start().object, a);
  EXPECT_NE(copy->end().object, b);
  EXPECT_EQ(copy->end().object->placement().origin, (IPOINT{INT32_MAX, 0}));
}

}  // namespace
