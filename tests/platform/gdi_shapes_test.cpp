// Filled figures, brushes, paths, clipping, mapping and saved states on memory DCs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/platform/gdi_canvas.h"

namespace {

// Draws figures on small memory canvases and checks the resulting pixels, return codes and DC
// state. Most tests stand alone, but the XOR and clipping tests share one grid: primitives()
// supplies drawing calls that take just a DC, and PENS with brush_for() supplies the tools they
// are drawn with. The caller therefore has to set colours, modes, clip and tools before it runs a
// primitive. fill_noise() and pixels() give the XOR test its background and its before-and-after
// snapshots.
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

TEST(GdiShapes, RectangleLeavesOutItsRightAndBottomEdges)
{
  CANVAS cv(10, 8);
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 0, BLACK), CreateSolidBrush(RED));
  // The box 2..8 by 2..6 inks columns 2 to 7 and rows 2 to 5, with the pen on the outermost of
  // those pixels and the brush inside them.
  Rectangle(cv.dc, 2, 2, 8, 6);
  std::string pic;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) pic += cv.at(x, y) == BLACK ? '#' : cv.at(x, y) == RED ? 'r' : '.';
    pic += '\n';
  }
  EXPECT_EQ(pic,
            "..........\n"
            "..........\n"
            "..######..\n"
            "..#rrrr#..\n"
            "..#rrrr#..\n"
            "..######..\n"
            "..........\n"
            "..........\n");
}

TEST(GdiShapes, RoundFiguresStayInsideTheirBoxWithoutItsRightAndBottom)
{
  struct FIGCASE {
    const char* name;
    std::function<void(HDC)> draw;
  } cases[] = {
      {"ellipse", [](HDC dc) { Ellipse(dc, 3, 2, 17, 12); }},
      {"round rect", [](HDC dc) { RoundRect(dc, 3, 2, 17, 12, 6, 4); }},
      {"full arc", [](HDC dc) { Arc(dc, 3, 2, 17, 12, 17, 7, 17, 7); }},
      {"wide-free ellipse, null pen",
       [](HDC dc) {
         HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_PEN));
         // With no outline, the black fill alone has to reach the same box that the pen reaches in
         // the other cases.
         HGDIOBJ ob = SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Ellipse(dc, 3, 2, 17, 12);
         SelectObject(dc, old);
         SelectObject(dc, ob);
       }},
  };
  for (const FIGCASE& c : cases) {
    SCOPED_TRACE(c.name);
    CANVAS cv(20, 14);
    c.draw(cv.dc);
    // The right and bottom bounds are one past the last ink, so 17 and 12 mean ink up to column 16
    // and row 11. The mirror check below follows from that: 3 + 16 = 19 and 2 + 11 = 13.
    RECT b = ink_bounds(cv);
    EXPECT_EQ(b.left, 3);
    EXPECT_EQ(b.top, 2);
    EXPECT_EQ(b.right, 17);
    EXPECT_EQ(b.bottom, 12);
    // symmetric about the box centre
    for (int y = 2; y < 12; ++y)
      for (int x = 3; x < 17; ++x) ASSERT_EQ(cv.at(x, y), cv.at(19 - x, 13 - y)) << x << "," << y;
  }
}

