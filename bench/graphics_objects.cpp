// Graphic objects in bulk: bounds and hit tests over 10^3 to 10^5 mixed
// objects (time per object should stay flat), and 10^4 objects drawn through
// the window device into a 1920 by 1080 window beside the same shapes drawn
// by direct device calls (the objects should cost little on top). Past about
// 10^4 objects the set outgrows a core's second-level cache, so the top
// decade also measures the memory; reading only the head of each object
// shows how much.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_window.h"
#include "bench/decade_reporter.h"
#include "graphics/gfxpoly.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxtext.h"
#include "graphics/gstyle.h"
#include "graphics/stylelist.h"

namespace {

constexpr int32_t INCH = 2540000;
const IBOX PAGE = IBOX::raw(0, 0, 64 * INCH / 10, 36 * INCH / 10);

using OBJECTS = std::vector<std::unique_ptr<GFXOBJ>>;

OBJECTS make_objects(int n)
{
  static GSTYLEDEF thin(
      "THIN",
      [] {
        GSTYLE s;
        s.init_fill(INCH / 100, 0x000080, -1);
        return s;
      }(),
      0);
  static GSTYLEDEF filled(
      "FILLED",
      [] {
        GSTYLE s;
        s.init_fill(INCH / 100, 0x800000, 0xAAC8C8);
        return s;
      }(),
      0);
  OBJECTS out;
  uint32_t seed = 4711;
  auto next = [&](int32_t limit) {
    seed = seed * 1103515245u + 12345u;
    return int32_t((seed >> 8) % uint32_t(limit));
  };
  for (int i = 0; i < n; ++i) {
    const int32_t x = next(PAGE.x2), y = next(PAGE.y2), w = next(INCH / 2) + 1, h = next(INCH / 2) + 1;
    switch (next(100) / 15) {
      case 0:
      case 1:
        out.emplace_back(new GFXLINE(SEGMENT{{x, y}, {x + w, y + h}}, &thin));
        break;
      case 2:
        out.emplace_back(new GFXBOX(IBOX(x, y, x + w, y + h), &filled));
        break;
      case 3:
        out.emplace_back(new GFXCIRCLE(IPOINT{x, y}, w / 2, &thin));
        break;
      case 4:
        out.emplace_back(new GFXBEZIER(BEZIERPTS{{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}}, &thin));
        break;
      case 5: {
        auto* t = new GFXTEXT(PLACEMENT{{x, y}, 0, 0}, &thin, "R12 10k");
        t->set_text("R12 10k");
        t->height = INCH / 10;
        t->width = INCH / 12;
        std::strcpy(t->face, VECTOR_FONT);
        t->keep_reach();  // fields written directly, as the readers write them
        out.emplace_back(t);
        break;
      }
      default: {
        auto* p = new GFXPOLYLINE;
        p->style.from_global(&thin);
        const IPOINT corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        p->set_points(corners, 4);
        out.emplace_back(p);
        break;
      }
    }
  }
  return out;
}

void BM_ObjectBounds(benchmark::State& state)
{
  const OBJECTS objects = make_objects(int(state.range(0)));
  for (auto _ : state) {
    IBOX all;
    for (const auto& o : objects) {
      IBOX b;
      o->bounds(b);
      all.unite(b);
    }
    benchmark::DoNotOptimize(all);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.counters["ns/object"] =
      benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ObjectBounds)->RangeMultiplier(10)->Range(1000, 100000);

void BM_ObjectHitTest(benchmark::State& state)
{
  const OBJECTS objects = make_objects(int(state.range(0)));
  const IPOINT probe = PAGE.centre();
  for (auto _ : state) {
    int32_t limit = INCH / 20;
    int hits = 0;
    for (const auto& o : objects) hits += o->hit_test(probe, limit);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.counters["ns/object"] =
      benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ObjectHitTest)->RangeMultiplier(10)->Range(1000, 100000);

// What the memory alone costs: reading only the head of every object (its
// type, beside the reach box a hit test reads first). Its growth per decade
// is the floor under the hit tests' once the objects outgrow the caches.
void BM_ObjectHeadRead(benchmark::State& state)
{
  const OBJECTS objects = make_objects(int(state.range(0)));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& o : objects) sum += o->type;
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
  state.counters["ns/object"] =
      benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ObjectHeadRead)->RangeMultiplier(10)->Range(1000, 100000);

constexpr int DRAWN = 10000;

void BM_ObjectsThroughWindowDevice(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const OBJECTS objects = make_objects(DRAWN);
  for (auto _ : state) {
    w.device->clear();
    for (const auto& o : objects) o->draw(PLACEMENT_IDENTITY, *w.device, 0);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjectsThroughWindowDevice)->Unit(benchmark::kMillisecond);

// The same shapes as the device calls the objects end in, made beforehand.
void BM_SameShapesAsDeviceCalls(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const OBJECTS objects = make_objects(DRAWN);
  struct SHAPE {
    const GFXOBJ* o;
    TSTYLE text;
  };
  std::vector<SHAPE> shapes;
  for (const auto& o : objects) {
    SHAPE s{o.get(), {}};
    if (o->type == GFX_TEXT) s.text = static_cast<const GFXTEXT*>(o.get())->text_style();
    shapes.push_back(s);
  }
  GFXDVC& d = *w.device;
  for (auto _ : state) {
    w.device->clear();
    for (const SHAPE& s : shapes) {
      const GFXOBJ* o = s.o;
      switch (o->type) {
        case GFX_LINE: {
          const SEGMENT& g = static_cast<const GFXLINE*>(o)->segment;
          d.draw_line(g.a.x, g.a.y, g.b.x, g.b.y, o->style, 0);
          break;
        }
        case GFX_BOX: {
          const auto* b = static_cast<const GFXBOX*>(o);
          const IPOINT p = b->placement.origin;
          d.draw_box(p.x, p.y, p.x + b->width, p.y + b->height, o->style, 0);
          break;
        }
        case GFX_CIRCLE: {
          const auto* c = static_cast<const GFXCIRCLE*>(o);
          d.draw_circle(c->centre.x, c->centre.y, c->radius, o->style, 0);
          break;
        }
        case GFX_BEZIER: {
          const BEZIERPTS& b = static_cast<const GFXBEZIER*>(o)->points;
          d.draw_bezier(b.p0.x, b.p0.y, b.p1.x, b.p1.y, b.p2.x, b.p2.y, b.p3.x, b.p3.y, o->style, 0);
          break;
        }
        case GFX_TEXT: {
          const auto* t = static_cast<const GFXTEXT*>(o);
          d.draw_text(t->placement, t->justification, t->text, s.text, o->style.pen_width, 0);
          break;
        }
        default: {
          const auto* p = static_cast<const GFXPOLYLINE*>(o);
          for (int32_t k = 1; k < p->count; ++k)
            d.draw_line(p->points[k - 1].x, p->points[k - 1].y, p->points[k].x, p->points[k].y, o->style, 0);
          break;
        }
      }
    }
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SameShapesAsDeviceCalls)->Unit(benchmark::kMillisecond);

}  // namespace

// The summary gives the growth per decade of objects; it should stay near 10.
int main(int argc, char** argv) { return run_with_decade_summary(argc, argv); }
