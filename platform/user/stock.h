// The system's own window classes (SCROLLBAR, EDIT, LISTBOX, COMBOBOX, ...):
// registered the first time a window of one is made or its class is asked
// for, as Win32's global classes are always there. Not for use outside platform/user.
#pragma once

#include <memory>

#include "platform/user/user.h"

struct WNDCLASS_REC;

struct STOCK_CLASS {
  const char* name;
  WNDPROC proc;
  UINT style;
  int extra;         // window-extra bytes
  bool text_cursor;  // the I-beam over the client area, else the arrow
};

// The stock class of that name (case ignored), or null.
const STOCK_CLASS* stock_class(LPCSTR name);

LRESULT scrollbar_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT combobox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT combolbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