TEST(GdiShapes, ArcRunsCounterClockwiseFromStartToEnd)
{
  // start on the east radial, end on the north radial: the upper right quarter only
  CANVAS ne(21, 21);
  Arc(ne.dc, 0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_EQ(ne.at(17, 3), BLACK);
  EXPECT_EQ(ne.at(20, 9), BLACK);
  EXPECT_EQ(ne.at(11, 0), BLACK);
  // Comparing the whole count with the count in columns 10 to 20 and rows 0 to 10 shows that no
  // ink lies outside the quarter, without fixing how many pixels a quarter has.
  EXPECT_EQ(ne.count(BLACK), [&] {
    int n = 0;
    for (int y = 0; y <= 10; ++y)
      for (int x = 10; x < 21; ++x) n += ne.at(x, y) == BLACK;
    return n;
  }());
  // the same radials the other way round: the other three quarters
  CANVAS rest(21, 21);
  Arc(rest.dc, 0, 0, 21, 21, 10, 0, 20, 10);
  EXPECT_EQ(rest.at(17, 3), WHITE);
  EXPECT_EQ(rest.at(3, 3), BLACK);
  EXPECT_EQ(rest.at(3, 17), BLACK);
  EXPECT_EQ(rest.at(17, 17), BLACK);
  // together they make the whole ellipse outline, overlapping only at the radials
  CANVAS full(21, 21);
  // Equal start and end radials mean the complete ellipse, not an empty arc.
  Arc(full.dc, 0, 0, 21, 21, 20, 10, 20, 10);
  // The two arcs must have at least as many pixels as the whole outline, or there would be a gap,
  // and at most four more, which allows for shared pixels where they meet.
  EXPECT_LE(full.count(BLACK), ne.count(BLACK) + rest.count(BLACK));
  EXPECT_GE(full.count(BLACK) + 4, ne.count(BLACK) + rest.count(BLACK));
}

TEST(GdiShapes, WidePenArcHasRoundEnds)
{
  CANVAS cv(40, 40);
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 5, BLACK));
  Arc(cv.dc, 5, 5, 35, 35, 35, 20, 20, 5);  // east to north
  EXPECT_EQ(cv.at(34, 21), BLACK);          // past the start radial by less than the pen radius
  EXPECT_EQ(cv.at(34, 23), WHITE);
  EXPECT_EQ(cv.at(18, 6), BLACK);  // and past the end radial
  EXPECT_EQ(cv.at(16, 6), WHITE);
  EXPECT_EQ(cv.at(8, 20), WHITE);
}

TEST(GdiShapes, WindingFillsWhatAlternateLeavesOpen)
{
  // two overlapping squares in the same direction, and a five-pointed star
  POINT squares[] = {{2, 2}, {22, 2}, {22, 22}, {2, 22}, {12, 12}, {32, 12}, {32, 32}, {12, 32}};
  int counts[] = {4, 4};
  POINT star[5];
  for (int i = 0; i < 5; ++i) {
    // Starts at the top, as y grows downwards, and turns 144 degrees a step, so every second point
    // of the star is visited and the sides cross. For i = 1 the angle is 54 degrees, and the cast
    // cuts (70.58, 34.56) to (70, 34).
    double a = -3.14159265358979 / 2 + i * 4 * 3.14159265358979 / 5;
    star[i] = POINT{static_cast<LONG>(60 + 18 * std::cos(a)), static_cast<LONG>(20 + 18 * std::sin(a))};
  }
  for (int mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(mode == WINDING ? "winding" : "alternate");
    CANVAS cv(90, 40);
    SetPolyFillMode(cv.dc, mode);
    TOOLS t(cv.dc, CreatePen(PS_NULL, 0, 0), CreateSolidBrush(BLUE));
    // Both squares have to go through one call to count as one figure. The overlap is then
    // enclosed twice: an even count leaves it open under ALTERNATE, a nonzero winding fills it
    // under WINDING. Two separate Polygon calls would fill it in either mode.
    PolyPolygon(cv.dc, squares, counts, 2);
    Polygon(cv.dc, star, 5);
    COLORREF inside = mode == WINDING ? BLUE : WHITE;
    EXPECT_EQ(cv.at(17, 17), inside);  // the overlap
    EXPECT_EQ(cv.at(5, 5), BLUE);
    EXPECT_EQ(cv.at(28, 28), BLUE);
    EXPECT_EQ(cv.at(60, 21), inside);  // the star's centre
    EXPECT_EQ(cv.at(60, 5), BLUE);     // its top point
  }
}

