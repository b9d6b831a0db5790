// DefWindowProc: what a window does with the messages its procedure passes on.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace {
// The point is turned into window coordinates, in which w->client is kept as well. The tests run
// from the inside outwards and the first match wins, so the system-menu box has to come before the
// caption that contains it.
LRESULT hit_test(WND* w, POINT screen)
{
  RECT wr;
  GetWindowRect(w->hwnd, &wr);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  POINT p{screen.x - wr.left, screen.y - wr.top};
  if (PtInRect(&w->client, p)) return HTCLIENT;
  int width = wr.right - wr.left, height = wr.bottom - wr.top;
  RECT in;
  nc_insets(w->style, w->ex_style, false, !is_top(w), &in);
  RECT inner{in.left, in.top, width - in.right, height - in.bottom};
  // The bar lies outside the client area, against its right edge: with client.right at 200 and a
  // bar 16 wide, x from 200 to 215 hits it.
  if ((w->style & WS_VSCROLL) && p.x >= w->client.right && p.x < w->client.right + GetSystemMetrics(SM_CXVSCROLL) &&
      p.y >= w->client.top && p.y < w->client.bottom)
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && p.y >= w->client.bottom && p.y < w->client.bottom + GetSystemMetrics(SM_CYHSCROLL) &&
      p.x >= w->client.left && p.x < w->client.right)
    return HTHSCROLL;
  // On a top-level window a nonzero id stands for a menu, as in WM_NCCALCSIZE below. The menu
  // strip lies directly above the client area.
  if (is_top(w) && w->id && p.y < w->client.top && p.y >= w->client.top - GetSystemMetrics(SM_CYMENU) &&
      p.x >= inner.left && p.x < inner.right)
    return HTMENU;
  int frame = (w->style & WS_THICKFRAME) ? 4 : ((w->style & WS_DLGFRAME) ? 3 : ((w->style & WS_BORDER) ? 1 : 0));
  // The system-menu box: at the frame's inside corner, one caption button in size.
  if ((w->style & WS_SYSMENU) && (w->style & WS_CAPTION) == WS_CAPTION && p.x >= frame &&
      p.x < frame + GetSystemMetrics(SM_CXSIZE) && p.y >= frame && p.y < frame + GetSystemMetrics(SM_CYSIZE))
    return HTSYSMENU;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so it needs the comparison; a plain bit
  // test would also accept a window with just a border.
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y >= frame && p.y < frame + GetSystemMetrics(SM_CYCAPTION))
    return HTCAPTION;
  if (w->style & WS_THICKFRAME) {
    // Corners are tested before edges, because a corner point satisfies both of its edges.
    bool l = p.x < frame, r = p.x >= width - frame, t = p.y < frame, b = p.y >= height - frame;
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  return HTBORDER;
}
}  // namespace

