// Base rendering on a memory raster: stroke-font text (glyphs per second,
// thin and wide pens), the scan-line polygon fill (filled pixels per second,
// against the vertex count and against the area), and Bezier flattening.
//
// How the fill cost grows: each row costs the edges it crosses (one crossing
// each, then a sort) plus the pixels of its spans. So a spiky star, whose rows
// cross about n / 4 edges, costs time linear in its vertex count n (about
// 8 us per vertex for 1000 rows on the machine this was written on); a round
// n-gon, two crossings a row, stays nearly flat (only the edge table's sort
// grows, n log n); and at a fixed vertex count the cost follows the filled
// area, quadratic in the radius (about 2 ns per radius squared).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "foundation/ptrarray.h"
#include "foundation/valarray.h"
#include "graphics/bezierpts.h"
#include "graphics/gfxdvc.h"
#include "graphics/tstyle.h"
#include "tests/graphics/test_devices.h"

namespace {

void set_page(MEMDVC& d)
{
  d.set_resolution(1, 1, 0, 0, 0);
  d.set_scale(1, 1, 1, 0, 0);
  d.begin_page(IBOX(0, 0, d.w, d.h), IPOINT{});
}

std::string all_glyphs()
{
  std::string s;
  for (int c = 0x20; c < 0x80; ++c) s += char(c);
  return s;
}

void BM_StrokeText(benchmark::State& state)
{
  const int32_t pen = int32_t(state.range(0));
  MEMDVC d(1600, 200);
  set_page(d);
  TSTYLE style;
  style.init(VECTOR_FONT, 20, 16, 0x000000, TS_VISIBLE | TS_STROKE_FONT);
  const std::string text = all_glyphs();
  for (auto _ : state) {
    d.draw_text(PLACEMENT{{0, 100}, 0, 0}, 0, text.c_str(), style, pen, 0);
    benchmark::DoNotOptimize(d.pixels.data());
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(double(state.iterations()) * double(text.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StrokeText)->Arg(0)->Arg(3)->ArgNames({"pen"});

// A star of n points (alternating radii r and r / 2), or a regular n-gon
// (radius r throughout), centred on the raster. A star row crosses about
// n / 4 edges; an n-gon row crosses two.
POLYGON star(int n, double r, IPOINT centre, bool spiky = true)
{
  POLYGON p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double radius = (spiky && i % 2) ? r / 2 : r;
    p.append({centre.x + int32_t(radius * std::cos(a)), centre.y + int32_t(radius * std::sin(a))});
  }
  p.update_bounds();
  return p;
}

void fill_loop(benchmark::State& state, const POLYGON& shape, MEMDVC& d)
{
  PTRARRAY holes(1);
  int64_t before = d.plotted;
  for (auto _ : state) {
    d.scan_fill(shape, holes, 0, 1, 0, 0, 0x00FF00);
    benchmark::DoNotOptimize(d.pixels.data());
  }
  const double pixels = double(d.plotted - before);
  state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
  state.counters["pixels/fill"] = pixels / double(state.iterations());
}

void BM_ScanFillVertices(benchmark::State& state)
{
  MEMDVC d(1024, 1024);
  set_page(d);
  fill_loop(state, star(int(state.range(0)), 500, {512, 512}), d);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScanFillVertices)->RangeMultiplier(4)->Range(8, 8192)->Complexity();

void BM_ScanFillRoundVertices(benchmark::State& state)
{
  MEMDVC d(1024, 1024);
  set_page(d);
  fill_loop(state, star(int(state.range(0)), 500, {512, 512}, false), d);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScanFillRoundVertices)->RangeMultiplier(4)->Range(8, 8192)->Complexity();

void BM_ScanFillArea(benchmark::State& state)
{
  MEMDVC d(2048, 2048);
  set_page(d);
  fill_loop(state, star(64, double(state.range(0)), {1024, 1024}), d);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScanFillArea)->RangeMultiplier(2)->Range(32, 1024)->Complexity();

void BM_BezierFlatten(benchmark::State& state)
{
  const int32_t tolerance = int32_t(state.range(0));
  BEZIERPTS curve{{0, 0}, {0, 2540000}, {2540000, 2540000}, {2540000, 0}};
  int64_t points = 0;
  for (auto _ : state) {
    VALARRAY<IPOINT> flat;
    flat.grow_step = 256;
    curve.flatten_into(flat, tolerance);
    points += flat.count;
    benchmark::DoNotOptimize(flat.items);
  }
  state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
  state.counters["points/curve"] = double(points) / double(state.iterations());
}
BENCHMARK(BM_BezierFlatten)->Arg(0)->Arg(25)->Arg(2540)->ArgNames({"tolerance"});

}  // namespace