TEST(GdiShapes, PathsFillByTheFillModeAndStrokeWithThePen)
{
  for (int mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(mode == WINDING ? "winding" : "alternate");
    CANVAS cv(40, 40);
    SetPolyFillMode(cv.dc, mode);
    TOOLS t(cv.dc, CreatePen(PS_SOLID, 0, BLACK), CreateSolidBrush(BLUE));
    BeginPath(cv.dc);
    Rectangle(cv.dc, 2, 2, 22, 22);
    Rectangle(cv.dc, 12, 12, 32, 32);
    EndPath(cv.dc);
    EXPECT_EQ(cv.count(BLUE) + cv.count(BLACK), 0);  // nothing drawn while recording
    // Both rectangles belong to the one recorded path, so their overlap follows the fill mode just
    // as with PolyPolygon.
    StrokeAndFillPath(cv.dc);
    EXPECT_EQ(cv.at(17, 17), mode == WINDING ? BLUE : WHITE);
    EXPECT_EQ(cv.at(2, 10), BLACK);
    EXPECT_EQ(cv.at(5, 5), BLUE);
    EXPECT_FALSE(FillPath(cv.dc));  // the path is used up
  }
  // a path of lines and a curve, filled without an outline
  CANVAS cv(40, 40);
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 0, BLACK), CreateSolidBrush(RED));
  BeginPath(cv.dc);
  MoveToEx(cv.dc, 5, 30, nullptr);
  LineTo(cv.dc, 35, 30);
  POINT curve[] = {{35, 10}, {5, 10}, {5, 30}};
  // The curve starts at the current position (35, 30), left by LineTo, and returns to (5, 30). Its
  // peak is at (20, 15), so (20, 25) lies inside and (20, 31) just below the base line.
  PolyBezierTo(cv.dc, curve, 3);
  EndPath(cv.dc);
  FillPath(cv.dc);
  EXPECT_EQ(cv.at(20, 25), RED);
  EXPECT_EQ(cv.at(20, 31), WHITE);
  // FillPath uses the brush alone, so the selected black pen must leave no trace.
  EXPECT_EQ(cv.count(BLACK), 0);
}

TEST(GdiShapes, HatchesAlignToTheBrushOrigin)
{
  CANVAS cv(32, 16);
  SetBkMode(cv.dc, TRANSPARENT);
  HBRUSH diag = CreateHatchBrush(HS_FDIAGONAL, BLACK);
  // The two rectangles meet at column 13, which is not a multiple of 8. The diagonals continue
  // across the seam only if the pattern is anchored to the DC and not to each rectangle.
  RECT a{0, 0, 13, 16}, b{13, 0, 32, 16};
  FillRect(cv.dc, &a, diag);
  FillRect(cv.dc, &b, diag);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(cv.at(x, y) == BLACK, (x - y) % 8 == 0) << x << "," << y;
  DeleteObject(diag);

  CANVAS moved(20, 4);
  SetBkColor(moved.dc, RED);
  // The origin moves the vertical lines from columns 0, 8 and 16 to columns 3, 11 and 19.
  SetBrushOrgEx(moved.dc, 3, 0, nullptr);
  HBRUSH vert = CreateHatchBrush(HS_VERTICAL, BLACK);
  RECT r{0, 0, 20, 4};
  FillRect(moved.dc, &r, vert);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(moved.at(x, 2), (x - 3) % 8 == 0 ? BLACK : RED) << x;  // opaque gaps
  DeleteObject(vert);
}

TEST(GdiShapes, HatchPatternsInTheirCell)
{
  struct HATCHCASE {
    int style;
    // The 8 by 8 cell row by row, so pixel (x, y) is character y * 8 + x. In HS_FDIAGONAL the
    // marks are 9 apart, one down and one right; in HS_BDIAGONAL they are 7 apart, one down and
    // one left.
    const char* cell;
  } cases[] = {
      {HS_HORIZONTAL, "########........................................................"},
      {HS_VERTICAL, "#.......#.......#.......#.......#.......#.......#.......#......."},
      {HS_CROSS, "#########.......#.......#.......#.......#.......#.......#......."},
      {HS_BDIAGONAL, ".......#......#......#......#......#......#......#......#......."},
      {HS_FDIAGONAL, "#........#........#........#........#........#........#........#"},
      {HS_DIAGCROSS, "#......#.#....#...#..#.....##......##.....#..#...#....#.#......#"},
  };
  for (const HATCHCASE& c : cases) {
    SCOPED_TRACE(c.style);
    CANVAS cv(8, 8);
    SetBkMode(cv.dc, TRANSPARENT);
    HBRUSH h = CreateHatchBrush(c.style, BLACK);
    RECT r{0, 0, 8, 8};
    FillRect(cv.dc, &r, h);
    DeleteObject(h);
    std::string cell;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) cell += cv.at(x, y) == BLACK ? '#' : '.';
    EXPECT_EQ(cell, c.cell);
  }
}

