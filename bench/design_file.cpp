// Design files of 10^3, 10^4 and 10^5 objects (components, dots, wires,
// terminals, graphics): saving to a file and loading from it, each beside
// writing and reading the same bytes raw, and closing the loaded design.
// Goals: save and load within 3x of raw; growth per decade of at most 12x.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/decade_reporter.h"
#include "design/compobj.h"
#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/dotobj.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/graphicobj.h"
#include "design/libcache.h"
#include "design/termobj.h"
#include "design/wireobj.h"
#include "foundation/errtrap.h"
#include "foundation/filestream.h"
#include "foundation/memstream.h"
#include "foundation/ptrarray.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"

namespace {

// Coordinates in this file are multiples of this: 2540 units to a thou, 2540000 to an inch.
constexpr int32_t U = 2540;

// Looks in the symbol cache first, so each name is built once and later designs share it. The
// marker is cached under its own name before the new symbol refers to it.
SYMBOLDEF* node_symbol(const char* name)
{
  if (auto* s = find_symbol(name)) return s;
  auto* marker = find_symbol("$MKRNODE");
  if (!marker) {
    marker = new SYMBOLDEF("$MKRNODE");
    memory_symbol_cache().insert(marker);
  }
  auto* s = new SYMBOLDEF(name);
  s->add(new GFXLINE(SEGMENT{IPOINT{0, -10 * U}, IPOINT{20 * U, 10 * U}}, nullptr));
  s->add(new GFXSYMBOL(PLACEMENT{IPOINT_ZERO, 0, 0}, marker));
  memory_symbol_cache().insert(s);
  return s;
}

// One RES device serves the components of every design size: after the first call the cache
// answers. Pins are stored left then right, named 1 and 2, so index 1 is the pin at x = 100 thou.
DEVICEDEF* resistor()
{
  if (auto* d = dynamic_cast<DEVICEDEF*>(device_cache().find("RES"))) return d;
  PTRARRAY body;
  body.insert(new GFXBOX(IBOX(-50 * U, -20 * U, 50 * U, 20 * U), nullptr));
  std::vector<std::unique_ptr<PINDESC>> pins;
  for (int x : {-100, 100}) {
    auto pin = std::make_unique<PINDESC>();
    pin->placement = PLACEMENT{IPOINT{x * U, 0}, 0, 0};
    pin->set_symbol(node_symbol("$PINB"));
    std::snprintf(pin->name, sizeof pin->name, "%d", x < 0 ? 1 : 2);
    pins.push_back(std::move(pin));
  }
  auto* d = new DEVICEDEF("RES", PLACEMENT_IDENTITY, body, std::move(pins), PROPTEXT("PREFIX=R\n"));
  device_cache().insert(d);
  return d;
}

// A routed wire gets one bend, going level from pa to the x of pb and then straight to pb. When
// attach refuses the wire nobody else owns it, so it is deleted here and the design is one object
// smaller.
void wire(PLACEDOBJ* a, const IPOINT& pa, PLACEDOBJ* b, const IPOINT& pb, bool routed)
{
  auto* w = new WIREOBJ(a, pa.x, pa.y, b, pb.x, pb.y, WIRE_PLAIN);
  if (routed) w->set_route(std::vector<IPOINT>{pa, IPOINT{pb.x, pa.y}, pb});
  if (!w->attach(0)) delete w;
}

// Replaces the whole file in one write. A short write ends the program, so no benchmark goes on
// with a cut-off file. There is no fsync, so the time is that of handing the bytes to the system.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
  close(fd);
}

// The saved design in two forms: the file at path, which the save benchmark writes over, and
// bytes, the copy in memory that restores it and gives the size for the throughput figures.
struct BENCHFILE {
  std::string dir;
  std::string path;
  std::vector<uint8_t> bytes;
};

// A design of about n sheet objects in groups of six (a component, a dot, a
// terminal, a graphic and two wires), saved once to a file of its own.
BENCHFILE& design_file(int n)
{
  // The files go when the program ends.
  static struct FILES : std::map<int, BENCHFILE> {
    ~FILES()
    {
      // rmdir takes only an empty folder, so both files are unlinked first. RAW.BIN exists only if
      // the raw write ran; otherwise its unlink fails without effect.
      for (auto& [n, f] : *this) {
        unlink(f.path.c_str());
        unlink((f.dir + "/RAW.BIN").c_str());
        rmdir(f.dir.c_str());
      }
    }
  } made;
  // Each size is built on first use and then reused. References into a std::map stay valid while
  // other sizes are added, so callers may keep the one they get.
  auto found = made.find(n);
  if (found != made.end()) return found->second;
  BENCHFILE& f = made[n];
  char dir[] = "/tmp/talo-bench-dsn-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  f.dir = dir;
  f.path = f.dir + "/BENCH.DSN";
  DESIGNDOC doc;
  // The objects below go in through the global design_state, so the document and its root sheet
  // have to be set up before the loop.
  doc.reset(f.path.c_str());
  doc.add_root_sheet();
  DEVICEDEF* res = resistor();
  SYMBOLDEF* term = node_symbol("TERM");
  // Whole groups only: n = 1000 gives 166 groups, which is at most 996 objects.
  for (int i = 0; i < n / 6; ++i) {
    // Cells are 600 by 300 thou, 200 to a row: i = 201 falls in column 1 of row 1, at (600, 300)
    // thou.
    const IPOINT at{(i % 200) * 600 * U, (i / 200) * 300 * U};
    auto* c = new COMPOBJ(PLACEMENT{at, 0, 0}, res);
    design_state.objects->insert(c, 1);
    const IPOINT d{at.x + 250 * U, at.y + 100 * U};
    auto* dot = new DOTOBJ(d);
    design_state.objects->insert(dot, 1);
    auto* t = new TERMOBJ(PLACEMENT{IPOINT{at.x + 400 * U, at.y + 100 * U}, 0, 0}, term, TERM_PLAIN);
    t->label.set_text("NET");
    design_state.objects->insert(t, 1);
    design_state.objects->insert(
        new GRAPHICOBJ(new GFXBOX(IBOX(at.x - 50 * U, at.y + 150 * U, at.x + 50 * U, at.y + 200 * U), nullptr)), 1);
    // The dot lies 100 thou off the component's origin in y, so this wire is given a bent route.
    // Dot and terminal share a y, so the next wire is given none.
    wire(c, c->connection_point(1), dot, d, true);
    wire(dot, d, t, t->connection_point(0), false);
  }
  // Written to memory first, so that the same bytes can be kept for comparison and put in the
  // file.
  MEMSTREAM out;
  if (!write_design(doc, out, nullptr)) std::abort();
  f.bytes.assign(out.buffer(), out.buffer() + out.size());
  doc.clear();
  write_bytes(f.path, f.bytes);
  return f;
}

