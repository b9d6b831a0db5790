// Pointer shapes, the wait cursor, and the XOR pointer cross of the drawing
// windows (drawn by the active pointer tracker).
#pragma once

#include "platform/base/types.h"

class TRACKER;

// The system wait and arrow cursors.
void load_cursors();
// At start-up, once the frame exists: records whether a mouse is present,
// resets the cross count and loads "NULLCURSOR". Returns the mouse-present flag.
int load_null_cursor();

// Makes a cursor current (the arrow for null) and returns the previous one;
// while the wait cursor shows, changes nothing and returns it.
HCURSOR set_cursor_shape(HCURSOR cursor);
void toggle_wait_cursor();

void show_cross_cursor();
void hide_cross_cursor();
void move_cross_cursor(POINT point, bool erase, bool draw);
void redraw_cross_cursor(HWND window);
// A tracker going away: when its cross is the one on the screen, it is no
// longer erased through it.
void forget_cross_tracker(TRACKER* tracker);
// Moves the system pointer (and the cross) to a point in frame client coordinates.
void set_pointer_position(POINT point);

HCURSOR current_cursor();
HCURSOR wait_cursor();
HCURSOR arrow_cursor();
HCURSOR null_cursor();
int mouse_present();
extern int cross_count;
extern POINT cross_pos;
