// Drawing modes as passes: what dots and wires ask of the device in each
// mode and dot shape.
#include <gtest/gtest.h>

#include "graphics/designcfg.h"
#include "tests/design/sheet_fixture.h"
#include "tests/graphics/test_devices.h"

namespace {

// Draws dots and wires on a recording device and compares the shape calls and draw flags with
// expected values for each mode. SHAPEDVC notes a call and then passes it on to RECDVC, so a test
// reads the result from its shapes list. Flags come from a pass table built from the global design
// configuration, which also holds the dot shape. Tests that change that configuration therefore
// hold a DRAWING_DEFAULTS object for their whole length.
enum class SHAPE { BOX, ELLIPSE, POLYGON, POLYLINE };

struct SHAPECALL {
  SHAPE shape;
  int32_t flags;
  // Four for a box, zero for an ellipse, otherwise the count passed by the caller.
  int32_t points;
};

// Records the shape operations with their draw flags.
class SHAPEDVC : public RECDVC {
 public:
  std::vector<SHAPECALL> shapes;
  void rectangle(const IBOX& box, const GSTYLE& style, int32_t flags) override
  {
    shapes.push_back({SHAPE::BOX, flags, 4});
    RECDVC::rectangle(box, style, flags);
  }
  void ellipse(const ARCRECORD& r, const GSTYLE& style, int32_t flags) override
  {
    shapes.push_back({SHAPE::ELLIPSE, flags, 0});
    RECDVC::ellipse(r, style, flags);
  }
  void polygon(const IPOINT* p, int32_t n, const GSTYLE& style, int32_t flags) override
  {
    shapes.push_back({SHAPE::POLYGON, flags, n});
    RECDVC::polygon(p, n, style, flags);
  }
  void polyline(const IPOINT* p, int32_t n, const GSTYLE& style, int32_t flags) override
  {
    shapes.push_back({SHAPE::POLYLINE, flags, n});
    RECDVC::polyline(p, n, style, flags);
  }
};

// Resets on entry and on exit, so a test neither inherits settings nor leaves its own behind, even
// when an ASSERT returns early.
struct DRAWING_DEFAULTS {
  DRAWING_DEFAULTS() { design_config().reset(); }
  ~DRAWING_DEFAULTS() { design_config().reset(); }
};

TEST(SheetDrawing, PassColourTable)
{
  DRAWING_DEFAULTS restore;
  EXPECT_EQ(pass_flags(-1), DRAW_NOTHING);
  EXPECT_EQ(pass_flags(0), 0);
  design_config().refresh_pass_colours(0x202020, 0xFF00FF, 0x00FF00);
  EXPECT_EQ(pass_flags(1), 0x01202020);
  // Mode 2 is the exclusive or of the first two colours, 0x202020 ^ 0xFF00FF = 0xDF20DF, with bits
  // 24 and 28 set on top.
  EXPECT_EQ(pass_flags(2), 0x11DF20DF);
  EXPECT_EQ(pass_flags(3), 0x01C0C0C0);  // dark paper: light contrast
  EXPECT_EQ(pass_flags(5), 0x0100FF00);
  design_config().refresh_pass_colours(0xD0E0E0, 0xFF00FF, 0x0000FF);
  EXPECT_EQ(pass_flags(2), 0x112FE01F);
  EXPECT_EQ(pass_flags(3), 0x01000000);
}

TEST(SheetDrawing, DotModesAndShapes)
{
  DRAWING_DEFAULTS restore;
  struct ROW {
    int mode;
    int32_t shape;
    bool drawn;
    SHAPE call;
    int32_t flags;
  };
  // The colours rest on the palette that reset() gives. Mode 2 has 0x112FE01F in the table;
  // clearing bit 28 and setting bit 25 makes 0x032FE01F. In rows that draw nothing, the shape and
  // flags are not compared.
  const ROW rows[] = {
      {0, DOT_SQUARE, true, SHAPE::BOX, 0},
      {0, DOT_ROUND, true, SHAPE::ELLIPSE, 0},
      {0, DOT_DIAMOND, true, SHAPE::POLYGON, 0},
      // Modes 2 and 5 fill: brush bit 25 set, no-brush bit 28 cleared.
      {2, DOT_ROUND, true, SHAPE::ELLIPSE, 0x032FE01F},
      {2, DOT_DIAMOND, true, SHAPE::POLYGON, 0x032FE01F},
      {5, DOT_SQUARE, true, SHAPE::BOX, 0x030000FF},
      {5, DOT_ROUND, true, SHAPE::ELLIPSE, 0x030000FF},
      {3, DOT_ROUND, false, SHAPE::ELLIPSE, 0},
      {-1, DOT_ROUND, false, SHAPE::ELLIPSE, 0},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " shape " << r.shape);
    // The shape is read from the configuration, so it must be set before the dot is drawn.
    design_config().dot_shape = r.shape;
    SHEET s;
    DOTOBJ* d = s.dot({1000000, 1000000});
    SHAPEDVC device;
    d->draw(device, r.mode);
    if (!r.drawn) {
      EXPECT_TRUE(device.shapes.empty());
      continue;
    }
    ASSERT_EQ(device.shapes.size(), 1u);
    EXPECT_EQ(device.shapes[0].shape, r.call);
    EXPECT_EQ(device.shapes[0].flags, r.flags);
    if (r.call == SHAPE::POLYGON) {
      EXPECT_EQ(device.shapes[0].points, 4);
    }
  }
}

