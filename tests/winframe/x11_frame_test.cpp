// The frame window on a real X server: what other programs and the user see of
// it, and how X input reaches the program's messages and pump variables.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/x11.h"
#include "platform/gdi/gdi.h"
#include "tests/support/x11_display.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/winframe_fixture.h"

namespace {

class FRAMEWIN : public TESTWIN {
 public:
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_GETMINMAXINFO) {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {512, 384};
      return 0;
    }
    if (message == WM_KEYDOWN && LOWORD(wParam) == 'A') key_seen_shift = shift_state;
    return TESTWIN::window_proc(window, message, wParam, lParam);
  }
  WORD key_seen_shift = 0;
};

class X11_FRAME_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    use_real_clock();
    ASSERT_NE(register_window_classes("TALO"), 0);
    ASSERT_NE(frame.create(class_name_dclk(), "TALO for Windows", WS_OVERLAPPEDWINDOW, {40, 30, 740, 530}), nullptr);
    appln_data.frame_window = frame.hwnd;
    ShowWindow(frame.hwnd, SW_SHOW);
    UpdateWindow(frame.hwnd);
    id = x11_window_id(frame.hwnd);
    ASSERT_NE(id, 0u);
    // Clicks and the focus need the window on the screen, which a loaded machine may map late.
    ASSERT_TRUE(pump_until([&](UINT) { return window_viewable(server.display(), id); }, 30000))
        << "the frame is not on the screen";
  }

  void TearDown() override
  {
    frame.destroy();
    appln_data.frame_window = nullptr;
    unregister_window_classes();
    X11_DISPLAY_FIXTURE::TearDown();
  }

  // Pumps (dispatching) on the real clock until `until` holds of the message taken (0 when
  // a wait ended without one) or the time is up.
  template <typename F>
  bool pump_until(F until, DWORD ms = 60000)
  {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      UINT m = pump_message(PUMP_WAIT | PUMP_DISPATCH | PUMP_TRACKERS, 50);
      if (until(m)) return true;
    }
    return false;
  }

  std::string hex_id() const
  {
    char s[32];
    std::snprintf(s, sizeof s, "0x%lx", id);
    return s;
  }

  std::string xprop(const char* property)
  {
    return run_x_tool({"xprop", "-id", hex_id(), property}, server.display()).out;
  }

  void xdotool(const std::vector<std::string>& args)
  {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(run_x_tool(argv, server.display()).status, 0) << argv[1];
  }

  FRAMEWIN frame;
  unsigned long id = 0;
};

TEST_F(X11_FRAME_TEST, OtherProgramsFindTheFrameByItsClassAndTitle)
{
  EXPECT_NE(xprop("WM_CLASS").find("\"QX_TALO_DClkNoDC\", \"QX_TALO_DClkNoDC\""), std::string::npos)
      << xprop("WM_CLASS");
  EXPECT_NE(xprop("WM_NAME").find("\"TALO for Windows\""), std::string::npos) << xprop("WM_NAME");
  TOOL_RESULT found = run_x_tool({"xdotool", "search", "--class", "QX_TALO_DClkNoDC"}, server.display());
  EXPECT_NE(found.out.find(std::to_string(id)), std::string::npos) << found.out;

  frame.set_text("Design %d", 2);
  EXPECT_TRUE(pump_until([&](UINT) { return xprop("WM_NAME").find("\"Design 2\"") != std::string::npos; }))
      << xprop("WM_NAME");
}

