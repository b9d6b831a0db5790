/*
 * Gives each test a fresh window manager, display and message pump, then opens the frame and its
 * drawing child and removes them again afterwards. SetUp needs the display started and the classes
 * registered before open_windows runs. Redraw requests reach log_redraw and are noted in the
 * global paint_log, while the frame notes its own messages, so tests can check calls as well as
 * pixels.
 */
#pragma once
// A headless frame window with an SGDVC child, and pixel access to the child.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "graphics/sgdvc.h"
#include "graphics/tracker.h"
#include "platform/display/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/cursors.h"
#include "winframe/hooks.h"
#include "winframe/messages.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"

// The frame; it notes the prompts and cursor messages its drawing windows send.
class PLAINFRAME : public BASEWIN {
 public:
  // Notes the message and still hands it to default_proc, so watching does not change how it is
  // handled.
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == MSG_SHOW_PROMPT) prompt_for = reinterpret_cast<HWND>(wParam);
    if (message == WM_SETCURSOR) cursor_messages++;
    return default_proc(window, message, wParam, lParam);
  }
  HWND prompt_for = nullptr;
  int cursor_messages = 0;
};

// Paints the world box it is asked for and counts the calls.
struct PAINTLOG {
  int calls = 0;
  IBOX last;
};
// One object for the whole program, so it outlives a test; open_windows clears it.
inline PAINTLOG paint_log;

inline void log_redraw(SGDVC&, const IBOX& world)
{
  paint_log.calls++;
  paint_log.last = world;
}

class WINDOW_TEST : public ::testing::Test {
 protected:
  static constexpr int32_t RES = 2540000;

  void SetUp() override
  {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/talo-sgdvc-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtime = dir;
    set_runtime_dir_for_tests(runtime + "/");
    reset_window_manager();
    std::string why;
    ASSERT_TRUE(start_display(display_kind(), &why)) << why;
    ASSERT_NE(register_window_classes("TALO"), 0);
    reset_pump();
    open_windows();
  }

  void TearDown() override
  {
    // The child device goes before its parent frame. If SetUp stopped early this is still null,
    // and deleting null does nothing.
    delete device;
    device = nullptr;
    if (frame.hwnd && IsWindow(frame.hwnd)) {
      // Slot 0 holds the pointer stored by open_windows. It is cleared first so that messages sent
      // during DestroyWindow find no frame object there.
      SetWindowLongPtr(frame.hwnd, 0, 0);
      DestroyWindow(frame.hwnd);
    }
    frame.hwnd = nullptr;
    appln_data.frame_window = nullptr;
    unregister_window_classes();
    reset_window_manager();
    reset_gdi();
    stop_display();
    reset_pump();
    set_tracker_ring(nullptr);
    if (!runtime.empty()) std::system(("rm -rf '" + runtime + "'").c_str());
  }

  virtual DISPLAY_KIND display_kind() { return DISPLAY_KIND::headless; }

  static void reset_pump()
  {
    reset_pump_state();
    cross_count = 0;
    cross_pos = {};
  }

  // A 400 by 300 frame whose client holds the device at (20, 10), 300 by 200.
  void open_windows()
  {
    frame.hwnd = CreateWindowEx(0, class_name_dclk(), "TALO for Windows", WS_POPUP, 50, 40, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(frame.hwnd, nullptr);
    // The cast to BASEWIN* comes before the conversion to an integer, so the slot holds the
    // address of the base part.
    SetWindowLongPtr(frame.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&frame)));
    appln_data.frame_window = frame.hwnd;
    ShowWindow(frame.hwnd, SW_SHOW);
    // The box includes its far edges: 20 to 319 is 300 wide and 10 to 209 is 200 high.
    device = SGDVC::create_window(frame.hwnd, 0x501, IBOX::raw(20, 10, 319, 209), 0, RES);
    ASSERT_NE(device->hwnd, nullptr);
    device->redraw_hook = &log_redraw;
    ShowWindow(device->hwnd, SW_SHOW);
    device->set_scale(RES, RES, RES, 0, 0);
    drain();
    // Showing the windows may already have caused paints; clearing the log after the drain lets
    // tests count from zero.
    paint_log = {};
  }

  static void drain()
  {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }

  // One pixel of the device's client area.
  COLORREF pixel(int x, int y) const
  {
    SURFACE* s = window_surface(device->hwnd);
    POINT o = window_surface_origin(device->hwnd);
    // x and y are client coordinates, moved by the window's origin within its surface; callers
    // keep them inside the client area.
    return s->row(o.y + y)[o.x + x];
  }

  std::vector<COLORREF> client_pixels() const
  {
    // Row by row, so pixel (x, y) is at index y * 300 + x.
    std::vector<COLORREF> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) out.push_back(pixel(x, y));
    return out;
  }

  std::string runtime;
  PLAINFRAME frame;
  SGDVC* device = nullptr;
};
