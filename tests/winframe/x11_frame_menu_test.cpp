// The frame's system menu on a real X server: Alt+Space, then S, saves the
// frame's position under "AppWindowPosn".
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "platform/display/x11.h"
#include "platform/kernel/registry.h"
#include "tests/support/x11_display.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"

namespace {

// Sends Alt+Space and S to a shown frame with xdotool and checks that a position value turns up in
// the configuration. SetUp opens the configuration, registers the window classes, then creates and
// shows the frame; TearDown undoes this in reverse. Each wait pumps messages, because the frame
// takes the focus and the keys only while its messages run.
class X11_FRAME_MENU_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    // A skip or return in the base SetUp ends only that call, so this one has to leave by itself
    // when there is no display.
    if (!display_ready()) return;
    use_real_clock();
    setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
    ASSERT_TRUE(config_open_registry(HKEY_CURRENT_USER, "Software\\Zandrel Electronics\\TALO\\4.xx"));
    ASSERT_NE(register_window_classes("TALO"), 0);
    frame = std::make_unique<APPLNWIN>("TALO for Windows", 0, DT_RIGHT, 1000);
    ASSERT_NE(frame->hwnd, nullptr);
    ShowWindow(frame->hwnd, SW_SHOW);
    UpdateWindow(frame->hwnd);
    ASSERT_TRUE(pump_messages_until([&] { return GetActiveWindow() == frame->hwnd; }));
  }
  void TearDown() override
  {
    frame.reset();
    appln_data.frame_window = nullptr;
    unregister_window_classes();
    config_set_backend(nullptr);
    unsetenv("XDG_CONFIG_HOME");
    X11_DISPLAY_FIXTURE::TearDown();
  }

  std::unique_ptr<APPLNWIN> frame;
};

TEST_F(X11_FRAME_MENU_TEST, AltSpaceThenSSavesTheWindowPosition)
{
  const std::string id = std::to_string(x11_window_id(frame->hwnd));
  ASSERT_EQ(run_x_tool({"xdotool", "windowfocus", "--sync", id}, server.display()).status, 0);
  ASSERT_TRUE(pump_messages_until([&] { return GetFocus() == frame->hwnd; }));
  // The size is -1 before the keys go out, so the 16 awaited below was written after this point.
  EXPECT_EQ(config_value_size("Window Positions", "AppWindowPosn"), -1);
  ASSERT_EQ(run_x_tool({"xdotool", "key", "alt+space", "s"}, server.display()).status, 0);
  EXPECT_TRUE(pump_messages_until([] { return config_value_size("Window Positions", "AppWindowPosn") == 16; }));
}
}  // namespace
