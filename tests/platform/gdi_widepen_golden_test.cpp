// Wide-pen drawing keeps its exact pixels: each case draws on a striped image
// and the image's hash must match the one recorded when the case was written.
// A changed hash means a changed pixel somewhere; the picture of the case
// against a known-good build shows where.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi_canvas.h"

namespace {

// The recorded hashes depend on this size and on the stripes below, so changing either makes all
// of them stale.
constexpr int W = 160;
constexpr int H = 120;

struct IMAGE : CANVAS {
  IMAGE() : CANVAS(W, H)
  {
    // Stripes of different colours, so that every raster operation shows.
    for (int i = 0; i < 8; ++i) {
      // The three channels change at different rates, so neighbouring stripes differ in each one.
      // Stripe 3, for example, is RGB(93, 168, 35), as 291 & 0xFF is 35.
      HBRUSH b = CreateSolidBrush(RGB(31 * i, 255 - 29 * i, (97 * i) & 0xFF));
      // Each stripe is 120 / 8 = 15 rows high, and together they cover the image with no gap.
      RECT r{0, i * H / 8, W, (i + 1) * H / 8};
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
  }
  // Returns the image row by row from the top. GetPixel takes logical coordinates and reads
  // through the DC that was drawn on, so a mapping mode left set by a case takes part in its hash.
  std::vector<COLORREF> pixels() const
  {
    std::vector<COLORREF> out;
    out.reserve(W * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  }
};

// Mixes each byte in by XOR and then multiplies modulo 2^64, so the order of the pixels counts as
// well as their values. The start value and the multiplier are built into each recorded hash and
// can't be changed alone.
std::uint64_t hash_of(const std::vector<COLORREF>& px)
{
  std::uint64_t h = 1469598103934665603ull;
  for (COLORREF c : px)
    for (int k = 0; k < 4; ++k) {
      // Bytes are taken by shifting, lowest first, so the hash does not depend on the byte order
      // of the machine.
      h ^= (c >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  return h;
}

// Draws with a pen (and a brush for the filled figures) of the case.
struct PENS {
  HDC dc;
  HPEN pen;
  HBRUSH brush;
  HGDIOBJ old_pen, old_brush;
  // Creates the pen and brush and puts them in the DC, remembering what was there. Objects of this
  // type can be nested: the inner one gives the outer one's pen back when it ends. The raster
  // operation is left alone.
  PENS(HDC d, int style, int width, COLORREF colour, COLORREF fill = RGB(40, 90, 200)) : dc(d)
  {
    pen = CreatePen(style, width, colour);
    brush = CreateSolidBrush(fill);
    old_pen = SelectObject(dc, pen);
    old_brush = SelectObject(dc, brush);
  }
  ~PENS()
  {
    // The earlier objects go back before the deletes, so that neither pen nor brush is deleted
    // while selected.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
};

void line(HDC dc, int x0, int y0, int x1, int y1)
{
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Lines from the centre in all octants, and short ones, for one width.
void star(HDC dc, int width)
{
  // The star brings its own pen and ignores the one its caller selected, which is back in place on
  // return.
  PENS p(dc, PS_SOLID, width, RGB(200, 30, 60));
  // Sixteen end points around (80, 60): the axes, the exact diagonals, and slopes of about one to
  // three between them.
  const int d[][2] = {{50, 0},  {50, 17},   {50, 50},   {17, 50},   {0, 50},  {-17, 50}, {-50, 50}, {-50, 17},
                      {-50, 0}, {-50, -17}, {-50, -50}, {-17, -50}, {0, -50}, {17, -50}, {50, -50}, {50, -17}};
  for (const auto& v : d) line(dc, 80, 60, 80 + v[0], 60 + v[1]);
  line(dc, 10, 10, 10, 10);  // zero length: a dot
  // Lines of one or a few pixels are shorter than most of the pens, so their shape is nearly all
  // pen.
  line(dc, 20, 10, 21, 10);
  line(dc, 30, 10, 30, 11);
  line(dc, 40, 10, 41, 11);
  line(dc, 10, 100, 13, 101);
}

// The name is a plain pointer that the case does not own, so its text must outlive the list.
struct CASE {
  const char* name;
  std::function<void(HDC)> draw;
  std::uint64_t hash;
};

// The turns are sharp on purpose. From (60, 30) the line doubles back almost onto itself towards
// (62, 100), the hardest kind of corner for a join.
const POINT ZIGZAG[] = {{10, 100}, {40, 20}, {50, 100}, {60, 30}, {62, 100}, {150, 95}, {100, 90}, {150, 10}};

std::vector<CASE> cases()
{
  std::vector<CASE> out;
  // One hash for each width from 2 to 15, found at index w - 2. A new width needs a new entry
  // here.
  const std::uint64_t star_hashes[] = {0xca884147720065de, 0x8e4bb3f5619fb8ac, 0x352b1e8b54abcb85, 0x6da8a491a1d47b68,
                                       0x2da59e6c82cf195d, 0xcc968eafb6f69b9c, 0x44b70131bf989a16, 0x89e6d79e851f06b0,
                                       0xb95494c096e04be5, 0x771c938d3596eefd, 0xa733657504f4ad99, 0x26a6773e02000d26,
                                       0x11c3b2858ecc7de6, 0x16318f478a8dca7c};
  // Static, because the cases keep pointers into these strings after the function has returned.
  // Another call clears them, so names from an earlier list must not be used after that.
  static std::vector<std::string> names;
  names.clear();
  // All names are added before any pointer is taken: a later push_back could move the strings and
  // leave earlier pointers dangling.
  for (int w = 2; w <= 15; ++w) names.push_back("star width " + std::to_string(w));
  for (int w = 2; w <= 15; ++w)
    out.push_back({names[static_cast<std::size_t>(w - 2)].c_str(), [w](HDC dc) { star(dc, w); }, star_hashes[w - 2]});
  out.push_back({"polyline sharp joins width 6",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 6, RGB(0, 0, 0));
                   Polyline(dc, ZIGZAG, 8);
                 },
                 0x83369a1d9ddbc405});
  out.push_back({"polyline sharp joins width 9 xor",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 9, RGB(255, 255, 255));
                   // XOR with white inverts a pixel and a second pass inverts it back, so an
                   // overlap painted twice at a join would show up in the hash.
                   SetROP2(dc, R2_XORPEN);
                   Polyline(dc, ZIGZAG, 8);
                 },
                 0xa8aebde2e225eb43});
  out.push_back({"polyline width 5 each raster operation",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 5, RGB(90, 200, 17));
                   // The 16 raster operations run from 1 to 16 and each line is moved 9 pixels on:
                   // the first starts at x = 14 and the last at x = 149.
                   for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
                     SetROP2(dc, rop);
                     POINT pts[] = {{5 + rop * 9, 5}, {9 + rop * 9, 60}, {3 + rop * 9, 115}};
                     Polyline(dc, pts, 3);
                   }
                 },
                 0xe700228346b66053});
  out.push_back({"polyline to and repeated points width 4",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 4, RGB(10, 10, 250));
                   MoveToEx(dc, 20, 20, nullptr);
                   // The first point equals the current position and (80, 25) comes twice, so two
                   // of the segments have no length and no direction to take a join from.
                   POINT pts[] = {{20, 20}, {80, 25}, {80, 25}, {30, 90}, {140, 100}};
                   PolylineTo(dc, pts, 5);
                 },
                 0xfd38c740d1068994});
  out.push_back({"bezier width 7",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 7, RGB(120, 0, 120));
                   // Four points make one curve. Its two control points lie above and below the
                   // image, but they only pull the curve and are not on it.
                   POINT pts[] = {{10, 110}, {40, -40}, {120, 160}, {150, 10}};
                   PolyBezier(dc, pts, 4);
                 },
                 0x2111e28ca79e879f});
  out.push_back({"arcs widths 2 to 11",
                 [](HDC dc) {
                   for (int w = 2; w <= 11; ++w) {
                     PENS p(dc, PS_SOLID, w, RGB(20 * w, 0, 255 - 20 * w));
                     // Centre and height both follow the width. At width 2 the box is x -14 to 46,
                     // so the first arcs are also cut by the left edge.
                     int c = 8 * w;
                     Arc(dc, c - 30, 60 - 20 - w, c + 30, 60 + 20 + w, c + 30, 60 - w * 3, c - 10, 60 + 40);
                   }
                 },
                 0xfeecfcfe5e1634fa});
  out.push_back({"full arc and small arcs width 5",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 5, RGB(0, 100, 0));
                   // Start and end are the same point, which asks for the whole ellipse and not
                   // for an empty arc.
                   Arc(dc, 10, 10, 90, 70, 90, 40, 90, 40);
                   // This box is 4 pixels across, less than the pen's width, so the inner edge of
                   // the stroke has no room.
                   Arc(dc, 100, 10, 104, 14, 104, 10, 100, 14);
                   Arc(dc, 110, 20, 150, 110, 150, 20, 110, 20);
                 },
                 0x0cfbada4449ee1de});
  out.push_back({"ellipses widths 2 to 9",
                 [](HDC dc) {
                   for (int w = 2; w <= 9; ++w) {
                     PENS p(dc, PS_SOLID, w, RGB(255, 0, 0), RGB(0, 30 * w, 255));
                     // Each ellipse lies 12 pixels to the right of the one before and covers part
                     // of it, so the drawing order is part of the hash.
                     Ellipse(dc, 5 + 12 * w - 20, 10 + w, 5 + 12 * w + 17, 110 - 2 * w);
                   }
                 },
                 0xf6a80af4bfc818c3});
  out.push_back({"tiny ellipses and circles width 6",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 6, RGB(0, 0, 0), RGB(255, 255, 0));
                   // The boxes grow from a single pixel. The first ones are smaller than the pen,
                   // and two later ones are long and only 5 pixels thick.
                   Ellipse(dc, 10, 10, 11, 11);
                   Ellipse(dc, 20, 10, 23, 13);
                   Ellipse(dc, 30, 10, 40, 20);
                   Ellipse(dc, 50, 10, 80, 15);
                   Ellipse(dc, 90, 10, 95, 60);
                   Ellipse(dc, 100, 30, 155, 115);
                 },
                 0xaec4da6e7d0ac93d});
  out.push_back({"rectangles widths 2 to 8",
                 [](HDC dc) {
                   for (int w = 2; w <= 8; ++w) {
                     PENS p(dc, PS_SOLID, w, RGB(0, 0, 0), RGB(255, 20 * w, 0));
                     // The rectangles shrink towards the middle as the pen grows. At width 8 the
                     // box is only x 76 to 78, so the border leaves no inside to fill.
                     Rectangle(dc, 4 + 9 * w, 4 + 7 * w, 150 - 9 * w, 115 - 6 * w);
                   }
                   PENS p(dc, PS_SOLID, 5, RGB(0, 90, 0));
                   // Boxes one pixel wide, one pixel high and three pixels square, each thinner
                   // than the pen.
                   Rectangle(dc, 5, 5, 6, 40);
                   Rectangle(dc, 10, 5, 50, 6);
                   Rectangle(dc, 60, 5, 63, 8);
                 },
                 0x960be255b681fb2f});
  out.push_back({"round rects widths 3 to 10",
                 [](HDC dc) {
                   for (int w = 3; w <= 10; w += 1) {
                     PENS p(dc, PS_SOLID, w, RGB(0, 0, 0), RGB(0, 255 - 20 * w, 20 * w));
                     // At width 10 the left side is 82 and the right side 78, so the last figure
                     // also covers a box given with its sides swapped.
                     RoundRect(dc, 2 + 8 * w, 2 + 5 * w, 158 - 8 * w, 118 - 5 * w, 4 * w, 3 * w);
                   }
                 },
                 0xd31549ffb2724f5b});
  out.push_back({"polygons width 6",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 6, RGB(0, 0, 0), RGB(200, 200, 0));
                   Polygon(dc, ZIGZAG, 8);
                   POINT a[] = {{10, 10}, {60, 10}, {35, 50}, {100, 50}, {120, 10}, {150, 100}};
                   // Splits the six points into two separate triangles. The counts must add up to
                   // no more than the points in the array.
                   int counts[] = {3, 3};
                   PolyPolygon(dc, a, counts, 2);
                 },
                 0x96ec92f8004f00c2});
  out.push_back({"styled wide pens",
                 [](HDC dc) {
                   const int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_INSIDEFRAME};
                   for (int i = 0; i < 5; ++i) {
                     // Width goes up with the style, from 3 for PS_DASH to 7 for PS_INSIDEFRAME,
                     // so reordering the styles would change the hash.
                     PENS p(dc, styles[i], 3 + i, RGB(0, 0, 160), RGB(255, 255, 255));
                     line(dc, 5, 10 + 12 * i, 150, 14 + 12 * i);
                     Ellipse(dc, 20 * i, 70, 20 * i + 30, 110);
                   }
                 },
                 0x26fd5237d0b9394e});
  out.push_back({"xor figures drawn once",
                 [](HDC dc) {
                   // The operation belongs to the DC, so it also holds inside star, which draws
                   // with a pen of width 5 before the pen of width 7 is used again.
                   SetROP2(dc, R2_XORPEN);
                   PENS p(dc, PS_SOLID, 7, RGB(255, 128, 1), RGB(0, 255, 255));
                   star(dc, 5);
                   Ellipse(dc, 10, 10, 100, 80);
                   Rectangle(dc, 40, 30, 150, 110);
                   Arc(dc, 20, 20, 140, 100, 140, 60, 20, 60);
                   RoundRect(dc, 30, 5, 130, 60, 30, 30);
                   Polyline(dc, ZIGZAG, 8);
                 },
                 0x2854c491617c0385});
  out.push_back({"clipped at the image edge",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 9, RGB(255, 0, 255), RGB(0, 0, 0));
                   // Both ends are outside the image, so what shows depends on clipping that keeps
                   // the slope of the whole line.
                   line(dc, -20, -20, 200, 140);
                   line(dc, -3, 60, 60, -4);
                   // The centre of this line is inside but a pen of width 9 reaches past the last
                   // column, 159, so the stroke is cut along its length.
                   line(dc, 158, 0, 158, 120);
                   line(dc, 0, 119, 160, 121);
                   Ellipse(dc, -40, -30, 40, 30);
                   Ellipse(dc, 130, 90, 190, 150);
                   Rectangle(dc, 140, -10, 170, 40);
                   Arc(dc, -50, 60, 50, 160, 50, 110, -50, 110);
                 },
                 0x634186f346d428ef});
  out.push_back({"clipped by a clip rectangle",
                 [](HDC dc) {
                   // Set before anything is drawn, so each figure is cut at x 30 and 131 and at y
                   // 25 and 96.
                   IntersectClipRect(dc, 30, 25, 131, 96);
                   PENS p(dc, PS_SOLID, 8, RGB(0, 0, 0), RGB(250, 250, 250));
                   star(dc, 11);
                   Ellipse(dc, 20, 20, 90, 70);
                   Rectangle(dc, 100, 60, 150, 110);
                   RoundRect(dc, 60, 10, 140, 50, 20, 20);
                   Arc(dc, 40, 40, 120, 110, 120, 75, 40, 75);
                   Polyline(dc, ZIGZAG, 8);
                 },
                 0xbddaa9aafd763a92});
  out.push_back({"far-away coordinates",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 7, RGB(0, 0, 0), RGB(0, 200, 0));
                   // The line is 200000000 long in x. Multiplied by its height of 20 that is
                   // already 4000000000, more than a signed 32-bit number holds, so the slope
                   // needs wider arithmetic.
                   line(dc, -100000000, 30, 100000000, 50);
                   line(dc, 20, -100000000, 40, 100000000);
                   line(dc, -100000000, -100000000, 100000000, 100000000);
                   POINT pts[] = {{-50000000, 100}, {80, 110}, {50000000, 90}};
                   Polyline(dc, pts, 3);
                   Rectangle(dc, -100000000, 80, 100000000, 100);
                 },
                 0x3ffefe9ed007ca2b});
  out.push_back({"scaled pen in a mapping mode",
                 [](HDC dc) {
                   SetMapMode(dc, MM_ANISOTROPIC);
                   // 4 logical units map to 10 pixels, or 2.5 each, and the origin adds (3, 2).
                   // The point (10, 20) lands on pixel (28, 52), and the pen of width 2 becomes 5
                   // pixels wide.
                   SetWindowExtEx(dc, 4, 4, nullptr);
                   SetViewportExtEx(dc, 10, 10, nullptr);
                   SetViewportOrgEx(dc, 3, 2, nullptr);
                   PENS p(dc, PS_SOLID, 2, RGB(100, 0, 0), RGB(0, 0, 100));
                   line(dc, 5, 5, 50, 20);
                   Ellipse(dc, 10, 20, 40, 44);
                   Arc(dc, 30, 5, 60, 40, 60, 20, 30, 20);
                   Rectangle(dc, 45, 30, 60, 45);
                 },
                 0xaf8446c3ead4119c});
  out.push_back({"stroked paths width 6",
                 [](HDC dc) {
                   PENS p(dc, PS_SOLID, 6, RGB(0, 60, 0), RGB(255, 0, 0));
                   // Until EndPath the calls below are recorded and not drawn. StrokeAndFillPath
                   // then uses up the path, which is why the second figure begins a new one.
                   BeginPath(dc);
                   MoveToEx(dc, 10, 10, nullptr);
                   LineTo(dc, 80, 30);
                   LineTo(dc, 30, 100);
                   // Joins (30, 100) to (10, 10) as a real corner. Without it the outline would
                   // stay open there, with two line ends in place of a join.
                   CloseFigure(dc);
                   Ellipse(dc, 90, 10, 150, 60);
                   Arc(dc, 90, 60, 150, 115, 150, 90, 90, 90);
                   EndPath(dc);
                   StrokeAndFillPath(dc);
                   BeginPath(dc);
                   POINT pts[] = {{5, 115}, {60, 60}, {100, 118}};
                   Polyline(dc, pts, 3);
                   EndPath(dc);
                   StrokePath(dc);
                 },
                 0x7f192466ded91583});
  return out;
}

