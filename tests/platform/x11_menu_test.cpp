// Menus on a real X server: xdotool opens a window's menu by clicking the bar
// and the item, and by Alt+F, Down and Return; the item's WM_COMMAND arrives
// each time, the popup is an unmanaged window the screen shows, and nothing
// is left grabbed afterwards.
#include <gtest/gtest.h>
// after gtest: Xlib defines None
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/x11.h"
#include "platform/gdi/gdi.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"

namespace {

std::vector<UINT> commands;
// Run once each while the menu loop waits with a popup open.
std::vector<std::function<void(HWND popup)>> idle_steps;

LRESULT frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_COMMAND) commands.push_back(LOWORD(wp));
  if (msg == WM_ENTERIDLE && wp == MSGF_MENU && lp && !idle_steps.empty()) {
    auto step = idle_steps.front();
    idle_steps.erase(idle_steps.begin());
    step(reinterpret_cast<HWND>(lp));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

class X11_MENU_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    commands.clear();
    idle_steps.clear();
    ASSERT_TRUE(open_other_client());
    ASSERT_NE(register_test_class("MENUFRAME", frame_proc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 0);
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, "&New");
    AppendMenu(file, MF_STRING, 2, "&Open...\tCtrl+O");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 15, "E&xit");
    bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_STRING, 112, "&Help");
    frame = CreateWindowEx(0, "MENUFRAME", "menu frame", WS_OVERLAPPEDWINDOW, 40, 30, 400, 300, nullptr, bar, nullptr,
                           nullptr);
    ASSERT_NE(frame, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    id = x11_window_id(frame);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(pump_messages_until([&] { return viewable(id); }));
  }

  void TearDown() override
  {
    idle_steps.clear();
    if (frame && IsWindow(frame)) DestroyWindow(frame);
    if (bar) DestroyMenu(bar);
    X11_DISPLAY_FIXTURE::TearDown();
  }

  bool viewable(unsigned long window)
  {
    XWindowAttributes a{};
    return XGetWindowAttributes(other, window, &a) && a.map_state == IsViewable;
  }

  void xdotool(const std::vector<std::string>& args)
  {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    TOOL_RESULT r = run_x_tool(argv, server.display());
    EXPECT_EQ(r.status, 0) << argv[1] << ": " << r.err;
  }

  // Moves the pointer to a point on the screen and clicks there.
  void click_at(POINT p)
  {
    xdotool({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)});
    xdotool({"click", "1"});
  }

  POINT bar_item(int i)
  {
    RECT wr;
    GetWindowRect(frame, &wr);
    RECT r = menu_bar_layout(frame)[static_cast<std::size_t>(i)];
    return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
  }

  static POINT item_of(HWND popup, int i)
  {
    RECT wr;
    GetWindowRect(popup, &wr);
    RECT r = menu_popup_layout(popup)[static_cast<std::size_t>(i)];
    return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
  }

  // The popup as the screen shows it: an unmanaged window holding the menu's
  // face and ink colours.
  void expect_popup_on_screen(HWND popup)
  {
    unsigned long pid = x11_window_id(popup);
    ASSERT_NE(pid, 0u);
    auto rgb = [](COLORREF c) { return (unsigned(GetRValue(c)) << 16) | (unsigned(GetGValue(c)) << 8) | GetBValue(c); };
    XWindowAttributes a{};
    bool face = false, ink = false;
    // Inside the menu's loop, nothing to pump: the popup is drawn, and the server shows it
    // a while later on a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      ASSERT_TRUE(XGetWindowAttributes(other, pid, &a));
      RGB_IMAGE shot;
      if (a.map_state != IsViewable || !screenshot_window(server.display(), pid, shot)) continue;
      face = ink = false;
      for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
          unsigned p = shot.pixel(x, y);
          face = face || p == rgb(GetSysColor(COLOR_MENU));
          ink = ink || p == rgb(GetSysColor(COLOR_MENUTEXT));
        }
    } while (!(face && ink) && std::chrono::steady_clock::now() < until);
    EXPECT_TRUE(a.override_redirect);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_TRUE(face);
    EXPECT_TRUE(ink);
    // While the menu is open the program holds the pointer and the keyboard.
    Window root = DefaultRootWindow(other);
    EXPECT_EQ(XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              AlreadyGrabbed);
    EXPECT_EQ(XGrabKeyboard(other, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), AlreadyGrabbed);
    shown = true;
  }

  // Nothing grabbed: another client can grab the pointer and keyboard.
  void expect_no_grab()
  {
    Window root = DefaultRootWindow(other);
    EXPECT_EQ(XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    EXPECT_EQ(XGrabKeyboard(other, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabPointer(other, CurrentTime);
    XUngrabKeyboard(other, CurrentTime);
    XFlush(other);
  }

  HMENU bar = nullptr;
  HWND frame = nullptr;
  unsigned long id = 0;
  bool shown = false;
};

TEST_F(X11_MENU_TEST, ClickingTheBarAndTheItemSendsItsCommand)
{
  idle_steps = {[this](HWND popup) {
    expect_popup_on_screen(popup);
    click_at(item_of(popup, 1));
  }};
  click_at(bar_item(0));
  ASSERT_TRUE(pump_messages_until([] { return !commands.empty(); }));
  EXPECT_EQ(commands, std::vector<UINT>{2});
  EXPECT_TRUE(shown);
  EXPECT_EQ(FindWindow(MENU_POPUP_CLASS, nullptr), nullptr);
  expect_no_grab();
}

TEST_F(X11_MENU_TEST, AltFDownReturnSendsTheSecondItem)
{
  idle_steps = {[this](HWND popup) {
    expect_popup_on_screen(popup);
    xdotool({"key", "Down", "Return"});
  }};
  xdotool({"windowfocus", "--sync", std::to_string(id)});
  ASSERT_TRUE(pump_messages_until([&] { return GetFocus() == frame; }));
  xdotool({"key", "alt+f"});
  ASSERT_TRUE(pump_messages_until([] { return !commands.empty(); }));
  EXPECT_EQ(commands, std::vector<UINT>{2});
  EXPECT_TRUE(shown);
  expect_no_grab();
}
}  // namespace
