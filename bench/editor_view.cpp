// The editor's view: a full redraw_window of a sheet of 10^4 objects
// (components with their labels, wires with net labels, dots, terminals and
// 2D graphics) into a 1920 by 1080 edit window at Zoom All, beside a memset
// of that window's image. The ratio of the two is reported as "x memset".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "design/compobj.h"
#include "design/designstate.h"
#include "design/devicedef.h"
#include "design/dotobj.h"
#include "design/graphicobj.h"
#include "design/libcache.h"
#include "design/objlist.h"
#include "design/termobj.h"
#include "design/wireobj.h"
#include "editor/editctx.h"
#include "editor/view.h"
#include "foundation/ptrarray.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/gfxtext.h"
#include "graphics/libobj.h"
#include "graphics/sgdvc.h"
#include "platform/display/backend.h"
#include "platform/gdi/surface.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/winclass.h"

namespace {

constexpr int32_t U = 2540;  // a thou
constexpr int32_t INCH = 2540000;
constexpr int WIDTH = 1920, HEIGHT = 1080;

class FRAMEWIN : public BASEWIN {
 public:
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    return default_proc(window, message, wParam, lParam);
  }
};

SYMBOLDEF* symbol(const char* name, const SEGMENT& line)
{
  if (auto* s = find_symbol(name)) return s;
  auto* s = new SYMBOLDEF(name);
  s->add(new GFXLINE(line, nullptr));
  memory_symbol_cache().insert(s);
  return s;
}

// A resistor: a body box with leads, two pins 200 thou either side.
DEVICEDEF* resistor()
{
  PTRARRAY body;
  body.insert(new GFXBOX(IBOX(-100 * U, -40 * U, 100 * U, 40 * U), nullptr));
  body.insert(new GFXLINE(SEGMENT{IPOINT{-200 * U, 0}, IPOINT{-100 * U, 0}}, nullptr));
  body.insert(new GFXLINE(SEGMENT{IPOINT{100 * U, 0}, IPOINT{200 * U, 0}}, nullptr));
  std::vector<std::unique_ptr<PINDESC>> pins;
  for (int i = 0; i < 2; ++i) {
    auto pin = std::make_unique<PINDESC>();
    pin->placement = PLACEMENT{IPOINT{i ? 200 * U : -200 * U, 0}, 0, 0};
    pin->set_symbol(symbol("$PINT", SEGMENT{}));
    std::strcpy(pin->name, i ? "2" : "1");
    pins.push_back(std::move(pin));
  }
  auto* d = new DEVICEDEF("RES", PLACEMENT_IDENTITY, body, std::move(pins), PROPTEXT("PREFIX=R\n"));
  device_cache().insert(d);
  return d;
}

// Rows of resistors, each wired to the next; every fourth wire named, every
// eighth cell a dot with a terminal on a stub, every fourth a 2D graphic.
struct BENCHSHEET {
  OBJLIST objects;
  OBJLIST wires;
  IBOX box;
  int count = 0;

  explicit BENCHSHEET(int n)
  {
    load_builtin_styles();
    CURRENT_SHEET current(objects, wires);
    DEVICEDEF* res = resistor();
    SYMBOLDEF* term = symbol("TERM", SEGMENT{IPOINT{0, -50 * U}, IPOINT{100 * U, 50 * U}});
    const int side = int(std::ceil(std::sqrt(n / 2.6)));
    COMPOBJ* previous = nullptr;
    char text[32];
    for (int i = 0; count < n; ++i) {
      const int col = i % side, row = i / side;
      const IPOINT at{col * 600 * U, row * 500 * U};
      if (col == 0) previous = nullptr;
      auto* c = new COMPOBJ(PLACEMENT{at, 0, 0}, res);
      std::snprintf(text, sizeof text, "R%d", i + 1);
      c->reference.set_text(text);
      objects.insert(c, 1);
      count++;
      if (previous) {
        auto* w = new WIREOBJ(previous, at.x - 400 * U, at.y, c, at.x - 200 * U, at.y, WIRE_PLAIN);
        if (w->attach(0)) {
          count++;
          if (i % 4 == 0) {
            std::snprintf(text, sizeof text, "N%d", i);
            w->set_label(text, PLACEMENT{IPOINT{at.x - 300 * U, at.y + 10 * U}, 0, 0});
          }
        } else {
          delete w;
        }
      }
      if (i % 8 == 5) {
        const IPOINT p{at.x + 300 * U, at.y + 200 * U};
        auto* dot = new DOTOBJ(p);
        objects.insert(dot, 1);
        auto* t = new TERMOBJ(PLACEMENT{IPOINT{p.x + 100 * U, p.y}, 0, 0}, term, TERM_INPUT);
        t->label.set_text("CLK");
        objects.insert(t, 1);
        auto* w = new WIREOBJ(dot, p.x, p.y, t, p.x + 100 * U, p.y, WIRE_PLAIN);
        count += 2 + (w->attach(0) ? 1 : (delete w, 0));
      }
      if (i % 4 == 2) {
        const IPOINT g{at.x, at.y - 200 * U};
        GFXOBJ* shape = nullptr;
        if (i % 12 == 2)
          shape = new GFXBOX(IBOX(g.x - 80 * U, g.y - 40 * U, g.x + 80 * U, g.y + 40 * U), nullptr);
        else if (i % 12 == 6)
          shape = new GFXCIRCLE(g, 50 * U, nullptr);
        else
          shape = new GFXTEXT(PLACEMENT{g, 0, 0}, nullptr, "NOTE");
        objects.insert(new GRAPHICOBJ(shape), 1);
        count++;
      }
      previous = c;
    }
    IBOX a, b;
    objects.update_extents(a, b);
    wires.update_extents(a, b);
    objects.get_extent(0, box);
  }
  ~BENCHSHEET()
  {
    wires.clear();
    objects.clear();
  }
};

