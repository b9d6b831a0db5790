// Topmost windows on an X server with no window manager: the layer writes
// _NET_WM_STATE_ABOVE itself and keeps the window stacked above the others;
// an owned window names its owner in WM_TRANSIENT_FOR.
#include <gtest/gtest.h>
// after gtest: Xlib defines None
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/x11.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"

namespace {

class X11_TOPMOST_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    ASSERT_TRUE(open_other_client());
    ASSERT_NE(register_test_class("TOPTEST"), 0);
  }

  HWND make(const char* title, HWND owner = nullptr)
  {
    HWND h = CreateWindowEx(0, "TOPTEST", title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 300, 200, owner, nullptr,
                            nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    return h;
  }

  void settle()
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    MSG m;
    while (std::chrono::steady_clock::now() < end)
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
      else
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, 0);
    XSync(other, False);
  }
  // Pumps until the server shows `holds` (a loaded machine takes its time), or the wait ends.
  bool soon(const std::function<bool()>& holds)
  {
    return pump_messages_until([&] {
      XSync(other, False);
      return holds();
    });
  }
  bool has_above_state(HWND h) { return xprop(h, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos; }

  // True when `upper` is stacked above `lower` among the root's children.
  bool above(HWND upper, HWND lower)
  {
    Window root_back, parent, *children = nullptr;
    unsigned count = 0;
    int up = -1, low = -1;
    if (!XQueryTree(other, DefaultRootWindow(other), &root_back, &parent, &children, &count)) return false;
    for (unsigned i = 0; i < count; i++) {  // bottom first
      if (children[i] == x11_window_id(upper)) up = static_cast<int>(i);
      if (children[i] == x11_window_id(lower)) low = static_cast<int>(i);
    }
    if (children) XFree(children);
    return up >= 0 && low >= 0 && up > low;
  }

  std::string xprop(HWND h, const char* property)
  {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", x11_window_id(h));
    return run_x_tool({"xprop", "-id", id, property}, server.display()).out;
  }
};

TEST_F(X11_TOPMOST_TEST, TheLayerWritesAndKeepsAboveWithoutAWindowManager)
{
  HWND a = make("A");
  HWND b = make("B");
  ASSERT_TRUE(soon([&] { return above(b, a); }));
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(soon([&] { return has_above_state(a); })) << xprop(a, "_NET_WM_STATE");
  EXPECT_FALSE(has_above_state(b));
  EXPECT_TRUE(soon([&] { return above(a, b); }));
  SetActiveWindow(b);  // raises b, yet a stays on top
  settle();
  EXPECT_TRUE(above(a, b));
  HWND c = make("C");  // mapped later
  EXPECT_TRUE(soon([&] { return above(a, c); }));

  SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(soon([&] { return !has_above_state(a); })) << xprop(a, "_NET_WM_STATE");
  SetActiveWindow(b);
  EXPECT_TRUE(soon([&] { return above(b, a); }));
  DestroyWindow(a);
  DestroyWindow(b);
  DestroyWindow(c);
}

TEST_F(X11_TOPMOST_TEST, AnOwnedWindowNamesItsOwner)
{
  HWND owner = make("owner");
  HWND owned = make("owned", owner);
  auto names = [&](HWND h) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", x11_window_id(h));
    return xprop(owned, "WM_TRANSIENT_FOR").find(id) != std::string::npos;
  };
  EXPECT_TRUE(soon([&] { return names(owner); })) << xprop(owned, "WM_TRANSIENT_FOR");
  // A new owner, then none, as other programs see it.
  HWND second = make("second");
  ASSERT_TRUE(soon([&] { return above(second, owned); }));
  SetWindowLongPtr(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(second));
  // Without anything raised.
  EXPECT_TRUE(soon([&] { return above(owned, second); }));
  EXPECT_TRUE(soon([&] { return names(second); })) << xprop(owned, "WM_TRANSIENT_FOR");
  SetWindowLongPtr(owned, GWLP_HWNDPARENT, 0);
  EXPECT_TRUE(soon([&] { return xprop(owned, "WM_TRANSIENT_FOR").find("not found") != std::string::npos; }))
      << xprop(owned, "WM_TRANSIENT_FOR");
  DestroyWindow(second);
  DestroyWindow(owner);
}
}  // namespace
