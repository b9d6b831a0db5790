// Rasteriser throughput on a 1920x1080 image. Filling the whole image with
// memset is the yardstick for the fills: FillRect of the same image should
// come close to it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi_canvas.h"

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

// Gives the canvas its fixed size, so that each benchmark can declare a fresh image with no
// arguments.
struct IMAGE : CANVAS {
  IMAGE() : CANVAS(W, H) {}
};

void BM_memset_image(benchmark::State& state)
{
  std::vector<COLORREF> pixels(static_cast<std::size_t>(W) * H);
  int v = 0;
  for (auto _ : state) {
    // The byte changes with each pass, so no two passes in a row write the same image. One pass
    // covers 1920 * 1080 * 4 = 8,294,400 bytes.
    std::memset(pixels.data(), ++v & 0xFF, pixels.size() * sizeof(COLORREF));
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size() * sizeof(COLORREF)));
}
BENCHMARK(BM_memset_image);

void BM_fill_rect_image(benchmark::State& state)
{
  IMAGE img;
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  RECT all{0, 0, W, H};
  for (auto _ : state) FillRect(img.dc, &all, b);
  // Counted at four bytes a pixel, as the memset yardstick does, so the two rates compare
  // directly.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(W) * H * 4);
  DeleteObject(b);
}
BENCHMARK(BM_fill_rect_image);

void BM_rectangles(benchmark::State& state)
{
  IMAGE img;
  HBRUSH b = CreateSolidBrush(RGB(200, 20, 30));
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(state.range(0)), RGB(0, 0, 0));
  SelectObject(img.dc, b);
  SelectObject(img.dc, pen);
  // A fixed seed gives the same places in each run, which keeps the timings comparable.
  std::mt19937 rng(1);
  std::vector<RECT> rects;
  for (int i = 0; i < 256; ++i) {
    // x stays below 1720 and y below 930, so the 200 by 150 rectangles end within the image and
    // are not cut down by clipping.
    int x = static_cast<int>(rng() % (W - 200)), y = static_cast<int>(rng() % (H - 150));
    rects.push_back(RECT{x, y, x + 200, y + 150});
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index because 256 is a power of two; the number of rectangles and the
    // mask must change together.
    const RECT& r = rects[i++ & 255];
    Rectangle(img.dc, r.left, r.top, r.right, r.bottom);
  }
  state.SetItemsProcessed(state.iterations());
  // Counts the full 200 by 150 box, border included, whatever the pen width: 120,000 bytes a
  // rectangle.
  state.SetBytesProcessed(state.iterations() * 200 * 150 * 4);
  // Stock objects take the place of the brush and pen, so that neither is selected when it is
  // deleted.
  SelectObject(img.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(img.dc, GetStockObject(BLACK_PEN));
  DeleteObject(b);
  DeleteObject(pen);
}
BENCHMARK(BM_rectangles)->Arg(1)->Arg(2)->Arg(3);  // pen width

