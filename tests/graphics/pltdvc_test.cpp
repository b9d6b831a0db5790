// The pen plotter's pen operations: the pen width in dots, discs, cut-corner
// pads, track fills, end caps and circles, as the moves, lines and circles
// the device asks of its DC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/gstyle.h"
#include "graphics/pltdvc.h"
#include "platform/gdi/gdi.h"
#include "tests/winframe/winframe_fixture.h"

namespace {

// The display's information context answers 96 dots per inch.
constexpr int32_t TEN_DOTS = 264584;  // 10 dots at 96 per inch

// Turns the device's pen operations into short strings: P for a pen, M for a move, L for a line
// and C for a circle, in the order they are asked for. Moves and lines still go through the base
// class first, so its own tracking of the pen position goes on working.
class TRACEPLT : public PLTDVC {
 public:
  TRACEPLT(HDC dc, int32_t pen_width, int32_t step = 0) : PLTDVC(dc, pen_width, step, 2540000) {}
  void select_colour(int32_t colour) override
  {
    // Pens are recorded only on request, so the tests of shapes can compare bare geometry.
    if (pens) ops.push_back("P" + std::to_string(colour));
  }
  void move_to(int32_t x, int32_t y) override
  {
    PLTDVC::move_to(x, y);
    ops.push_back("M" + std::to_string(x) + "," + std::to_string(y));
  }
  void line_to(int32_t x, int32_t y) override
  {
    PLTDVC::line_to(x, y);
    ops.push_back("L" + std::to_string(x) + "," + std::to_string(y));
  }
  void device_circle(int32_t x, int32_t y, int32_t r) override
  {
    // After a circle the last position no longer counts, so the next stroke has to begin with a
    // move.
    last_valid = false;
    ops.push_back("C" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(r));
  }
  std::vector<std::string> ops;
  bool pens = false;
};

// Gives each test an information context to measure with. Its 96 dots per inch are asserted first
// because the dot counts expected here depend on them.
class PLTDVC_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
  }
  void TearDown() override
  {
    DeleteDC(ic);
    WINFRAME_TEST::TearDown();
  }
  HDC ic = nullptr;
};

using OPS = std::vector<std::string>;

TEST_F(PLTDVC_TEST, PenWidthInDotsAndPassSpacing)
{
  struct CASE {
    // The width is converted to whole dots, 25400 × 96 / 2540000 = 0.96 giving 1. The world pen is
    // half the width, so passes spaced by it overlap by half a pen.
    int32_t pen_width, dots, world_pen;
  } cases[] = {{25400, 1, 12700}, {TEN_DOTS, 10, TEN_DOTS / 2}, {2 * 26459, 2, 26459}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.pen_width);
    TRACEPLT p(ic, c.pen_width);
    EXPECT_EQ(p.pen_dots, c.dots);
    EXPECT_EQ(p.pen_size, c.world_pen);
    EXPECT_EQ(p.is_plotter(), 1);
    EXPECT_EQ(p.page_done(), 1);
  }
}

