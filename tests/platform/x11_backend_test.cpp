// The X11 backend below the window manager: key translation, the pointer, and
// the end of the program when the X connection goes.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/backend.h"
#include "platform/display/x11.h"
#include "platform/display/x11_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"
#include "tests/support/xvfb.h"

namespace {

// Checks a table of key symbols against their virtual keys, then works a live Xvfb server through
// a fixture and asks xdotool, a separate client, where the pointer really is. The fixture's window
// is viewable and the queue drained before a test body moves or fences the pointer. The
// backend-choice test starts and stops displays itself, so it resets the window manager first. The
// server-loss tests end in a child process whose exit code names the step reached: 3 and 4 for a
// failed start, 5 for a loss that went unnoticed, 42 for the handler, 1 for the ending without
// one.
TEST(X11_KEYS, KeySymbolsBecomeVirtualKeys)
{
  struct CASE {
    const char* what;
    unsigned long base;
    // What the same key gives with the modifiers in effect. On the keypad this decides the result:
    // XK_KP_End with XK_KP_1 must give 0x61, XK_KP_End twice must give 0x23.
    unsigned long shifted;
    // Zero is the expected answer for a symbol that has no virtual key.
    UINT vk;
    // Tells apart keys that share a virtual key: both Return keys give 0x0D and both Ctrl keys
    // 0x11, and just the keypad Enter and the right Ctrl are extended.
    bool extended;
  };
  const CASE cases[] = {
      {"lower-case letter", XK_a, XK_a, 'A', false},
      {"shifted letter", XK_a, XK_A, 'A', false},
      {"shifted digit keeps its digit", XK_1, XK_exclam, '1', false},
      {"function key", XK_F5, XK_F5, 0x74, false},
      {"F12", XK_F12, XK_F12, 0x7B, false},
      {"grey arrow is extended", XK_Right, XK_Right, 0x27, true},
      {"grey Delete is extended", XK_Delete, XK_Delete, 0x2E, true},
      {"right Ctrl is extended", XK_Control_R, XK_Control_R, 0x11, true},
      {"left Ctrl", XK_Control_L, XK_Control_L, 0x11, false},
      {"Alt is VK_MENU", XK_Alt_L, XK_Alt_L, 0x12, false},
      {"either Shift", XK_Shift_R, XK_Shift_R, 0x10, false},
      {"Escape", XK_Escape, XK_Escape, 0x1B, false},
      {"Return", XK_Return, XK_Return, 0x0D, false},
      {"keypad Enter is extended Return", XK_KP_Enter, XK_KP_Enter, 0x0D, true},
      {"keypad digit with Num Lock", XK_KP_End, XK_KP_1, 0x61, false},
      {"keypad End without Num Lock", XK_KP_End, XK_KP_End, 0x23, false},
      {"keypad divide", XK_KP_Divide, XK_KP_Divide, 0x6F, true},
      {"punctuation", XK_comma, XK_less, 0xBC, false},
      {"space", XK_space, XK_space, 0x20, false},
      {"tab with shift", XK_Tab, XK_ISO_Left_Tab, 0x09, false},
      {"a key without meaning", XK_Hyper_L, XK_Hyper_L, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    X11_KEY k = x11_key_from_keysym(c.base, c.shifted);
    EXPECT_EQ(k.vk, c.vk);
    EXPECT_EQ(k.extended, c.extended);
  }
}

class X11_BACKEND_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    // The base SetUp can come back without a display, and its return does not end this function.
    if (!display_ready()) return;
    ASSERT_STREQ(display().name(), "x11");
    ASSERT_NE(register_test_class("PLAINTOP"), 0);
    window = CreateWindowEx(0, "PLAINTOP", "plain", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    // Showing the window merely asks the server to map it, so the server itself is polled until it
    // reports the window viewable.
    ASSERT_TRUE(pump_messages_until([&] { return window_viewable(server.display(), x11_window_id(window)); }));
    settle();
  }

  void TearDown() override
  {
    // Frees the fence while the display still stands, even when an assertion left the clipping
    // test halfway.
    ClipCursor(nullptr);
    X11_DISPLAY_FIXTURE::TearDown();
  }

  // Until nothing more is queued.
  void settle()
  {
    pump_messages_until([] {
      MSG m;
      // Peeks without removing, so the message is left for the pump to dispatch.
      return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    });
  }

  POINT pointer()
  {
    std::string out = run_x_tool({"xdotool", "getmouselocation"}, server.display()).out;
    // Stays at -1,-1 when the tool's output does not parse, which none of the tests expects.
    POINT p{-1, -1};
    std::sscanf(out.c_str(), "x:%d y:%d", &p.x, &p.y);
    return p;
  }

  HWND window = nullptr;
};

TEST_F(X11_BACKEND_TEST, DeviceCapsAndMetricsReportTheXScreen)
{
  // The test server's screen is 1024 x 768, not the size assumed without a display.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(X11_BACKEND_TEST, SetCursorPosWarpsTheServersPointer)
{
  // Nothing is pumped before the pointer is read back: the warp must reach the server without
  // waiting for a later message loop.
  ASSERT_TRUE(SetCursorPos(250, 180));
  POINT p = pointer();
  EXPECT_EQ(p.x, 250);
  EXPECT_EQ(p.y, 180);
}

TEST_F(X11_BACKEND_TEST, ClipCursorKeepsThePointerInsideUntilFreed)
{
  // Right and bottom are exclusive: the pointer may be at x 120 to 219 and y 110 to 159. The
  // target 5,5 lies outside on both axes.
  RECT fence{120, 110, 220, 160};
  ASSERT_TRUE(ClipCursor(&fence));
  settle();
  ASSERT_EQ(run_x_tool({"xdotool", "mousemove", "5", "5"}, server.display()).status, 0);
  POINT p = pointer();
  EXPECT_GE(p.x, 120);
  EXPECT_LT(p.x, 220);
  EXPECT_GE(p.y, 110);
  EXPECT_LT(p.y, 160);

  ClipCursor(nullptr);
  settle();
  // The server may take the release after the tool's move: moved again until it lands.
  EXPECT_TRUE(pump_messages_until([&] {
    p = pointer();
    // A successful move makes the right side false, so the wait goes on and the position is read
    // again. A failing tool ends the wait, and the two checks below then report the position.
    return (p.x == 5 && p.y == 5) || run_x_tool({"xdotool", "mousemove", "5", "5"}, server.display()).status != 0;
  }));
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
}

TEST_F(X11_BACKEND_TEST, HiddenAndImageCursorsAreAccepted)
{
  // X gives no way to read a window's cursor back: these must simply not
  // upset the server.
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  ShowCursor(FALSE);
  ShowCursor(TRUE);
  BYTE and_plane[32 * 4];
  BYTE xor_plane[32 * 4];
  // One bit a pixel makes 4 bytes a row. Bytes 0 to 3 of a row pair AND/XOR as FF/00, FF/AA, 00/00
  // and 00/AA, so all four mixes of screen, inverted, black and white pixels occur.
  for (int i = 0; i < 32 * 4; i++) {
    and_plane[i] = (i % 4 < 2) ? 0xFF : 0x00;
    xor_plane[i] = static_cast<BYTE>(i & 1 ? 0xAA : 0x00);
  }
  HCURSOR image = CreateCursor(nullptr, 3, 4, 32, 32, and_plane, xor_plane);
  ASSERT_NE(image, nullptr);
  SetCursor(image);
  settle();
  EXPECT_EQ(run_x_tool({"xdotool", "getmouselocation"}, server.display()).status, 0);
  // The stock cursor takes over first, so the image is no longer the current cursor when it is
  // destroyed.
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  DestroyCursor(image);
}

TEST(DISPLAY_CHOICE, DisplayVariableAndSettingChooseTheBackend)
{
  XVFB server;
  TALO_START_XVFB(server);
  struct CASE {
    const char* name;
    const char* display;  // DISPLAY, or null for unset
    const char* forced;   // TALO_DISPLAY, or null for unset
    bool starts;
    const char* backend;
  };
  // The rows hold pointers into this string, so it has to outlive them.
  std::string live = server.display();
  const CASE cases[] = {
      {"no display", nullptr, nullptr, true, "headless"},
      {"display set", live.c_str(), nullptr, true, "x11"},
      {"display set, headless forced", live.c_str(), "headless", true, "headless"},
      {"no display, x11 forced", nullptr, "x11", false, nullptr},
      {"unreachable display falls back", ":9999", nullptr, true, "headless"},
  };
  for (const CASE& c : cases) {
    // The previous row's windows and display go before the environment changes, so that the
    // automatic choice is made afresh.
    reset_window_manager();
    stop_display();
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    if (c.forced)
      setenv("TALO_DISPLAY", c.forced, 1);
    else
      unsetenv("TALO_DISPLAY");
    std::string why;
    bool started = start_display(DISPLAY_KIND::automatic, &why);
    EXPECT_EQ(started, c.starts) << c.name;
    if (started && c.backend) {
      EXPECT_STREQ(display().name(), c.backend) << c.name;
    }
    // A forced backend that cannot start must fail with a reason, while an unreachable DISPLAY
    // without force falls back to headless.
    if (!started) {
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
  reset_window_manager();
  stop_display();
  // The environment belongs to the whole process and would reach later tests.
  unsetenv("DISPLAY");
  unsetenv("TALO_DISPLAY");
}

void lose_the_server()
{
  XVFB own;
  if (!own.start()) _exit(3);
  setenv("DISPLAY", own.display().c_str(), 1);
  if (!start_display(DISPLAY_KIND::x11)) _exit(4);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PLAINTOP";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "PLAINTOP", "plain", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(w, SW_SHOW);
  own.stop();
  MSG m;
  // At most 200 waits of 20 ms, about four seconds, for the loss to be noticed.
  for (int i = 0; i < 200; i++) {
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  _exit(5);  // the loss went unnoticed
}

void exit_42() { _exit(42); }

// The program under test gets its own server, which the test then stops.
class X11_LOSS_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Tried in the parent first, so that a server that cannot start shows up here and not as exit
    // code 3 of the child.
    XVFB probe;
    TALO_START_XVFB(probe);
    // The child runs the test binary anew instead of going on from a fork, so it inherits no X
    // connection or thread state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(X11_LOSS_TEST, LosingTheServerRunsTheInstalledHandler)
{
  EXPECT_EXIT(
      {
        set_display_lost_handler(exit_42);
        lose_the_server();
      },
      ::testing::ExitedWithCode(42), "");
}

TEST_F(X11_LOSS_TEST, LosingTheServerEndsTheProgramWithAnError)
{
  EXPECT_EXIT(
      {
        set_display_lost_handler(nullptr);
        lose_the_server();
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
