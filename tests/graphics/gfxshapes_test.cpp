// Shapes, texts, polylines and paths: bounds, hit limits, handles, turned
// boxes, size limits, and what they ask the device to draw.
#include <memory>

#include "foundation/ptrarray.h"
#include "graphics/gfxpoly.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxtext.h"
#include "tests/graphics/call_device.h"
#include "tests/graphics/gfxobj_fixture.h"

using SHAPES = GFXOBJTEST;

namespace {

GSTYLEDEF wide_pen(int32_t width)
{
  GSTYLE s;
  s.init_fill(width, 0, -1);
  return GSTYLEDEF("WIDE", s, 0);
}

GFXHANDLE handle_at(int32_t number, IPOINT p)
{
  GFXHANDLE h;
  h.number = number;
  h.position = p;
  return h;
}

std::vector<GFXHANDLE> handles_of(const GFXOBJ& object)
{
  PTRARRAY list;
  object.make_handles(list);
  std::vector<GFXHANDLE> out;
  for (int i = 0; i < list.count; ++i) out.push_back(*static_cast<GFXHANDLE*>(list.items[i]));
  list.clear();
  return out;
}

}  // namespace

TEST_F(SHAPES, LineBoundsAndHitLimits)
{
  GSTYLEDEF pen = wide_pen(100);
  GFXLINE line(SEGMENT{{0, 0}, {1000, 0}}, &pen);
  IBOX box;
  EXPECT_EQ(line.bounds(box), IBOX(-50, -50, 1050, 50));
  struct {
    IPOINT point;
    int32_t limit;
    int hit;
    int32_t after;
  } cases[] = {{{500, 300}, 400, 1, 300}, {{500, 300}, 299, 0, 299}, {{-30, 40}, 50, 1, 50}, {{1000, 0}, 0, 1, 0}};
  for (const auto& c : cases) {
    int32_t limit = c.limit;
    EXPECT_EQ(line.hit_test(c.point, limit), c.hit) << c.point.x << "," << c.point.y;
    EXPECT_EQ(limit, c.after);
  }
}

