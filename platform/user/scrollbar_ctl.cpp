// The SCROLLBAR class: a bar of its own (SBS_HORZ, SBS_VERT) that tells its
// parent with WM_HSCROLL/WM_VSCROLL, lParam the bar; its position changes only
// when the program sets it.
#include "platform/gdi/gdi.h"
#include "platform/user/scroll_state.h"
#include "platform/user/stock.h"

namespace {
// The same slot that scroll_track reads for SB_CTL; the two must agree on the offset and the type.
SCROLL_STATE* state(HWND hwnd) { return reinterpret_cast<SCROLL_STATE*>(GetWindowLongPtr(hwnd, 0)); }

bool vertical(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

void changed(HWND hwnd, BOOL redraw)
{
  // No background erase is asked for, since scroll_paint covers the arrows, the track and the
  // thumb.
  if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

void paint(HWND hwnd, SCROLL_STATE& s)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    SendMessage(GetParent(hwnd), WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    RECT r;
    GetClientRect(hwnd, &r);
    scroll_paint(dc, s, scroll_layout(s, r, vertical(hwnd)), IsWindowEnabled(hwnd) != FALSE);
  }
  EndPaint(hwnd, &ps);
}

int key_code(WPARAM vk)
{
  // Up and Left mean the same step, as do Down and Right, whichever way the bar lies. -1 marks a
  // key that does not scroll.
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
      return SB_LINEDOWN;
    case VK_PRIOR:
      return SB_PAGEUP;
    case VK_NEXT:
      return SB_PAGEDOWN;
    case VK_HOME:
      return SB_TOP;
    case VK_END:
      return SB_BOTTOM;
    default:
      return -1;
  }
}
}  // namespace

LRESULT scrollbar_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  SCROLL_STATE* s = state(hwnd);
  // There is no state before WM_CREATE or after WM_NCDESTROY, so messages at those times get
  // default handling and the cases below can use `s`.
  if (!s && message != WM_NCCREATE && message != WM_CREATE) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      auto* fresh = new SCROLL_STATE;
      fresh->max = 0;  // a control starts with nothing to scroll
      SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(fresh));
      return 0;
    }
    case WM_NCDESTROY:
      // The slot is cleared before the delete, so a later message finds null instead of a freed
      // state.
      SetWindowLongPtr(hwnd, 0, 0);
      delete s;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
      // Reports the background as erased; painting covers it, and a separate erase would flicker.
      return 1;
    case WM_PAINT:
      paint(hwnd, *s);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so quick clicking on an arrow does not lose every
    // second step.
    case WM_LBUTTONDBLCLK: {
      if (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // scroll_track expects a screen point. It returns only once the tracking has ended.
      ClientToScreen(hwnd, &p);
      scroll_track(SB_TRACK_TARGET{hwnd, SB_CTL, GetParent(hwnd), hwnd}, p);
      return 0;
    }
    case WM_KEYDOWN: {
      int code = key_code(wParam);
      if (code >= 0) {
        UINT m = vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
        // The key only notifies the parent; the thumb moves if the parent answers by setting a
        // position.
        SendMessage(GetParent(hwnd), m, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    }
    case WM_KEYUP:
      // Releasing a scrolling key ends the sequence with SB_ENDSCROLL, as releasing the mouse
      // does.
      if (key_code(wParam) >= 0) {
        UINT m = vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
        SendMessage(GetParent(hwnd), m, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    case SBM_SETPOS: {
      // Saved first because the reply is the previous position; scroll_apply limits the new one to
      // the range.
      int old = s->pos;
      SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      scroll_apply(*s, si);
      changed(hwnd, static_cast<BOOL>(lParam));
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // A narrower range can move the position as well; the reply is the position from before
      // that.
      int old = s->pos;
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      scroll_apply(*s, si);
      changed(hwnd, message == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      // Either pointer may be null when the caller wants just one end of the range.
      if (auto* p = reinterpret_cast<int*>(wParam)) *p = s->min;
      if (auto* p = reinterpret_cast<int*>(lParam)) *p = s->max;
      return 0;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return s->pos;
      // Unlike SBM_SETPOS, the reply is the new position after limiting.
      int pos = scroll_apply(*s, *si);
      changed(hwnd, static_cast<BOOL>(wParam));
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return FALSE;
      scroll_read(*s, si);
      return TRUE;
    }
    case SBM_ENABLE_ARROWS:
      s->disabled = static_cast<UINT>(wParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
