// Win32 cursor shapes as X cursors.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>

#include "platform/display/backend.h"

class X11_CURSORS {
 public:
  explicit X11_CURSORS(Display* display) : dpy(display) {}
  X11_CURSORS(const X11_CURSORS&) = delete;
  X11_CURSORS& operator=(const X11_CURSORS&) = delete;
  ~X11_CURSORS();

  // The X cursor for a shape (made once, then kept); null gives the invisible cursor.
  Cursor cursor(const CURSOR_SHAPE* shape);

 private:
  Cursor make_image_cursor(const CURSOR_SHAPE& shape);
  Cursor make_blank_cursor();

  Display* dpy;
  std::map<int, Cursor> system_cursors;
  std::map<std::string, Cursor> image_cursors;
  Cursor blank = 0;
};
