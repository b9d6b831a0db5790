// The clipboard, what the display reports about its
// windows, and resetting the window manager between tests.
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/user/clipboard_image.h"
#include "platform/user/clipboard_text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace {
// Holds the clipboard as a map from format to handle, answers questions about window surfaces, and
// takes the window manager back to its starting state. Setting, reading and emptying the clipboard
// need OpenClipboard first and otherwise fail with ERROR_CLIPBOARD_NOT_OPEN; asking for a format
// does not. The state lives in wm_state, which the reset assigns in place, so these references
// stay valid.
auto& clipboard_open = wm_state.clipboard_open;
auto& clipboard_owner = wm_state.clipboard_owner;
auto& clipboard = wm_state.clipboard;

void free_clipboard_data()
{
  for (auto& [format, data] : clipboard) release_clipboard_data(format, data);
  clipboard.clear();
}

}  // namespace

DISPLAY_BACKEND* backend_if_started() { return display_started() ? &display() : nullptr; }

void display_window_exposed(HWND hwnd, const RECT& area)
{
  WND* w = wnd_from(hwnd);
  if (!w || !w->surface) return;
  // The backing image still holds the pixels: show them again.
  mark_present(w, area);
  // Without the shown copy the next presentation sends the whole surface. The mark above is still
  // needed, as a window with an empty pending area is passed over first.
  if (w->shown) w->shown.reset();
}

BOOL OpenClipboard(HWND owner)
{
  // A second open fails even for the same owner.
  if (clipboard_open) return FALSE;
  clipboard_open = true;
  clipboard_owner = owner;
  return TRUE;
}

BOOL CloseClipboard()
{
  if (!clipboard_open) return FALSE;
  clipboard_open = false;
  clipboard_closed();
  return TRUE;
}

BOOL EmptyClipboard()
{
  if (!clipboard_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  free_clipboard_data();
  clipboard_changed();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
  if (!clipboard_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto it = clipboard.find(format);
  // Storing the same handle again must not release it, or the map would keep a dead one.
  if (it != clipboard.end() && it->second != data) release_clipboard_data(format, it->second);
  clipboard[format] = data;
  clipboard_changed();
  return data;
}

HANDLE GetClipboardData(UINT format)
{
  if (!clipboard_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto it = clipboard.find(format);
  if (it != clipboard.end()) return it->second;
  // Text asked for as OEM text or the other way round is the same 8-bit text here.
  if (format == CF_OEMTEXT || format == CF_TEXT) {
    it = clipboard.find(format == CF_TEXT ? CF_OEMTEXT : CF_TEXT);
    if (it != clipboard.end()) return it->second;
    if (HANDLE other = foreign_clipboard_text()) return other;
  }
  // The made data is kept in the map, so a later request gets the same handle and emptying
  // releases it.
  if (HANDLE made = synthesize_clipboard_data(format)) return clipboard[format] = made;
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
  if (clipboard.count(format)) return TRUE;
  if (format == CF_TEXT || format == CF_OEMTEXT)
    return clipboard.count(CF_TEXT) || clipboard.count(CF_OEMTEXT) || foreign_clipboard_has_text();
  return clipboard_can_synthesize(format);
}

SURFACE* window_surface(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  // A child has no image of its own to return; it draws into that of its top-level window.
  WND* t = top_of(w);
  return t && t->surface ? t->surface.get() : nullptr;
}

POINT window_surface_origin(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return POINT{0, 0};
  POINT o = surface_origin_of_window(w);
  return POINT{o.x + w->client.left, o.y + w->client.top};
}

WMSTATE wm_state;

void reset_window_manager()
{
  std::vector<HWND> tops = top_windows();
  // Destroying one window may take others on the list with it, hence the check.
  for (HWND t : tops)
    if (wnd_from(t)) DestroyWindow(t);
  // What the record points at outside itself goes first.
  free_clipboard_data();
  reset_menus();
  for (CURSOR_OBJ* o : wm_state.made_cursors) delete o;
  wnd_reset_table();
  // This reads wm_state, so it must come before the assignment that replaces it.
  if (!wm_state.screen_saver_active)
    if (DISPLAY_BACKEND* b = backend_if_started()) b->set_screen_saver(true);
  // The lasting part is carried around the assignment, which would otherwise wipe it.
  WMSTATE::LASTING lasting = std::move(wm_state.lasting);
  wm_state = WMSTATE{};
  wm_state.lasting = std::move(lasting);
}