TEST_F(X11_FRAME_TEST, KeysArriveAsVirtualKeysWithScanCodeAndCharacter)
{
  xdotool({"windowfocus", "--sync", std::to_string(id)});
  ASSERT_TRUE(pump_until([&](UINT) { return GetFocus() == frame.hwnd; }));
  frame.seen.clear();
  // One step at a time, so that Shift is still down when the A is taken.
  xdotool({"keydown", "shift"});
  ASSERT_TRUE(pump_until([&](UINT m) { return m == WM_KEYDOWN; }));
  // The modifiers are sampled before each message is taken: the next take shows Shift.
  EXPECT_TRUE(pump_until([](UINT) { return shift_state == SHIFT_DOWN; }));
  EXPECT_EQ(shift_state, SHIFT_DOWN);
  EXPECT_EQ(last_key, 0);  // Shift alone is no key
  WORD key_then = 0;
  xdotool({"key", "a"});
  ASSERT_TRUE(pump_until([&](UINT m) {
    if (m == WM_KEYDOWN) key_then = last_key;
    return frame.count(WM_CHAR) > 0 && frame.count(WM_KEYUP) > 0;
  }));
  xdotool({"keyup", "shift"});
  ASSERT_TRUE(pump_until([&](UINT) { return frame.count(WM_KEYUP) >= 2; }));
  EXPECT_EQ(key_then, SHIFT_DOWN | 'A');
  EXPECT_EQ(frame.key_seen_shift, SHIFT_DOWN);
  bool down = false, character = false;
  for (const auto& s : frame.seen) {
    if (s.message == WM_KEYDOWN && s.wParam == 'A') {
      down = true;
      EXPECT_EQ((s.lParam >> 16) & 0xFF, 0x1E);  // scan code of A
      EXPECT_EQ(s.lParam & 0xFFFF, 1);           // repeat count
      EXPECT_EQ((s.lParam >> 31) & 1, 0);        // a press
    }
    if (s.message == WM_CHAR) {
      character = true;
      EXPECT_EQ(s.wParam, static_cast<WPARAM>('A'));
    }
  }
  EXPECT_TRUE(down);
  EXPECT_TRUE(character);

  frame.seen.clear();
  xdotool({"key", "Right"});
  ASSERT_TRUE(pump_until([&](UINT) { return frame.count(WM_KEYUP) > 0; }));
  for (const auto& s : frame.seen)
    if (s.message == WM_KEYDOWN) {
      EXPECT_EQ(s.wParam, 0x27u);
      EXPECT_EQ((s.lParam >> 24) & 1, 1);  // an extended key
    }
  EXPECT_EQ(frame.count(WM_CHAR), 0);
}

TEST_F(X11_FRAME_TEST, ClicksArriveAtTheirClientPointAndSetTheButtons)
{
  frame.seen.clear();
  xdotool({"mousemove", "--window", std::to_string(id), "50", "60"});
  xdotool({"mousedown", "1"});
  ASSERT_TRUE(pump_until([](UINT m) { return m == WM_LBUTTONDOWN; }));
  EXPECT_EQ(button_left, 1);
  EXPECT_EQ(pointer_pos.x, 50);
  EXPECT_EQ(pointer_pos.y, 60);
  EXPECT_EQ(pointer_in_frame, 1);
  ASSERT_GE(frame.count(WM_LBUTTONDOWN), 1);
  for (const auto& s : frame.seen)
    if (s.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(s.lParam), 50);
      EXPECT_EQ(GET_Y_LPARAM(s.lParam), 60);
      EXPECT_TRUE(s.wParam & MK_LBUTTON);
    }
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pump_until([](UINT m) { return m == WM_LBUTTONUP; }));
  EXPECT_EQ(button_left, 0);

  xdotool({"mousedown", "3"});
  ASSERT_TRUE(pump_until([](UINT m) { return m == WM_RBUTTONDOWN; }));
  EXPECT_EQ(button_right, 1);
  xdotool({"mouseup", "3"});
  ASSERT_TRUE(pump_until([](UINT m) { return m == WM_RBUTTONUP; }));
  EXPECT_EQ(button_right, 0);
}

TEST_F(X11_FRAME_TEST, PaintingTheBackingImageShowsOnTheScreen)
{
  HDC dc = GetDC(frame.hwnd);
  RECT client{};
  GetClientRect(frame.hwnd, &client);
  HBRUSH brush = CreateSolidBrush(RGB(200, 30, 60));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  ReleaseDC(frame.hwnd, dc);
  pump_message(0, 0);  // shown by the next queue call at the latest

  // The server shows it a while later on a loaded machine.
  RGB_IMAGE shot;
  pump_until([&](UINT) {
    return screenshot_window(server.display(), id, shot) && shot.width > 100 && shot.height > 100 &&
           shot.pixel(shot.width / 2, shot.height / 2) == 0xC81E3Cu;
  });
  ASSERT_GT(shot.width, 100);
  ASSERT_GT(shot.height, 100);
  EXPECT_EQ(shot.pixel(shot.width / 2, shot.height / 2), 0xC81E3Cu);
  EXPECT_EQ(shot.pixel(shot.width - 2, shot.height - 2), 0xC81E3Cu);
}

}  // namespace