// Fills a canvas with a pattern of many colours so that XOR mistakes show.
void fill_noise(CANVAS& cv)
{
  for (int y = 0; y < cv.height; ++y)
    for (int x = 0; x < cv.width; ++x) SetPixel(cv.dc, x, y, RGB(x * 7 + y, y * 5 + 3 * x, (x * y) & 0xFF));
}

// Copies the canvas row by row, so two snapshots can be compared as vectors as long as the
// canvases have the same size.
std::vector<COLORREF> pixels(const CANVAS& cv)
{
  std::vector<COLORREF> v;
  for (int y = 0; y < cv.height; ++y)
    for (int x = 0; x < cv.width; ++x) v.push_back(cv.at(x, y));
  return v;
}

// A drawing call that takes its pen, brush, colours and ROP2 mode from the DC as the caller left
// it. The names matter beyond messages: the tests below skip "fill rect" and "pat blt" by
// comparing them, so a renamed entry would no longer be skipped.
struct PRIMITIVE {
  const char* name;
  std::function<void(HDC)> draw;
};

// Each entry must draw the same thing when run twice on one DC, because the XOR test does so, and
// must put ink inside the clip rectangle of the clipping test. The coordinates are chosen for a 48
// by 40 canvas.
std::vector<PRIMITIVE> primitives()
{
  return {
      {"line",
       [](HDC dc) {
         // LineTo leaves the current position at (45, 37), so without this move a second run would
         // start there and not cancel the first.
         MoveToEx(dc, 3, 4, nullptr);
         LineTo(dc, 45, 37);
       }},
      {"polyline",
       [](HDC dc) {
         POINT p[] = {{2, 2}, {40, 5}, {10, 38}, {47, 30}};
         Polyline(dc, p, 4);
       }},
      {"rectangle", [](HDC dc) { Rectangle(dc, 4, 6, 44, 30); }},
      {"ellipse", [](HDC dc) { Ellipse(dc, 1, 3, 47, 38); }},
      {"round rect", [](HDC dc) { RoundRect(dc, 5, 5, 45, 35, 12, 10); }},
      {"arc", [](HDC dc) { Arc(dc, 12, 10, 40, 34, 40, 22, 12, 34); }},
      {"polygon",
       [](HDC dc) {
         POINT p[] = {{3, 3}, {46, 10}, {8, 37}, {30, 1}};
         Polygon(dc, p, 4);
       }},
      {"bezier",
       [](HDC dc) {
         POINT p[] = {{2, 30}, {10, -20}, {40, 60}, {47, 5}};
         PolyBezier(dc, p, 4);
       }},
      {"path",
       [](HDC dc) {
         BeginPath(dc);
         MoveToEx(dc, 4, 4, nullptr);
         LineTo(dc, 44, 8);
         LineTo(dc, 20, 36);
         CloseFigure(dc);
         EndPath(dc);
         // Uses up the path, so the next run records a fresh one.
         StrokeAndFillPath(dc);
       }},
      {"pixel", [](HDC dc) { SetPixel(dc, 24, 20, RGB(1, 2, 3)); }},
      {"fill rect",
       [](HDC dc) {
         RECT r{5, 5, 40, 30};
         FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
       }},
      {"pat blt", [](HDC dc) { PatBlt(dc, 5, 5, 35, 25, PATINVERT); }},
  };
}

struct PENCASE {
  const char* name;
  int style, width;
  // Hatch styles count up from 0, which keeps -1 and 99 free as markers.
  int brush;  // -1 none, else a hatch style or 99 for solid
};

const PENCASE PENS[] = {
    {"hairline, solid brush", PS_SOLID, 0, 99},
    {"dotted opaque, hatch brush", PS_DOT, 0, HS_DIAGCROSS},
    {"wide pen, no brush", PS_SOLID, 6, -1},
};

