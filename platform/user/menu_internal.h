// Inside the menu manager: the menu records the calls, the loader and the
// menu loop share. Not for use outside platform/user.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/user/menu.h"

struct MENU_ITEM {
  UINT flags = 0;  // MF_ bits, without MF_BYPOSITION
  UINT id = 0;
  HMENU popup = nullptr;
  std::string text;
};

struct MENU_REC {
  std::vector<MENU_ITEM> items;
  bool bar = false;       // made by CreateMenu
  HWND system = nullptr;  // the window whose system menu this is
  int lit = -1;           // the highlighted item while the menu is open
};

MENU_REC* menu_from(HMENU menu);  // null for a destroyed or foreign handle
// Every menu goes, for the window manager's reset; handles are still never given twice.
void reset_menus();
// The item `item` names (a position with MF_BYPOSITION, else a command found
// in the menu or any popup below it), and the menu holding it.
MENU_ITEM* find_item(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr, int* pos = nullptr);

// Draws the bar in the window's strip: items in the menu colours, a greyed one
// in grey text, the lit one (MENU_REC::lit) in the highlight colours.
void draw_menu_bar(HWND hwnd);

// The window has a system menu whose Close is greyed or disabled.
bool system_close_greyed(HWND hwnd);

// ---- popup windows (menu_popup.cpp)
// A popup's items in its client coordinates, top to bottom, and its size.
std::vector<RECT> popup_layout(HMENU menu, SIZE* size);
// Makes and shows a popup window for `menu`, its top-left corner at `at` (or
// moved to stay on the screen), owned by `owner`. `beside` is the screen
// rectangle the popup must not cover when it has to move (the bar item or the
// parent item), or null.
HWND open_popup_window(HMENU menu, HWND owner, POINT at, const RECT* beside);
// The item of a popup window under a point on the screen, or -1 (separators too).
int popup_item_at(HWND popup, POINT screen);
// The menu loop's invisible window that holds the capture.
HWND make_menu_tracker(HWND owner);

// ---- the menu loop (menu_loop.cpp)
// Alt alone or F10 (0), Alt+Space (' ') or Alt with a character.
void menu_key_entry(HWND top, WPARAM ch);
// A press on the bar at a point on the screen.
void menu_mouse_entry(HWND top, POINT screen);
// WM_CANCELMODE reached a window: a loop it owns closes with no command.
void menu_cancel_mode(HWND hwnd);
