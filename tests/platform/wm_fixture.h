// A fresh window manager on the headless display and the test clock for each
// test, and a window class whose procedure logs what it receives.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"

struct LOGGED {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages that every window gets and few tests care about.
inline bool noise(UINT m)
{
  return m == WM_NCHITTEST || m == WM_SETCURSOR || m == WM_GETMINMAXINFO || m == WM_NCCALCSIZE || m == WM_NCACTIVATE ||
         m == WM_GETTEXT || m == WM_GETTEXTLENGTH || m == WM_MOUSEACTIVATE;
}

inline std::vector<LOGGED>& message_log()
{
  static std::vector<LOGGED> log;
  return log;
}

// Per-window answers for a message, before the default.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& message_override()
{
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> f;
  return f;
}

inline LRESULT logging_proc(HWND hwnd, UINT m, WPARAM w, LPARAM l)
{
  message_log().push_back(LOGGED{hwnd, m, w, l});
  LRESULT r = 0;
  if (message_override() && message_override()(hwnd, m, w, l, &r)) return r;
  return DefWindowProc(hwnd, m, w, l);
}

class WM_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Window registry and atoms of this process only: tests running side by
    // side must not find each other's windows.
    char dir[] = "/tmp/talo-wm-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtime = dir;
    set_runtime_dir_for_tests(runtime + "/");
    start_display(DISPLAY_KIND::headless);
    reset_window_manager();
    set_test_clock(100000);
    message_log().clear();
    message_override() = nullptr;
    register_class("PLAIN", 0);
    register_class("DBL", CS_DBLCLKS);
    register_class("OWN", CS_OWNDC);
    register_class("REDRAW", CS_HREDRAW | CS_VREDRAW);
  }
  void TearDown() override
  {
    message_override() = nullptr;
    reset_window_manager();
    reset_gdi();
    use_real_clock();
    set_runtime_dir_for_tests("");
    std::error_code ignored;
    if (!runtime.empty()) std::filesystem::remove_all(runtime, ignored);
  }
  std::string runtime;
  static void register_class(const char* name, UINT style, int extra = 4)
  {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = logging_proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(&wc), 0) << name;
  }
  static HWND top(const char* cls = "PLAIN", int x = 100, int y = 100, int w = 300, int h = 200,
                  DWORD style = WS_POPUP | WS_VISIBLE)
  {
    return CreateWindowEx(0, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  static HWND child(HWND parent, int id, int x, int y, int w, int h, const char* cls = "PLAIN",
                    DWORD style = WS_CHILD | WS_VISIBLE)
  {
    return CreateWindowEx(0, cls, "", style, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  }
  // Every message in the queue, dispatched; what arrived is in the log.
  static void pump()
  {
    MSG m;
    for (int guard = 0; guard < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // The logged messages of one window, without the noise.
  static std::vector<UINT> messages_of(HWND hwnd)
  {
    std::vector<UINT> out;
    for (const LOGGED& l : message_log())
      if (l.hwnd == hwnd && !noise(l.message)) out.push_back(l.message);
    return out;
  }
  static std::vector<LOGGED> logged(UINT message)
  {
    std::vector<LOGGED> out;
    for (const LOGGED& l : message_log())
      if (l.message == message) out.push_back(l);
    return out;
  }
  // The notification codes `parent` got by WM_COMMAND from its control `id`, in order.
  static std::vector<int> notices_from(HWND parent, int id)
  {
    std::vector<int> out;
    for (const LOGGED& l : logged(WM_COMMAND))
      if (l.hwnd == parent && LOWORD(l.wParam) == id) out.push_back(HIWORD(l.wParam));
    return out;
  }
  // Each character as the keyboard makes it (a letter or digit on its own key,
  // anything else on VK_OEM_1), pressed `delay` ms from now and the next ones
  // `then` ms after each other; queued, not yet dispatched.
  static void queue_typing(const std::string& s, DWORD delay = 0, DWORD then = 0)
  {
    for (char c : s) {
      RAW_EVENT k;
      k.kind = RAW_KIND::key;
      k.down = true;
      k.vk = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<UINT>(std::toupper(c)) : VK_OEM_1;
      k.ch = static_cast<unsigned char>(c);
      headless_queue_input(k, delay);
      k.down = false;
      k.ch = 0;
      headless_queue_input(k, 0);
      delay = then;
    }
  }
  // A key pressed and let go, with `modifier` held round it when one is given;
  // queued, not yet dispatched.
  static void press_key(UINT vk, UINT modifier = 0)
  {
    if (modifier) headless_key(modifier, true);
    headless_key(vk, true);
    headless_key(vk, false);
    if (modifier) headless_key(modifier, false);
  }
  // The same, and everything it makes dispatched.
  static void tap(UINT vk, UINT modifier = 0)
  {
    press_key(vk, modifier);
    pump();
  }
  // A window's pixel (in its client coordinates) as its surface holds it.
  static COLORREF pixel(HWND h, int x, int y)
  {
    SURFACE* s = window_surface(h);
    POINT o = window_surface_origin(h);
    return s->row(o.y + y)[o.x + x] & 0xFFFFFF;
  }
};
