// The editor's view: a full redraw_window of a sheet of 10^4 objects
// (components with their labels, wires with net labels, dots, terminals and
// 2D graphics) into a 1920 by 1080 edit window at Zoom All, beside a memset
// of that window's image. The ratio of the two is reported as "x memset".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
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
#include "foundation/config.h"
#include "foundation/ptrarray.h"
#include "platform/kernel/registry.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/gfxtext.h"
#include "graphics/libobj.h"
#include "graphics/sgdvc.h"
#include "platform/display/backend.h"
#include "platform/gdi/surface.h"
#include "platform/user/user.h"
#include "bench/bench_window.h"
#include "tests/support/program_dir.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/winclass.h"

namespace {

constexpr int32_t U = 2540;  // a thou
constexpr int32_t INCH = 2540000;
constexpr int WIDTH = 1920, HEIGHT = 1080;

// Returns the cached symbol if there is one, so calling again with the same name ignores the line
// given.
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
    // Pin 0 is the left one and pin 1 the right, at the outer ends of the two lead lines in the
    // body.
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
  // The two lists own what the constructor builds. box is the extent of the placed objects, which
  // the redraw benchmark uses as its sheet box, and count includes the attached wires.
  OBJLIST objects;
  OBJLIST wires;
  IBOX box;
  int count = 0;

