// Strokes on memory DCs: the hairline end pixel, pen styles and their gaps,
// wide pens with round caps, curves, and the sixteen ROP2 modes.
#include <gtest/gtest.h>

#include "tests/platform/gdi_canvas.h"

namespace {

// Draws strokes on small white canvases through their DCs and reads single pixels, colour counts
// or text pictures back to compare with the expected ink. State such as the ROP2 mode, background
// mode and pen is set on the DC before the stroke, since drawing uses whatever is current at the
// call. Several tests draw under XOR, where painting a pixel a second time undoes the first. The
// ROP2 test takes its expected colours from truth_table_result instead of a table.
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF RED = RGB(255, 0, 0);

struct HAIRCASE {
  const char* name;
  POINT from, to;
  int pixels;
};

// The pixel count is the longer of the two axis distances: "steep" runs 3 across and 9 down, so 9
// pixels, and "shallow" runs 10 across and 3 up, so 10.
TEST(GdiLines, HairlineLeavesOutItsLastPixel)
{
  const HAIRCASE cases[] = {
      {"right", {2, 5}, {8, 5}, 6},     {"left", {8, 5}, {2, 5}, 6},         {"down", {5, 1}, {5, 9}, 8},
      {"up", {5, 9}, {5, 1}, 8},        {"diagonal", {1, 1}, {9, 9}, 8},     {"steep", {3, 1}, {6, 10}, 9},
      {"shallow", {1, 7}, {11, 4}, 10}, {"single point", {4, 4}, {4, 4}, 0},
  };
  for (const HAIRCASE& c : cases) {
    SCOPED_TRACE(c.name);
    CANVAS cv(12, 12);
    MoveToEx(cv.dc, c.from.x, c.from.y, nullptr);
    LineTo(cv.dc, c.to.x, c.to.y);
    EXPECT_EQ(cv.count(BLACK), c.pixels);
    EXPECT_EQ(cv.at(c.to.x, c.to.y), WHITE);
    // A zero-length line draws nothing, so its start is also the white end pixel checked above and
    // must not be expected black.
    if (c.pixels) {
      EXPECT_EQ(cv.at(c.from.x, c.from.y), BLACK);
    }
    POINT pos;
    GetCurrentPositionEx(cv.dc, &pos);
    EXPECT_EQ(pos.x, c.to.x);
    EXPECT_EQ(pos.y, c.to.y);
  }
}

TEST(GdiLines, PolylineDrawsEachCornerOnceAndOmitsTheEnd)
{
  CANVAS cv(8, 8);
  SetROP2(cv.dc, R2_XORPEN);
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 0, WHITE));
  POINT pts[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  // Three sides of 4 pixels give 12 in the picture. Each side leaves its last pixel to the side
  // that follows, and the final point (1, 5) has no follower, so it stays white.
  Polyline(cv.dc, pts, 4);
  // XOR with white turns every drawn pixel black; a pixel drawn twice would be white again.
  EXPECT_EQ(cv.picture(BLACK),
            "........\n"
            ".#####..\n"
            ".....#..\n"
            ".....#..\n"
            ".....#..\n"
            "..####..\n"
            "........\n"
            "........\n");
}

TEST(GdiLines, StyledPensFollowTheirPatternAndPaintGapsWhenOpaque)
{
  struct STYLECASE {
    const char* name;
    int style;
    int mode;
    const char* row;  // '#' pen, 'r' background colour, '.' untouched
  } cases[] = {
      {"dot opaque", PS_DOT, OPAQUE, "###rrr###rrr###r."},
      {"dot transparent", PS_DOT, TRANSPARENT, "###...###...###.."},
      {"dash", PS_DASH, TRANSPARENT, "################."},
      {"dash-dot opaque", PS_DASHDOT, OPAQUE, "#########rrrrrr##"},
  };
  for (const STYLECASE& c : cases) {
    SCOPED_TRACE(c.name);
    CANVAS cv(20, 3);
    SetBkColor(cv.dc, RED);
    SetBkMode(cv.dc, c.mode);
    TOOLS t(cv.dc, CreatePen(c.style, 0, BLACK));
    MoveToEx(cv.dc, 0, 1, nullptr);
    // A stroke to 16 covers columns 0 to 15, so the 17th character of the row shows the omitted
    // end. The dash-dot stroke runs on to 18 because its second dash starts at column 15 and both
    // of the columns read there must be inked.
    LineTo(cv.dc, c.style == PS_DASHDOT ? 18 : 16, 1);
    std::string row;
    for (int x = 0; x < 17; ++x) {
      COLORREF p = cv.at(x, 1);
      row += p == BLACK ? '#' : p == RED ? 'r' : '.';
    }
    EXPECT_EQ(row, c.row);
  }
}

