// The EDIT class's record and its layout, shared by its files. Not for use
// outside platform/user.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user.h"

struct EDIT_LINE {
  int start;  // first character
  int end;    // one past the last shown character (before any line break)
};

struct EDIT {
  HWND hwnd = nullptr;
  std::string text;
  int anchor = 0;  // the selection runs from the anchor to the caret
  int caret = 0;
  int limit = 0x7FFFFFFE;
  HFONT font = nullptr;
  HDC measure_dc = nullptr;  // the font selected, for widths
  int line_height = 16;
  int char_widths[256] = {};
  int x_offset = 0;    // pixels scrolled left
  int first_line = 0;  // multi-line: the top line shown
  std::vector<EDIT_LINE> lines;
  bool focused = false;
  bool redraw = true;
  bool modified = false;
  bool selecting = false;  // the mouse button is held
  std::string undo_text;
  int undo_anchor = 0, undo_caret = 0;
  bool can_undo = false;
};

EDIT* edit_of(HWND hwnd);
DWORD edit_style(const EDIT& e);
bool edit_multiline(const EDIT& e);
// The client area text is laid out in (left and right margins of 1 pixel).
RECT edit_format_rect(const EDIT& e);
void edit_measure_font(EDIT& e);
int edit_text_width(const EDIT& e, const char* s, int n);
void edit_layout(EDIT& e);  // the line table, after the text or the width changed
int edit_line_of(const EDIT& e, int pos);
POINT edit_pos_to_point(const EDIT& e, int pos);  // client coordinates of a position's left edge
int edit_point_to_pos(const EDIT& e, POINT p);
// Scrolls so that the caret shows; true when the view moved.
bool edit_scroll_caret(EDIT& e);
void edit_update_bars(EDIT& e);
void edit_paint(EDIT& e);
void edit_invalidate(EDIT& e);