  explicit BENCHSHEET(int n)
  {
    load_builtin_styles();
    // attach is handed no list, so this sheet's lists are made the current ones while the
    // constructor runs.
    CURRENT_SHEET current(objects, wires);
    DEVICEDEF* res = resistor();
    SYMBOLDEF* term = symbol("TERM", SEGMENT{IPOINT{0, -50 * U}, IPOINT{100 * U, 50 * U}});
    // A cell gives about 2.6 objects: a component, nearly always a wire, three more in every
    // eighth cell and one in every fourth. For n = 10000 the side is 63 cells, which fills about
    // 61 rows and keeps the sheet nearly square in cells.
    const int side = int(std::ceil(std::sqrt(n / 2.6)));
    COMPOBJ* previous = nullptr;
    char text[32];
    // The count is tested once per cell, and a cell can add up to five objects, so the sheet may
    // end slightly above n.
    for (int i = 0; count < n; ++i) {
      const int col = i % side, row = i / side;
      const IPOINT at{col * 600 * U, row * 500 * U};
      // Starts each row without a neighbour, so no wire runs back from the end of one row to the
      // start of the next.
      if (col == 0) previous = nullptr;
      auto* c = new COMPOBJ(PLACEMENT{at, 0, 0}, res);
      std::snprintf(text, sizeof text, "R%d", i + 1);
      c->reference.set_text(text);
      objects.insert(c, 1);
      count++;
      if (previous) {
        // The previous component is 600 thou to the left and its right pin 200 thou from its
        // origin, hence at.x - 400; this one's left pin is at at.x - 200. A refused wire is
        // deleted and not counted.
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
        // Two for the dot and the terminal, and one more if the stub attaches; otherwise the comma
        // expression deletes the wire and adds 0.
        count += 2 + (w->attach(0) ? 1 : (delete w, 0));
      }
      if (i % 4 == 2) {
        const IPOINT g{at.x, at.y - 200 * U};
        GFXOBJ* shape = nullptr;
        // Within this branch i % 12 can only be 2, 6 or 10, so box, circle and text take turns:
        // cells 2, 6 and 10, then 14 is a box again.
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
    // a and b only take results that are not needed here. The extents are brought up to date
    // before the whole box is read from them.
    IBOX a, b;
    objects.update_extents(a, b);
    wires.update_extents(a, b);
    objects.get_extent(0, box);
  }
  ~BENCHSHEET()
  {
    // Wires go first, while the objects their ends are attached to still exist.
    wires.clear();
    objects.clear();
  }
};

// A headless frame holding a 1920 by 1080 edit window.
struct VIEWS : BENCH_FRAME {
  // Fills the globals edit_window and edit_rect, which the redraw and both memset measurements
  // rely on, so a VIEWS must be alive around them. The device box names the last pixel, 1919 by
  // 1079, while edit_rect ends one past it.
  VIEWS() : BENCH_FRAME(WIDTH, HEIGHT)
  {
    edit_window = SGDVC::create_window(frame.hwnd, 0x501, IBOX::raw(0, 0, WIDTH - 1, HEIGHT - 1), 0, INCH);
    ShowWindow(edit_window->hwnd, SW_SHOW);
    edit_rect = IBOX::raw(0, 0, WIDTH, HEIGHT);
  }
  ~VIEWS()
  {
    // The device goes before the base destructor destroys the frame window that holds it, and the
    // globals are reset so nothing keeps pointing at it.
    delete edit_window;
    edit_window = nullptr;
    edit_rect = IBOX_EMPTY;
  }
};

// Milliseconds of one memset of the window's image, the best of many.
double memset_ms()
{
  // Takes the rows as one block starting at row 0: 1920 x 1080 pixels of four bytes are 8294400
  // bytes. The best of 200 passes leaves out those disturbed by other work on the machine.
  SURFACE* s = window_surface(edit_window->hwnd);
  const size_t bytes = size_t(s->width) * size_t(s->height) * sizeof(COLORREF);
  double best = 1e9;
  for (int i = 0; i < 200; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memset(s->row(0), i & 0xFF, bytes);
    // Makes the compiler treat the image as read, so it cannot drop a memset whose result nobody
    // uses.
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

// Builds the window and the sheet off the clock, zooms once and then times whole redraws. It keeps
// its own sum of times beside the library's, because the ratio to the memset has to be worked out
// here: 8 ms against 0.4 ms would be reported as 20.
void BM_RedrawWindowZoomAll(benchmark::State& state)
{
  VIEWS views;
  BENCHSHEET sheet(int(state.range(0)));
  EDITCTX ctx;
  // The context only borrows the lists; the sheet outlives it, being declared first.
  ctx.objects = &sheet.objects;
  ctx.wires = &sheet.wires;
  ctx.sheet_box = sheet.box;
  ctx.grid_shown = 1;
  zoom_to_box(ctx, IBOX_EMPTY, false);
  // Has to come before the redraws: it overwrites the window's image, from which the inked pixels
  // are counted at the end.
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
  // Counts pixels that differ from the paper colour; zero would mean that the timed redraws left
  // an empty image.
  int64_t inked = 0;
  for (COLORREF c : image->pixels) inked += c != COLORREF(paper_colour);
  state.counters["inked_pixels"] = double(inked);
  state.counters["zoom"] = ctx.zoom;
}
BENCHMARK(BM_RedrawWindowZoomAll)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- start-up: talo to a usable frame on a private X server, beside a
// program of the platform layer that opens one window and presents its
// first paint. Both say "ready\n" on TALO_READY_FD; talo has TitleDelay 0.

std::string program_beside(const char* name) { return program_dir() + "/" + name; }

// A private Xvfb for the start-up runs, and private folders for talo.
struct XSERVER {
  // Every failure leaves display empty, which is what startup_benchmark tests. With -displayfd the
  // server picks a free display number itself and writes it to the pipe once it can take
  // connections.
  XSERVER()
  {
    char dir[] = "/tmp/talo-bench-startup-XXXXXX";
    if (!mkdtemp(dir)) return;
    folder = dir;
    // These become the child's config, data, temporary and runtime folders in time_to_ready, so a
    // started program leaves the user's own settings alone.
    for (const char* sub : {"/config", "/data", "/tmp", "/run"}) mkdir((folder + sub).c_str(), 0700);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      // Reached only if the exec fails. _exit skips the exit handlers and static destructors,
      // which belong to the parent.
      _exit(127);
    }
    // With the parent's write end closed, a server that dies early ends the pipe: poll returns at
    // once and the read gives 0, instead of waiting out the 20 seconds.
    close(fds[1]);
    char number[32] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 20000) == 1 && read(fds[0], number, sizeof number - 1) > 0)
      display = ":" + std::string(number, std::strcspn(number, "\n"));
    close(fds[0]);
    // TitleDelay 0 in talo's own settings.
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    // The settings are opened while XDG_CONFIG_HOME points at the private folder. They are saved
    // before the backend is dropped, and then the variable is removed from this process again.
    config_open_registry(HKEY_CURRENT_USER, "Software\\Zandrel Electronics\\TALO\\4.xx");
    config_put_int("", "TitleDelay", 0);
    config_save();
    config_set_backend(nullptr);
    unsetenv("XDG_CONFIG_HOME");
  }
  ~XSERVER()
  {
    // pid stays -1 if the server was not started, and kill with -1 would signal every process the
    // user may signal. Waiting for the server's end lets the folder be removed after it.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
  // Milliseconds from starting the program to its "ready"; -1 on failure.
  double time_to_ready(const std::string& program)
  {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // The clock starts before the fork, so creating the process and loading the program count as
    // start-up.
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      // Set in the child only, so the benchmark's own environment does not change between runs.
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("TALO_DISPLAY");
      setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
      setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
      setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
      // A descriptor from pipe stays open across exec, so its number is all the program needs to
      // find it.
      setenv("TALO_READY_FD", std::to_string(fds[1]).c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[8] = {};
    pollfd p{fds[0], POLLIN, 0};
    // The message is exactly 6 bytes, the newline included. A timeout after 30 seconds, or a
    // program that exits first and gives a read of 0, counts as failure.
    const bool ready = poll(&p, 1, 30000) == 1 && read(fds[0], buf, sizeof buf) == 6;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    close(fds[0]);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return ready ? ms : -1;
  }
  std::string folder;
  std::string display;
  pid_t pid = -1;
};

// Starts the program once per iteration on one shared server. keep receives the mean in
// milliseconds and is left as it was if the server or a run fails.
void startup_benchmark(benchmark::State& state, const char* program, double* keep)
{
  XSERVER server;
  if (server.display.empty()) {
    state.SkipWithError("Xvfb cannot start");
    return;
  }
  const std::string path = program_beside(program);
  server.time_to_ready(path);  // caches warm
  double total = 0;
  for (auto _ : state) {
    const double ms = server.time_to_ready(path);
    if (ms < 0) {
      state.SkipWithError("the program did not say it was ready");
      return;
    }
    // The library wants seconds: a start of 150 ms is passed as 0.15.
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  *keep = total / double(state.iterations());
  state.counters["ready_ms"] = *keep;
}

// Carries the mean of the one-window runs to the talo benchmark, which is registered after it and
// so runs later. If the first is filtered out or fails this stays 0, and the ratio is left out.
double one_window_ms = 0;

void BM_StartupOneWindow(benchmark::State& state) { startup_benchmark(state, "bench_one_window", &one_window_ms); }
// The time is the one given to SetIterationTime, and the count is fixed at ten starts instead of
// being searched for.
BENCHMARK(BM_StartupOneWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StartupTaloToUsableFrame(benchmark::State& state)
{
  double talo_ms = 0;
  startup_benchmark(state, "talo", &talo_ms);
  state.counters["one_window_ms"] = one_window_ms;
  if (one_window_ms > 0) state.counters["x_one_window"] = talo_ms / one_window_ms;
  // Printed beside the result for the reader; no code compares the two.
  state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_StartupTaloToUsableFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