// Messages sent from in here can run code that destroys the window. After such a send w is looked
// up again with wnd_from before it is used further.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  WND* w = wnd_from(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      RECT in;
      // The rectangle comes in as the whole window and goes out as the client area. The insets
      // make room for the menu only on a top-level window that has one.
      nc_insets(w->style, w->ex_style, is_top(w) && w->id != 0, !is_top(w), &in);
      r->left += in.left;
      r->top += in.top;
      r->right -= in.right;
      r->bottom -= in.bottom;
      // A window smaller than its frame gets an empty client area, not an inverted one: with 5
      // pixels of width and insets of 4 and 4, left is 4 and right would be 1, so right becomes 4.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_SETICON:
      return reinterpret_cast<LRESULT>(set_window_icon(hwnd, wParam, reinterpret_cast<HICON>(lParam)));
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(window_icon(hwnd, wParam));
    case WM_NCHITTEST:
      return hit_test(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      draw_child_frame(w);
      draw_window_bars(hwnd);
      if (is_top(w)) draw_menu_bar(hwnd);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTSYSMENU) {
        // The window closes under the button: no release will come for it.
        wm_state.key_state[VK_LBUTTON] &= static_cast<BYTE>(~0x80);
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
      }
      window_bar_press(hwnd, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      // The menu is entered through WM_SYSCOMMAND, so a window procedure sees the command first
      // and can refuse it.
      if (wParam == HTMENU) return send_to(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
      window_bar_press(hwnd, wParam, lParam);
      return 0;
    case WM_NCACTIVATE:
      if (!is_top(w) || (w->style & WS_CAPTION) != WS_CAPTION) return TRUE;
      return TRUE;
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      if (is_top(w) && w->in_backend && backend_if_started()) backend_if_started()->set_title(hwnd, w->text.c_str());
      // A child's caption is not drawn by the display backend as a top-level title is, so the
      // frame is marked for repainting.
      if (!is_top(w) && (w->style & WS_CAPTION) == WS_CAPTION) w->frame_pending = true;
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // One byte is kept for the terminator: with wParam 4 the text "Hello" is copied as "Hel" and
      // the result is 3.
      std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(wParam - 1));
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair is needed: BeginPaint validates the update region, and without that
      // WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->wc.hbrBackground;
      if (!brush || !wParam) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      // A class brush may be a system colour index plus one, as in Win32.
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_SETCURSOR: {
      // Hit codes are signed. HTERROR is -2 and arrives as 0xFFFE, so without the cast to SHORT
      // the comparison below would fail.
      int hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      // The parent is asked first, all the way up, and a nonzero answer means it has set the
      // cursor and the child must leave it alone.
      if (!is_top(w) && w->parent && send_to(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      w = wnd_from(hwnd);
      if (!w) return TRUE;
      if (hit == HTERROR) {
        UINT mouse = HIWORD(static_cast<std::uintptr_t>(lParam));
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
          // A click on a window disabled by its popup brings the popup forward.
          if (is_top(w))
            for (HWND t : top_windows()) {
              WND* o = wnd_from(t);
              if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) {
                SetActiveWindow(t);
                break;
              }
            }
          MessageBeep(0);
        }
        return FALSE;
      }
      if (hit == HTCLIENT && reinterpret_cast<HWND>(wParam) == hwnd) {
        if (w->cls->wc.hCursor) SetCursor(w->cls->wc.hCursor);
        return w->cls->wc.hCursor != nullptr;
      }
      if (hit != HTCLIENT && reinterpret_cast<HWND>(wParam) == hwnd) SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (!is_top(w) && w->parent) {
        LRESULT r = send_to(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // The high word is nonzero when the window is minimized, and then it takes no focus. Focus
      // already inside the window is left where it is.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        HWND f = GetFocus();
        if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (wp && !(wp->flags & SWP_NOSIZE) && is_top(w) && (w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
        MINMAXINFO mmi{};
        get_min_max(w, &mmi);
        // std::clamp requires the lower limit not to exceed the upper one, so the maximum is
        // raised to the minimum first: with a minimum of 100 and a maximum of 50, the width
        // becomes 100.
        wp->cx = std::clamp(wp->cx, static_cast<int>(mmi.ptMinTrackSize.x),
                            std::max(static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x)));
        wp->cy = std::clamp(wp->cy, static_cast<int>(mmi.ptMinTrackSize.y),
                            std::max(static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y)));
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // WM_MOVE and WM_SIZE come from here, so a procedure that handles WM_WINDOWPOSCHANGED
      // without passing it on gets neither. The position sent is that of the client area, not of
      // the window.
      if (!(wp->flags & SWP_NOMOVE)) {
        POINT co{w->rect.left + w->client.left, w->rect.top + w->client.top};
        send_to(hwnd, WM_MOVE, 0, MAKELPARAM(co.x, co.y));
        w = wnd_from(hwnd);
        if (!w) return 0;
      }
      // A frame change can resize the client area while the window keeps its size, so it also
      // leads to WM_SIZE.
      if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
        WPARAM kind =
            (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : ((w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED);
        send_to(hwnd, WM_SIZE, kind, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // Win32 uses the low four bits of the command itself, so they are masked off before
      // comparing: 0xF063 is still SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // A greyed Close refuses every way of closing: the menu, Alt+F4 and the window manager's button.
        if (system_close_greyed(hwnd)) return 0;
        return send_to(hwnd, WM_CLOSE, 0, 0);
      }
      if ((wParam & 0xFFF0) == SC_KEYMENU) menu_key_entry(top_hwnd(hwnd), static_cast<WPARAM>(lParam & 0xFF));
      if ((wParam & 0xFFF0) == SC_MOUSEMENU)
        menu_mouse_entry(top_hwnd(hwnd), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if ((wParam & 0xFFF0) == SC_MAXIMIZE) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
      if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 is set while Alt is held. The command is posted, so the window is not closed until
      // the handling of this key has returned.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        HWND top = top_hwnd(hwnd);
        if (top) PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt let go with no key between, or F10: the menu bar, on the top-level window.
      if (wParam == VK_MENU || wParam == VK_F10)
        if (HWND top = top_hwnd(hwnd)) send_to(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // The character goes along in lParam, and menu_key_entry receives it as the key to start
      // with. The Alt and F10 path above sends 0 in its place.
      if (lParam & (1 << 29))
        if (HWND top = top_hwnd(hwnd)) send_to(top, WM_SYSCOMMAND, SC_KEYMENU, wParam & 0xFF);
      return 0;
    case WM_CANCELMODE:
      menu_cancel_mode(hwnd);
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_GETMINMAXINFO:
    case WM_SHOWWINDOW:
    case WM_PARENTNOTIFY:
    default:
      return 0;
  }
}