TEST_F(SHAPES, CircleAndBezierHits)
{
  GFXCIRCLE circle(IPOINT{0, 0}, 300, nullptr);
  int32_t limit = 1000;
  EXPECT_TRUE(circle.hit_test(IPOINT{0, 0}, limit));
  EXPECT_EQ(limit, 300);
  circle.move_handle(handle_at(1, IPOINT{700, 0}));
  EXPECT_EQ(circle.radius, 700);

  GFXBEZIER curve(BEZIERPTS{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, nullptr);
  limit = 0;
  EXPECT_FALSE(curve.hit_test(IPOINT{2000, 0}, limit));
  limit = 0;
  EXPECT_TRUE(curve.hit_test(IPOINT{0, 0}, limit));
  limit = 100;
  EXPECT_TRUE(curve.hit_test(IPOINT{500, 700}, limit));
  EXPECT_LE(limit, 60);
}

TEST_F(SHAPES, BoxHandlesAndMoves)
{
  GFXBOX box(IBOX(0, 0, 1000, 500), nullptr);
  std::vector<GFXHANDLE> h = handles_of(box);
  ASSERT_EQ(h.size(), 8u);
  EXPECT_EQ(h[7].position, (IPOINT{1000, 250}));
  EXPECT_EQ(h[7].cursor, CURSOR_WE);
  EXPECT_EQ(h[0].cursor, CURSOR_NESW);
  EXPECT_EQ(h[4].cursor, CURSOR_NS);
  EXPECT_TRUE(box.move_handle(handle_at(0, IPOINT{100, 50})));
  EXPECT_EQ(box.placement.origin, (IPOINT{100, 50}));
  EXPECT_EQ(box.width, 900);
  EXPECT_EQ(box.height, 450);
  EXPECT_FALSE(box.move_handle(handle_at(8, IPOINT{0, 0})));
}

// A turned or mirrored box dragged by one corner keeps the opposite corner where it was.
TEST_F(SHAPES, TurnedBoxKeepsTheOppositeCorner)
{
  const struct {
    int16_t rotation;
    uint16_t mirror;
  } turns[] = {{0, 0}, {900, 0}, {1800, 0}, {2700, 1}, {900, 2}, {0, 3}};
  for (const auto& t : turns) {
    SCOPED_TRACE(t.rotation * 10 + t.mirror);
    GFXBOX box(IBOX(0, 0, 1000, 500), nullptr);
    box.placement = PLACEMENT{{300, 400}, t.rotation, t.mirror};
    for (int corner = 0; corner < 4; ++corner) {
      GFXBOX moved = box;
      const int opposite = (corner + 2) % 4;
      const IPOINT kept = handles_of(moved)[size_t(opposite)].position;
      IPOINT target = handles_of(moved)[size_t(corner)].position;
      target = IPOINT{target.x + 37, target.y - 21};
      moved.move_handle(handle_at(corner, target));
      std::vector<GFXHANDLE> after = handles_of(moved);
      EXPECT_EQ(after[size_t(opposite)].position, kept) << "corner " << corner;
      EXPECT_EQ(after[size_t(corner)].position, target) << "corner " << corner;
    }
  }
}

TEST_F(SHAPES, LimitSizeWorksOnTheBoxAndHolds)
{
  GSTYLEDEF pen = wide_pen(81280);
  // Dragged by its left edge to 1500 wide; the right edge stays at 5000.
  GFXBOX box(IBOX(3500, 0, 5000, 3000), &pen);
  const IBOX before(1000, 0, 5000, 3000);
  IBOX out;
  box.limit_size(out, before, 2000, 100, 10000, 10000);
  EXPECT_EQ(out, IBOX(3000, 0, 5000, 3000));
  for (int i = 0; i < 3; ++i) box.limit_size(out, before, 2000, 100, 10000, 10000);
  EXPECT_EQ(out, IBOX(3000, 0, 5000, 3000));
  EXPECT_EQ(box.width, 2000);
  // Too wide by the right edge.
  GFXBOX wide(IBOX(1000, 0, 20000, 3000), nullptr);
  wide.limit_size(out, before, 2000, 100, 10000, 10000);
  EXPECT_EQ(out, IBOX(1000, 0, 11000, 3000));
}

TEST_F(SHAPES, WhatShapesDraw)
{
  CALLDVC device;
  GFXBOX box(IBOX(0, 0, 1000, 500), nullptr);
  box.placement.rotation = 900;
  box.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_EQ(device.ops(), std::vector<std::string>{"box"});
  device.calls.clear();
  box.placement.rotation = 450;
  box.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_EQ(device.ops(), (std::vector<std::string>{"line", "line", "line", "line"}));

  device.calls.clear();
  GFXPOLYLINE poly;
  poly.count = 3;
  poly.points[1] = {10, 0}, poly.points[2] = {10, 10};
  poly.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_EQ(device.ops(), (std::vector<std::string>{"line", "line"}));
  poly.count = 1;
  int32_t limit = 1000;
  EXPECT_FALSE(poly.hit_test(IPOINT{0, 0}, limit));

  device.calls.clear();
  GFXLINE line(SEGMENT{{0, 0}, {5, 5}}, nullptr);
  line.draw(PLACEMENT_IDENTITY, device, DRAW_NOTHING);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(SHAPES, TextsDrawTheirSubstitutes)
{
  CALLDVC device;
  GFXTEXT title(PLACEMENT{{10, 20}, 0, 0}, nullptr, "@DTITLE");
  title.draw(PLACEMENT_IDENTITY, device, 0);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].text, "@DTITLE");
  text_substitute = [](const char* t) { return std::strcmp(t, "@DTITLE") == 0 ? "Power supply" : t; };
  device.calls.clear();
  title.draw(PLACEMENT_IDENTITY, device, 0);
  text_substitute = nullptr;
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].text, "Power supply");

  device.calls.clear();
  title.style.pen_colour = 0xFFFFFFFF;
  title.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(SHAPES, TextBoundsAndDefaults)
{
  design_config().text.height = 1000;
  design_config().text.set_face(VECTOR_FONT);
  GFXTEXT t(PLACEMENT{{100, 100}, 900, 0}, nullptr, "AB");
  EXPECT_STREQ(t.face, VECTOR_FONT);
  EXPECT_EQ(t.justification, 0x1004);
  IBOX box;
  t.bounds(box);
  EXPECT_FALSE(box.is_empty());
  int32_t limit = 55;
  IPOINT inside = box.centre();
  EXPECT_TRUE(t.hit_test(inside, limit));
  EXPECT_EQ(limit, 0);
  GFXTEXT empty(PLACEMENT{}, nullptr, nullptr);
  EXPECT_EQ(empty.size, 0u);
}

// Paths of a square and a triangle, closed and normalised.
PATHDATA closed(std::initializer_list<IPOINT> points)
{
  PATHDATA p;
  for (IPOINT q : points) p.append_point(q);
  p.close();
  p.normalise();
  return p;
}

