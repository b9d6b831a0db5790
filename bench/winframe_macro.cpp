// Macro playback of 10^5 key and mouse events on the test clock against
// posting and dispatching the same messages, with 10, 100 and 1,000 named
// windows open: events per second of each and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/macro_play.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"
#include "winframe/winlist.h"

namespace {
// A window that knows its macro name and counts the input messages it gets, which is how both
// halves of the benchmark measure what really arrived.
class NAMEDWIN : public BASEWIN {
 public:
  explicit NAMEDWIN(std::string n) : name(std::move(n)) {}
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    // The range runs from the first key message to the last mouse message and takes in what is
    // numbered between, so a WM_CHAR made by TranslateMessage counts as well.
    if (message >= WM_KEYFIRST && message <= WM_MOUSELAST) ++taken;
    return default_proc(window, message, wParam, lParam);
  }
  void make_name() override
  {
    // The name is set once; later calls leave it as it is.
    if (!macro_name) set_name(name.c_str());
  }
  std::string name;
  long taken = 0;
};

constexpr int EVENTS = 100000;

double seconds_since(std::chrono::steady_clock::time_point t)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_PlaybackAgainstPosting(benchmark::State& state)
{
  const int windows = static_cast<int>(state.range(0));
  reset_window_manager();
  start_display(DISPLAY_KIND::headless, nullptr);
  register_window_classes("TALO");
  allocate_window_list(WINDOW_LIST_CAPACITY);
  // The test clock is in force before any window exists and is given up near the end by
  // use_real_clock.
  set_test_clock(1000);
  NAMEDWIN frame("APPLNWIN");
  frame.hwnd = CreateWindowEx(0, class_name_dclk(), "TALO", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 900, nullptr, nullptr,
                              nullptr, nullptr);
  // The cast to BASEWIN comes before the one to an integer, so that reading the slot back as a
  // BASEWIN pointer gives the right address.
  SetWindowLongPtr(frame.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&frame)));
  appln_data.frame_window = frame.hwnd;
  std::vector<std::unique_ptr<NAMEDWIN>> named;
  for (int i = 0; i < windows; ++i) {
    // Each object is allocated on its own because its window stores its address, which must not
    // move when the vector grows.
    named.push_back(std::make_unique<NAMEDWIN>("W" + std::to_string(i)));
    NAMEDWIN& w = *named.back();
    // A grid of 30 columns and 20 rows in steps of 40, filling 1200 by 800. After 600 windows it
    // starts again at the top, so window 600 lies over window 0.
    w.hwnd = CreateWindowEx(0, class_name_dclk(), "", WS_CHILD | WS_VISIBLE, (i % 30) * 40, (i / 30) % 20 * 40, 40, 40,
                            frame.hwnd, nullptr, nullptr, nullptr);
    SetWindowLongPtr(w.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&w)));
  }
  NAMEDWIN& target = *named[static_cast<std::size_t>(windows / 2)];
  SetFocus(target.hwnd);
  // Half the events keys (down and up a line), half mouse (a move and a click a line).
  std::string path =
      (std::filesystem::temp_directory_path() / ("talo-bench-" + std::to_string(getpid()) + ".mac")).string();
  {
    // The block closes the file, and so writes it out in full, before playback opens it.
    std::ofstream out(path);
    out << "@SKIPMOVES=TRUE\n";
    // 25,000 rounds of two lines, each line standing for two events, make the 100,000.
    for (int i = 0; i < EVENTS / 4; ++i) {
      out << "APPLNWIN_" << target.name << " 00 KEY 0 0000 00000000 00000041\n";
      out << "APPLNWIN_" << target.name << " 00 MOUSE 0 0000 00000201 00000005 00000005\n";
    }
  }
  double play_eps = 0, post_eps = 0;
  for (auto _ : state) {
    target.taken = 0;
    auto start = std::chrono::steady_clock::now();
    macro_play_start(path.c_str(), 0);
    MSG m;
    // Ends when playback leaves the playing state, or when GetMessage returns 0 for a quit
    // message.
    while (macro_state == MACRO_PLAYING && GetMessage(&m, nullptr, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    double played = seconds_since(start);
    // Kept before the counter is cleared, because the posting half counts in the same field.
    long played_events = target.taken;
    target.taken = 0;
    start = std::chrono::steady_clock::now();
    // Posts the same four messages a round and empties the queue each time, so it never holds a
    // long backlog.
    for (int i = 0; i < EVENTS / 4; ++i) {
      PostMessage(target.hwnd, WM_KEYDOWN, 'A', 1);
      PostMessage(target.hwnd, WM_KEYUP, 'A', 0xC0000001);
      PostMessage(target.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
      PostMessage(target.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    double posted = seconds_since(start);
    play_eps = static_cast<double>(played_events) / played;
    post_eps = static_cast<double>(target.taken) / posted;
    // With manual time only the playback is reported as the benchmark's time; the posting half
    // shows in the counters alone.
    state.SetIterationTime(played);
  }
  state.counters["played_per_s"] = play_eps;
  state.counters["posted_per_s"] = post_eps;
  // Above 1 means playback is the slower: 400,000 posted against 200,000 played a second gives 2.
  state.counters["ratio"] = post_eps / play_eps;
  std::filesystem::remove(path);
  for (auto& w : named) {
    // The slot is cleared first, so that messages sent during destruction find no object there.
    // The objects themselves go only after all their windows, in named.clear().
    SetWindowLongPtr(w->hwnd, 0, 0);
    DestroyWindow(w->hwnd);
  }
  named.clear();
  // The frame goes after its children, by the same steps, and the shared state is then taken down
  // with the display last.
  SetWindowLongPtr(frame.hwnd, 0, 0);
  DestroyWindow(frame.hwnd);
  appln_data.frame_window = nullptr;
  free_window_list();
  unregister_window_classes();
  reset_window_manager();
  use_real_clock();
  stop_display();
}
BENCHMARK(BM_PlaybackAgainstPosting)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace
