// The LISTBOX class's record, shared with the combo box's drop-down list.
// Not for use outside platform/user.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user.h"

struct LB_ITEM {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;  // multiple-selection lists
};

struct LISTBOX {
  HWND hwnd = nullptr;
  DWORD style = 0;
  std::vector<LB_ITEM> items;
  int cursel = -1;  // single-selection lists
  int caret = -1;   // the focused item
  int anchor = -1;  // extended selection: where a Shift range starts
  int top = 0;      // first visible item
  int item_height = 16;
  int column_width = 0;
  int horizontal_extent = 0;
  int hscroll = 0;  // pixels scrolled left (single-column lists)
  HFONT font = nullptr;
  bool redraw = true;
  bool focused = false;
  bool tracking = false;  // the button went down in the list and is held
  bool changed_while_tracking = false;
  std::vector<int> tabs;  // pixels
  HWND combo = nullptr;   // the combo box whose drop-down list this is: hover selects, a click chooses
  int chosen_at_open = -1;
};

LISTBOX* listbox_of(HWND hwnd);
// Makes the record of a new list; `combo` for a combo box's drop-down list.
LISTBOX* lb_create(HWND hwnd, HWND combo);
// Who hears of the list's changes, and who draws and colours its items.
HWND lb_notify_window(const LISTBOX& lb);
HWND lb_owner_window(const LISTBOX& lb);
void lb_notify(LISTBOX& lb, WORD code);
// The caret moved by a key: selects as the style says, and tells.
void lb_key_down(LISTBOX& lb, WPARAM vk);
void lb_letter(LISTBOX& lb, WPARAM ch);
bool lb_multiple(const LISTBOX& lb);
bool lb_has_strings(const LISTBOX& lb);
int lb_rows(const LISTBOX& lb);  // whole rows in the client area, at least 1
RECT lb_item_rect(const LISTBOX& lb, int index);
int lb_item_at(const LISTBOX& lb, POINT client, bool* outside);
void lb_update_bars(LISTBOX& lb);
void lb_paint(LISTBOX& lb);
void lb_invalidate_item(LISTBOX& lb, int index);
// Makes the item visible; true when the top index moved.
bool lb_show_item(LISTBOX& lb, int index);
void lb_set_top(LISTBOX& lb, int top);