HBRUSH brush_for(const PENCASE& p)
{
  // The negative case has to be sorted out first, as any value other than 99 is passed on as a
  // hatch style. A non-null result is a new brush on each call.
  if (p.brush < 0) return nullptr;
  return p.brush == 99 ? CreateSolidBrush(RGB(40, 90, 200)) : CreateHatchBrush(p.brush, RGB(200, 30, 60));
}

TEST(GdiShapes, XorTwiceRestoresEveryPrimitive)
{
  for (const PENCASE& pen : PENS)
    for (const PRIMITIVE& prim : primitives()) {
      SCOPED_TRACE(std::string(prim.name) + ", " + pen.name);
      CANVAS cv(48, 40);
      // The noise goes down before R2_XORPEN is set, because SetPixel obeys the ROP2 mode too and
      // would otherwise mix its colours with the white canvas.
      fill_noise(cv);
      std::vector<COLORREF> before = pixels(cv);
      SetROP2(cv.dc, R2_XORPEN);
      SetBkColor(cv.dc, RGB(0, 200, 100));
      TOOLS t(cv.dc, CreatePen(pen.style, pen.width, RGB(255, 128, 7)), brush_for(pen));
      if (std::string(prim.name) == "fill rect") continue;  // FillRect paints, it does not combine
      // PatBlt takes its ink from the brush alone, so a case without one has nothing to test here.
      if (std::string(prim.name) == "pat blt" && pen.brush < 0) continue;
      prim.draw(cv.dc);
      // Without this check a primitive that draws nothing would pass the restore test below.
      EXPECT_NE(pixels(cv), before);
      prim.draw(cv.dc);
      EXPECT_EQ(pixels(cv), before);
    }
}

TEST(GdiShapes, ClippingBoundsEveryPrimitive)
{
  const RECT clip{10, 8, 33, 27};
  for (const PENCASE& pen : PENS)
    for (const PRIMITIVE& prim : primitives()) {
      SCOPED_TRACE(std::string(prim.name) + ", " + pen.name);
      if (std::string(prim.name) == "pat blt" && pen.brush < 0) continue;
      CANVAS whole(48, 40), clipped(48, 40);
      // Both canvases get the same colours, tools and drawing call, and differ only in the clip,
      // so the unclipped one serves as the expected picture inside the rectangle.
      for (CANVAS* cv : {&whole, &clipped}) {
        SetBkColor(cv->dc, RGB(0, 200, 100));
        TOOLS t(cv->dc, CreatePen(pen.style, pen.width, RGB(255, 128, 7)), brush_for(pen));
        if (cv == &clipped) {
          HRGN r = CreateRectRgnIndirect(&clip);
          EXPECT_EQ(SelectClipRgn(cv->dc, r), SIMPLEREGION);
          DeleteObject(r);  // the DC keeps its own copy
        }
        prim.draw(cv->dc);
      }
      int inside_ink = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
          bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
          if (in) {
            ASSERT_EQ(clipped.at(x, y), whole.at(x, y)) << x << "," << y;
            // Counts ink on the unclipped canvas, so that a primitive missing the clip rectangle
            // altogether fails below and does not pass by comparing white with white.
            inside_ink += whole.at(x, y) != WHITE;
          } else {
            ASSERT_EQ(clipped.at(x, y), WHITE) << x << "," << y;
          }
        }
      EXPECT_GT(inside_ink, 0);
    }
}

TEST(GdiShapes, ClipBoxReportsTheClipOrEmpty)
{
  CANVAS cv(50, 40);
  RECT box;
  EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.bottom, 40);
  HRGN r = CreateRectRgn(5, 6, 30, 20);
  SelectClipRgn(cv.dc, r);
  EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 6);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 20);
  // The clip spans columns 5 to 29 and the new rectangle starts at 40, so nothing is left of it.
  EXPECT_EQ(IntersectClipRect(cv.dc, 40, 0, 45, 10), NULLREGION);
  EXPECT_EQ(GetClipBox(cv.dc, &box), NULLREGION);
  EXPECT_EQ(box.right - box.left, 0);
  // A null region removes the clip and brings back the whole surface; it does not mean an empty
  // clip.
  SelectClipRgn(cv.dc, nullptr);
  EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 50);
  SetRectRgn(r, 60, 60, 70, 70);
  // The region itself is not empty, but it lies wholly outside the 50 by 40 surface, and the
  // result tells what can still be drawn on. The SetPixel that follows must therefore leave no
  // ink.
  EXPECT_EQ(SelectClipRgn(cv.dc, r), NULLREGION);
  SetPixel(cv.dc, 1, 1, BLACK);
  EXPECT_EQ(cv.count(BLACK), 0);
  DeleteObject(r);
}

