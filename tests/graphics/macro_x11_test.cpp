// Macro recording and playback against a real X11 window under Xvfb: a click
// xdotool makes on the drawing window is recorded and replays on the zoomed
// window at the same design point, where the server's pointer then is; the
// server's screen saver is off while a macro plays and as before after.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/errtrap.h"
#include "tests/graphics/x11_window_fixture.h"
#include "tests/graphics/tracker_align.h"
#include "winframe/macro_play.h"
#include "winframe/macro_record.h"
#include "winframe/winlist.h"

void register_winframe_resources();

namespace {
const IBOX AREA = IBOX::raw(20, 10, 319, 209);

class MACRO_X11_TEST : public X11_WINDOW_TEST {
 protected:
  void SetUp() override
  {
    X11_WINDOW_TEST::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    register_winframe_resources();
    allocate_window_list(WINDOW_LIST_CAPACITY);
    list_window(&frame);
    list_window(device);
    frame.set_name("APPLNWIN");
    device->set_name("EDITWIN");
    tracker = new TRACKER(AREA);
    tracker->device = device;
    tracker->set_crosshair(1);
    align();
    TRACKER::link(tracker);
    path = (std::filesystem::temp_directory_path() / ("talo-macro-x11-" + std::to_string(getpid()) + ".mac")).string();
  }
  void TearDown() override
  {
    macro_stop();
    delete tracker;
    tracker = nullptr;
    free_window_list();
    std::filesystem::remove(path);
    X11_WINDOW_TEST::TearDown();
  }
  void align() { align_tracker_to_device(*tracker, IPOINT{AREA.x1, AREA.y1}, RES); }
  // Pumps as the editor's loop does until `done` holds (a minute at most: a
  // loaded machine takes its time); notes where the tracker was at each button
  // press, and each release.
  void pump_until(const std::function<bool()>& done, const std::function<void()>& each = nullptr)
  {
    DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 60000) {
        ADD_FAILURE() << "still waiting; macro's last line: " << macro_last_line();
        macro_stop();
        break;
      }
      int code = ERRTRAP::protect([&] {
        UINT m = pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_TRACKERS | PUMP_DISPATCH, 20);
        if (m == WM_LBUTTONDOWN && tracker->in_area) clicked = tracker->position;
        if (m == WM_LBUTTONUP) released = true;
      });
      if (code) {
        ADD_FAILURE() << ERRTRAP::message();
        macro_stop();
        break;
      }
      if (each) each();
    }
  }
  static bool played() { return macro_state != MACRO_PLAYING; }
  int screen_saver_timeout()
  {
    TOOL_RESULT r = run_x_tool({"xset", "q"}, server.display());
    std::size_t at = r.out.find("timeout:");
    if (r.status != 0 || at == std::string::npos) return -1;
    return std::atoi(r.out.c_str() + at + 8);
  }

  TRACKER* tracker = nullptr;
  std::string path;
  IPOINT clicked{-1, -1};
  bool released = false;
};

TEST_F(MACRO_X11_TEST, ClickRecordedUnderXdotoolReplaysOnTheZoomedWindowAtTheSameDesignPoint)
{
  macro_record_start(path.c_str());
  ASSERT_EQ(macro_state, MACRO_RECORDING);
  POINT p{140, 90};
  ClientToScreen(device->hwnd, &p);
  TOOL_RESULT r =
      run_x_tool({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "sleep", "0.2", "click", "1"},
                 server.display());
  ASSERT_EQ(r.status, 0) << r.err;
  pump_until([&] { return released; });
  macro_stop();
  IPOINT live = clicked;
  ASSERT_NE(live.x, -1);
  std::ifstream in(path);
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(recorded.find("APPLNWIN_EDITWIN"), std::string::npos) << recorded;

  // A fresh view: twice the scale.
  clicked = IPOINT{-1, -1};
  device->set_scale(RES, RES * 2, RES, 0, 0);
  align();
  run_x_tool({"xdotool", "mousemove", "5", "5"}, server.display());
  // Until the server has the pointer there and the program has taken what that sent.
  pump_until([&] {
    MSG m;
    return run_x_tool({"xdotool", "getmouselocation"}, server.display()).out.rfind("x:5 y:5 ", 0) == 0 &&
           !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  });
  macro_play_start(path.c_str(), 100);
  pump_until(played);
  EXPECT_EQ(clicked, live) << recorded;
  IPOINT screen;
  device->world_to_screen(screen, live.x, live.y);
  TOOL_RESULT where = run_x_tool({"xdotool", "getmouselocation"}, server.display());
  ASSERT_EQ(where.status, 0) << where.err;
  int x = -1, y = -1;
  std::sscanf(where.out.c_str(), "x:%d y:%d", &x, &y);
  EXPECT_EQ(x, screen.x) << where.out;
  EXPECT_EQ(y, screen.y) << where.out;
}

TEST_F(MACRO_X11_TEST, ScreenSaverIsOffWhilePlayingAndAsBeforeAfter)
{
  ASSERT_EQ(run_x_tool({"xset", "s", "300"}, server.display()).status, 0);
  EXPECT_EQ(screen_saver_timeout(), 300);
  {
    std::ofstream(path) << "APPLNWIN 00 TICK 1500 0000\n";
  }
  int during = -1;
  DWORD started = GetTickCount();
  macro_play_start(path.c_str(), 100);
  pump_until(played, [&] {
    if (during == -1 && GetTickCount() - started > 500) during = screen_saver_timeout();
  });
  EXPECT_EQ(during, 0);
  EXPECT_EQ(screen_saver_timeout(), 300);
}
}  // namespace
