// Keyboard focus, window activation and mouse capture.
#include <algorithm>

#include "platform/user/wm.h"

namespace {
// Keeps the focus, active and capture handles in wm_state and sends the messages that go with a
// change of each. A message handler may destroy windows or move the focus again, so the code
// stores new values before most sends and looks windows up again afterwards. SetFocus activates
// the top window first, and activate_window takes the focus out of the window that was active.
// focus_forget undoes all three for a window that is going out of use.
auto& focus = wm_state.focus;
auto& active = wm_state.active;
auto& capture = wm_state.capture;

bool within(HWND outer, HWND h) { return h && (h == outer || IsChild(outer, h)); }

// The focus is cleared before the send, so a handler that calls GetFocus gets null.
void kill_focus_inside(HWND top)
{
  if (!within(top, focus)) return;
  HWND f = focus;
  focus = nullptr;
  send_to(f, WM_KILLFOCUS, 0, 0);
}
}  // namespace

HWND SetFocus(HWND hwnd)
{
  HWND old = focus;
  if (!hwnd) {
    focus = nullptr;
    if (old && wnd_from(old)) send_to(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  WND* w = wnd_from(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (hwnd == focus) return focus;
  HWND top = top_hwnd(hwnd);
  // Activation comes first, as its handlers may set the focus themselves or destroy the window; in
  // both cases nothing is left to do.
  if (top != active) {
    activate_window(top, WA_ACTIVE);
    if (!wnd_from(hwnd) || focus == hwnd) return old;
  }
  // Read again, because activation may have changed the focus.
  old = focus;
  focus = hwnd;
  if (old && wnd_from(old)) send_to(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Skipped when the WM_KILLFOCUS handler has moved the focus elsewhere.
  if (focus == hwnd && wnd_from(hwnd)) send_to(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return wnd_from(focus) ? focus : nullptr; }

void activate_window(HWND hwnd, WPARAM how)
{
  HWND top = top_hwnd(hwnd);
  WND* tw = wnd_from(top);
  if (!tw || top == active) return;
  HWND old = wnd_from(active) ? active : nullptr;
  if (old) {
    WND* ow = wnd_from(old);
    send_to(old, WM_NCACTIVATE, FALSE, 0);
    send_to(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, ow && (ow->style & WS_MINIMIZE) ? 1 : 0),
            reinterpret_cast<LPARAM>(top));
    kill_focus_inside(old);
  } else {
    // With no window active before, the whole application becomes active. The list is copied
    // because handlers may change it.
    std::vector<HWND> tops = top_windows();
    for (HWND t : tops) send_to(t, WM_ACTIVATEAPP, TRUE, 0);
  }
  tw = wnd_from(top);
  if (!tw) return;
  // Set before the sends below, so a nested call for the same window returns at once.
  active = top;
  raise_top(top);
  if (tw->in_backend && backend_if_started()) backend_if_started()->activate_window(top);
  send_to(top, WM_NCACTIVATE, TRUE, 0);
  tw = wnd_from(top);
  // A handler may have closed this window or activated another; WM_ACTIVATE would then be out of
  // date.
  if (!tw || active != top) return;
  send_to(top, WM_ACTIVATE, MAKEWPARAM(static_cast<int>(how), (tw->style & WS_MINIMIZE) ? 1 : 0),
          reinterpret_cast<LPARAM>(old));
}

void deactivate_app()
{
  HWND old = wnd_from(active) ? active : nullptr;
  active = nullptr;
  if (!old) return;
  send_to(old, WM_NCACTIVATE, FALSE, 0);
  send_to(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  kill_focus_inside(old);
  std::vector<HWND> tops = top_windows();
  for (HWND t : tops) send_to(t, WM_ACTIVATEAPP, FALSE, 0);
}

void activate_next_after(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  auto usable = [&](HWND h) {
    WND* c = wnd_from(h);
    return c && h != hwnd && (c->style & WS_VISIBLE) && !(c->style & (WS_DISABLED | WS_MINIMIZE)) &&
           !(c->ex_style & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !c->destroying;
  };
  HWND next = nullptr;
  // The owner is preferred, so closing a dialog returns to the window it belongs to; otherwise the
  // frontmost usable top window is taken.
  if (w && usable(w->owner)) next = w->owner;
  if (!next)
    for (HWND t : top_windows())
      if (usable(t)) {
        next = t;
        break;
      }
  if (next)
    activate_window(next, WA_ACTIVE);
  else
    deactivate_app();
}

void focus_forget(HWND hwnd)
{
  if (within(hwnd, capture)) ReleaseCapture();
  if (within(hwnd, focus)) {
    WND* w = wnd_from(hwnd);
    // A child hands the focus to its visible parent; a top window leaves it with nobody.
    HWND parent = (w && !is_top(w)) ? w->parent : nullptr;
    if (parent && IsWindowVisible(parent) && !within(hwnd, parent))
      SetFocus(parent);
    else
      SetFocus(nullptr);
  }
  if (active == hwnd) activate_next_after(hwnd);
}

HWND SetActiveWindow(HWND hwnd)
{
  HWND old = GetActiveWindow();
  if (!wnd_from(hwnd)) return nullptr;
  activate_window(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return wnd_from(active) ? active : nullptr; }

BOOL SetForegroundWindow(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  activate_window(hwnd, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd)
{
  HWND old = GetCapture();
  // An unknown handle leaves the capture as it is, while null releases it.
  if (hwnd && !wnd_from(hwnd)) return old;
  capture = hwnd;
  // capture already holds the new window here, so the old one sees the final state.
  if (old && old != hwnd) send_to(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture()
{
  HWND old = GetCapture();
  capture = nullptr;
  if (old) send_to(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return wnd_from(capture) ? capture : nullptr; }

void display_focus_changed(HWND hwnd, bool focused)
{
  if (focused) {
    if (GetActiveWindow() != top_hwnd(hwnd)) activate_window(hwnd, WA_ACTIVE);
  } else if (GetActiveWindow() && GetActiveWindow() == top_hwnd(hwnd)) {
    deactivate_app();
  }
}
