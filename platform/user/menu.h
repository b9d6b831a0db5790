// Menus: bars, popups and the system menu of a window, built by calls or
// loaded from a menu resource. Ids are 16-bit; texts are 8-bit, with the part
// after a tab the right-aligned key name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/types.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_END = 0x0080;  // in a menu resource: the last item of its level
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_SYSMENU = 0x2000;  // WM_MENUSELECT: an item of the system menu
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;  // WM_MENUSELECT: lit by the mouse

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_RETURNCMD = 0x0100;

// WM_ENTERIDLE's wParam while the menu loop waits for input (lParam: the
// deepest popup window, or null).
constexpr WPARAM MSGF_MENU = 2;

// The name of the popup windows' class, as other programs see it.
constexpr const char* MENU_POPUP_CLASS = "#32768";

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
BOOL IsMenu(HMENU menu);
// RT_MENU by name or number from the instance's resources; a refused template
// gives null and a line on stderr naming the menu and the offset.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// A menu from the bytes of a menu template, or null (`error` says why).
HMENU load_menu_template(const BYTE* data, std::size_t size, std::string* error = nullptr);

HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
// The window's own copy, made on first use from its style; revert destroys it.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);  // 0xFFFFFFFF for a popup or no item
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// The item's flags; for a popup its item count in the high byte of the low word.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

BOOL InsertMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags);  // destroys a popup it removes
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags);  // keeps it
// Both give the state before, or 0xFFFFFFFF for no item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);

// The bar in a top-level window's strip above the client area: the items'
// rectangles in window coordinates, left to right (empty without a bar), and
// the item under a point on the screen, or -1.
std::vector<RECT> menu_bar_layout(HWND hwnd);
int menu_bar_item_at(HWND hwnd, POINT screen);

// Shows `menu` as a popup at (x, y) on the screen (TPM_ alignment) and runs the
// menu loop until an item is chosen or the menu closes. With TPM_RETURNCMD the
// chosen command (0 for none) comes back and nothing is posted; otherwise the
// owner gets WM_COMMAND and the result is nonzero when an item was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
// The items of an open popup window in its client coordinates, top to bottom,
// and the menu it shows.
std::vector<RECT> menu_popup_layout(HWND popup, HMENU* menu = nullptr);
// The mnemonic of an item's text: the character after the first '&' that is
// not part of "&&", in lower case; 0 when there is none.
char menu_mnemonic(const std::string& text);
// The window whose menu loop runs, or null outside menu mode.
HWND menu_loop_owner();
