// The list's spatial index answers every query as the plain walk over the
// whole list does, on random sheets with stale (changed) extents among them.
#include <gtest/gtest.h>

#include <random>

#include "design/router.h"
#include "tests/design/sheet_fixture.h"
#include "tests/graphics/test_devices.h"

namespace {

// Builds random sheets and asks each question twice, once through the list and once through a
// plain walk written here, and expects equal answers. The plain functions are the reference, so
// they must keep the list's rules on ties, order and stale extents exactly. Drawing is compared
// through a shared log that LOGGED objects append themselves to. The second test repeats the point
// search near the limits of the coordinate range, while objects are removed and made again.
constexpr int32_t G = ROUTE_GRID;

// Shared by all LOGGED objects, so it must be cleared before each redraw that is compared.
std::vector<SCHOBJ*> draw_log;

class LOGGED : public TESTOBJ {
 public:
  using TESTOBJ::TESTOBJ;
  void draw(GFXDVC&, int) override { draw_log.push_back(this); }
};

// The walks as written, over every live object.
SCHOBJ* plain_find_at(OBJLIST& list, int32_t x, int32_t y, int32_t closeness)
{
  SCHOBJ* best = nullptr;
  int best_code = 0, best_tag = 0;
  int32_t c = closeness;
  for (SCHOBJ* o = list.first(); o; o = OBJLIST::next(o)) {
    int32_t v = c;
    int h = o->hit_test(x, y, v);
    if (!h) continue;
    int t = o->has(OBJ_TAGGED) ? 1 : 0;
    if (t > best_tag || (t == best_tag && h >= best_code)) {
      best = o;
      c = v;
      best_code = h;
      best_tag = t;
    }
  }
  return best;
}

// Walks from the end, so the last object in the list with exactly this code is found.
SCHOBJ* plain_find_by_hit_code(OBJLIST& list, int32_t x, int32_t y, int code)
{
  for (SCHOBJ* o = list.last(); o; o = OBJLIST::prev(o)) {
    int32_t v = 1;
    if (o->hit_test(x, y, v) == code) return o;
  }
  return nullptr;
}

// The cached extent decides first, even when it is stale: a moved object whose old area misses the
// box is left out, wherever it is now.
std::vector<SCHOBJ*> plain_inside(OBJLIST& list, const IBOX& box)
{
  std::vector<SCHOBJ*> out;
  for (SCHOBJ* o = list.first(); o; o = OBJLIST::next(o))
    if (o->cached_extent().overlaps(box) && box.contains_box(o->get_extent(1))) out.push_back(o);
  return out;
}

std::vector<SCHOBJ*> plain_draw_order(OBJLIST& list, const IBOX& box)
{
  std::vector<SCHOBJ*> out;
  for (SCHOBJ* o = list.first(); o; o = OBJLIST::next(o))
    if (o->cached_extent().overlaps(box)) out.push_back(o);
  return out;
}

struct RANDOM_BUILD {
  explicit RANDOM_BUILD(uint32_t seed) : rng(seed) {}
  std::mt19937 rng;
  // Both ends are included: -span to span.
  int32_t coord(int32_t span) { return std::uniform_int_distribution<int32_t>(-span, span)(rng); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
};

TEST(SheetIndex, QueriesEqualThePlainWalk)
{
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    RANDOM_BUILD r(seed);
    SHEET s;
    const int32_t span = 40 * G;
    std::vector<TESTOBJ*> objs;
    for (int i = 0; i < 300; ++i) {
      // Sizes from a pin to a wide box, some across many index cells.
      int32_t half = i % 50 == 0 ? 20 * G : r.pick(3) * G / 2 + r.pick(1000);
      auto* o = new LOGGED({r.coord(span), r.coord(span)}, {{-half, 0}, {half, 0}}, half);
      s.objects.insert(o, r.pick(4) != 0);
      objs.push_back(o);
    }
    for (int i = 0; i < 100; ++i) {
      TESTOBJ* a = objs[size_t(r.pick(300))];
      TESTOBJ* b = objs[size_t(r.pick(300))];
      IPOINT pa = a->connection_point(0), pb = b->connection_point(1);
      if (a == b) continue;
      s.wire(a, pa, b, pb, pts({pa, {pb.x, pa.y}, pb}), r.pick(4) ? WIRE_PLAIN : WIRE_BUS, 0);
    }
    // Brings every extent up to date first, so that only the moves below leave stale ones.
    s.settle();
    // Stale extents: moved objects not yet updated, tags, reorders.
    for (int i = 0; i < 30; ++i) objs[size_t(r.pick(300))]->move(r.coord(2 * G), r.coord(2 * G), 0, 0);
    for (int i = 0; i < 20; ++i) objs[size_t(r.pick(300))]->tag();
    // Changes the list order after filing, which matters for ties and for the drawing order.
    s.objects.send_tagged_to_back();
    for (int q = 0; q < 400; ++q) {
      IPOINT p{r.coord(span), r.coord(span)};
      // Half the queries aim at a real connection point, since random points seldom hit one
      // exactly.
      if (q % 2) p = objs[size_t(r.pick(300))]->connection_point(r.pick(2));
      int32_t closeness = r.pick(3) * 1000;
      EXPECT_EQ(s.objects.find_at(p.x, p.y, closeness), plain_find_at(s.objects, p.x, p.y, closeness));
      EXPECT_EQ(s.wires.find_at(p.x, p.y, closeness), plain_find_at(s.wires, p.x, p.y, closeness));
      for (int code : {HIT_BODY, HIT_FREE_CONNECTION, HIT_USED_CONNECTION})
        EXPECT_EQ(s.objects.find_by_hit_code(p.x, p.y, code), plain_find_by_hit_code(s.objects, p.x, p.y, code));
      IBOX box(p, IPOINT{p.x + r.coord(8 * G), p.y + r.coord(8 * G)});
      draw_log.clear();
      RECDVC device;
      s.objects.redraw(box, 1, device, 2);
      EXPECT_EQ(draw_log, plain_draw_order(s.objects, box));
      // segment_blocked with and without the index: the same answer and box.
      IPOINT e = q % 3 ? IPOINT{p.x + r.coord(10 * G), p.y} : IPOINT{p.x, p.y + r.coord(10 * G)};
      IBOX indexed, plain;
      bool bi = segment_blocked(p.x, p.y, e.x, e.y, p, {0, 0}, &indexed);
      OBJLIST::plain_walk = true;
      bool bp = segment_blocked(p.x, p.y, e.x, e.y, p, {0, 0}, &plain);
      // Must be switched back, or later queries would compare the plain walk with itself.
      OBJLIST::plain_walk = false;
      EXPECT_EQ(bi, bp);
      EXPECT_EQ(indexed, plain);
    }
    // tag_inside after all the other answers (it tags).
    s.objects.untag_all();
    IBOX box = IBOX::raw(-10 * G, -10 * G, 12 * G, 9 * G);
    std::vector<SCHOBJ*> expected = plain_inside(s.objects, box);
    s.objects.tag_inside(box);
    std::vector<SCHOBJ*> tagged;
    for (SCHOBJ* o = s.objects.first(); o; o = OBJLIST::next(o))
      if (o->has(OBJ_TAGGED)) tagged.push_back(o);
    EXPECT_EQ(tagged, expected);
  }
}

// Objects at the far corners of the coordinate range, filed in an order that
// widens the index every way, then half deleted and made again.
TEST(SheetIndex, FarCornersAndRefilling)
{
  // The margin of 4 * G keeps connection points and probes, each G away from a centre, from
  // overflowing.
  const int32_t far = INT32_MAX - 4 * G;
  const std::vector<IPOINT> at{{0, 0}, {far, far}, {-far, -far}, {far, -far}, {-far, far}, {G, -G}, {-far, 0}};
  SHEET s;
  std::vector<TESTOBJ*> objs(at.size());
  auto make = [&](size_t i) {
    objs[i] = new TESTOBJ(at[i], {{-G, 0}, {G, 0}}, G / 2);
    s.objects.insert(objs[i], 1);
  };
  for (size_t i = 0; i < at.size(); ++i) make(i);
  s.settle();
  auto check = [&] {
    for (const IPOINT& p : at)
      for (IPOINT q : {p, IPOINT{p.x + G, p.y}, IPOINT{p.x, p.y + G}})
        EXPECT_EQ(s.objects.find_at(q.x, q.y, 0), plain_find_at(s.objects, q.x, q.y, 0));
  };
  check();
  // Removes indexes 0, 2, 4 and 6, so the check then also asks at emptied places.
  for (size_t i = 0; i < objs.size(); i += 2) s.objects.remove(objs[i], 1);
  s.settle();
  check();
  for (size_t i = 0; i < objs.size(); i += 2) make(i);
  s.settle();
  check();
  // Compares with the known object rather than the walk, so a mistake common to both would show.
  for (size_t i = 0; i < objs.size(); ++i) EXPECT_EQ(s.objects.find_at(at[i].x, at[i].y, 0), objs[i]);
}

}  // namespace
