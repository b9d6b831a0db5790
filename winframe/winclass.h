// The program's window classes, the "QX_THISPTR" property atom and the
// exported window procedures that route messages to BASEWIN objects.
#pragma once

#include "platform/base/types.h"

// Registers "QX_<name>_NoDC", "QX_<name>_DClkNoDC", "QX_<name>_OwnDC" and
// "QX_<name>_TOOLTIP", adds the property atom and allocates the named-window
// list. Nonzero when all four classes were registered.
int register_window_classes(const char* application_name);
void unregister_window_classes();

// The formatted class names, kept for the life of the program ("" before registration).
const char* class_name_nodc();
const char* class_name_dclk();
const char* class_name_owndc();
const char* class_name_tooltip();

// The property atom for "QX_THISPTR" (0 before registration) and the name to
// give SetProp/GetProp for it.
ATOM thisptr_atom();
LPCSTR thisptr_name();

// The procedure that subclassed windows get.
extern WNDPROC subclass_proc;

LRESULT wincallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT hookcallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ttcallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Whether a window is of one of the program's own classes (its long 0 is an object).
bool is_own_class_window(HWND window);

// The window procedure a subclassed window had before (kept per window so that
// its messages still reach it when the property is gone), or null.
WNDPROC subclassed_proc(HWND window);
void remember_subclassed_proc(HWND window, WNDPROC proc);
void forget_subclassed_proc(HWND window);
