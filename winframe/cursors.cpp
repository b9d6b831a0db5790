/*
 * Keeps track of the current pointer shape and of a cross drawn by XOR over the drawing windows.
 * Drawing the cross twice in one place removes it, so `cross_drawn_by` and `cross_pos` must always
 * match what is on the screen. The wait cursor takes precedence: while it shows, shape changes are
 * refused and the cross is neither drawn nor erased.
 */
#include "winframe/cursors.h"

#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/hooks.h"
#include "winframe/pump.h"

int cross_count = 0;
POINT cross_pos{};

namespace {

HCURSOR current = nullptr;
HCURSOR waiting = nullptr;
HCURSOR arrow = nullptr;
HCURSOR blank = nullptr;
int mouse = 0;
TRACKER* cross_drawn_by = nullptr;  // whose cross is on the screen

bool wait_showing() { return waiting && current == waiting; }

bool same_point(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void load_cursors()
{
  waiting = LoadCursor(nullptr, IDC_WAIT);
  arrow = LoadCursor(nullptr, IDC_ARROW);
}

int load_null_cursor()
{
  mouse = GetSystemMetrics(SM_MOUSEPRESENT);
  cross_count = 0;
  blank = LoadCursor(appln_data.instance, "NULLCURSOR");
  if (!blank) alert_error_hook("Unable To Load NULLCURSOR resource!");
  return mouse;
}

HCURSOR current_cursor() { return current; }
HCURSOR wait_cursor() { return waiting; }
HCURSOR arrow_cursor() { return arrow; }
HCURSOR null_cursor() { return blank; }
int mouse_present() { return mouse; }

HCURSOR set_cursor_shape(HCURSOR cursor)
{
  if (wait_showing()) return current;
  // The cursors load on first use, so a null request has an arrow to fall back on.
  if (!arrow) load_cursors();
  HCURSOR previous = current;
  current = cursor ? cursor : arrow;
  SetCursor(current);
  return previous;
}

void toggle_wait_cursor()
{
  if (!waiting) load_cursors();
  bool shown = cross_count > 0;
  // move_cross_cursor does nothing while the wait cursor shows, so the cross must go before
  // `current` changes and return after it. One of the two calls is therefore idle in each
  // direction.
  if (shown) move_cross_cursor(cross_pos, true, false);
  current = wait_showing() ? arrow : waiting;
  SetCursor(current);
  if (shown) move_cross_cursor(cross_pos, false, true);
}

void move_cross_cursor(POINT point, bool erase, bool draw)
{
  TRACKER_RING& ring = tracker_ring();
  if (erase && cross_drawn_by && !wait_showing()) {
    // Erasing uses the tracker that drew the cross and the old cross_pos, not `point`; any other
    // place would leave a second cross behind.
    ring.draw_cursor(cross_drawn_by, cross_pos);  // XOR takes it away
    cross_drawn_by = nullptr;
  }
  if (draw && !wait_showing()) {
    if (TRACKER* active = ring.active()) {
      ring.draw_cursor(active, point);
      cross_drawn_by = active;
    }
  }
  cross_pos = point;
}

void show_cross_cursor()
{
  // Shows nest: only the first draws the cross, and only the hide that brings the count back to 0
  // erases it.
  if (++cross_count == 1) move_cross_cursor(cross_pos, false, true);
}

void hide_cross_cursor()
{
  if (--cross_count == 0) move_cross_cursor(cross_pos, true, false);
}

void redraw_cross_cursor(HWND window)
{
  TRACKER_RING& ring = tracker_ring();
  TRACKER* active = ring.active();
  // Draws without erasing, for a window whose repainting has already wiped the cross; an XOR erase
  // would put one there.
  if (active && window && ring.device_window(active) == window && cross_count > 0)
    move_cross_cursor(cross_pos, false, true);
}

void forget_cross_tracker(TRACKER* tracker)
{
  if (tracker && cross_drawn_by == tracker) cross_drawn_by = nullptr;
}

void set_pointer_position(POINT point)
{
  if (!same_point(point, pointer_pos) && mouse) {
    POINT screen = point;
    if (appln_data.frame_window) ClientToScreen(appln_data.frame_window, &screen);
    SetCursorPos(screen.x, screen.y);
  }
  // With a count of 0 this only records the position for the next show.
  if (!same_point(point, cross_pos)) move_cross_cursor(point, cross_count > 0, cross_count > 0);
}
