#pragma once
// Pointer trackers: each follows the pointer over one drawing window and
// turns it into a snapped world position, with arrow-key moves, the button
// states, the edges reached for auto-scrolling, and the window's XOR cross.
// Every tracker sits on one ring that the message pump feeds.
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "platform/base/types.h"
#include "winframe/pump.h"  // replayed_point

class SGDVC;
class TRACKER;

// What the callbacks are told after each update.
struct TRACKREPORT {
  int16_t beyond_top = 0;
  int16_t beyond_bottom = 0;
  int16_t beyond_low_x = 0;  // the edge where world x is least
  int16_t beyond_high_x = 0;
  IPOINT position;
  int16_t previous_in_area = 0;
  int16_t in_area = 0;
  int16_t any_edge = 0;
  int16_t key = 0;  // the key when arrow keys are enabled, else 0
};

using TRACK_POSITION_CALLBACK = void (*)(TRACKREPORT& report, TRACKER& tracker);
using TRACK_EDGE_CALLBACK = int (*)(TRACKREPORT& report);

class TRACKER {
 public:
  explicit TRACKER(const IBOX& area);
  ~TRACKER();
  TRACKER(const TRACKER&) = delete;
  TRACKER& operator=(const TRACKER&) = delete;

  static void link(TRACKER* tracker);
  void unlink();
  void set_orientation(int mirror_x_bits, int mirror_y_flag, int centred);
  void set_snap(const IPOINT* origin, int32_t step_x, int32_t step_y, int32_t scale);
  void set_crosshair(int16_t shape);
  void set_callbacks(TRACK_POSITION_CALLBACK position, TRACK_EDGE_CALLBACK edge, void* context);
  // mode 2 keeps the pointer inside the area. Nonzero when the wait timed
  // out or the pointer reached an edge.
  int poll(int mode, bool wait, DWORD timeout_ms = 0);
  // The pump's per-message update; the low 16 bits are the in-area flag.
  int32_t update_position(HWND window, POINT pointer);
  void set_position(int32_t world_x, int32_t world_y);
  int call_edge_callback();
  void wait_press();
  void wait_release();
  // XOR: drawing twice at the same point removes the cross.
  void draw_cursor(POINT frame_point);
  void clip_cursor();
  static void release_cursor_clip();
  // A name loads the program's cursor, a number below 0x10000 a system one;
  // null goes back to the previous cursor. 0 while a lock holds.
  int set_cursor(LPCSTR name, int32_t lock);

  // Frame-client pixels to design units and back (64-bit intermediates).
  IPOINT to_world(POINT pixel) const;
  POINT to_client(const IPOINT& world) const;

  IPOINT position;
  IPOINT snapped;
  int16_t left = 0, right = 0, middle = 0;
  int16_t in_area = 0;
  int16_t key = 0;
  TRACKER* next = nullptr;
  TRACKER* previous = nullptr;
  IBOX area;
  IPOINT anchor;
  int32_t pixels_x = 1, pixels_y = 1, world_units = 1;
  IPOINT world_offset;
  IPOINT snap_origin;
  int32_t step_x = 0, step_y = 0;
  int32_t snap_scale = 1;
  int16_t cross_shape = 0;
  int16_t mirror_x = 0, mirror_y = 0;
  TRACK_POSITION_CALLBACK position_callback = nullptr;
  TRACK_EDGE_CALLBACK edge_callback = nullptr;
  TRACKREPORT report;
  void* callback_context = nullptr;
  int32_t arrow_keys = 1;
  HCURSOR previous_cursor = nullptr;
  HCURSOR cursor = nullptr;
  int32_t cursor_lock = 0;
  SGDVC* device = nullptr;

  // The ring's head, and the tracker whose cross is drawn.
  static TRACKER* head;
  static TRACKER* active;
};
