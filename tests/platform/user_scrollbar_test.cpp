// Scroll bars: SB_CTL controls and a window's own bars, through their calls,
// messages and injected clicks and drags on the test clock.
#include "platform/gdi/gdi.h"
#include "tests/platform/wm_fixture.h"

namespace {
// Sends clicks, drags and keys to scroll bars and checks the notices that come back. The fixture
// creates a frame and installs an override that stores each WM_VSCROLL or WM_HSCROLL as a NOTICE,
// whether a control sent it to its parent or a window got it from its own bar. Tests queue input,
// run it with pump() and compare codes() with the expected sequence. The override never moves the
// thumb, so a bar's position stays where the test's own calls put it.
struct NOTICE {
  HWND to;
  UINT message;
  int code;
  int hiword;
  HWND bar;
  int track;  // SIF_TRACKPOS while the notice was handled
};

class SCROLLBAR_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    frame = top("PLAIN", 100, 100, 400, 300);
    notices.clear();
    // Returning true marks the message as handled, with its result in *r; false lets other
    // messages take their usual way. The lambda holds this, so it depends on the fixture object
    // staying alive.
    message_override() = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (m != WM_VSCROLL && m != WM_HSCROLL) return false;
      // The lParam names the control, or is null when the bar belongs to the window itself. That
      // decides which bar to ask below.
      HWND bar = reinterpret_cast<HWND>(l);
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      // The drag position has to be read while the notice is being handled. The message's high
      // word holds just 16 bits of it, while SIF_TRACKPOS gives the full value.
      GetScrollInfo(bar ? bar : h, bar ? SB_CTL : (m == WM_VSCROLL ? SB_VERT : SB_HORZ), &si);
      notices.push_back(NOTICE{h, m, LOWORD(w), HIWORD(w), bar, si.nTrackPos});
      *r = 0;
      return true;
    };
    pump();
  }
  HWND bar(DWORD style, int x, int y, int w, int h)
  {
    // For a child window the menu parameter carries the control id, here 7.
    return CreateWindowEx(0, "scrollbar", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, frame,
                          reinterpret_cast<HMENU>(7), nullptr, nullptr);
  }
  std::vector<int> codes() const
  {
    std::vector<int> out;
    for (const NOTICE& n : notices) out.push_back(n.code);
    return out;
  }
  // Input is injected in screen coordinates, while the tests reckon in pixels from the bar's own
  // corner.
  static POINT screen(HWND h, int x, int y)
  {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  HWND frame = nullptr;
  std::vector<NOTICE> notices;
};

TEST_F(SCROLLBAR_TEST, InfoRoundTripsIn32BitsAndThePositionStaysWhereAPageFits)
{
  HWND b = bar(SBS_VERT, 10, 10, 16, 200);
  ASSERT_NE(b, nullptr);
  int lo = -1, hi = -1;
  GetScrollRange(b, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  // Asks for position 250000, beyond the last one at which a page still fits: 200000 - 1000 + 1 =
  // 199001. SetScrollInfo returns the limited value, and none of these sizes would fit in 16 bits.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, -5, 200000, 1000, 250000, 0};
  EXPECT_EQ(SetScrollInfo(b, SB_CTL, &si, TRUE), 200000 - 1000 + 1);
  SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(b, SB_CTL, &out));
  EXPECT_EQ(out.nMin, -5);
  EXPECT_EQ(out.nMax, 200000);
  EXPECT_EQ(out.nPage, 1000u);
  EXPECT_EQ(out.nPos, 199001);
  // SetScrollPos returns the previous position, while the new one is raised from -100 to the
  // minimum of -5.
  EXPECT_EQ(SetScrollPos(b, SB_CTL, -100, TRUE), 199001);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), -5);
}

TEST_F(SCROLLBAR_TEST, HeldArrowRepeatsOnTheClockThenEnds)
{
  HWND b = bar(SBS_VERT, 10, 10, 16, 200);
  SetScrollRange(b, SB_CTL, 0, 50, TRUE);
  pump();
  // The point is 8 pixels above the lower end, in the middle of the 16-pixel down arrow.
  POINT p = screen(b, 8, 200 - 8);
  headless_button(MOUSE_BUTTON::left, true, p);
  // Releasing at 520 ms falls between the repeat at 500 and the one that would follow at 550.
  headless_button(MOUSE_BUTTON::left, false, p, 520);
  pump();
  // The press, then repeats at 400, 450 and 500 ms, then the end.
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  for (const NOTICE& n : notices) {
    EXPECT_EQ(n.to, frame);
    EXPECT_EQ(n.bar, b);
    EXPECT_EQ(n.message, static_cast<UINT>(WM_VSCROLL));
  }
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 0) << "the program moves the thumb, not the bar";
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SCROLLBAR_TEST, PageClicksOnEitherSideOfTheThumb)
{
  HWND b = bar(SBS_HORZ, 10, 10, 216, 16);
  SetScrollRange(b, SB_CTL, 0, 10, TRUE);
  SetScrollPos(b, SB_CTL, 5, TRUE);
  pump();
  // Arrows 16 wide, thumb 16 wide in a 184-pixel track: it starts at 16 + 168 / 2.
  for (int x : {30, 190}) {
    // The thumb covers 100 to 115, so x = 30 lies in the track before it and x = 190 in the track
    // after it. The release after 10 ms comes well before the first repeat.
    POINT p = screen(b, x, 8);
    headless_button(MOUSE_BUTTON::left, true, p);
    headless_button(MOUSE_BUTTON::left, false, p, 10);
    pump();
  }
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGELEFT, SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL}));
  EXPECT_EQ(notices[0].message, static_cast<UINT>(WM_HSCROLL));
}