TEST(WidePenGolden, EachCaseKeepsItsPixels)
{
  // With this variable set, each case prints its name and present hash, in the form the table
  // uses. The checks still run.
  bool print = std::getenv("TALO_PRINT_HASHES") != nullptr;
  for (const CASE& c : cases()) {
    // A fresh image for each case, so that a clip, mapping mode or raster operation left behind
    // can't reach the next one.
    IMAGE img;
    c.draw(img.dc);
    std::uint64_t h = hash_of(img.pixels());
    if (print) std::printf("%-45s 0x%016llx\n", c.name, static_cast<unsigned long long>(h));
    // A mismatch does not stop the loop, so one run reports all the cases that changed.
    EXPECT_EQ(h, c.hash) << c.name;
  }
}

// Painting each pixel once: an XOR pen drawn twice leaves the image as it was.
TEST(WidePenGolden, XorTwiceRestoresTheImage)
{
  for (int w = 2; w <= 15; ++w) {
    IMAGE img;
    std::vector<COLORREF> before = img.pixels();
    // Set once for both rounds. Nothing below changes it, and pen and brush alike draw with it.
    SetROP2(img.dc, R2_XORPEN);
    PENS p(img.dc, PS_SOLID, w, RGB(255, 170, 85), RGB(1, 2, 3));
    // The second round XORs the same values into the same pixels, and c ^ p ^ p is c again. Both
    // rounds must therefore draw exactly the same figures. A pixel that is copied in place of
    // XORed, or touched in one round alone, would stay changed.
    for (int k = 0; k < 2; ++k) {
      star(img.dc, w);
      Polyline(img.dc, ZIGZAG, 8);
      Ellipse(img.dc, 10, 10, 100, 80);
      Arc(img.dc, 20, 20, 140, 100, 140, 60, 20, 60);
      RoundRect(img.dc, 30, 5, 130, 60, 30, 30);
      Rectangle(img.dc, 40, 30, 150, 110);
      POINT pts[] = {{10, 110}, {40, -40}, {120, 160}, {150, 10}};
      PolyBezier(img.dc, pts, 4);
    }
    EXPECT_TRUE(img.pixels() == before) << "width " << w;
  }
}

}  // namespace