TEST_F(SHAPES, PathHandleRequests)
{
  const IPOINT any{0, 0};
  GFXPATH triangle(closed({{0, 0}, {1000, 0}, {500, 800}}), nullptr);
  std::vector<GFXHANDLE> h = handles_of(triangle);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].number, 1);
  EXPECT_EQ(h[2].position, (IPOINT{0, 0}));

  EXPECT_EQ(triangle.edit_handle(h[0], any, 10, HANDLE_DELETE, 0), 0);
  EXPECT_EQ(messages().back(), "IUse ALT+right click to delete handle.");
  EXPECT_EQ(triangle.edit_handle(h[0], any, 10, HANDLE_DELETE, KEY_ALT), 0);
  EXPECT_EQ(messages().back(), "EPath must retain at least three handles!");
  EXPECT_EQ(triangle.path.count(), 4);

  GFXPATH square(closed({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}), nullptr);
  std::vector<GFXHANDLE> sh = handles_of(square);
  EXPECT_EQ(square.edit_handle(sh[1], any, 10, HANDLE_DELETE, KEY_ALT), 1);
  EXPECT_EQ(square.path.count(), 4);
  EXPECT_TRUE(square.path.is_closed());

  // Ctrl and a left click on a straight side: two curves through the point.
  GFXPATH curved(closed({{0, 0}, {900, 0}, {900, 900}, {0, 900}}), nullptr);
  EXPECT_EQ(curved.edit_handle(GFXHANDLE{}, IPOINT{450, 3}, 10, HANDLE_INSERT_HELD, KEY_CTRL), 1);
  EXPECT_TRUE(curved.path.state & PATH_HAS_CURVE);
  std::vector<GFXHANDLE> ch = handles_of(curved);
  ASSERT_EQ(ch.size(), 9u);
  EXPECT_EQ(ch[0].colour, design_config().control_handle_colour);
  EXPECT_EQ(ch[2].colour, design_config().handle_colour);
  EXPECT_EQ(curved.edit_handle(ch[0], any, 10, HANDLE_DELETE, KEY_ALT), 0);
  EXPECT_EQ(messages().back(), "ECannot delete Bezier control handle!");

  // A left click on a curve without Ctrl: two straight pieces.
  GFXHANDLE on_curve{};
  IPOINT probe{225, 0};
  int32_t limit = 100;
  EXPECT_TRUE(curved.hit_test(probe, limit));
  EXPECT_EQ(curved.edit_handle(on_curve, probe, 50, HANDLE_INSERT_HELD, 0), 1);
  EXPECT_EQ(curved.edit_handle(on_curve, IPOINT{5000, 5000}, 50, HANDLE_INSERT_HELD, 0), 0);

  // The last handle moves the first point too.
  GFXPATH moved(closed({{0, 0}, {1000, 0}, {500, 800}}), nullptr);
  EXPECT_EQ(moved.move_handle(handle_at(3, IPOINT{-10, -10})), 1);
  EXPECT_EQ(moved.path.point(0), (IPOINT{-10, -10}));
  EXPECT_TRUE(moved.path.is_closed());
}

TEST_F(SHAPES, PiecesJoinPaths)
{
  PATHDATA path;
  GFXBOX box(IBOX(0, 0, 10, 10), nullptr);
  EXPECT_EQ(box.add_to_path(path, PLACEMENT{{100, 0}, 0, 0}), 1);
  EXPECT_TRUE(path.is_closed());
  EXPECT_EQ(path.point(0), (IPOINT{100, 0}));
  EXPECT_EQ(box.add_to_path(path, PLACEMENT_IDENTITY), 0);

  GFXPATH whole(closed({{0, 0}, {10, 0}, {5, 8}}), nullptr);
  PATHDATA target;
  EXPECT_EQ(whole.add_to_path(target, PLACEMENT{{1000, 0}, 0, 0}), 1);
  EXPECT_EQ(target.point(1), (IPOINT{1010, 0}));
  EXPECT_EQ(whole.add_to_path(target, PLACEMENT_IDENTITY), 0);

  GFXPATH scaled(closed({{0, 0}, {10, 0}, {5, 8}}), nullptr);
  scaled.rescale(3, 1);
  EXPECT_EQ(scaled.path.point(1), (IPOINT{30, 0}));
  EXPECT_EQ(scaled.path.box, IBOX(0, 0, 30, 24));
}
