// Topmost windows stay above the others however those rise, owned windows go
// with their owner's band, and the headless screen can be an 8-bit palette
// screen that device contexts report as such.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "tests/platform/wm_fixture.h"

namespace {
class TOPMOST : public WM_TEST {
 protected:
  // The top-level windows front to back, by name, of those the test made.
  std::string order()
  {
    std::string out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
      char text[16] = {};
      GetWindowText(h, text, sizeof text);
      if (*text) out += text;
    }
    return out;
  }
  HWND make(const char* name, DWORD ex_style = 0, HWND owner = nullptr)
  {
    HWND h = CreateWindowEx(ex_style, "PLAIN", name, WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, owner, nullptr, nullptr,
                            nullptr);
    EXPECT_NE(h, nullptr);
    return h;
  }
  static bool topmost(HWND h) { return (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
};

TEST_F(TOPMOST, ATopmostWindowStaysInFront)
{
  HWND a = make("A"), b = make("B");
  EXPECT_EQ(order(), "BA");
  ASSERT_TRUE(SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_TRUE(topmost(a));
  EXPECT_EQ(order(), "AB");
  SetActiveWindow(b);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), "AB");
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), a);
  HWND c = make("C");  // made later, still below
  EXPECT_EQ(order(), "ACB");
  HWND d = make("D", WS_EX_TOPMOST);  // made topmost: in front of the band
  EXPECT_EQ(order(), "DACB");

  ASSERT_TRUE(SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_FALSE(topmost(a));
  EXPECT_EQ(order(), "DACB");  // the top of the ordinary windows
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), "DBAC");
  SetWindowPos(d, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), "DBAC");  // a topmost window does not sink below the others
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), d);
  DestroyWindow(c);
}

TEST_F(TOPMOST, OwnedWindowsGoWithTheirOwner)
{
  HWND a = make("A"), b = make("B");
  HWND owned = make("o", 0, a);
  EXPECT_EQ(order(), "oBA");
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), "oAB");  // an owner rises with its owned windows over it
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(topmost(owned));
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), "oAB");
  HWND later = make("l", 0, a);  // owned by a topmost window: in its band
  EXPECT_EQ(order(), "loAB");
  SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(topmost(owned));
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), "BloA");
  DestroyWindow(a);  // owned windows go with their owner
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(later));
  EXPECT_EQ(order(), "B");
}

TEST_F(TOPMOST, AnEightBitScreenReportsItsPaletteAndNearestColours)
{
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(display, BITSPIXEL), 32);
  EXPECT_EQ(GetNearestColor(display, RGB(250, 5, 5)), RGB(250, 5, 5));
  EXPECT_EQ(GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE, 0);

  headless_set_screen_bits(8);
  EXPECT_EQ(GetDeviceCaps(display, BITSPIXEL) * GetDeviceCaps(display, PLANES), 8);
  EXPECT_EQ(GetDeviceCaps(display, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(display, NUMCOLORS), 20);
  EXPECT_NE(GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE, 0);
  struct CASE {
    COLORREF asked, nearest;
  };
  const CASE cases[] = {
      {RGB(255, 0, 0), RGB(255, 0, 0)},         {RGB(250, 5, 5), RGB(255, 0, 0)},
      {RGB(192, 220, 192), RGB(192, 220, 192)},                                            // a static colour
      {RGB(166, 202, 240), RGB(166, 202, 240)}, {RGB(100, 100, 100), RGB(102, 102, 102)},  // the cube
      {RGB(10, 10, 10), RGB(12, 12, 12)},                                                  // a grey of the table
      {RGB(140, 30, 200), RGB(153, 51, 204)},   {RGB(255, 251, 240), RGB(255, 251, 240)},
  };
  for (const CASE& c : cases) EXPECT_EQ(GetNearestColor(display, c.asked), c.nearest) << std::hex << c.asked;
  // Every answer is an entry of the table, and each entry is its own nearest.
  const COLORREF* table = screen_palette();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(GetNearestColor(display, table[i]), table[i]) << i;
  HWND w = make("W");
  HDC dc = GetDC(w);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
  EXPECT_EQ(GetNearestColor(dc, RGB(250, 5, 5)), RGB(255, 0, 0));
  ReleaseDC(w, dc);
  // A monochrome bitmap stays two colours.
  HDC mem = CreateCompatibleDC(display);
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, mono);
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 1);
  EXPECT_EQ(GetNearestColor(mem, RGB(200, 200, 200)), RGB(255, 255, 255));
  SelectObject(mem, old);
  DeleteObject(mono);
  DeleteDC(mem);

  headless_set_screen_bits(32);
  EXPECT_EQ(GetDeviceCaps(display, BITSPIXEL), 32);
  DeleteDC(display);
}
}  // namespace

namespace {
TEST_F(TOPMOST, OwnedWindowsHideWhileTheirOwnerIsMinimised)
{
  HWND owner = CreateWindowEx(0, "PLAIN", "O", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  HWND shown = make("s", 0, owner);
  HWND hidden = CreateWindowEx(0, "PLAIN", "h", WS_POPUP, 120, 120, 100, 80, owner, nullptr, nullptr, nullptr);
  message_log().clear();
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowVisible(hidden));
  std::vector<LOGGED> told = logged(WM_SHOWWINDOW);
  ASSERT_EQ(told.size(), 1u);  // the hidden one is not told
  EXPECT_EQ(told[0].hwnd, shown);
  EXPECT_EQ(told[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(told[0].lParam, SW_PARENTCLOSING);
  message_log().clear();
  ShowWindow(owner, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowVisible(hidden));  // it was hidden before: it stays so
  told = logged(WM_SHOWWINDOW);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].lParam, SW_PARENTOPENING);
  DestroyWindow(owner);
}

TEST_F(TOPMOST, AWindowGivenANewOwnerComesInFrontOfIt)
{
  HWND o = make("o"), a = make("A");
  EXPECT_EQ(order(), "Ao");
  SetWindowLongPtr(o, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(a));
  EXPECT_EQ(order(), "oA");
  HWND b = make("B");
  SetWindowLongPtr(o, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(a));  // already in front of A: stays
  EXPECT_EQ(order(), "BoA");
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(TOPMOST, OwnedWindowsHideWhileTheWindowManagerIconifiesTheirOwner)
{
  HWND owner = make("O");
  HWND shown = make("s", 0, owner);
  message_log().clear();
  display_window_iconified(owner, true);
  EXPECT_TRUE(IsIconic(owner));
  EXPECT_FALSE(IsWindowVisible(shown));
  std::vector<LOGGED> told = logged(WM_SHOWWINDOW);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].lParam, SW_PARENTCLOSING);
  display_window_iconified(owner, false);
  EXPECT_FALSE(IsIconic(owner));
  EXPECT_TRUE(IsWindowVisible(shown));
  DestroyWindow(owner);
}
}  // namespace
