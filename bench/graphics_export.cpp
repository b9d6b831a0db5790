// Pages of 10^3 and 10^4 objects (lines, boxes, circles, pads, texts)
// exported to DXF, EPS, PDF (a printer's print-to-file, through a private
// print service) and a 300 dpi BMP: microseconds and bytes per object, the
// growth per decade, DXF and EPS against formatting the same numbers in
// memory, and PDF against BMP.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_window.h"
#include "bench/decade_reporter.h"
#include "bench/scene_styles.h"
#include "graphics/dxdvc.h"
#include "graphics/gdidvc.h"
#include "graphics/gstyle.h"
#include "graphics/outfile.h"
#include "graphics/psdvc.h"
#include "graphics/tstyle.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer.h"
#include "tests/support/print_service.h"
#include "tests/support/program_dir.h"

namespace {

// Exports the same generated page through each file format and reports time and size per object.
// The text formats share one path: open the output file, run the device through document and page,
// close the file, then measure it. PDF goes through a printer DC on a private queue, and BMP
// through a device that is given the path itself. For DXF and EPS a baseline extracts the numbers
// from a finished export and times only their formatting, which shows how much of the export is
// text conversion.
constexpr int32_t INCH = 2540000;
// The page is 25,400,000 by 17,780,000 units, or 3000 by 2100 pixels at 300 dots per inch.
const IBOX PAGE = IBOX::raw(0, 0, 10 * INCH, 7 * INCH);

std::string scratch(const char* ext) { return "/tmp/talo-bench-export-" + std::to_string(getpid()) + ext; }

std::uintmax_t file_size(const std::string& path)
{
  // Opening at the end makes tellg the file's size; a file that cannot be opened counts as 0
  // bytes.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return f ? std::uintmax_t(f.tellg()) : 0;
}

void draw_page(GFXDVC& d, int objects)
{
  const SCENE_STYLES& st = scene_styles();
  const GSTYLE &thin = st.thin, &wide = st.wide, &filled = st.filled;
  const TSTYLE& stroke = st.stroke;
  // Restarting from the same seed gives all formats the same objects, and makes the first 1,000
  // objects of the large page identical to the small page.
  uint32_t seed = 12345;
  auto next = [&](int32_t limit) {
    seed = seed * 1103515245u + 12345u;
    return int32_t((seed >> 8) % uint32_t(limit));
  };
  PLACEMENT at = PLACEMENT_IDENTITY;
  for (int i = 0; i < objects; ++i) {
    // Four numbers are drawn for each object whatever its kind, in declaration order, so changing
    // how one kind is drawn does not move the objects after it.
    const int32_t x = next(PAGE.x2), y = next(PAGE.y2), a = next(INCH / 2) + 1, b = next(INCH / 2) + 1;
    // Cycling gives exact fifths: 200 of each kind on a page of 1,000.
    switch (i % 5) {
      case 0:
        d.draw_line(x, y, x + a, y + b, (a & 1) ? wide : thin, 0);
        break;
      case 1:
        d.draw_box(x, y, x + a, y + b, filled, 0);
        break;
      case 2:
        d.draw_circle(x, y, a / 2, thin, 0);
        break;
      case 3: {
        IPOINT c;
        // blob_ellipse is given a device point, so the centre is converted first; the other cases
        // pass page coordinates.
        d.point_to_device(c, x, y);
        d.blob_ellipse(c, 40, 40, 12, 12, 0x0000C0);
        break;
      }
      default:
        at.origin = {x, y};
        d.draw_text(at, 0, "R12 10k", stroke, -1, 0);
        break;
    }
  }
}

// One text-file export through the output file, as the output loop runs it.
template <class DEVICE>
std::uintmax_t text_export(DEVICE& d, const std::string& path, int objects)
{
  // The device is never told the path, so the output file must be open before begin_document and
  // stay open until end_document returns.
  open_output_file(path.c_str());
  d.begin_document();
  d.set_scale(1, 1, 1, 0, 0);
  d.begin_page(PAGE, {0, 0});
  draw_page(d, objects);
  d.end_page();
  d.end_document();
  close_output_file();
  // The size is taken after closing, so that text still buffered for the file is included.
  return file_size(path);
}

// The export's time and size per object; `since` is when the timed loop began.
void report(benchmark::State& state, std::uintmax_t bytes, std::chrono::steady_clock::time_point since)
{
  const double n = double(state.range(0));
  // The clock is read here, so anything placed between the timed loop and this call would count as
  // export time.
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
  state.SetComplexityN(state.range(0));
  // 50 iterations of 1,000 objects in 2 seconds give 2,000,000 / 50,000 = 40 microseconds per
  // object. The byte figure divides the size of a single export, not a sum over iterations.
  state.counters["us/object"] = us / (double(state.iterations()) * n);
  state.counters["bytes/object"] = double(bytes) / n;
}

void BM_Dxf(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const std::string path = scratch(".dxf"), folder = program_dir();
  std::uintmax_t bytes = 0;
  const auto since = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Building the device is part of each timed export, and bytes keeps the size from the last
    // one.
    DXDVC d(folder.c_str(), INCH);
    bytes = text_export(d, path, int(state.range(0)));
  }
  report(state, bytes, since);
  std::remove(path.c_str());
}
BENCHMARK(BM_Dxf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Eps(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const std::string path = scratch(".eps"), folder = program_dir();
  std::uintmax_t bytes = 0;
  const auto since = std::chrono::steady_clock::now();
  for (auto _ : state) {
    PSDVC d(folder.c_str(), "bench", INCH);
    bytes = text_export(d, path, int(state.range(0)));
  }
  report(state, bytes, since);
  std::remove(path.c_str());
}
BENCHMARK(BM_Eps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The numbers a file holds (its tokens that read as numbers) formatted into
// memory again: the cost of the text alone.
std::vector<double> numbers_of(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  std::vector<double> out;
  std::string token;
  while (f >> token) {
    char* end = nullptr;
    double v = std::strtod(token.c_str(), &end);
    // The whole token has to parse: "12.5" is kept, while "R12" fails at its first letter and
    // "10k" stops at the k.
    if (end && *end == '\0' && end != token.c_str()) out.push_back(v);
  }
  return out;
}

template <class MAKE>
void formatting_baseline(benchmark::State& state, const char* ext, MAKE make)
{
  WINDOWS w(PAGE);
  const std::string path = scratch(ext);
  {
    // The factory lets DXF and EPS share this code although their constructors differ. One untimed
    // export supplies the numbers, and its device is gone before the timing starts.
    auto d = make();
    text_export(*d, path, int(state.range(0)));
  }
  const std::vector<double> numbers = numbers_of(path);
  std::remove(path.c_str());
  std::string buffer;
  const auto since = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Clearing keeps the string's capacity in practice, so later passes measure formatting rather
    // than allocation.
    buffer.clear();
    char b[32];
    for (double v : numbers) {
      // Whole values are written without decimals: 10 becomes "10" and 2.5 becomes "2.500", each
      // followed by CR LF.
      int n = v == double(int64_t(v)) ? std::snprintf(b, sizeof b, "%lld\r\n", (long long)v)
                                      : std::snprintf(b, sizeof b, "%.3f\r\n", v);
      buffer.append(b, std::size_t(n));
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  report(state, buffer.size(), since);
}

void BM_DxfNumbersInMemory(benchmark::State& state)
{
  const std::string folder = program_dir();
  // The lambda may capture folder by reference because it is called only before
  // formatting_baseline returns.
  formatting_baseline(state, ".dxf", [&] { return std::make_unique<DXDVC>(folder.c_str(), INCH); });
}
BENCHMARK(BM_DxfNumbersInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EpsNumbersInMemory(benchmark::State& state)
{
  const std::string folder = program_dir();
  formatting_baseline(state, ".eps", [&] { return std::make_unique<PSDVC>(folder.c_str(), "bench", INCH); });
}
BENCHMARK(BM_EpsNumbersInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

PRINT_SERVICE* service()
{
  // The initialiser runs once, so a failed start is remembered as null and not tried again;
  // add_queue signals success with an empty string.
  static PRINT_SERVICE* s = [] {
    auto* p = new PRINT_SERVICE;
    if (!p->start() || !p->add_queue("Bench", "Benchmark printer", true).empty()) {
      std::fprintf(stderr, "no private print service: %s\n", p->why().c_str());
      delete p;
      return static_cast<PRINT_SERVICE*>(nullptr);
    }
    // At exit service() returns the pointer already stored, so the handler deletes the running
    // service without starting another.
    std::atexit([] { delete service(); });
    return p;
  }();
  return s;
}

// A printer's print to file: each page recorded, then played into the PDF.
void BM_Pdf(benchmark::State& state)
{
  WINDOWS w(PAGE);
  if (!service()) {
    state.SkipWithError("no print service");
    return;
  }
  const std::string path = scratch(".pdf");
  const auto since = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The device name must match the queue added in service().
    HDC dc = CreateDC("CUPS", "Bench", nullptr, nullptr);
    // The third field is the output file, which sends the job to path instead of a printer.
    DOCINFO doc{sizeof(DOCINFO), "bench", path.c_str()};
    StartDoc(dc, &doc);
    {
      // The inner scope destroys the device, then the pages it refers to, before EndDoc and
      // DeleteDC finish with the DC underneath them.
      DC_PAGES pages(dc);
      PRNDVC d(pages, INCH);
      d.set_scale(1, 1, 1, 0, 0);
      d.begin_page(PAGE, {0, 0});
      draw_page(d, int(state.range(0)));
      d.end_page();
    }
    EndDoc(dc);
    DeleteDC(dc);
  }
  report(state, file_size(path), since);
  std::remove(path.c_str());
}
BENCHMARK(BM_Pdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Bmp(benchmark::State& state)
{
  WINDOWS w(PAGE);
  const std::string path = scratch(".bmp");
  const auto since = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The path goes to the constructor here, so this export needs no open_output_file or
    // close_output_file around it.
    BMPDVC d(path.c_str(), 24, 0xFFFFFF, INCH, 300);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(PAGE, {0, 0});
    draw_page(d, int(state.range(0)));
    d.end_page();
  }
  report(state, file_size(path), since);
  std::remove(path.c_str());
}
BENCHMARK(BM_Bmp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The sizes registered above lie one decade apart, which the growth summary needs; cost
// proportional to the object count shows as a factor near 10.
int main(int argc, char** argv) { return run_with_decade_summary(argc, argv); }
