// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL) and the scroll-bar calls,
// which hand SB_CTL on to the control's messages.
#include "platform/gdi/gdi.h"
#include "platform/user/wm.h"

namespace {
DWORD style_bit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

bool window_bar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

void set_bar_shown(HWND hwnd, int bar, bool show)
{
  WND* w = wnd_from(hwnd);
  if (!w) return;
  DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : style_bit(bar);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  // Stopping on an unchanged style spares the frame recalculation below, as SetScrollInfo comes
  // through here on each range or page change.
  if (style == w->style) return;
  w->style = style;
  // Nothing moves or changes size; SWP_FRAMECHANGED has the client area worked out again, with or
  // without room for the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
}  // namespace

SCROLL_STATE* window_bar_state(HWND hwnd, int bar)
{
  WND* w = wnd_from(hwnd);
  // SB_CTL and SB_BOTH give null, so only the two single-bar values index `bars`. The state is
  // made on first use, even for a bar that is not shown, and stays owned by the window record.
  if (!w || !window_bar(bar)) return nullptr;
  auto& s = w->bars[bar];
  if (!s) s = std::make_unique<SCROLL_STATE>();
  return s.get();
}

RECT window_bar_box(HWND hwnd, int bar)
{
  WND* w = wnd_from(hwnd);
  if (!w) return RECT{};
  // The bars lie just outside the client rectangle: with a client right edge of 300 and a bar
  // width of 16, the vertical bar covers 300 to 316.
  if (bar == SB_VERT && (w->style & WS_VSCROLL))
    return RECT{w->client.right, w->client.top, w->client.right + GetSystemMetrics(SM_CXVSCROLL), w->client.bottom};
  if (bar == SB_HORZ && (w->style & WS_HSCROLL))
    return RECT{w->client.left, w->client.bottom, w->client.right, w->client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return RECT{};
}

void draw_window_bars(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL)) || !visible_chain(w)) return;
  // The window DC is needed because the bars lie outside the client area.
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  for (int bar : {SB_HORZ, SB_VERT}) {
    RECT box = window_bar_box(hwnd, bar);
    if (IsRectEmpty(&box)) continue;
    const SCROLL_STATE* s = window_bar_state(hwnd, bar);
    scroll_paint(dc, *s, scroll_layout(*s, box, bar == SB_VERT), enabled);
  }
  // The square where both bars meet belongs to neither box, so it is filled separately.
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT corner{w->client.right, w->client.bottom, w->client.right + GetSystemMetrics(SM_CXVSCROLL),
                w->client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(hwnd, dc);
}

bool window_bar_press(HWND hwnd, WPARAM hit, LPARAM lParam)
{
  if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
  // A press on a disabled window's bar counts as handled, but nothing scrolls.
  if (!IsWindowEnabled(hwnd)) return true;
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  // The window is its own listener, and the null control becomes lParam 0 in its notices.
  scroll_track(SB_TRACK_TARGET{hwnd, bar, hwnd, nullptr}, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return true;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
  if (!info) return 0;
  if (bar == SB_CTL)
    return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  SCROLL_STATE* s = window_bar_state(hwnd, bar);
  if (!s) return 0;
  // The position returned is the one after limiting, which can differ from info->nPos.
  int pos = scroll_apply(*s, *info);
  // Setting just the position never shows or hides the bar. SIF_DISABLENOSCROLL keeps a bar with
  // nothing to scroll visible. This precedes the drawing, which skips bars whose style bit is off.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A window's bar shows while there is something to scroll.
    bool show = !scroll_empty(*s) || (info->fMask & SIF_DISABLENOSCROLL);
    set_bar_shown(hwnd, bar, show);
  }
  if (redraw) draw_window_bars(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
  if (!info) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  SCROLL_STATE* s = window_bar_state(hwnd, bar);
  if (!s) return FALSE;
  scroll_read(*s, info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
  // Read before the change, because SetScrollInfo returns the new position. Both calls handle
  // SB_CTL, so this works for controls as well.
  int old = GetScrollPos(hwnd, bar);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  // A result of 0 can be a real position or a failed call.
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
  // The mask names the range alone, so the page and position are not replaced, though scroll_apply
  // may still pull them inside the new range.
  SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
  if (!IsWindow(hwnd)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
  if (!IsWindow(hwnd)) return FALSE;
  // A control is a window of its own, so it is shown or hidden whole rather than through a style
  // bit.
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  set_bar_shown(hwnd, bar, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
    // The new value replaces both arrow bits, so ESB_ENABLE_BOTH turns both arrows back on.
    if (SCROLL_STATE* s = window_bar_state(hwnd, b)) s->disabled = arrows;
  }
  draw_window_bars(hwnd);
  return TRUE;
}
