// A sheet drawn headless on the window device: dot shapes at their size in
// pixels, wires and buses in their styles, and the XOR pass undoing itself.
#include <gtest/gtest.h>

#include "design/graphicobj.h"
#include "design/scriptobj.h"
#include "design/sheetstyles.h"
#include "graphics/designcfg.h"
#include "graphics/gfxshapes.h"
#include "tests/design/sheet_fixture.h"
#include "tests/graphics/window_fixture.h"

namespace {

constexpr int32_t INCH = 2540000;

class SHEET_WINDOW : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    WINDOW_TEST::SetUp();
    design_config().reset();
    // 2 by 1.333 inches on the 300 by 200 pixel device: 150 pixels an inch.
    ASSERT_EQ(device->fit_to_box(IBOX::raw(-INCH, -2 * INCH / 3, INCH, 2 * INCH / 3), 0, 0), 1);
  }
  void TearDown() override
  {
    design_config().reset();
    WINDOW_TEST::TearDown();
  }
  IPOINT at(int32_t x, int32_t y)
  {
    IPOINT p;
    device->point_to_client(p, x, y);
    return p;
  }
  // The bounding box of one colour's pixels in a window around a point.
  IBOX ink(COLORREF colour, IPOINT c, int r) const
  {
    IBOX box = IBOX_EMPTY;
    for (int y = c.y - r; y <= c.y + r; ++y)
      for (int x = c.x - r; x <= c.x + r; ++x)
        if (pixel(x, y) == colour) box.extend({x, y});
    return box;
  }
};

TEST_F(SHEET_WINDOW, DotShapesShowAtTheirSize)
{
  const COLORREF dot = 0x004000;         // the "WIRE DOT" fill
  design_config().dot_size = INCH / 20;  // 7.5 pixels
  struct ROW {
    int32_t shape;
    bool corner_inked;   // near (s, s) from the centre
    bool between_inked;  // at (0.6 s, 0.6 s): inside the circle, outside the diamond
  };
  const ROW rows[] = {{DOT_SQUARE, true, true}, {DOT_ROUND, false, true}, {DOT_DIAMOND, false, false}};
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.shape);
    design_config().dot_shape = r.shape;
    SHEET s;
    DOTOBJ* d = s.dot({0, 0});
    s.settle();
    device->clear();
    s.objects.draw(*device, 0);
    IPOINT c = at(0, 0);
    IPOINT edge = at(INCH / 20, 0);
    int px = edge.x - c.x;
    ASSERT_GE(px, 6);
    EXPECT_EQ(pixel(c.x, c.y), dot);
    IBOX box = ink(dot, c, 20);
    // Across the dot: its size each way from the centre, give or take the pen.
    EXPECT_NEAR(box.x2 - box.x1, 2 * px, 3);
    EXPECT_NEAR(box.y2 - box.y1, 2 * px, 3);
    EXPECT_EQ(pixel(c.x + px - 1, c.y + px - 1) == dot, r.corner_inked);
    int m = px * 6 / 10;
    EXPECT_EQ(pixel(c.x + m, c.y + m) == dot, r.between_inked);
    (void)d;
  }
}

TEST_F(SHEET_WINDOW, XorPassDrawnTwiceLeavesTheWindowUnchanged)
{
  SHEET s;
  const int32_t T = INCH / 10;
  TESTOBJ* a = s.object({-5 * T, -3 * T}, {{0, 0}, {0, 2 * T}});
  TESTOBJ* b = s.object({5 * T, 3 * T}, {{0, 0}, {0, -2 * T}});
  ASSERT_TRUE(
      s.wire(a, {-5 * T, -3 * T}, b, {5 * T, 3 * T}, pts({{-5 * T, -3 * T}, {0, -3 * T}, {0, 3 * T}, {5 * T, 3 * T}})));
  DOTOBJ* d = s.dot({0, 0});
  ASSERT_TRUE(d);
  ASSERT_TRUE(s.wire(a, {-5 * T, -T}, d, {0, 0}, pts({{-5 * T, -T}, {-5 * T, 0}, {0, 0}})));
  ASSERT_TRUE(s.wire(b, {5 * T, T}, d, {0, 0}, pts({{5 * T, T}, {5 * T, 0}, {0, 0}}), WIRE_BUS));
  auto* script = new SCRIPTOBJ({-8 * T, 5 * T}, "*DEFINE\nX=1");
  ASSERT_EQ(script->place(), 1);
  auto* box = new GRAPHICOBJ(new GFXBOX(IBOX::raw(6 * T, -5 * T, 9 * T, -3 * T), global_gstyle_entry(10)));
  ASSERT_EQ(box->place(), 1);
  s.settle();
  device->clear();
  s.wires.draw(*device, 0);
  s.objects.draw(*device, 0);
  // The wire and the bus show in their own colours.
  EXPECT_EQ(pixel(at(0, -2 * T).x, at(0, -2 * T).y), 0x004000u);
  IPOINT on_bus = at(5 * T, T / 2);
  EXPECT_EQ(pixel(on_bus.x, on_bus.y), 0xC00000u);
  IPOINT on_box = at(6 * T, -4 * T);
  EXPECT_EQ(pixel(on_box.x, on_box.y), 0x000000u);  // the "2D GRAPHIC" pen
  std::vector<COLORREF> before = client_pixels();
  s.wires.draw(*device, 2);
  s.objects.draw(*device, 2);
  EXPECT_NE(client_pixels(), before);
  EXPECT_EQ(GetROP2(device->GDIDVC::dc), R2_COPYPEN);
  s.objects.draw(*device, 2);
  s.wires.draw(*device, 2);
  EXPECT_EQ(client_pixels(), before);
}

}  // namespace
