// Menu records and the calls that build, change and ask about them. Handles
// are numbers never given twice, so a destroyed menu's handle reaches nothing.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/base/clock.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace {
// Keeps menu records in a map keyed by handle value, and items refer to their popups by handle, so
// a lookup through menu_from fails cleanly once a record is gone. Calls that edit items build the
// new one with make_item, find the place with find_item, then let redraw_owner repaint a bar that
// shows the changed menu. A window's bar handle lives in the window record, while its system menu
// is built on request and kept in a second map. Item pointers reach into a record's vector, so
// they last only until its items change.
constexpr std::uintptr_t menu_tag = 0x4D000000;

std::map<std::uintptr_t, std::unique_ptr<MENU_REC>> menus;
std::uintptr_t next_menu = 1;
std::map<HWND, HMENU> system_menus;

// The counter only grows, and reset_menus leaves it alone, which is what keeps handle values
// unique. The first handle is 0x4D000001.
HMENU new_menu(bool bar)
{
  std::uintptr_t v = menu_tag + next_menu++;
  auto rec = std::make_unique<MENU_REC>();
  rec->bar = bar;
  menus[v] = std::move(rec);
  return reinterpret_cast<HMENU>(v);
}

MENU_REC* checked(HMENU menu)
{
  MENU_REC* m = menu_from(menu);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

// Searches depth first in item order, so the first matching command wins, even one inside a popup
// that comes before a match in the outer menu. The depth cap ends the search when popups form a
// cycle. `holder` and `pos` are written only on success.
MENU_ITEM* locate(HMENU menu, UINT item, UINT flags, HMENU* holder, int* pos, int depth)
{
  MENU_REC* m = menu_from(menu);
  if (!m || depth > 32) return nullptr;
  // A position counts only in the menu given; popups below it are not entered.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (holder) *holder = menu;
    if (pos) *pos = static_cast<int>(item);
    return &m->items[item];
  }
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    MENU_ITEM& it = m->items[i];
    // A popup item has no command of its own to match, so the search goes into its menu instead.
    if (it.flags & MF_POPUP) {
      if (MENU_ITEM* found = locate(it.popup, item, flags, holder, pos, depth + 1)) return found;
    } else if (it.id == item && !(it.flags & MF_SEPARATOR)) {
      if (holder) *holder = menu;
      if (pos) *pos = static_cast<int>(i);
      return &it;
    }
  }
  return nullptr;
}

// The item a call describes; false for a popup handle that is not a menu.
bool make_item(UINT flags, UINT_PTR id, LPCSTR text, MENU_ITEM* out)
{
  // MF_BYPOSITION says how the call finds its place and is no property of the item.
  out->flags = flags & ~MF_BYPOSITION;
  out->popup = nullptr;
  out->id = 0;
  // With MF_POPUP the id argument carries the popup's handle, not a command.
  if (flags & MF_POPUP) {
    out->popup = reinterpret_cast<HMENU>(id);
    if (!menu_from(out->popup)) return false;
  } else {
    // Commands keep their low 16 bits: 0x12345 is stored as 0x2345.
    out->id = static_cast<UINT>(id & 0xFFFF);
  }
  // For these kinds `text` need not point to a string, so it is not read; a null text becomes an
  // empty one.
  out->text = (flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) || !text ? "" : text;
  return true;
}

// Matches only windows whose bar is this very menu: a change inside a popup repaints nothing, and
// a bar shared by several windows is repainted in each.
void redraw_owner(HMENU menu)
{
  for (HWND top : top_windows())
    if (WND* w = wnd_from(top); w && reinterpret_cast<HMENU>(w->id) == menu) DrawMenuBar(top);
}