// A headless frame holding a 1920 by 1080 edit window.
struct VIEWS {
  VIEWS()
  {
    reset_window_manager();
    start_display(DISPLAY_KIND::headless, nullptr);
    register_window_classes("TALO");
    frame.hwnd =
        CreateWindowEx(0, class_name_dclk(), "TALO", WS_POPUP, 0, 0, WIDTH, HEIGHT, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(frame.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&frame)));
    appln_data.frame_window = frame.hwnd;
    ShowWindow(frame.hwnd, SW_SHOW);
    edit_window = SGDVC::create_window(frame.hwnd, 0x501, IBOX::raw(0, 0, WIDTH - 1, HEIGHT - 1), 0, INCH);
    ShowWindow(edit_window->hwnd, SW_SHOW);
    edit_rect = IBOX::raw(0, 0, WIDTH, HEIGHT);
  }
  ~VIEWS()
  {
    delete edit_window;
    edit_window = nullptr;
    edit_rect = IBOX_EMPTY;
    SetWindowLongPtr(frame.hwnd, 0, 0);
    DestroyWindow(frame.hwnd);
    appln_data.frame_window = nullptr;
    unregister_window_classes();
    reset_window_manager();
    stop_display();
  }
  FRAMEWIN frame;
};

// Milliseconds of one memset of the window's image, the best of many.
double memset_ms()
{
  SURFACE* s = window_surface(edit_window->hwnd);
  const size_t bytes = size_t(s->width) * size_t(s->height) * sizeof(COLORREF);
  double best = 1e9;
  for (int i = 0; i < 200; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memset(s->row(0), i & 0xFF, bytes);
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_WindowImageMemset(benchmark::State& state)
{
  VIEWS views;
  SURFACE* s = window_surface(edit_window->hwnd);
  const size_t bytes = size_t(s->width) * size_t(s->height) * sizeof(COLORREF);
  for (auto _ : state) {
    std::memset(s->row(0), int(state.iterations() & 0xFF), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_WindowImageMemset)->Unit(benchmark::kMillisecond);

void BM_RedrawWindowZoomAll(benchmark::State& state)
{
  VIEWS views;
  BENCHSHEET sheet(int(state.range(0)));
  EDITCTX ctx;
  ctx.objects = &sheet.objects;
  ctx.wires = &sheet.wires;
  ctx.sheet_box = sheet.box;
  ctx.grid_shown = 1;
  zoom_to_box(ctx, IBOX_EMPTY, false);
  const double baseline = memset_ms();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    redraw_window(ctx, *edit_window);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  const double each = total / double(state.iterations());
  state.counters["memset_ms"] = baseline;
  state.counters["redraw_ms"] = each;
  state.counters["x_memset"] = each / baseline;
  state.counters["objects"] = sheet.count;
  // What the redraw put on the paper, as a check that it drew the sheet.
  SURFACE* image = window_surface(edit_window->hwnd);
  int64_t inked = 0;
  for (COLORREF c : image->pixels) inked += c != COLORREF(paper_colour);
  state.counters["inked_pixels"] = double(inked);
  state.counters["zoom"] = ctx.zoom;
}
BENCHMARK(BM_RedrawWindowZoomAll)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
