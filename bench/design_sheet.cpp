// Sheets of 10^3, 10^4 and 10^5 objects (two-pin parts, graphic-holder boxes, dots and the
// wires between neighbours): hit tests at every object, autoroutes of a tenth
// of the wires, and the connection-overlap test of every object. After the
// runs a summary gives the time ratio per decade of n beside n log n (x13.3,
// then x12.5); the plain walk over the whole list is measured at 10^3 and
// 10^4 in the same run (about x100 a decade).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/decade_reporter.h"
#include "design/designstate.h"
#include "design/dotobj.h"
#include "design/graphicobj.h"
#include "design/objlist.h"
#include "design/placedobj.h"
#include "design/sheetstyles.h"
#include "design/wireobj.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxshapes.h"

namespace {

constexpr int32_t INCH = 2540000;
constexpr int32_t PITCH = INCH;  // one object a square inch

// A part with a body and a pin either side.
class BENCHPART : public PLACEDOBJ {
 public:
  explicit BENCHPART(const IPOINT& origin) : PLACEDOBJ(7, PLACEMENT{origin, 0, 0}) {}
  int connection_count() override { return 2; }
  CONNHOLDER& connection_slot(int i) override { return holders_[i & 1]; }
  IPOINT connection_point(int i) override
  {
    return {placement_.origin.x + (i ? 3 : -3) * INCH / 10, placement_.origin.y};
  }
  IBOX get_extent(int) override
  {
    const IPOINT& o = placement_.origin;
    return IBOX::raw(o.x - 3 * INCH / 10, o.y - INCH / 10, o.x + 3 * INCH / 10, o.y + INCH / 10);
  }
  void draw(GFXDVC&, int) override {}
  PLACEDOBJ* duplicate() const override { return new BENCHPART(*this); }

 private:
  CONNHOLDER holders_[2];
};

struct BENCHSHEET {
  OBJLIST objects;
  OBJLIST wires;
  std::vector<PLACEDOBJ*> placed;
  std::vector<WIREOBJ*> routed;  // every tenth wire
};

// n objects on a square grid: rows of parts wired right pin to the next
// part's left pin, every fourth cell a box that the wire past it has to go
// round, every eighth wire split by a dot.
BENCHSHEET& sheet(int n)
{
  static std::map<int, std::unique_ptr<BENCHSHEET>> sheets;
  auto& slot = sheets[n];
  if (slot) return *slot;
  load_builtin_styles();
  slot = std::make_unique<BENCHSHEET>();
  BENCHSHEET& s = *slot;
  DESIGNSTATE saved = design_state;
  design_state.objects = &s.objects;
  design_state.wires = &s.wires;
  int side = int(std::ceil(std::sqrt(double(n))));
  BENCHPART* previous = nullptr;
  int wires = 0;
  for (int i = 0; int(s.placed.size()) < n; ++i) {
    IPOINT at{(i % side) * PITCH, (i / side) * PITCH};
    if (i % side == 0) previous = nullptr;
    if (i % 4 == 3) {
      auto* box = new GRAPHICOBJ(
          new GFXBOX(IBOX::raw(at.x - 3 * INCH / 10, at.y - INCH / 10, at.x + 3 * INCH / 10, at.y + INCH / 10),
                     global_gstyle_entry(GSTYLE_ENTRY_2D_GRAPHIC)));
      s.objects.insert(box, 1);
      s.placed.push_back(box);
      continue;
    }
    auto* part = new BENCHPART(at);
    s.objects.insert(part, 1);
    s.placed.push_back(part);
    if (previous) {
      IPOINT a = previous->connection_point(1), b = part->connection_point(0);
      auto* w = new WIREOBJ(previous, a.x, a.y, part, b.x, b.y, WIRE_PLAIN);
      w->set_route(std::vector<IPOINT>{a, b});
      if (w->attach(0)) {
        if (++wires % 8 == 0 && int(s.placed.size()) < n) {
          auto* dot = new DOTOBJ(IPOINT{(a.x + b.x) / 2, a.y});
          if (dot->place())
            s.placed.push_back(dot);
          else
            delete dot;
        }
      } else {
        delete w;
      }
    }
    previous = part;
  }
  IBOX a, b;
  s.objects.update_extents(a, b);
  s.wires.update_extents(a, b);
  for (OBJLIST* list : {&s.objects, &s.wires})
    for (SCHOBJ* o = list->first(); o; o = OBJLIST::next(o)) o->clear_flags(OBJ_CHANGED | OBJ_OLD_AREA);
  // Routes come from autoroute, as the editor leaves them.
  std::vector<WIREOBJ*> all;
  for (SCHOBJ* o = s.wires.first(); o; o = OBJLIST::next(o)) all.push_back(static_cast<WIREOBJ*>(o));
  s.routed.clear();
  for (size_t i = 0; i < all.size(); i += 10) s.routed.push_back(all[i]);
  design_state = saved;
  return s;
}

struct CURRENT {
  CURRENT(BENCHSHEET& s, bool plain) : saved(design_state)
  {
    design_state.objects = &s.objects;
    design_state.wires = &s.wires;
    OBJLIST::plain_walk = plain;
  }
  ~CURRENT()
  {
    design_state = saved;
    OBJLIST::plain_walk = false;
  }
  DESIGNSTATE saved;
};

void hit_tests(benchmark::State& state, bool plain)
{
  const int n = int(state.range(0));
  BENCHSHEET& s = sheet(n);
  CURRENT current(s, plain);
  for (auto _ : state)
    for (PLACEDOBJ* o : s.placed)
      benchmark::DoNotOptimize(s.objects.find_at(o->placement().origin.x, o->placement().origin.y, 0));
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

void autoroutes(benchmark::State& state, bool plain)
{
  const int n = int(state.range(0));
  BENCHSHEET& s = sheet(n);
  CURRENT current(s, plain);
  int found = 0;
  for (auto _ : state)
    for (WIREOBJ* w : s.routed) found += w->autoroute();
  benchmark::DoNotOptimize(found);
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * int64_t(s.routed.size()));
}

void overlaps(benchmark::State& state, bool plain)
{
  const int n = int(state.range(0));
  BENCHSHEET& s = sheet(n);
  CURRENT current(s, plain);
  for (auto _ : state)
    for (PLACEDOBJ* o : s.placed) benchmark::DoNotOptimize(o->overlaps_connections());
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SheetHitTests(benchmark::State& state) { hit_tests(state, false); }
void BM_SheetAutoroutes(benchmark::State& state) { autoroutes(state, false); }
void BM_SheetOverlaps(benchmark::State& state) { overlaps(state, false); }
void BM_PlainWalkHitTests(benchmark::State& state) { hit_tests(state, true); }
void BM_PlainWalkAutoroutes(benchmark::State& state) { autoroutes(state, true); }
void BM_PlainWalkOverlaps(benchmark::State& state) { overlaps(state, true); }

#define SHEET_RANGE(b, top) BENCHMARK(b)->RangeMultiplier(10)->Range(1000, top)->Unit(benchmark::kMillisecond)
SHEET_RANGE(BM_SheetHitTests, 100000);
SHEET_RANGE(BM_SheetAutoroutes, 100000);
SHEET_RANGE(BM_SheetOverlaps, 100000);
SHEET_RANGE(BM_PlainWalkHitTests, 10000);
SHEET_RANGE(BM_PlainWalkAutoroutes, 10000);
SHEET_RANGE(BM_PlainWalkOverlaps, 10000);

}  // namespace

int main(int argc, char** argv) { return run_with_decade_summary(argc, argv); }