// Drops the system menus of windows that are gone.
void forget_dead_windows()
{
  for (auto it = system_menus.begin(); it != system_menus.end();) {
    if (!wnd_from(it->first)) {
      DestroyMenu(it->second);
      it = system_menus.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace

MENU_REC* menu_from(HMENU menu)
{
  // Handles start above menu_tag, so a null handle is not found either.
  auto it = menus.find(reinterpret_cast<std::uintptr_t>(menu));
  return it == menus.end() ? nullptr : it->second.get();
}

MENU_ITEM* find_item(HMENU menu, UINT item, UINT flags, HMENU* holder, int* pos)
{
  return locate(menu, item, flags, holder, pos, 0);
}

void reset_menus()
{
  menus.clear();
  system_menus.clear();
}

HMENU CreateMenu() { return new_menu(true); }
HMENU CreatePopupMenu() { return new_menu(false); }

// The record leaves the map before its popups are destroyed, so a popup that leads back here finds
// nothing and the recursion ends. A parent item that names this menu is not touched and keeps the
// dead handle.
BOOL DestroyMenu(HMENU menu)
{
  auto it = menus.find(reinterpret_cast<std::uintptr_t>(menu));
  if (it == menus.end()) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  std::unique_ptr<MENU_REC> rec = std::move(it->second);
  menus.erase(it);
  for (MENU_ITEM& item : rec->items)
    if (item.flags & MF_POPUP) DestroyMenu(item.popup);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return menu_from(menu) != nullptr; }

HMENU GetMenu(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w || !is_top(w)) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

// A null menu takes the bar away. The menu replaced is not destroyed and can still be used.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
  WND* w = wnd_from(hwnd);
  if (!w || !is_top(w) || (w->style & WS_CHILD)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (menu && !menu_from(menu)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  // Nothing moves or resizes; SWP_FRAMECHANGED has the frame worked out again, since the bar takes
  // a strip above the client area.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w || !is_top(w)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (!w->id) return TRUE;
  w->frame_pending = true;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE);
  return TRUE;
}

// Later style changes do not alter a menu already built; after a revert, the next call builds one
// from the style of that moment.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
  forget_dead_windows();
  WND* w = wnd_from(hwnd);
  if (!w) return nullptr;
  auto it = system_menus.find(hwnd);
  if (revert) {
    if (it != system_menus.end()) DestroyMenu(it->second), system_menus.erase(it);
    return nullptr;
  }
  if (it != system_menus.end()) return it->second;
  HMENU m = CreatePopupMenu();
  // TrackPopupMenu reads this mark to post WM_SYSCOMMAND instead of WM_COMMAND.
  menu_from(m)->system = hwnd;
  // With only a minimize box the menu holds Restore, Minimize, a separator and Close; with neither
  // box, just Close.
  bool min = (w->style & WS_MINIMIZEBOX) != 0, max = (w->style & WS_MAXIMIZEBOX) != 0;
  if (min || max) AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  if (min) AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  if (max) AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  if (min || max) AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  system_menus[hwnd] = m;
  return m;
}

bool system_close_greyed(HWND hwnd)
{
  auto it = system_menus.find(hwnd);
  // A system menu never asked for cannot have been changed, so none is built just to look.
  if (it == system_menus.end()) return false;
  UINT state = GetMenuState(it->second, SC_CLOSE, MF_BYCOMMAND);
  // The not-found value has the grey bits set too, so it must be ruled out first.
  return state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED));
}

