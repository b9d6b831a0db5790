// Window icons: WM_SETICON keeps them in two properties and hands the shown
// one to the display (X11: _NET_WM_ICON).
#include <vector>

#include "platform/res/res.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/wm.h"

namespace {
// Any non-zero value selects the big icon.
const char* prop_name(WPARAM which) { return which ? "TALO_ICON_BIG" : "TALO_ICON_SMALL"; }
}  // namespace

// Applies only to top-level windows the display already knows. A null icon, or one without pixels,
// is sent as size zero.
void show_window_icon(HWND hwnd, HICON icon)
{
  WND* w = wnd_from(hwnd);
  DISPLAY_BACKEND* b = backend_if_started();
  if (!w || !b || !is_top(w) || !w->in_backend) return;
  int width = 0, height = 0;
  std::vector<DWORD> argb;
  if (icon && icon_pixels(icon, &width, &height, &argb))
    b->set_icon(hwnd, width, height, argb.data());
  else
    b->set_icon(hwnd, 0, 0, nullptr);
}

HICON set_window_icon(HWND hwnd, WPARAM which, HICON icon)
{
  // Fetched before the property is overwritten, since the caller gets the previous icon back.
  auto old = static_cast<HICON>(GetProp(hwnd, prop_name(which)));
  if (icon)
    SetProp(hwnd, prop_name(which), icon);
  else
    RemoveProp(hwnd, prop_name(which));
  // The big icon wins, then the small one, then the class icon. Clearing the big icon while a
  // small one is set therefore shows the small one.
  HICON shown = window_icon(hwnd, 1);
  if (!shown) shown = window_icon(hwnd, 0);
  WND* w = wnd_from(hwnd);
  if (!shown && w && w->cls) shown = w->cls->wc.hIcon;
  show_window_icon(hwnd, shown);
  return old;
}

HICON window_icon(HWND hwnd, WPARAM which) { return static_cast<HICON>(GetProp(hwnd, prop_name(which))); }
