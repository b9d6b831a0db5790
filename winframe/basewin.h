// BASEWIN: the object behind every window of the program, whether of its own
// classes (bound through window long 0), a stock window it took over, or a
// dialog (both bound through the "QX_THISPTR" property).
#pragma once

#include <cstdarg>

#include "foundation/ibox.h"
#include "platform/base/types.h"
#include "platform/user/user.h"

struct MACROCMD;

class BASEWIN {
 public:
  explicit BASEWIN(HWND window = nullptr);
  BASEWIN(const BASEWIN&) = delete;
  BASEWIN& operator=(const BASEWIN&) = delete;
  // Leaves the window alone: each class unsubclasses or destroys it first.
  virtual ~BASEWIN();

  // Every class supplies its own; the base passes everything on.
  virtual LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void invalidate(const RECT* rect, BOOL erase);
  virtual void update();
  virtual void set_focus();
  virtual void move(int x, int y, int width, int height, UINT flags);
  // printf-style; the text is cut at 63 characters.
  virtual void set_text(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual int get_id();
  virtual void make_name();
  // The first field of every macro line recorded for this window.
  virtual int macro_code();
  // Replays one macro event on this window.
  virtual void macro_play(MACROCMD& event);
  // Plays a MENUCMD.
  void macro_menuselect(MACROCMD& event);

  void set_position(int x, int y, UINT flags);
  void resize(int width, int height, UINT flags);
  // Moves the window, keeping its size, to the middle of `other` (the screen for null).
  void centre_over(BASEWIN* other);
  void client_box(IBOX& box);
  void window_box(IBOX& box);
  void window_size(int& width, int& height);
  static void fill_box(HDC dc, const IBOX& box, HBRUSH brush);

  // Takes over an existing window: its messages go to `owner` (or this
  // object) through hookcallback. Returns the SetProp result, 0 when it did nothing.
  BOOL subclass(BASEWIN* owner = nullptr);
  BOOL unsubclass();
  // What a window_proc does with a message it leaves alone.
  LRESULT default_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Builds macro_name from the parent's name and `text` (or the control id).
  void set_name(const char* text);

  HWND hwnd = nullptr;
  WNDPROC saved_proc = nullptr;
  char* macro_name = nullptr;

 protected:
  void vset_text(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
};

// The object bound to a window: its "QX_THISPTR" property, else window long 0
// of a window of the program's own classes; null for any other window.
BASEWIN* window_object(HWND window);

// The two rectangle conventions meet here: RECT is exclusive on the right and
// bottom, IBOX inclusive.
IBOX rect_to_ibox(const RECT& rect);
RECT ibox_to_rect(const IBOX& box);