TEST(GdiShapes, AnisotropicMappingScalesAndMovesFigures)
{
  CANVAS cv(60, 60);
  // The mode comes before the extents, since MM_TEXT does not let them be changed.
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowOrgEx(cv.dc, 100, 100, nullptr);
  SetWindowExtEx(cv.dc, 200, 200, nullptr);
  SetViewportOrgEx(cv.dc, 10, 50, nullptr);
  SetViewportExtEx(cv.dc, 40, -40, nullptr);  // y grows upwards
  TOOLS t(cv.dc, CreatePen(PS_NULL, 0, 0), CreateSolidBrush(BLACK));
  Rectangle(cv.dc, 100, 100, 200, 150);  // device x 10..30, y 50..40
  RECT b = ink_bounds(cv);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.right, 30);
  EXPECT_EQ(b.top, 40);
  EXPECT_EQ(b.bottom, 50);
  POINT p{300, 300};
  // Device = (logical - window origin) * viewport extent / window extent + viewport origin. For
  // 300, x is 200 * 40 / 200 + 10 = 50 and y is 200 * -40 / 200 + 50 = 10.
  LPtoDP(cv.dc, &p, 1);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 10);
  DPtoLP(cv.dc, &p, 1);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 300);
  RECT box;
  GetClipBox(cv.dc, &box);
  EXPECT_EQ(box.left, 100 - 50);  // device 0 is logical 50
  // Device 60, the canvas's right edge, maps back to (60 - 10) * 5 + 100 = 350.
  EXPECT_EQ(box.right, 100 + 250);
  // back to MM_TEXT: extents no longer apply, origins still do
  SetMapMode(cv.dc, MM_TEXT);
  // With the window origin still at 100, logical 0 would land at device -95 and the pixel would
  // miss the canvas.
  SetWindowOrgEx(cv.dc, 0, 0, nullptr);
  SetViewportOrgEx(cv.dc, 5, 5, nullptr);
  SetPixel(cv.dc, 0, 0, RED);
  EXPECT_EQ(cv.at(5, 5), RED);
}

TEST(GdiShapes, SaveDcRestoresStateAndKeepsItsObjectsAlive)
{
  CANVAS cv(20, 20);
  HPEN red = CreatePen(PS_SOLID, 0, RED);
  HGDIOBJ old = SelectObject(cv.dc, red);
  SetROP2(cv.dc, R2_COPYPEN);
  SetTextColor(cv.dc, BLUE);
  int level = SaveDC(cv.dc);
  EXPECT_EQ(level, 1);
  HPEN blue = CreatePen(PS_SOLID, 0, BLUE);
  SelectObject(cv.dc, blue);
  DeleteObject(red);  // still held by the saved state
  SetROP2(cv.dc, R2_XORPEN);
  SetTextColor(cv.dc, BLACK);
  SaveDC(cv.dc);
  SetBkMode(cv.dc, TRANSPARENT);
  // A negative level counts back from the newest save, so -2 returns to the first one and drops
  // both. That empties the stack, which is why asking for level 1 next fails.
  EXPECT_TRUE(RestoreDC(cv.dc, -2));  // both levels go
  EXPECT_FALSE(RestoreDC(cv.dc, 1));
  EXPECT_EQ(GetROP2(cv.dc), R2_COPYPEN);
  EXPECT_EQ(GetTextColor(cv.dc), BLUE);
  EXPECT_EQ(GetBkMode(cv.dc), OPAQUE);
  MoveToEx(cv.dc, 0, 5, nullptr);
  LineTo(cv.dc, 10, 5);
  // The restored pen still draws although its handle was deleted while only the saved state held
  // it.
  EXPECT_EQ(cv.at(3, 5), RED);
  SelectObject(cv.dc, old);  // the deleted red pen is freed now
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(red)), 0u);
  DeleteObject(blue);
}

