// Forms on a real X server: a fixture with the program's frame, input sent
// from inside a form's own loop (a timer takes the steps in order, each once
// its condition holds, so nothing is typed before the window it is meant for
// has the focus), and the screen compared with a window's backing image.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/x11.h"
#include "platform/gdi/surface.h"
#include "platform/res/res.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"
#include "tests/support/x11_screen.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"

struct X11_STEP {
  std::function<bool()> ready;  // null: at once
  std::function<void()> act;
};

class X11_SCRIPT {
 public:
  // Starts taking `steps`; the form's loop runs them.
  static void start(const std::string& display, std::vector<X11_STEP> steps)
  {
    state().display = display;
    state().steps = std::move(steps);
    state().next = 0;
    state().timer = SetTimer(nullptr, 0, 20, tick);
  }
  // Steps taken so far; stop() ends the timer.
  static std::size_t taken() { return state().next; }
  static bool finished() { return state().next == state().steps.size(); }
  static void stop()
  {
    if (state().timer) KillTimer(nullptr, state().timer);
    state().timer = 0;
  }

  static void xdotool(std::vector<std::string> args)
  {
    args.insert(args.begin(), "xdotool");
    TOOL_RESULT r = run_x_tool(args, state().display);
    EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
  }
  // Gives the X focus to a top-level window and waits until the server has.
  static void focus(HWND top) { xdotool({"windowfocus", "--sync", std::to_string(x11_window_id(top))}); }
  // A click in the middle of a window (a control's, or a point of it).
  static void click(HWND window) { click_at(window, middle(window)); }
  static void click_at(HWND window, POINT client)
  {
    HWND top = window;
    while (GetParent(top) && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    MapWindowPoints(window, top, &client, 1);
    xdotool({"mousemove", "--window", std::to_string(x11_window_id(top)), std::to_string(client.x),
             std::to_string(client.y)});
    xdotool({"click", "1"});
  }
  static POINT middle(HWND window)
  {
    RECT r;
    GetClientRect(window, &r);
    return POINT{r.right / 2, r.bottom / 2};
  }

 private:
  struct STATE {
    std::string display;
    std::vector<X11_STEP> steps;
    std::size_t next = 0;
    UINT_PTR timer = 0;
    bool busy = false;
  };
  static STATE& state()
  {
    static STATE s;
    return s;
  }
  static void tick(HWND, UINT, UINT_PTR, DWORD)
  {
    STATE& s = state();
    // An alert opened by a step runs its own loop, which brings more ticks.
    if (s.busy) return;
    s.busy = true;
    // One step a tick, so that what it sent is taken before the next looks.
    if (s.next < s.steps.size() && (!s.steps[s.next].ready || s.steps[s.next].ready())) {
      X11_STEP& step = s.steps[s.next++];
      if (step.act) step.act();
    }
    if (s.next == s.steps.size()) stop();
    s.busy = false;
  }
};

extern const unsigned char talo_res_winframe[];
extern const std::size_t talo_res_winframe_size;

// The program's classes, controls and a shown frame on a private X server,
// with a test's own resources.
class X11_FORM_FIXTURE : public X11_DISPLAY_FIXTURE {
 protected:
  X11_FORM_FIXTURE(const unsigned char* resources, std::size_t size) : res(resources), res_size(size) {}
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    use_real_clock();
    // The framework's own set (the program's icons among them), which an
    // earlier test's clean-up in the same process may have taken away.
    register_resources(nullptr, talo_res_winframe, talo_res_winframe_size);
    register_resources(nullptr, res, res_size);
    ASSERT_NE(register_window_classes("TALO"), 0);
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    ASSERT_NE(frame.create(class_name_dclk(), "TALO for Windows", WS_OVERLAPPEDWINDOW, {40, 30, 740, 530}), nullptr);
    appln_data.frame_window = frame.hwnd;
    ShowWindow(frame.hwnd, SW_SHOW);
    ASSERT_TRUE(pump_messages_until([&] { return GetActiveWindow() == frame.hwnd; }));
  }
  void TearDown() override
  {
    X11_SCRIPT::stop();
    if (display_ready() || frame.hwnd) {
      frame.destroy();
      appln_data.frame_window = nullptr;
      appln_data.active_form = nullptr;
      done_controls();
      unregister_resources(nullptr);
      unregister_window_classes();
    }
    X11_DISPLAY_FIXTURE::TearDown();
  }
  static bool idle()
  {
    MSG m;
    return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  }
  // The form is active and the X server gives it the keys.
  static X11_STEP focus_form(HWND form)
  {
    return {[form] { return GetActiveWindow() == form && IsWindowVisible(form); }, [form] { X11_SCRIPT::focus(form); }};
  }
  static unsigned rgb_of(COLORREF c)
  {
    return static_cast<unsigned>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  }
  // A top-level window's backing image, 0x00RRGGBB a pixel.
  static std::vector<unsigned> backing_pixels(HWND window)
  {
    std::vector<unsigned> out;
    SURFACE* s = window_surface(window);
    if (!s) return out;
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) out.push_back(rgb_of(s->row(y)[x]));
    return out;
  }
  // Pixels where the screen differs from the backing image, once the server
  // shows it all or the wait ends; -1 when no screenshot of its size came.
  int screen_differs(HWND window) { return settle_screen(server.display(), window); }
  TESTWIN frame;

 private:
  const unsigned char* res;
  std::size_t res_size;
};