TEST_F(SCROLLBAR_TEST, DraggedThumbTracksIn32BitsAndSettlesWhereTheProgramPutsIt)
{
  HWND b = bar(SBS_VERT, 10, 10, 16, 216);
  SetScrollRange(b, SB_CTL, 0, 184000, TRUE);
  pump();
  // Thumb 16 high at the top of a 184-pixel track: 168 pixels of travel.
  POINT p = screen(b, 8, 20);
  // At y = 20 the press lands on the thumb, which covers 16 to 31.
  headless_button(MOUSE_BUTTON::left, true, p);
  // Half of the 168 pixels of travel gives half of the range: 184000 * 84 / 168 = 92000.
  headless_move(POINT{p.x, p.y + 84}, 5);
  headless_button(MOUSE_BUTTON::left, false, POINT{p.x, p.y + 84}, 10);
  pump();
  ASSERT_EQ(codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_EQ(notices[0].track, 92000);
  // 92000 does not fit in the high word, which keeps 92000 - 65536 = 26464.
  EXPECT_EQ(notices[0].hiword, 92000 & 0xFFFF);
  EXPECT_EQ(notices[1].track, 92000);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 0);
  // Painted back at the program's position: the top of the track shows the thumb's face.
  pump();
  EXPECT_EQ(pixel(b, 8, 16 + 8), GetSysColor(COLOR_BTNFACE));
  // Had the thumb stayed where it was dropped, it would cover 100 to 115, and y = 108 would show
  // its face instead of the track.
  EXPECT_EQ(pixel(b, 8, 16 + 84 + 8), GetSysColor(COLOR_SCROLLBAR));
}

TEST_F(SCROLLBAR_TEST, PaintsArrowsAndThumbWhereTheLayoutSays)
{
  HWND b = bar(SBS_VERT, 10, 10, 16, 216);
  // The range of 168 equals the pixels of travel (216 less two arrows and the thumb, each 16), so
  // one unit moves the thumb by one pixel.
  SetScrollRange(b, SB_CTL, 0, 168, TRUE);
  SetScrollPos(b, SB_CTL, 84, TRUE);
  pump();
  // Up arrow: raised box with a dark glyph at its centre.
  EXPECT_EQ(pixel(b, 0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(pixel(b, 15, 15), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(pixel(b, 8, 7), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(pixel(b, 2, 2), GetSysColor(COLOR_BTNFACE));
  // Thumb from 16 + 84 to 116, track elsewhere.
  EXPECT_EQ(pixel(b, 8, 99), GetSysColor(COLOR_SCROLLBAR));
  EXPECT_EQ(pixel(b, 0, 100), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(pixel(b, 8, 108), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pixel(b, 8, 116), GetSysColor(COLOR_SCROLLBAR));
}

TEST_F(SCROLLBAR_TEST, KeysScrollAWindowWithTheFocus)
{
  HWND b = bar(SBS_VERT | WS_TABSTOP, 10, 10, 16, 200);
  SetScrollRange(b, SB_CTL, 0, 10, TRUE);
  // Keys go to the window with the focus, so the bar must have it before they are injected.
  SetFocus(b);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  headless_key(VK_NEXT, true);
  headless_key(VK_NEXT, false);
  // This key is never released, so the expected codes end with SB_BOTTOM and no second
  // SB_ENDSCROLL.
  headless_key(VK_END, true);
  pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL, SB_BOTTOM}));
}

TEST_F(SCROLLBAR_TEST, WindowBarShowsWhileItsRangeIsNotEmpty)
{
  HWND w = child(frame, 3, 10, 10, 200, 150, "PLAIN", WS_CHILD | WS_VISIBLE | WS_VSCROLL);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 200 - 16);
  // A range from 0 to 0 is empty, so the bar goes, its style bit is cleared and the client area
  // gets its 16 pixels back.
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 200);
  // A range that is not empty adds a bar even though the window was created without that style.
  SetScrollRange(w, SB_HORZ, 0, 30, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL);
  GetClientRect(w, &c);
  EXPECT_EQ(c.bottom, 150 - 16);
  // A page as large as the range leaves nothing to scroll.
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 31, 0, 0};
  // The range 0 to 30 has 31 positions, all covered by a page of 31. The mask names the page
  // alone, so the range stays as it was.
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL);
  // With this flag a bar that has nothing to scroll is shown all the same.
  si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(SCROLLBAR_TEST, WindowBarPressScrollsTheWindowItself)
{
  HWND w = child(frame, 3, 10, 10, 200, 150, "PLAIN", WS_CHILD | WS_VISIBLE | WS_VSCROLL);
  SetScrollRange(w, SB_VERT, 0, 20, TRUE);
  pump();
  RECT wr;
  GetWindowRect(w, &wr);
  // The right and bottom edges lie just outside the window, so 8 pixels back from both is the
  // middle of the down arrow.
  POINT p{wr.right - 8, wr.bottom - 8};
  headless_button(MOUSE_BUTTON::left, true, p);
  headless_button(MOUSE_BUTTON::left, false, p, 10);
  pump();
  ASSERT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  // A window's own bar notifies that window, not its parent, and passes a null bar handle.
  EXPECT_EQ(notices[0].to, w);
  EXPECT_EQ(notices[0].bar, nullptr);
  // Its bar is painted in the window's frame.
  EXPECT_EQ(pixel(w, 200 - 16, 0), GetSysColor(COLOR_3DLIGHT));
}
}  // namespace
