// The state of one scroll bar, a window's own or a scroll-bar control's, and
// the geometry, painting and tracking they share. Not for use outside platform/user.
#pragma once

#include "platform/user/controls.h"
#include "platform/user/user.h"

enum class SB_PART { none, line_up, page_up, thumb, page_down, line_down };

struct SCROLL_STATE {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track_pos = 0;
  bool tracking = false;  // the thumb is being dragged: it is drawn at track_pos
  UINT disabled = 0;      // ESB_DISABLE_* arrows
  SB_PART pressed = SB_PART::none;
};

// Where the parts of a bar lie, along its axis, from its top or left edge.
struct SB_LAYOUT {
  RECT bar{};  // the bar's box in the coordinates it is drawn in
  bool vertical = true;
  int length = 0;  // along the axis
  int arrow = 0;   // each arrow button's length
  int thumb_start = 0;
  int thumb_length = 0;  // 0: no thumb (no room, or nothing to scroll)
};

SB_LAYOUT scroll_layout(const SCROLL_STATE& s, RECT bar, bool vertical);
SB_PART scroll_hit(const SB_LAYOUT& l, POINT p);
// The position a thumb dragged to `thumb_start` stands for.
int scroll_pos_at(const SCROLL_STATE& s, const SB_LAYOUT& l, int thumb_start);
void scroll_paint(HDC dc, const SCROLL_STATE& s, const SB_LAYOUT& l, bool enabled);
// Applies the fields `info` names; returns the new position.
int scroll_apply(SCROLL_STATE& s, const SCROLLINFO& info);
void scroll_read(const SCROLL_STATE& s, SCROLLINFO* info);
// The range is empty: nothing to scroll.
bool scroll_empty(const SCROLL_STATE& s);

// A raised button face, or a flat pressed one (scroll arrows, thumbs, combo buttons).
void button_box(HDC dc, RECT r, bool pressed);
// A filled triangle pointing along a bar: `toward_start` up or left.
void arrow_glyph(HDC dc, RECT r, bool vertical, bool toward_start, bool enabled, bool pressed);

// Tracks a press on `part` of a bar until the button is released, sending
// WM_HSCROLL/WM_VSCROLL to `notify` (lParam `control`) while it is held.
struct SB_TRACK_TARGET {
  HWND hwnd;     // the window that owns the bar (the control, or the window with its own bar)
  int bar;       // SB_CTL, SB_HORZ or SB_VERT
  HWND notify;   // who hears of the scrolling
  HWND control;  // lParam of the notices: the control, or null
};
void scroll_track(const SB_TRACK_TARGET& t, POINT press_screen);

// The window bars' boxes in window coordinates; empty when the bar is not shown.
RECT window_bar_box(HWND hwnd, int bar);
// Draws the window's own bars (and the corner between them) now.
void draw_window_bars(HWND hwnd);
SCROLL_STATE* window_bar_state(HWND hwnd, int bar);
// A press on a window's own bar (WM_NCLBUTTONDOWN's hit code): tracked; false elsewhere.
bool window_bar_press(HWND hwnd, WPARAM hit, LPARAM screen_point);