// The first radius is half of the width less the pen, (50 - 10) / 2 = 20, and each further circle
// is one pen smaller, down to 0. A hole sets the last radius at half the hole plus a pen: 8 / 2 +
// 10 = 14. A width of 8 gives -1, and nothing is drawn.
TEST_F(PLTDVC_TEST, DiscsAreConcentricCirclesOnePenApart)
{
  struct CASE {
    const char* what;
    int32_t width, hole;
    OPS ops;
  } cases[] = {
      {"as wide as the pen: a dot", 10, 0, {"C100,100,0"}},
      {"one dot narrower still a dot", 9, 0, {"C100,100,0"}},
      {"two dots narrower: nothing", 8, 0, {}},
      {"five pens wide", 50, 0, {"C100,100,20", "C100,100,10", "C100,100,0"}},
      {"a hole stops the fill a pen past its edge", 50, 8, {"C100,100,20", "C100,100,14"}},
      {"down to the hole's edge", 50, 2, {"C100,100,20", "C100,100,11"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    TRACEPLT p(ic, TEN_DOTS);
    p.blob_ellipse({100, 100}, c.width, c.width, c.hole, c.hole, 0);
    EXPECT_EQ(p.ops, c.ops);
  }
}

TEST_F(PLTDVC_TEST, StrokesSharingEndsDrawWithoutExtraMoves)
{
  TRACEPLT p(ic, TEN_DOTS);
  p.line_fn(&p, SEGMENT{{0, 0}, {10, 0}}, 0);
  // This stroke starts where the one before ended, so the pen stays down; the third starts
  // elsewhere and needs a move.
  p.line_fn(&p, SEGMENT{{10, 0}, {10, 10}}, 0);
  p.line_fn(&p, SEGMENT{{20, 20}, {30, 30}}, 0);
  EXPECT_EQ(p.ops, (OPS{"M0,0", "L10,0", "L10,10", "M20,20", "L30,30"}));
}

TEST_F(PLTDVC_TEST, EveryDrawingSelectsItsPenFirst)
{
  TRACEPLT p(ic, TEN_DOTS);
  p.pens = true;
  p.line_fn(&p, SEGMENT{{0, 0}, {10, 0}}, 0xFF);
  // The cap is a disc of 30 - 5 = 25 dots, so its radius is (25 - 10) / 2 = 7. One pen less would
  // be negative, and the fill ends with a dot at 0.
  p.end_cap({0, 0}, 30, 30, 0xFF00);
  EXPECT_EQ(p.ops, (OPS{"P255", "M0,0", "L10,0", "P65280", "C0,0,7", "C0,0,0"}));
}

TEST_F(PLTDVC_TEST, EqualRadiiAreOneDeviceCircleWhateverTheStep)
{
  // A step of 500 would turn a call of circle() into chords, but an ellipse with equal radii does
  // not take that way.
  for (int32_t step : {0, 500}) {
    SCOPED_TRACE(step);
    TRACEPLT p(ic, TEN_DOTS, step);
    GSTYLE style;
    style.init(0, 0);
    ARCRECORD r;
    r.centre = {50, 60};
    r.radius_x = r.radius_y = 25;
    p.ellipse(r, style, 0);
    EXPECT_EQ(p.ops, (OPS{"C50,60,25"}));
  }
}

TEST_F(PLTDVC_TEST, WithAStepFactorCirclesAreChordsFromTheBottom)
{
  TRACEPLT p(ic, TEN_DOTS, 1000);  // k = 1000 × 20 / 500 = 40 steps a chord
  p.circle(0, 0, 20);
  ASSERT_FALSE(p.ops.empty());
  EXPECT_EQ(p.ops.front(), "M0,20");  // the first point is (cx, cy + R)
  EXPECT_EQ(p.ops.back(), "L0,20");   // and the last chord comes back to it
  int lines = 0;
  for (const std::string& op : p.ops) {
    int x = 0, y = 0;
    // Skips the opening move; only the ends of chords are counted and measured, each within one
    // dot of the radius.
    if (std::sscanf(op.c_str(), "L%d,%d", &x, &y) != 2) continue;
    ++lines;
    EXPECT_NEAR(std::hypot(x, y), 20, 1) << op;
  }
  EXPECT_GE(lines, 4);
  EXPECT_LE(lines, 12);  // chords of about 40 steps, not one line a step
}

TEST_F(PLTDVC_TEST, AThinHorizontalTrackIsOneStroke)
{
  TRACEPLT p(ic, TEN_DOTS);
  p.stroke.p1 = {0, 0};
  p.stroke.p2 = {100, 0};
  p.stroke.half_height = 4;  // less than s = 5
  p.fill_track_horizontal(0);
  EXPECT_EQ(p.ops, (OPS{"M0,0", "L100,0"}));
}

// The edges lie at the half height less half a pen, 15 - 5 = 10 either side of the centre line, so
// at 40 and 60. Between the two edge strokes the passes alternate in direction, each starting at
// the side where the last one stopped, so a single move is enough for the whole fill.
TEST_F(PLTDVC_TEST, AWideHorizontalTrackIsEdgesAndPassesHalfAPenApart)
{
  TRACEPLT p(ic, TEN_DOTS);
  p.stroke.p1 = {0, 50};
  p.stroke.p2 = {100, 50};
  p.stroke.half_height = 15;  // k = 10, passes at -10, -5, 0, 5, 10
  p.fill_track_horizontal(0);
  EXPECT_EQ(p.ops, (OPS{"M0,40", "L100,40", "L100,40", "L0,40", "L0,45", "L100,45", "L100,50", "L0,50", "L0,55",
                        "L100,55", "L100,60", "L0,60", "L0,60", "L100,60"}));
}

TEST_F(PLTDVC_TEST, AWideVerticalTrackIsTheSameAcross)
{
  TRACEPLT p(ic, TEN_DOTS);
  p.stroke.p1 = {50, 0};
  p.stroke.p2 = {50, 100};
  // The edges are at 45 and 55. With three passes the pen is back at y = 0 for the last edge.
  p.stroke.half_width = 10;  // k = 5, passes at -5, 0, 5
  p.fill_track_vertical(0);
  EXPECT_EQ(p.ops,
            (OPS{"M45,0", "L45,100", "L45,100", "L45,0", "L50,0", "L50,100", "L55,100", "L55,0", "L55,0", "L55,100"}));
}

TEST_F(PLTDVC_TEST, ACutCornerPadWithoutAHoleEndsAtZeroAndDrawsNoCircle)
{
  TRACEPLT p(ic, TEN_DOTS);
  p.blob_roundrect({0, 0}, 30, 30, 0, 0, 0, 0, 0);  // half sizes 10, then 0
  OPS want{"M10,10"};
  // Each ring is nine points that return to its first corner. With no cut the two ends of a corner
  // coincide, so the corners appear twice. The second ring is reached by a line, not a move.
  for (int h : {10, 0})
    for (const char* v :
         {"L%d,%d", "L-%d,%d", "L-%d,%d", "L-%d,-%d", "L-%d,-%d", "L%d,-%d", "L%d,-%d", "L%d,%d", "L%d,%d"}) {
      char b[32];
      std::snprintf(b, sizeof b, v, h, h);
      want.push_back(b);
    }
  // The formats write a minus before a zero half size, which the device's own numbers never have.
  for (std::string& s : want) {
    std::size_t at;
    while ((at = s.find("-0")) != std::string::npos) s.replace(at, 2, "0");
  }
  EXPECT_EQ(p.ops, want);
}

// Two pens, 20 dots, is the limit and still draws nothing. One dot more gives a disc of 16, with
// circles at (16 - 10) / 2 = 3 and then 0.
TEST_F(PLTDVC_TEST, AnEndCapAtMostTwoPensWideDrawsNothing)
{
  TRACEPLT p(ic, TEN_DOTS);
  p.end_cap({0, 0}, 20, 20, 0);
  EXPECT_TRUE(p.ops.empty());
  p.end_cap({0, 0}, 21, 21, 0);
  EXPECT_EQ(p.ops, (OPS{"C0,0,3", "C0,0,0"}));  // a disc 21 - 5 wide
}

TEST_F(PLTDVC_TEST, ARotatedPadIsOutlinedThenFilledByPassesAroundItsHole)
{
  TRACEPLT p(ic, TEN_DOTS);
  PLACEMENT at;
  at.origin = {0, 0};
  at.rotation = 450;
  p.blob_rotated(at, 100, 100, 0, 30, 30, 0);
  ASSERT_GT(p.ops.size(), 10u);
  EXPECT_EQ(p.ops.front().substr(0, 1), "M");
  EXPECT_EQ(p.ops.back(), "C0,0,25");  // the hole's circle, half the hole plus a pen
  int moves = 0;
  // Adds 1 for each move. The exact passes are not compared, just how the drawing begins and ends
  // and how often the pen is lifted.
  for (const std::string& op : p.ops) moves += op[0] == 'M';
  EXPECT_GT(moves, 4);  // passes through the hole lift the pen
}

}  // namespace
