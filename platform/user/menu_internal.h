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
// The item `item` names (a position with MF_BYPOSITION, else a command found
// in the menu or any popup below it), and the menu holding it.
MENU_ITEM* find_item(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr, int* pos = nullptr);

// Draws the bar in the window's strip: items in the menu colours, a greyed one
// in grey text, the lit one (MENU_REC::lit) in the highlight colours.
void draw_menu_bar(HWND hwnd);

// The window has a system menu whose Close is greyed or disabled.
bool system_close_greyed(HWND hwnd);
