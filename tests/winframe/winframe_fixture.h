// A fresh headless window manager with the program's classes registered, a
// frame window and windows that record the messages they get.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/ctrllib.h"
#include "winframe/cursors.h"
#include "winframe/hooks.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"
#include "winframe/winlist.h"

struct SEEN {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A window of the program's own classes that records every message.
class TESTWIN : public BASEWIN {
 public:
  TESTWIN() = default;
  ~TESTWIN() override { destroy(); }

  HWND create(const char* class_name, const char* title, DWORD style, RECT r, HWND parent = nullptr, int id = 0)
  {
    hwnd = CreateWindowEx(0, class_name, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    if (hwnd) SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
    return hwnd;
  }
  void destroy()
  {
    if (hwnd && IsWindow(hwnd)) {
      SetWindowLongPtr(hwnd, 0, 0);
      DestroyWindow(hwnd);
    }
    hwnd = nullptr;
  }

  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    seen.push_back({window, message, wParam, lParam});
    return default_proc(window, message, wParam, lParam);
  }

  int count(UINT message) const
  {
    int n = 0;
    for (const auto& s : seen)
      if (s.message == message) n++;
    return n;
  }

  std::vector<SEEN> seen;
};

class WINFRAME_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    char dir[] = "/tmp/talo-winframe-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtime = dir;
    set_runtime_dir_for_tests(runtime + "/");
    reset_window_manager();
    std::string why;
    ASSERT_TRUE(start_display(DISPLAY_KIND::headless, &why)) << why;
    set_test_clock(100000);
    reset_pump();
    ASSERT_NE(register_window_classes("TALO"), 0);
  }

  void TearDown() override
  {
    frame.destroy();
    unregister_window_classes();
    reset_window_manager();
    reset_gdi();
    stop_display();
    use_real_clock();
    reset_pump();
    set_tracker_ring(nullptr);
    std::string rm = runtime;
    if (!rm.empty()) std::system(("rm -rf '" + rm + "'").c_str());
  }

  static void reset_pump()
  {
    reset_pump_state();
    record_input_hook = nullptr;
    appln_data.frame_window = nullptr;
    appln_data.active_form = nullptr;
    appln_data.tooltip = nullptr;
  }

  // The frame: a shown top-level window of the double-click class, its client
  // area at `client` on the screen.
  void open_frame(RECT client = {100, 80, 740, 560})
  {
    ASSERT_NE(frame.create(class_name_dclk(), "TALO for Windows", WS_POPUP, client), nullptr);
    ShowWindow(frame.hwnd, SW_SHOW);
    appln_data.frame_window = frame.hwnd;
    drain_all();
    frame.seen.clear();
  }

  // The control library set up with the application font, then the frame.
  void open_frame_with_controls()
  {
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    open_frame();
  }

  // Takes and dispatches everything pending.
  static void drain_all()
  {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }

  // Keys for a modal form: queued now, taken by its loop.
  static void key(UINT vk)
  {
    headless_key(vk, true);
    headless_key(vk, false);
  }
  static void alt_key(UINT vk)
  {
    headless_key(VK_MENU, true);
    key(vk);
    headless_key(VK_MENU, false);
  }

  // The settings in a registry file of this test's own configuration folder.
  void open_test_registry()
  {
    setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
    config_open_registry(HKEY_CURRENT_USER, "Software\\TALO test");
  }
  static void close_test_registry()
  {
    config_set_backend(nullptr);
    unsetenv("XDG_CONFIG_HOME");
  }

  POINT frame_to_screen(POINT p)
  {
    ClientToScreen(frame.hwnd, &p);
    return p;
  }

  std::string runtime;
  TESTWIN frame;
};
