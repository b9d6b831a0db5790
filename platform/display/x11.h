// The X11 display backend: every top-level window is an X window named by its
// window class (WM_CLASS) and title (WM_NAME); children are drawn into their
// top-level window's backing image, which is put on the screen after drawing.
// X input becomes the same raw events that tests inject into the headless
// backend. Created through create_x11_backend (backend.h).
#pragma once

#include "platform/display/backend.h"

// The X window that shows a top-level window while the x11 backend runs, 0 when
// there is none (tools outside the program address windows by this id).
unsigned long x11_window_id(HWND hwnd);