HMENU GetSubMenu(HMENU menu, int pos)
{
  MENU_REC* m = menu_from(menu);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return nullptr;
  const MENU_ITEM& it = m->items[pos];
  return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

int GetMenuItemCount(HMENU menu)
{
  MENU_REC* m = checked(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos)
{
  MENU_REC* m = menu_from(menu);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return 0xFFFFFFFF;
  const MENU_ITEM& it = m->items[pos];
  return (it.flags & MF_POPUP) ? 0xFFFFFFFF : it.id;
}

// A null buffer asks for the full length. Otherwise the text is cut to fit its terminator: "Open"
// with size 3 gives "Op" and returns 2.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
  MENU_ITEM* it = find_item(menu, item, flags);
  if (!it) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  int n = static_cast<int>(it->text.size());
  if (!buffer) return n;
  if (size <= 0) return 0;
  n = std::min(n, size - 1);
  std::memcpy(buffer, it->text.data(), static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
  MENU_ITEM* it = find_item(menu, item, flags);
  if (!it) return 0xFFFFFFFF;
  if (it->flags & MF_POPUP) {
    MENU_REC* sub = menu_from(it->popup);
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    // A greyed popup with three items gives 0x0311: count 3 above the flag byte 0x11.
    return (count << 8) | (it->flags & 0xFF);
  }
  return it->flags & 0xFFFF;
}

// The new item goes before the one named. By command that may be inside a nested popup, so
// `holder` can differ from `menu`; a position past the end appends.
BOOL InsertMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text)
{
  MENU_ITEM item;
  if (!make_item(flags, id, text, &item)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  HMENU holder = menu;
  int at = -1;
  if (!checked(menu)) return FALSE;
  if (flags & MF_BYPOSITION) {
    if (pos != 0xFFFFFFFF && pos < menu_from(menu)->items.size()) at = static_cast<int>(pos);
  } else if (!find_item(menu, pos, MF_BYCOMMAND, &holder, &at)) {
    holder = menu, at = -1;  // no such command: appended
  }
  std::vector<MENU_ITEM>& items = menu_from(holder)->items;
  if (at < 0)
    items.push_back(std::move(item));
  else
    items.insert(items.begin() + at, std::move(item));
  redraw_owner(holder);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
  // Without MF_BYPOSITION the position would be searched for as a command.
  return InsertMenu(menu, 0xFFFFFFFF, flags | MF_BYPOSITION, id, text);
}

BOOL ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text)
{
  HMENU holder = nullptr;
  MENU_ITEM* it = find_item(menu, pos, flags & MF_BYPOSITION, &holder);
  if (!it) return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), FALSE;
  MENU_ITEM item;
  // Built before anything changes, so a bad popup handle leaves the old item whole. Flags are
  // replaced outright: an earlier check mark or greying is lost unless passed again.
  if (!make_item(flags, id, text, &item)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  // A popup replaced by another item goes with it.
  if ((it->flags & MF_POPUP) && it->popup != item.popup) DestroyMenu(it->popup);
  *it = std::move(item);
  redraw_owner(holder);
  return TRUE;
}

namespace {
BOOL take_out(HMENU menu, UINT pos, UINT flags, bool destroy)
{
  HMENU holder = nullptr;
  int at = -1;
  MENU_ITEM* it = find_item(menu, pos, flags & MF_BYPOSITION, &holder, &at);
  if (!it) return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), FALSE;
  // Read before the erase, which leaves `it` invalid.
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : nullptr;
  std::vector<MENU_ITEM>& items = menu_from(holder)->items;
  items.erase(items.begin() + at);
  if (destroy && popup) DestroyMenu(popup);
  redraw_owner(holder);
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags) { return take_out(menu, pos, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags) { return take_out(menu, pos, flags, false); }

// `check` carries both the lookup mode and the new state; without MF_CHECKED the mark is cleared.
// No redraw follows, as draw_menu_bar shows no check marks.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
  MENU_ITEM* it = find_item(menu, item, check & MF_BYPOSITION);
  if (!it) return 0xFFFFFFFF;
  DWORD before = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return before;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
  HMENU holder = nullptr;
  MENU_ITEM* it = find_item(menu, item, enable & MF_BYPOSITION, &holder);
  if (!it) return 0xFFFFFFFF;
  UINT before = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  // Repaints only on a real change, so greying an item twice draws the bar once.
  if (before != (it->flags & (MF_GRAYED | MF_DISABLED))) redraw_owner(holder);
  return before;
}