TEST(GdiShapes, StockObjectsAndGetObject)
{
  LOGPEN lp;
  ASSERT_EQ(GetObject(GetStockObject(WHITE_PEN), sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnColor, WHITE);
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
  LOGBRUSH lb;
  GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  GetObject(GetStockObject(NULL_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, BS_NULL);
  // Deleting a stock object reports success but has no effect, as the type check after it shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // ignored
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
  EXPECT_NE(GetStockObject(DEFAULT_GUI_FONT), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GdiShapes, StyledPensDashRoundOutlinesToo)
{
  CANVAS cv(40, 40);
  SetBkColor(cv.dc, RED);
  TOOLS t(cv.dc, CreatePen(PS_DOT, 0, BLACK));
  Ellipse(cv.dc, 2, 2, 38, 38);
  int dots = cv.count(BLACK), gaps = cv.count(RED);
  EXPECT_GT(dots, 40);
  EXPECT_GT(gaps, 40);
  // Where the outline ends partway through a period, the counts can differ by up to three, which
  // the limit of six covers.
  EXPECT_LE(std::abs(dots - gaps), 6);  // three on, three off all the way round
  CANVAS arc(40, 40);
  SetBkMode(arc.dc, TRANSPARENT);
  TOOLS u(arc.dc, CreatePen(PS_DASH, 0, BLACK));
  Arc(arc.dc, 2, 2, 38, 38, 38, 20, 20, 2);
  EXPECT_GT(arc.count(BLACK), 15);
  EXPECT_EQ(arc.count(RED), 0);
}

TEST(GdiShapes, FarAwayCoordinatesDrawWithoutFaults)
{
  CANVAS cv(30, 30);
  // Fits in a 32-bit int, but the distance from -BIG to BIG, 4000000000, does not, so widths and
  // differences need wider arithmetic.
  const int BIG = 2000000000;
  TOOLS t(cv.dc, CreatePen(PS_SOLID, 3, BLACK), CreateSolidBrush(RED));
  MoveToEx(cv.dc, -BIG, -BIG, nullptr);
  LineTo(cv.dc, BIG, BIG);
  Rectangle(cv.dc, -BIG, 10, BIG, 12);
  Ellipse(cv.dc, -BIG, -BIG, BIG, BIG);
  // The ellipse's fill has covered the earlier black line, so this count has to come before the
  // next figures. The calls after it carry no expectations and just have to return.
  EXPECT_EQ(cv.count(RED), 30 * 30);  // the canvas lies deep inside the ellipse
  RoundRect(cv.dc, -BIG, -BIG, BIG, BIG, BIG, BIG);
  Arc(cv.dc, -BIG, -BIG, BIG, BIG, BIG, 0, 0, -BIG);
  POINT p[] = {{-BIG, 5}, {BIG, 6}, {3, BIG}};
  Polygon(cv.dc, p, 3);
  POINT curve[] = {{-BIG, 0}, {BIG, BIG}, {-BIG, -BIG}, {BIG, 0}};
  PolyBezier(cv.dc, curve, 4);
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowExtEx(cv.dc, 1, 1, nullptr);
  // One logical unit is now 2000000000 pixels, which puts the corner BIG at 4 * 10^18, far past 32
  // bits but still within 64.
  SetViewportExtEx(cv.dc, BIG, BIG, nullptr);
  Rectangle(cv.dc, -BIG, -BIG, BIG, BIG);
  HFONT f = CreateFont(-BIG, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(cv.dc, f);
  TextOut(cv.dc, 0, 0, "W", 1);
  SelectObject(cv.dc, old);
  DeleteObject(f);
}

TEST(GdiShapes, FillRectTakesASystemColourIndex)
{
  CANVAS cv(10, 10, RED);
  RECT r{0, 0, 10, 10};
  // FillRect accepts a system colour index plus one in place of a brush handle; the one added
  // keeps index 0 apart from a null handle.
  FillRect(cv.dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(5 + 1)));  // COLOR_WINDOW + 1
  EXPECT_EQ(cv.at(4, 4), GetSysColor(5));
}

}  // namespace
