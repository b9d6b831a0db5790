// Under a running window manager: when it iconifies a window, the windows
// that window owns hide with it and come back when it is restored.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>

// after gtest: Xlib defines None
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/display/x11.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"

namespace {

using CLOCK = std::chrono::steady_clock;

// Runs openbox as a child process on the fixture's X server. Tests act through the window API and
// xdotool, then check the result over `other`, a second client connection, so they see the
// server's state and not just the program's.
class X11_ICONIFY_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    // Returning before the fork leaves wm at -1, so TearDown has no child to stop.
    if (!display_ready()) return;
    ASSERT_TRUE(open_other_client());
    wm = fork();
    if (wm == 0) {
      // Set in the child only: openbox looks for its settings and cache under the test's folder,
      // and the test process keeps its own environment.
      setenv("HOME", runtime.c_str(), 1);
      setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
      setenv("XDG_CACHE_HOME", runtime.c_str(), 1);
      setenv("DISPLAY", server.display().c_str(), 1);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, 2);
      // It runs the start-up command once it manages windows.
      const std::string ready = "touch " + runtime + "/wm-ready";
      execlp("openbox", "openbox", "--sm-disable", "--startup", ready.c_str(), static_cast<char*>(nullptr));
      // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied from
      // the parent; the parent then waits out its deadline and fails on the missing file.
      _exit(127);
    }
    ASSERT_GT(wm, 0);
    const auto until = CLOCK::now() + std::chrono::seconds(60);
    const std::string ready = runtime + "/wm-ready";
    while (!std::filesystem::exists(ready) && CLOCK::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(ready)) << "openbox did not start";
    ASSERT_NE(register_test_class("ICONTEST"), 0);
  }
  void TearDown() override
  {
    // The guard matters: kill with -1 would signal every process this user may signal. waitpid
    // then reaps the child before the base class tears down.
    if (wm > 0) {
      kill(wm, SIGTERM);
      waitpid(wm, nullptr, 0);
    }
    X11_DISPLAY_FIXTURE::TearDown();
  }

  // Mapped as the server sees it.
  bool viewable(HWND h)
  {
    XWindowAttributes a{};
    // IsViewable also requires every ancestor to be mapped, so a window inside an unmapped window
    // manager frame doesn't count.
    return XGetWindowAttributes(other, x11_window_id(h), &a) && a.map_state == IsViewable;
  }

  // The window manager's own stacking order, bottom first.
  bool stacked_above(HWND upper, HWND lower)
  {
    Atom list = XInternAtom(other, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int up = -1, low = -1;
    if (XGetWindowProperty(other, DefaultRootWindow(other), list, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
      // Xlib returns format 32 items as an array of long, whatever its width, so they can be read
      // as Window values.
      const Window* ids = reinterpret_cast<Window*>(data);
      for (unsigned long i = 0; i < count; i++) {
        if (ids[i] == x11_window_id(upper)) up = static_cast<int>(i);
        if (ids[i] == x11_window_id(lower)) low = static_cast<int>(i);
      }
    }
    if (data) XFree(data);
    // A window missing from the list keeps -1 and gives false. With the list {owned, owner}, owner
    // is at 1 and owned at 0, so owner is above.
    return up >= 0 && low >= 0 && up > low;
  }

  std::string id_of(HWND h) { return std::to_string(x11_window_id(h)); }

  pid_t wm = -1;
};

TEST_F(X11_ICONIFY_TEST, OwnedWindowsHideWhileTheWindowManagerIconifiesTheirOwner)
{
  HWND owner = CreateWindowEx(0, "ICONTEST", "owner", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  HWND owned = CreateWindowEx(0, "ICONTEST", "owned", WS_POPUP | WS_CAPTION | WS_SYSMENU, 150, 150, 200, 120, owner,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(owned, nullptr);
  ShowWindow(owner, SW_SHOW);
  ShowWindow(owned, SW_SHOW);
  // Both must be on screen first, or the check for a hidden owned window could pass before it was
  // ever mapped.
  ASSERT_TRUE(pump_messages_until([&] { return viewable(owner) && viewable(owned); }));

  TOOL_RESULT r = run_x_tool({"xdotool", "windowminimize", id_of(owner)}, server.display());
  ASSERT_EQ(r.status, 0) << r.err;
  // Checks the program's own view (IsIconic, IsWindowVisible) and the server's (viewable), pumping
  // messages until they agree.
  EXPECT_TRUE(pump_messages_until([&] { return IsIconic(owner) && !IsWindowVisible(owned) && !viewable(owned); }));
  // A minimized window still counts as visible; only the owned one loses that state.
  EXPECT_TRUE(IsWindowVisible(owner));

  r = run_x_tool({"xdotool", "windowactivate", id_of(owner)}, server.display());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(pump_messages_until([&] { return !IsIconic(owner) && IsWindowVisible(owned) && viewable(owned); }));
  DestroyWindow(owner);
}

}  // namespace

namespace {
TEST_F(X11_ICONIFY_TEST, AWindowGivenANewOwnerStacksAboveItUnderTheWindowManager)
{
  HWND owned = CreateWindowEx(0, "ICONTEST", "owned", WS_POPUP | WS_CAPTION | WS_SYSMENU, 150, 150, 200, 120, nullptr,
                              nullptr, nullptr, nullptr);
  ShowWindow(owned, SW_SHOW);
  HWND owner = CreateWindowEx(0, "ICONTEST", "owner", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ShowWindow(owner, SW_SHOW);
  // Starts from the opposite order, so the later check can't pass merely because owned was already
  // on top.
  ASSERT_TRUE(pump_messages_until([&] { return viewable(owner) && viewable(owned) && stacked_above(owner, owned); }));
  SetWindowLongPtr(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  EXPECT_TRUE(pump_messages_until([&] { return stacked_above(owned, owner); }));
  DestroyWindow(owner);
}
}  // namespace