// If the pattern restarted at the corner, (4, 0) to (4, 2) would be black. Carried on, the second
// side starts at phase 4, inside a gap.
TEST(GdiLines, StylePatternContinuesAroundPolylineCorners)
{
  CANVAS cv(10, 10);
  TOOLS t(cv.dc, CreatePen(PS_DOT, 0, BLACK));
  SetBkMode(cv.dc, TRANSPARENT);
  POINT pts[] = {{0, 0}, {4, 0}, {4, 6}};
  Polyline(cv.dc, pts, 3);
  // phases 0-2 on, 3-5 off, 6-8 on: (0..2,0) on, (3,0) (4,0) (4,1) off, (4,2..4) on, (4,5) off
  EXPECT_EQ(cv.picture(BLACK, WHITE, 0, 0, 5, 6),
            "###..\n"
            ".....\n"
            "....#\n"
            "....#\n"
            "....#\n"
            ".....\n");
}

TEST(GdiLines, WidePenHasRoundCapsAndReachesPastTheEnd)
{
  CANVAS cv(30, 20);
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 5, BLACK));
  MoveToEx(cv.dc, 10, 10, nullptr);
  LineTo(cv.dc, 20, 10);
  // five rows thick in the middle
  for (int y = 6; y <= 14; ++y) EXPECT_EQ(cv.at(15, y) == BLACK, y >= 8 && y <= 12) << y;
  // the caps stick out by the radius along the line, and are round
  EXPECT_EQ(cv.at(8, 10), BLACK);
  EXPECT_EQ(cv.at(7, 10), WHITE);
  EXPECT_EQ(cv.at(22, 10), BLACK);
  EXPECT_EQ(cv.at(23, 10), WHITE);
  EXPECT_EQ(cv.at(8, 8), WHITE);  // a square cap would cover the corner
  EXPECT_EQ(cv.at(22, 12), WHITE);
  // This pixel is about 2.24 from the cap's centre (10, 10), inside the pen radius of 2.5, while
  // (8, 8) is about 2.83 away and stays white. Together they pin down the roundness.
  EXPECT_EQ(cv.at(9, 8), BLACK);
}

TEST(GdiLines, EvenWidthPenIsThatManyPixelsThick)
{
  CANVAS cv(30, 20);
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 4, BLACK));
  MoveToEx(cv.dc, 5, 10, nullptr);
  LineTo(cv.dc, 25, 10);
  int rows = 0;
  // Four rows cannot be centred on row 10, so the test counts them and leaves open which side gets
  // the extra one. Column 15 is well away from both caps.
  for (int y = 0; y < 20; ++y) rows += cv.at(15, y) == BLACK;
  EXPECT_EQ(rows, 4);
}

TEST(GdiLines, WidePolylineInXorTouchesEachPixelOnce)
{
  CANVAS cv(40, 40, RGB(10, 200, 30));
  SetROP2(cv.dc, R2_XORPEN);
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 7, RGB(255, 255, 255)));
  POINT pts[] = {{5, 5}, {30, 8}, {12, 34}, {33, 30}};
  Polyline(cv.dc, pts, 4);
  // XOR with 255 equals subtracting from 255, so (10, 200, 30) turns into (245, 55, 225).
  COLORREF inverted = RGB(255 - 10, 255 - 200, 255 - 30);
  int changed = cv.count(inverted);
  EXPECT_GT(changed, 300);
  EXPECT_EQ(changed + cv.count(RGB(10, 200, 30)), 40 * 40);  // nothing drawn twice
  Polyline(cv.dc, pts, 4);
  EXPECT_EQ(cv.count(RGB(10, 200, 30)), 40 * 40);
}