void read_file(DESIGNDOC& doc, const std::string& path)
{
  int fd = open(path.c_str(), O_RDONLY);
  {
    // The inner block ends the stream's life before its descriptor is closed.
    FILESTREAM in(fd);
    if (read_design(doc, in, nullptr) != DESIGN_READ) std::abort();
  }
  close(fd);
}

// Loads the design once and then times only the writing, with the opening and closing of the file
// included as in the raw write.
void save(benchmark::State& state)
{
  const int n = int(state.range(0));
  BENCHFILE& f = design_file(n);
  DESIGNDOC doc;
  read_file(doc, f.path);
  // An untimed trial save must give as many bytes as the first one did; otherwise the comparison
  // with the raw write would be between different amounts.
  MEMSTREAM check;
  write_design(doc, check, nullptr);
  if (size_t(check.size()) != f.bytes.size()) {
    std::fprintf(stderr, "%d bytes, %zu expected\n", check.size(), f.bytes.size());
    std::abort();
  }
  for (auto _ : state) {
    int fd = open(f.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    {
      FILESTREAM out(fd);
      write_design(doc, out, nullptr);
    }
    close(fd);
  }
  doc.clear();
  // The decade summary files each time under this n; without it the sizes would overwrite one
  // another and no ratio could be printed.
  state.SetComplexityN(n);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void raw_write(benchmark::State& state)
{
  const int n = int(state.range(0));
  BENCHFILE& f = design_file(n);
  // A file of its own, so the design at f.path stays readable for the other benchmarks.
  const std::string path = f.dir + "/RAW.BIN";
  for (auto _ : state) write_bytes(path, f.bytes);
  state.SetComplexityN(n);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void load(benchmark::State& state)
{
  const int n = int(state.range(0));
  BENCHFILE& f = design_file(n);
  // Puts the first saved bytes back, since the save benchmark truncates and rewrites this same
  // file.
  write_bytes(f.path, f.bytes);
  for (auto _ : state) {
    DESIGNDOC doc;
    read_file(doc, f.path);
    // Clearing is kept off the clock here; close_design measures it instead.
    state.PauseTiming();
    doc.clear();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

// Closing the design: every object leaves its sheet and is freed.
void close_design(benchmark::State& state)
{
  const int n = int(state.range(0));
  BENCHFILE& f = design_file(n);
  write_bytes(f.path, f.bytes);
  for (auto _ : state) {
    // The reverse of load: reading is off the clock and only the clearing, with the end of the
    // emptied document, is timed.
    state.PauseTiming();
    DESIGNDOC doc;
    read_file(doc, f.path);
    state.ResumeTiming();
    doc.clear();
  }
  state.SetComplexityN(n);
}

void raw_read(benchmark::State& state)
{
  const int n = int(state.range(0));
  BENCHFILE& f = design_file(n);
  // Allocated once outside the loop, so the timing holds no allocation, only open, read and close.
  std::vector<uint8_t> buffer(f.bytes.size());
  for (auto _ : state) {
    int fd = open(f.path.c_str(), O_RDONLY);
    if (read(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size())) std::abort();
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetComplexityN(n);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

// The summary cuts a run's name at the first slash, so BM_DesignSave/1000 and BM_DesignSave/10000
// become two sizes of one entry.
void BM_DesignSave(benchmark::State& state) { save(state); }
void BM_DesignRawWrite(benchmark::State& state) { raw_write(state); }
void BM_DesignLoad(benchmark::State& state) { load(state); }
void BM_DesignRawRead(benchmark::State& state) { raw_read(state); }
void BM_DesignClose(benchmark::State& state) { close_design(state); }

// Its one object is constructed before main, so the styles are loaded before a benchmark builds a
// design. The empty hooks swallow messages that would otherwise mix with the results.
struct SETUP {
  SETUP()
  {
    load_builtin_styles();
    gfx_message_hook = [](char, const char*) {};
    dsn_message_sink = [](char, const char*) {};
  }
} setup;

}  // namespace

// Sizes go up tenfold because the summary divides the times of neighbouring sizes and calls the
// result a ratio per decade.
BENCHMARK(BM_DesignSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignRawWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignRawRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignClose)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return run_with_decade_summary(argc, argv); }