TEST(SheetDrawing, BusDotsAndTheirExtent)
{
  SHEET s;
  DOTOBJ* d = s.dot({0, 0});
  TESTOBJ* a = s.object({-100, 0}, {{0, 0}});
  TESTOBJ* b = s.object({100, 0}, {{0, 0}});
  TESTOBJ* c = s.object({0, 100}, {{0, 0}});
  s.settle();
  // A shown plain dot: its size and half the dot pen around the point.
  EXPECT_EQ(d->cached_extent(), IBOX::raw(-50800 - 20320, -50800 - 20320, 50800 + 20320, 50800 + 20320));
  // A bus and a wire cannot merge, so the dot keeps all three.
  ASSERT_TRUE(s.wire(a, {-100, 0}, d, {0, 0}, {}, WIRE_BUS));
  ASSERT_TRUE(s.wire(b, {100, 0}, d, {0, 0}, {}, WIRE_PLAIN));
  ASSERT_TRUE(s.wire(c, {0, 100}, d, {0, 0}, {}, WIRE_PLAIN));
  EXPECT_EQ(d->wire_count(), 3);
  // The extent is cached, so it has to be updated again after the wires are attached. With a bus
  // among them the dot takes up no area and draws nothing.
  s.settle();
  EXPECT_EQ(d->cached_extent(), IBOX::raw(0, 0, 0, 0));
  SHAPEDVC device;
  d->draw(device, 0);
  EXPECT_TRUE(device.shapes.empty());
}

TEST(SheetDrawing, WiresDrawTheirRouteOrTheDirectLine)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({1000, 500}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {0, 0}, b, {1000, 500});
  SHAPEDVC device;
  // No route is set yet, so this draws the straight line between the two ends, with two points.
  w->draw(device, 0);
  w->set_route(pts({{0, 0}, {1000, 0}, {1000, 500}}));
  w->draw(device, 5);
  w->draw(device, -1);
  // Two calls from three draws: mode -1 adds none.
  ASSERT_EQ(device.shapes.size(), 2u);
  EXPECT_EQ(device.shapes[0].points, 2);
  EXPECT_EQ(device.shapes[1].points, 3);
  // Bit 25 stays clear, unlike the filled dots in mode 5.
  EXPECT_EQ(device.shapes[1].flags, 0x010000FF);
}

}  // namespace