void BM_polygons(benchmark::State& state)
{
  IMAGE img;
  HBRUSH b = CreateSolidBrush(RGB(20, 200, 30));
  SelectObject(img.dc, b);
  // Without an outline the time is that of the fill alone.
  SelectObject(img.dc, GetStockObject(NULL_PEN));
  SetPolyFillMode(img.dc, static_cast<int>(state.range(0)));
  // a 12-sided star about 400 pixels across
  POINT pts[12];
  for (int k = 0; k < 12; ++k) {
    // Each point lies 5/12 of a turn, 150 degrees, past the last: 0, 150, 300, then 90. As 5 and
    // 12 share no factor all twelve directions are visited, and the edges cross, so the two fill
    // modes cover different areas.
    double a = k * 3.14159265358979 * 2 * 5 / 12;
    pts[k] = POINT{static_cast<LONG>(960 + 200 * std::cos(a)), static_cast<LONG>(540 + 200 * std::sin(a))};
  }
  for (auto _ : state) Polygon(img.dc, pts, 12);
  state.SetItemsProcessed(state.iterations());
  SelectObject(img.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
}
BENCHMARK(BM_polygons)->Arg(ALTERNATE)->Arg(WINDING);

// Returns count pairs of points, start then end. Starts keep at least length pixels from the
// borders, so the ends stay inside too: with length 200, x starts in 200 to 1719. The length must
// stay below 540, half of H, or the modulus for y is no longer positive.
std::vector<POINT> random_segments(int count, int length)
{
  std::mt19937 rng(2);
  std::vector<POINT> pts;
  for (int i = 0; i < count; ++i) {
    int x = static_cast<int>(rng() % (W - 2 * length)) + length,
        y = static_cast<int>(rng() % (H - 2 * length)) + length;
    // Directions come in tenths of a degree: 900 * pi / 1800 is a quarter turn.
    double a = (rng() % 3600) * 3.14159265358979 / 1800;
    pts.push_back(POINT{x, y});
    pts.push_back(POINT{static_cast<LONG>(x + length * std::cos(a)), static_cast<LONG>(y + length * std::sin(a))});
  }
  return pts;
}

// 200-pixel segments in random places and directions, one drawn a loop.
void draw_segments(benchmark::State& state, HDC dc)
{
  std::vector<POINT> seg = random_segments(512, 200);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask picks one of the 512 segments and the doubling finds its first point; the largest
    // index is 1022, with its partner at 1023. A different segment count needs a different mask.
    const POINT* p = &seg[(i++ & 511) * 2];
    MoveToEx(dc, p[0].x, p[0].y, nullptr);
    LineTo(dc, p[1].x, p[1].y);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_lines(benchmark::State& state)
{
  IMAGE img;
  int width = static_cast<int>(state.range(0));
  HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 0, 200));
  SelectObject(img.dc, pen);
  draw_segments(state, img.dc);
  state.SetLabel("200-pixel lines");
  SelectObject(img.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}
BENCHMARK(BM_lines)->Arg(1)->Arg(5)->Arg(15);

// Quarter arcs, as a schematic has them.
void BM_quarter_arcs(benchmark::State& state)
{
  IMAGE img;
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(state.range(0)), RGB(0, 64, 0));
  SelectObject(img.dc, pen);
  std::mt19937 rng(3);
  std::vector<POINT> centres;
  // Centres keep at least 100 pixels from the borders, which leaves room for the radius of 75 and
  // the pen.
  for (int i = 0; i < 256; ++i)
    centres.push_back(POINT{static_cast<LONG>(100 + rng() % (W - 200)), static_cast<LONG>(100 + rng() % (H - 200))});
  std::size_t i = 0;
  for (auto _ : state) {
    POINT c = centres[i++ & 255];
    // The box's right and bottom edges are exclusive, so + 76 makes it 151 pixels wide with c in
    // the middle. The arc runs counter-clockwise, the GDI default, from the rightmost point to the
    // top: for c = (100, 100), from (175, 100) to (100, 25).
    Arc(img.dc, c.x - 75, c.y - 75, c.x + 76, c.y + 76, c.x + 75, c.y, c.x, c.y - 75);
  }
  state.SetItemsProcessed(state.iterations());
  SelectObject(img.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}
BENCHMARK(BM_quarter_arcs)->Arg(1)->Arg(4);

void BM_xor_lines(benchmark::State& state)
{
  IMAGE img;
  // XOR with white inverts the pixels beneath, so the result depends on what is already there,
  // unlike a plain copying pen. A second round of the 512 segments undoes the first.
  SetROP2(img.dc, R2_XORPEN);
  SelectObject(img.dc, GetStockObject(WHITE_PEN));
  draw_segments(state, img.dc);
}
BENCHMARK(BM_xor_lines);

void BM_text_glyphs(benchmark::State& state)
{
  IMAGE img;
  // A negative height asks for the character height, a positive one for the height of the whole
  // cell.
  HFONT font =
      CreateFont(static_cast<int>(-state.range(0)), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(img.dc, font);
  // Only the glyphs are drawn, with no background box behind them.
  SetBkMode(img.dc, TRANSPARENT);
  const char text[] = "R12 4k7 C3 100nF U1 LM324 VCC GND net$0042 Resistor";
  const int n = static_cast<int>(sizeof text - 1);
  int y = 0;
  for (auto _ : state) {
    TextOut(img.dc, 10, y, text, n);
    // Moving down 17 rows a pass spreads the text over the image; y stays below 1040, so the text
    // starts at least 41 rows above the bottom.
    y = (y + 17) % (H - 40);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("glyphs");
  SelectObject(img.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}
BENCHMARK(BM_text_glyphs)->Arg(13)->Arg(40);

void BM_text_extent(benchmark::State& state)
{
  // An information context is enough for measuring, as nothing is drawn.
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(ic, font);
  const char text[] = "R12 4k7 C3 100nF U1 LM324";
  SIZE s;
  for (auto _ : state) {
    GetTextExtentPoint32(ic, text, static_cast<int>(sizeof text - 1), &s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sizeof text - 1));
  SelectObject(ic, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  DeleteDC(ic);
}
BENCHMARK(BM_text_extent);

}  // namespace