TEST(GdiLines, BezierStartsAtItsFirstPointAndLeavesOutTheLast)
{
  CANVAS cv(40, 20);
  POINT pts[] = {{2, 15}, {10, 0}, {30, 0}, {37, 15}};
  EXPECT_TRUE(PolyBezier(cv.dc, pts, 4));
  EXPECT_EQ(cv.at(2, 15), BLACK);
  EXPECT_EQ(cv.at(37, 15), WHITE);
  int top_row = 20;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if (cv.at(x, y) == BLACK && y < top_row) top_row = y;
  EXPECT_EQ(top_row, 4);  // the curve peaks at y = 3.75
  // A Bezier needs one start point plus three for each curve, so 3 points are refused.
  // PolyBezierTo below accepts 3 because the current position supplies the start.
  EXPECT_FALSE(PolyBezier(cv.dc, pts, 3));

  CANVAS to(40, 20);
  MoveToEx(to.dc, 2, 15, nullptr);
  EXPECT_TRUE(PolyBezierTo(to.dc, pts + 1, 3));
  EXPECT_EQ(to.picture(BLACK), cv.picture(BLACK));
  POINT pos;
  GetCurrentPositionEx(to.dc, &pos);
  EXPECT_EQ(pos.x, 37);
}

// With pen bits 1100 and destination bits 1010, the low four bits of the
// result spell the mode's truth table, which is the mode number less one.
COLORREF truth_table_result(int mode)
{
  int t = mode - 1;
  // The high four bits of pen and destination are all 0, the same case as bit 0 of the table, so
  // they copy that bit. Mode 7 (XOR) gives t = 0110 and the byte 0x06; mode 6 (NOT) gives t = 0101
  // and the byte 0xF5, the inverse of 0x0A.
  int byte = t | ((t & 1) ? 0xF0 : 0x00);
  return RGB(byte, byte, byte);
}

TEST(GdiLines, EveryRop2ModeOnStrokesFillsAndPixels)
{
  constexpr COLORREF PEN = RGB(0x0C, 0x0C, 0x0C);
  constexpr COLORREF DEST = RGB(0x0A, 0x0A, 0x0A);
  // The modes are numbered 1 to 16 without a gap, which both this loop and the "less one" rule
  // rely on.
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    SCOPED_TRACE(mode);
    CANVAS cv(20, 8, DEST);
    SetROP2(cv.dc, mode);
    EXPECT_EQ(GetROP2(cv.dc), mode);
    // The four figures keep to separate columns (1, 3 to 5, 8 to 11, and 14 onwards). Were two to
    // overlap, the shared pixels would be combined twice and miss the expected colour.
    SetPixel(cv.dc, 1, 1, PEN);
    {
      TOOLS t(cv.dc, CreatePen(PS_SOLID, 0, PEN));
      MoveToEx(cv.dc, 3, 1, nullptr);
      LineTo(cv.dc, 6, 1);
    }
    {
      TOOLS t(cv.dc, CreatePen(PS_NULL, 0, 0), CreateSolidBrush(PEN));
      Rectangle(cv.dc, 8, 0, 12, 4);
    }
    {
      TOOLS t(cv.dc, CreatePen(PS_SOLID, 3, PEN));
      MoveToEx(cv.dc, 15, 3, nullptr);
      LineTo(cv.dc, 17, 3);
    }
    COLORREF want = truth_table_result(mode);
    EXPECT_EQ(cv.at(1, 1), want) << "SetPixel";
    EXPECT_EQ(cv.at(4, 1), want) << "LineTo";
    EXPECT_EQ(cv.at(10, 2), want) << "Rectangle fill";
    EXPECT_EQ(cv.at(16, 3), want) << "wide line";
    EXPECT_EQ(cv.at(0, 7), DEST);
  }
}

}  // namespace
