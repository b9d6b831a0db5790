// A scene of 10,000 mixed world drawing calls (lines, boxes, circles, arcs,
// texts) drawn through the window device into a 1920 by 1080 window image,
// and through the bitmap export device at 300 dots per inch; and the same
// scene drawn by cairo beside the window device, shape by shape.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/emf_cairo.h"
#include "bench/bench_window.h"
#include "bench/scene_styles.h"

#include "graphics/gdidvc.h"
#include "graphics/gstyle.h"
#include "graphics/sgdvc.h"
#include "graphics/tstyle.h"
#include "platform/display/backend.h"
#include "platform/gdi/metafile.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/winclass.h"

namespace {

// Builds a repeatable list of drawing calls and replays it through a GFXDVC, timing the window
// device, the export bitmap and the complete export. The comparison at the end records what the
// window device emits for each kind of shape, decodes that recording before any timing, and
// replays it through cairo, so both sides work on the same shapes. The two sides alternate round
// after round, and their medians are compared. A last pass redraws the whole frame on both and
// counts the differing pixels.
constexpr int32_t INCH = 2540000;
// 6.4 by 3.6 inches: 1920 by 1080 pixels at 300 dots per inch.
const IBOX PAGE = IBOX::raw(0, 0, 64 * INCH / 10, 36 * INCH / 10);
constexpr int CALLS = 10000;

// The fields a and b hold the position; c and d are extents from 1 to INCH / 2, and their low bits
// also choose between styles. Arcs use only c, and texts use neither.
struct CALL {
  int kind;  // 0 line, 1 box, 2 circle, 3 arc, 4 stroke text, 5 TrueType text; 6 the arc with a hairline
  int32_t a, b, c, d;
};

std::vector<CALL> make_scene()
{
  std::vector<CALL> calls;
  // The fixed seed gives the same scene on each run, which keeps results comparable.
  uint32_t seed = 12345;
  auto next = [&](int32_t limit) {
    seed = seed * 1103515245u + 12345u;
    // The shift drops the low bits, which repeat with short periods in a generator modulo a power
    // of two. The 24 bits left reach 16,777,215, enough to cover the page width of 16,256,000.
    return int32_t((seed >> 8) % uint32_t(limit));
  };
  for (int i = 0; i < CALLS; ++i) {
    int kind = next(100);
    // Turns a draw from 0 to 99 into shares: 35% lines, 20% boxes, 15% circles, 15% arcs, 12%
    // stroke text and 3% TrueType. A draw of 54 is a box, 55 a circle.
    kind = kind < 35 ? 0 : kind < 55 ? 1 : kind < 70 ? 2 : kind < 85 ? 3 : kind < 97 ? 4 : 5;
    const int32_t x = next(PAGE.x2), y = next(PAGE.y2);
    // A braced list is evaluated left to right, so the two next() calls have a fixed order; as
    // plain function arguments they would not, and the scene could vary between compilers. The + 1
    // keeps extents above zero.
    calls.push_back({kind, x, y, next(INCH / 2) + 1, next(INCH / 2) + 1});
  }
  return calls;
}

void draw_scene(GFXDVC& d, const std::vector<CALL>& calls)
{
  const SCENE_STYLES& st = scene_styles();
  const GSTYLE &thin = st.thin, &wide = st.wide, &filled = st.filled;
  const TSTYLE& stroke = st.stroke;
  const TSTYLE& truetype = st.truetype;
  PLACEMENT at = PLACEMENT_IDENTITY;
  for (const CALL& c : calls) {
    switch (c.kind) {
      case 0:
        d.draw_line(c.a, c.b, c.a + c.c, c.b + c.d, (c.c & 1) ? wide : thin, 0);
        break;
      case 1:
        d.draw_box(c.a, c.b, c.a + c.c, c.b + c.d, filled, 0);
        break;
      case 2:
        d.draw_circle(c.a, c.b, c.c / 2, (c.d & 1) ? filled : thin, 0);
        break;
      case 3:
        // Both end points lie c.c away from (a, b), one along x and one along y, which makes a
        // quarter circle of radius c.c.
        d.draw_arc(c.a, c.b, c.a + c.c, c.b, c.a, c.b + c.c, c.c, c.c, wide, 0);
        break;
      case 6:
        d.draw_arc(c.a, c.b, c.a + c.c, c.b, c.a, c.b + c.c, c.c, c.c, thin, 0);
        break;
      case 4:
        at.origin = {c.a, c.b};
        d.draw_text(at, 0, "R12 10k", stroke, -1, 0);
        break;
      default:
        at.origin = {c.a, c.b};
        d.draw_text(at, 0, "VCC", truetype, -1, 0);
        break;
    }
  }
}

void BM_WindowDeviceScene(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const std::vector<CALL> calls = make_scene();
  for (auto _ : state) {
    w.device->clear();
    draw_scene(*w.device, calls);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // kIsRate divides by the measured time, so 25 frames a second show as 250,000 calls a second.
  state.counters["calls/s"] = benchmark::Counter(double(state.iterations()) * CALLS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowDeviceScene)->Unit(benchmark::kMillisecond);

// Drawing only, into the export bitmap at 300 dots per inch.
void BM_BitmapDeviceScene(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const std::vector<CALL> calls = make_scene();
  BMPDVC d(nullptr, 24, 0xFFFFFF, INCH, 300);
  d.set_scale(1, 1, 1, 0, 0);
  // The page is opened once and each frame is drawn into the same bitmap, so neither setting up
  // the page nor writing the file is timed.
  d.begin_page(PAGE, {0, 0});
  for (auto _ : state) {
    d.erase_box(IBOX_EMPTY);
    draw_scene(d, calls);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Leave nothing on the clipboard behind: finish into a file.
  std::free(d.file_name);
  std::string file = "/tmp/talo-bench-devices-" + std::to_string(getpid()) + ".bmp";
  d.file_name = copy_file_name(file.c_str());
  d.end_page();
  std::remove(file.c_str());
}
BENCHMARK(BM_BitmapDeviceScene)->Unit(benchmark::kMillisecond);

// The whole export: page, scene and a 24-bit BMP file.
void BM_BitmapExport(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const std::vector<CALL> calls = make_scene();
  const std::string file = "/tmp/talo-bench-export-" + std::to_string(getpid()) + ".bmp";
  for (auto _ : state) {
    // A new device per iteration puts its construction and destruction into the measured time
    // along with the drawing and the file.
    BMPDVC d(file.c_str(), 24, 0xFFFFFF, INCH, 300);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(PAGE, {0, 0});
    draw_scene(d, calls);
    d.end_page();
  }
  std::remove(file.c_str());
}
BENCHMARK(BM_BitmapExport)->Unit(benchmark::kMillisecond);

// ---- against cairo

// The calls of one kind, in the scene's order; the whole scene for -1.
std::vector<CALL> calls_of(const std::vector<CALL>& calls, int kind)
{
  std::vector<CALL> out;
  // Taken by value because arcs are retagged as kind 6 when the hairline variant is asked for; the
  // caller's list keeps them as kind 3.
  for (CALL c : calls) {
    if (kind == 6 && c.kind == 3) c.kind = 6;
    if (kind < 0 || c.kind == kind) out.push_back(c);
  }
  return out;
}

// What the window device hands its DC for these calls, recorded as an
// enhanced metafile in the same device coordinates, decoded for cairo.
emf_cairo::SCENE record_for_cairo(SGDVC& device, const std::vector<CALL>& calls)
{
  HDC window = device.dc;
  HDC mf = CreateEnhMetaFile(window, nullptr, nullptr, nullptr);
  // A new DC starts in ALTERNATE mode, so winding fill has to be set before the first shape is
  // recorded.
  SetPolyFillMode(mf, WINDING);
  device.dc = mf;
  draw_scene(device, calls);
  // The window DC goes back before the metafile is closed, because closing ends the life of mf and
  // the device draws again later.
  device.dc = window;
  HENHMETAFILE h = CloseEnhMetaFile(mf);
  // The first call, without a buffer, returns only the size; the second fills the bytes. The
  // handle can then go, since decoding works on the copy.
  std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(h, 0, nullptr));
  GetEnhMetaFileBits(h, UINT(bytes.size()), bytes.data());
  DeleteEnhMetaFile(h);
  return emf_cairo::decode(bytes);
}

// Sorts its own copy and takes the element at half the size: index 7 of 15 values, or the upper of
// the two middle ones for an even count. An empty list gives 0.
double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The scene and each kind of shape in it, drawn in turn through the window
// device and through cairo (antialiasing off, as the window device draws),
// many rounds interleaved; the medians' ratios are printed and reported.
void BM_SceneAgainstCairo(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const std::vector<CALL> calls = make_scene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1920, 1080);
  cairo_t* cr = cairo_create(surface);
  struct KIND {
    KIND(const char* n, int k, SGDVC& device, const std::vector<CALL>& all, cairo_t* cr)
        : name(n), kind(k), calls(calls_of(all, k)), scene(record_for_cairo(device, calls)), faces(cr, scene)
    {
    }
    const char* name;
    int kind;
    // Members are initialised in the order declared here: scene is recorded from calls, and faces
    // is built from scene, so these three must keep their order.
    std::vector<CALL> calls;
    emf_cairo::SCENE scene;
    emf_cairo::FACES faces;
    std::vector<double> ours, theirs;
  };
  std::vector<std::unique_ptr<KIND>> kinds;
  // The whole frame must stay first, because the summary and the pixel comparison below use
  // kinds[0] for it.
  const std::pair<const char*, int> names[] = {{"whole frame", -1},
                                               {"lines", 0},
                                               {"boxes, filled, bordered", 1},
                                               {"circles", 2},
                                               {"quarter arcs, wide pen", 3},
                                               {"quarter arcs, hairline", 6},
                                               {"stroke-font text", 4},
                                               {"TrueType text", 5}};
  for (const auto& [name, kind] : names) kinds.push_back(std::make_unique<KIND>(name, kind, *w.device, calls, cr));
  const int rounds = int(state.range(0));
  using CLOCK = std::chrono::steady_clock;
  auto seconds = [](CLOCK::time_point a) { return std::chrono::duration<double>(CLOCK::now() - a).count(); };
  std::vector<double> antialiased;
  for (auto _ : state) {
    // Interleaving spreads slow changes in machine speed over both sides and all kinds, instead of
    // loading them onto one.
    for (int round = 0; round < rounds; ++round)
      for (auto& kp : kinds) {
        KIND& k = *kp;
        const emf_cairo::FACES& f = k.faces;
        auto t = CLOCK::now();
        // Only the whole frame includes clearing the background, here and on the cairo side;
        // single kinds draw over what is already there.
        if (k.kind < 0) w.device->clear();
        draw_scene(*w.device, k.calls);
        k.ours.push_back(seconds(t));
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        t = CLOCK::now();
        if (k.kind < 0) {
          emf_cairo::source(cr, COLORREF(w.device->background_colour));
          cairo_paint(cr);
        }
        emf_cairo::draw(cr, k.scene, f);
        // Flushing completes pending cairo drawing before the clock is read.
        cairo_surface_flush(surface);
        k.theirs.push_back(seconds(t));
        if (k.kind < 0) {
          // Antialiasing is timed for the whole frame only; the next kind switches it off again
          // before its own cairo pass.
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
          t = CLOCK::now();
          cairo_paint(cr);
          emf_cairo::draw(cr, k.scene, f);
          cairo_surface_flush(surface);
          antialiased.push_back(seconds(t));
        }
      }
  }
  std::printf("%-32s %10s %10s %12s\n", "shape (calls)", "ours ms", "cairo ms", "ours/cairo");
  for (auto& kp : kinds) {
    KIND& k = *kp;
    double a = median(k.ours) * 1e3, b = median(k.theirs) * 1e3;
    std::string name = std::string(k.name) + " (" + std::to_string(k.calls.size()) + ")";
    std::printf("%-32s %10.2f %10.2f %12.2f\n", name.c_str(), a, b, a / b);
    // Above 1 the window device is the slower one. With 4 ms against 6 ms this is 0.67, while the
    // line printed after the table gives the inverse, 1.50.
    state.counters[k.kind < 0 ? "frame" : "kind" + std::to_string(k.kind)] = a / b;
  }
  double aa = median(antialiased) * 1e3;
  std::printf("%-32s %10s %10.2f %12.2f\n", "whole frame, cairo antialiased", "", aa,
              median(kinds[0]->ours) * 1e3 / aa);
  std::printf("cairo / ours on the whole frame: %.2f times\n", median(kinds[0]->theirs) / median(kinds[0]->ours));
  // The two draw the same scene: how many of the frame's pixels differ.
  w.device->clear();
  // Both images are redrawn from a cleared background, since the timed rounds left the single
  // kinds on top of the frame.
  draw_scene(*w.device, kinds[0]->calls);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  emf_cairo::source(cr, COLORREF(w.device->background_colour));
  cairo_paint(cr);
  emf_cairo::draw(cr, kinds[0]->scene, kinds[0]->faces);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  long differing = 0;
  for (int y = 0; y < 1080; ++y) {
    // Rows are found by the stride, which cairo may make larger than the 7,680 bytes of 1920
    // pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < 1920; ++x) {
      std::uint32_t c = row[x];
      // RGB24 keeps red in bits 16 to 23, while a COLORREF has it in the lowest byte: 0x112233
      // from cairo becomes 0x332211.
      COLORREF theirs = RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
      differing += GetPixel(w.device->dc, x, y) != theirs;
    }
  }
  std::printf("pixels that differ from cairo's: %ld of %d (%.2f%%)\n", differing, 1920 * 1080,
              100.0 * double(differing) / (1920.0 * 1080.0));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
// One iteration holds all 15 rounds, so the library's own time covers the whole comparison; the
// useful figures are the printed medians and the counters.
BENCHMARK(BM_SceneAgainstCairo)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
