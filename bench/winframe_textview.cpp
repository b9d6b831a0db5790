// The text viewer's pane taking a 400,000-line, 20 MB text against splitting
// the same text with memchr, and the file dialog opening on a 10,000-file
// folder against reading that folder: one run of each, both ratios printed;
// each may be at most 10.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/headless.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/textpane.h"
#include "winframe/winclass.h"

namespace {
// Fractions of a microsecond are kept, so the ratio of two short times does not suffer from
// rounding.
double micros_since(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PaneTextAgainstMemchr(benchmark::State& state)
{
  start_display(DISPLAY_KIND::headless);
  register_window_classes("TALO");
  LOGFONT lf = default_application_font();
  init_controls(&lf);
  std::string text;
  text.reserve(20'500'000);
  // Each line is padded to a fixed width and ends in CR LF. The first is 17 characters, 34 blanks
  // and 2 for the line end, 53 bytes in all. Every later line starts 3 past a multiple of 50 and
  // takes exactly 50 bytes. The total is 20,000,003 bytes, within the reserve, so the text does
  // not move while it grows.
  for (int i = 0; i < 400'000; ++i) {
    text += "R" + std::to_string(i) + " 1k NET_" + std::to_string(i % 977) + " NET_" + std::to_string(i % 613);
    text.append(50 - (text.size() % 50) + 1, ' ');
    text += "\r\n";
  }
  HWND top = CreateWindowEx(0, class_name_nodc(), "", WS_POPUP, 0, 0, 640, 400, nullptr, nullptr, nullptr, nullptr);
  auto* pane = new TEXTPANE(top, "", WS_CHILD | WS_VISIBLE, 0);
  MoveWindow(pane->hwnd, 0, 0, 600, 380, FALSE);
  // Declared outside the loop because the ratio is worked out after it. Each pass overwrites both
  // times, which suits the single iteration registered below.
  double pane_us = 0, split_us = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    pane->set_text(text.c_str());
    pane_us = micros_since(t0);
    t0 = std::chrono::steady_clock::now();
    // The split has to store an offset and a length per line, so that it yields a usable line
    // table as well as a scan. The small reserve leaves the growth of the vector inside the
    // measured time.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    lines.reserve(256);
    const char* p = text.c_str();
    const char* end = p + text.size();
    // The text ends in a line feed, so on the last pass p equals end. memchr over 0 bytes finds
    // nothing, an empty last line is stored and p becomes null: 400,001 entries for 400,000 line
    // feeds.
    while (p) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      lines.emplace_back(static_cast<std::size_t>(p - text.c_str()), static_cast<std::size_t>((nl ? nl : end) - p));
      p = nl ? nl + 1 : nullptr;
    }
    // Nothing reads the table afterwards; without this the compiler could drop the work being
    // timed.
    benchmark::DoNotOptimize(lines.data());
    split_us = micros_since(t0);
  }
  double ratio = pane_us / split_us;
  state.counters["ratio"] = ratio;
  std::printf("set_text of %d lines (%zu bytes) %.0f us, memchr split %.0f us, ratio %.2f\n", pane->line_count(),
              text.size(), pane_us, split_us, ratio);
  if (ratio > 10) state.SkipWithError("the pane costs more than ten times a memchr split");
  // The pane goes first, while its parent window still exists, since destroying a parent window
  // takes its children with it.
  delete pane;
  DestroyWindow(top);
  done_controls();
}
BENCHMARK(BM_PaneTextAgainstMemchr)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FileDialogAgainstReadingTheFolder(benchmark::State& state)
{
  start_display(DISPLAY_KIND::headless);
  // An array and not a pointer to the literal, because mkdtemp writes the final name over the X's.
  char dir[] = "/tmp/talo-bench-files-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temp folder");
    return;
  }
  // Each stream is a temporary that creates an empty file and closes it at once, so 10,000 open
  // descriptors do not pile up.
  for (int i = 0; i < 10'000; ++i) std::ofstream(std::string(dir) + "/part" + std::to_string(i) + ".dsn");
  char file[1024] = "";
  OPENFILENAME ofn;
  // The filter is a list of description and pattern pairs ended by an empty string. The literal's
  // own closing NUL supplies that second zero.
  ofn.lpstrFilter = "Designs\0*.dsn\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir;
  ofn.Flags = OFN_NOCHANGEDIR;
  set_commdlg_modal_when_headless(true);
  double dialog_us = 0, read_us = 0;
  for (auto _ : state) {
    // The dialog ends as soon as its loop runs: the time is making and filling it.
    SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
      // A timer without a window repeats until it is killed, so it is stopped before the cancel is
      // posted; the dialog then gets one IDCANCEL.
      KillTimer(nullptr, id);
      PostMessage(FindWindow("#32770", nullptr), WM_COMMAND, IDCANCEL, 0);
    });
    auto t0 = std::chrono::steady_clock::now();
    GetOpenFileName(&ofn);
    dialog_us = micros_since(t0);
    t0 = std::chrono::steady_clock::now();
    std::vector<std::string> names;
    if (DIR* d = opendir(dir)) {
      while (dirent* e = readdir(d)) {
        // The stat call makes the plain reading fetch each file's details and not just its name.
        // Names with a leading dot are passed over first, which also drops the folder's own two
        // entries.
        struct stat st {};
        if (e->d_name[0] != '.' && stat((std::string(dir) + "/" + e->d_name).c_str(), &st) == 0)
          names.emplace_back(e->d_name);
      }
      closedir(d);
    }
    benchmark::DoNotOptimize(names.data());
    read_us = micros_since(t0);
  }
  set_commdlg_modal_when_headless(false);
  std::filesystem::remove_all(dir);
  double ratio = dialog_us / read_us;
  state.counters["ratio"] = ratio;
  std::printf("file dialog on 10,000 files %.0f us, reading the folder %.0f us, ratio %.2f\n", dialog_us, read_us,
              ratio);
  if (ratio > 10) state.SkipWithError("the dialog costs more than ten times reading its folder");
}
BENCHMARK(BM_FileDialogAgainstReadingTheFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
