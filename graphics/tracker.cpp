// Pointer trackers and the ring the message pump feeds.
#include "graphics/tracker.h"

#include <cstdlib>

#include "foundation/coord.h"
#include "graphics/sgdvc.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/cursors.h"
#include "winframe/hooks.h"
#include "winframe/listpanel.h"
#include "winframe/pump.h"

TRACKER* TRACKER::head = nullptr;
TRACKER* TRACKER::active = nullptr;

namespace {

class RING : public TRACKER_RING {
 public:
  // Head is null exactly when the ring is empty, because unlink clears it along with the last
  // member.
  bool empty() override { return TRACKER::head == nullptr; }
  void update_all(HWND window, POINT pointer) override
  {
    TRACKER* first = TRACKER::head;
    if (!first) return;
    TRACKER* t = first;
    do {
      t->update_position(window, pointer);
      // An update can run a position callback that unlinks trackers. An unlinked tracker has a
      // null next, and a changed head means the walk's end mark may no longer be on the ring;
      // either one ends the walk early, and the rest wait for the next update.
      t = t->next;
    } while (t && t != first && TRACKER::head == first);
  }
  TRACKER* active() override { return TRACKER::active; }
  void draw_cursor(TRACKER* tracker, POINT frame_point) override
  {
    if (tracker) tracker->draw_cursor(frame_point);
  }
  HWND device_window(TRACKER* tracker) override { return tracker && tracker->device ? tracker->device->hwnd : nullptr; }
  bool world_position(TRACKER* tracker, IPOINT* out) override
  {
    if (!tracker) return false;
    *out = tracker->position;
    return true;
  }
};

RING ring;

// A list panel hands its activity to the editor as the tracker's key (13, Enter).
void set_button_state(TRACKER* tracker, int16_t state)
{
  if (tracker) tracker->key = state;
}

// Rounds to the nearest multiple of the step, halves away from zero.
int64_t round_to_step(int64_t m, int64_t step)
{
  step = std::llabs(step);
  const int64_t half = step / 2;
  return ((m + (m < 0 ? -half : half)) / step) * step;
}

}  // namespace

TRACKER::TRACKER(const IBOX& box) : area(box)
{
  anchor = {box.x1, box.y1};
  link(this);
}

// Leaving the ring here keeps the pump from updating a destroyed tracker.
TRACKER::~TRACKER()
{
  device = nullptr;
  unlink();
  forget_cross_tracker(this);
}

void TRACKER::link(TRACKER* t)
{
  set_tracker_ring(&ring);
  tracker_button_state_hook = set_button_state;
  // A lone member points at itself, so a non-null next means the tracker is already on the ring,
  // and linking it twice does nothing.
  if (!t || t->next) return;
  if (!head) {
    head = t;
    t->next = t->previous = t;
    return;
  }
  // Inserting just before head puts the newcomer last, so update_all visits trackers in the order
  // they were linked.
  t->next = head;
  t->previous = head->previous;
  head->previous->next = t;
  head->previous = t;
}

void TRACKER::unlink()
{
  if (!next) return;
  if (next == this) {
    head = nullptr;
  } else {
    previous->next = next;
    next->previous = previous;
    if (head == this) head = next;
  }
  next = previous = nullptr;
  if (active == this) active = nullptr;
  // Clearing the flag on the remaining trackers makes their next update count as a fresh entry, so
  // the cross is placed again even when the snapped point has not changed.
  if (TRACKER* first = head) {
    TRACKER* t = first;
    do {
      t->in_area = 0;
      t = t->next;
    } while (t != first);
  }
}

// Mirroring in x is bit 2 of the first argument, while mirroring in y needs a flag of exactly 1.
// The anchor moves to the edge that world coordinates grow away from, so a mirrored x starts at
// area.x2. The closing poll pumps messages, so handlers can run before this returns.
void TRACKER::set_orientation(int mirror_x_bits, int mirror_y_flag, int centred)
{
  mirror_x = (mirror_x_bits & 2) ? 1 : 0;
  mirror_y = mirror_y_flag == 1 ? 1 : 0;
  if (centred)
    anchor = area.centre();
  else
    anchor = {mirror_x ? area.x2 : area.x1, mirror_y ? area.y2 : area.y1};
  poll(1, false);
}

// Steps are counted in 1/scale of a world unit: a step of 25 with scale 10 snaps every 2.5 units.
// A step of zero leaves that axis unsnapped.
void TRACKER::set_snap(const IPOINT* origin, int32_t sx, int32_t sy, int32_t scale)
{
  snap_origin = origin ? *origin : IPOINT{0, 0};
  step_x = sx;
  step_y = sy;
  snap_scale = scale;
}

void TRACKER::set_crosshair(int16_t shape)
{
  if (shape == cross_shape) return;
  cross_shape = shape;
  poll(1, false);
}

void TRACKER::set_callbacks(TRACK_POSITION_CALLBACK position_cb, TRACK_EDGE_CALLBACK edge_cb, void* context)
{
  position_callback = position_cb;
  edge_callback = edge_cb;
  callback_context = context;
}

// ---- conversion ----

IPOINT TRACKER::to_world(POINT p) const
{
  // With anchor.x 100, 5 world units per 2 pixels and no offset, pixel 110 gives 5 * 10 / 2 = 25;
  // mirrored, it gives -25. Division truncates toward zero, and a zero pixel count is taken as 1.
  const int64_t u = mirror_x ? int64_t(anchor.x) - p.x : int64_t(p.x) - anchor.x;
  const int64_t v = mirror_y ? int64_t(anchor.y) - p.y : int64_t(p.y) - anchor.y;
  const int64_t px = pixels_x ? pixels_x : 1, py = pixels_y ? pixels_y : 1;
  return {coord::add(world_offset.x, int64_t(world_units) * u / px),
          coord::add(world_offset.y, int64_t(world_units) * v / py)};
}

POINT TRACKER::to_client(const IPOINT& w) const
{
  const int64_t units = world_units ? world_units : 1;
  const int64_t a = int64_t(pixels_x) * (int64_t(w.x) - world_offset.x) / units;
  const int64_t b = int64_t(pixels_y) * (int64_t(w.y) - world_offset.y) / units;
  return {mirror_x ? coord::sub(anchor.x, a) : coord::add(anchor.x, a),
          mirror_y ? coord::sub(anchor.y, b) : coord::add(anchor.y, b)};
}

// ---- the pump's update ----

int32_t TRACKER::update_position(HWND window, POINT p)
{
  const bool snapping = step_x != 0 || step_y != 0;
  // While a macro plays back, the recorded point replaces the real pointer, so no pixel conversion
  // takes place.
  if (macro_state == MACRO_PLAYING && replayed_pointer) {
    position = replayed_point;
  } else {
    IPOINT w = to_world(p);
    // A snapped axis whose pointer coordinate did not move keeps its value,
    // so that moving along one axis does not drift the other.
    if (p.x == cross_pos.x && in_area && step_x) w.x = position.x;
    if (p.y == cross_pos.y && in_area && step_y) w.y = position.y;
    position = w;
  }
  const int16_t was_in_area = in_area;
  const IPOINT was_snapped = snapped;
  key = int16_t(last_key);

  const HWND own = device ? device->hwnd : nullptr;
  // A message for another window puts the pointer outside. A null window, as poll passes, skips
  // this test and leaves the decision to the area.
  if (window && window != own)
    in_area = 0;
  else
    in_area = (pointer_in_frame && area.contains(IPOINT{p.x, p.y})) ? 1 : 0;
  left = int16_t(in_area && button_left);
  right = int16_t(in_area && button_right);
  middle = int16_t(in_area && button_middle);

  bool arrow = false;
  if (in_area && snapping) {
    const int64_t scale = snap_scale ? snap_scale : 1;
    // Offsets are scaled up so that fractional steps stay whole numbers. With origin 0, scale 10
    // and step 25, position 6 becomes 60, rounds to 50 and snaps to 5.
    int64_t m = (int64_t(position.x) - snap_origin.x) * scale;
    int64_t n = (int64_t(position.y) - snap_origin.y) * scale;
    if (arrow_keys) {
      switch (uint16_t(key)) {
        case VK_LEFT:
          m -= step_x, arrow = true;
          break;
        case VK_RIGHT:
          m += step_x, arrow = true;
          break;
        case VK_UP:
          // Client y grows downward, so the up arrow lowers world y unless the axis is mirrored.
          n += mirror_y ? step_y : -int64_t(step_y), arrow = true;
          break;
        case VK_DOWN:
          n += mirror_y ? -int64_t(step_y) : step_y, arrow = true;
          break;
        case VK_RETURN:
          // Enter counts as a left press, which also lets it end wait_press.
          left = 1;
          break;
        default:
          break;
      }
      if (arrow) position = {coord::add(snap_origin.x, m / scale), coord::add(snap_origin.y, n / scale)};
    }
    if (step_x) m = round_to_step(m, step_x);
    if (step_y) n = round_to_step(n, step_y);
    snapped = {coord::add(snap_origin.x, m / scale), coord::add(snap_origin.y, n / scale)};
  } else {
    snapped = position;
  }

  if (position_callback) {
    const IPOINT q{p.x, p.y};
    // Edges are tested in client pixels, border included, so touching area.x1 already counts. The
    // x flags follow world direction and swap sides when mirrored; top and bottom stay as seen on
    // screen.
    report.beyond_top = q.y <= area.y1;
    report.beyond_bottom = q.y >= area.y2;
    report.beyond_low_x = mirror_x ? q.x >= area.x2 : q.x <= area.x1;
    report.beyond_high_x = mirror_x ? q.x <= area.x1 : q.x >= area.x2;
    report.position = snapped;
    report.previous_in_area = was_in_area;
    report.in_area = in_area;
    report.any_edge = int16_t(report.beyond_top | report.beyond_bottom | report.beyond_low_x | report.beyond_high_x);
    report.key = arrow_keys ? key : 0;
    position_callback(report, *this);
  } else {
    // Without a position callback no edge is reported, so poll returns nonzero just for a timeout
    // and the edge callback stays silent.
    report.any_edge = 0;
  }

  if (in_area) {
    active = cross_shape ? this : nullptr;
    // The cross moves on entry or when the snapped point changes, not for pointer moves within one
    // snap step. An arrow key moves the system pointer itself, so that the next update starts from
    // the new place.
    if (!(was_in_area && snapped == was_snapped)) {
      const POINT q = to_client(snapped);
      if (arrow)
        set_pointer_position(q);
      else
        move_cross_cursor(q, cross_count > 0, cross_count > 0);
    }
  } else if (active == this) {
    active = nullptr;
  }
  return in_area;
}

int TRACKER::poll(int mode, bool wait, DWORD timeout_ms)
{
  bool timed_out = false;
  if (wait)
    timed_out = pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_DISPATCH, timeout_ms) == 0;
  else
    pump_message(PUMP_YIELD | PUMP_DISPATCH, 0);
  update_position(nullptr, pointer_pos);
  // Mode 2 pulls a stray pointer to the nearest point of the area. An empty area has no such point
  // and is skipped.
  if (!in_area && mode == 2 && !area.is_empty()) {
    POINT q = pointer_pos;
    q.x = q.x < area.x1 ? area.x1 : q.x > area.x2 ? area.x2 : q.x;
    q.y = q.y < area.y1 ? area.y1 : q.y > area.y2 ? area.y2 : q.y;
    set_pointer_position(q);
  }
  active = cross_shape ? this : nullptr;
  return (timed_out || report.any_edge) ? 1 : 0;
}

void TRACKER::set_position(int32_t wx, int32_t wy)
{
  const IPOINT w{wx, wy};
  // The pointer moves just when the point lies in the area, but the world position is stored
  // either way, without snapping.
  const POINT p = to_client(w);
  in_area = area.contains(IPOINT{p.x, p.y}) ? 1 : 0;
  if (in_area) set_pointer_position(p);
  position = snapped = w;
}

int TRACKER::call_edge_callback()
{
  if (edge_callback && report.any_edge) return edge_callback(report);
  return 0;
}

void TRACKER::wait_press()
{
  // The cross count is forced to 1 for the wait and then restored, so calls inside a section that
  // already shows the cross leave its count as they found it.
  const int kept = cross_count;
  cross_count = 1;
  move_cross_cursor(cross_pos, false, true);
  while (!(left || right || middle)) poll(2, true);
  cross_count = kept;
  if (kept == 0) move_cross_cursor(cross_pos, true, false);
}

void TRACKER::wait_release()
{
  const int kept = cross_count;
  cross_count = 1;
  move_cross_cursor(cross_pos, false, true);
  // Only a message can end the wait (a button coming up, the pointer
  // leaving), so it sleeps until one comes instead of spinning.
  while (left || right || middle) poll(2, true);
  cross_count = kept;
  if (kept == 0) move_cross_cursor(cross_pos, true, false);
}

// ---- the cross and the system pointer ----

void TRACKER::draw_cursor(POINT p)
{
  if (!device || !device->dc || !area.contains(IPOINT{p.x, p.y})) return;
  HDC dc = device->dc;
  // The DC's origin is the area's corner, while the point is in frame-client pixels.
  const int cx = p.x - area.x1, cy = p.y - area.y1;
  // The DC's raster operation belongs to whoever draws next.
  const int old_rop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(WHITE_PEN));
  if (cross_shape == 1) {
    MoveToEx(dc, cx - 5, cy - 5, nullptr);
    // LineTo leaves out its end point, so the arms run to +6 to light pixels -5 to +5.
    LineTo(dc, cx + 6, cy + 6);
    MoveToEx(dc, cx - 5, cy + 5, nullptr);
    LineTo(dc, cx + 6, cy - 6);
  } else if (cross_shape == 2) {
    // The area includes both borders, hence the + 1; 64-bit subtraction keeps wide areas from
    // overflowing.
    const int w = int(int64_t(area.x2) - area.x1 + 1), h = int(int64_t(area.y2) - area.y1 + 1);
    MoveToEx(dc, 0, cy, nullptr);
    LineTo(dc, w + 1, cy);
    MoveToEx(dc, cx, 0, nullptr);
    LineTo(dc, cx, h + 1);
  }
  SelectObject(dc, old_pen);
  SetROP2(dc, old_rop);
}

void TRACKER::clip_cursor()
{
  // A clip rectangle excludes its right and bottom edges, so one is added to keep area.x2 and
  // area.y2 reachable. ClipCursor wants screen coordinates.
  POINT a{area.x1, area.y1}, b{area.x2 + 1, area.y2 + 1};
  if (appln_data.frame_window) {
    ClientToScreen(appln_data.frame_window, &a);
    ClientToScreen(appln_data.frame_window, &b);
  }
  RECT r{a.x, a.y, b.x, b.y};
  ClipCursor(&r);
}

void TRACKER::release_cursor_clip() { ClipCursor(nullptr); }

int TRACKER::set_cursor(LPCSTR name, int32_t lock)
{
  // A null name also drops the lock, so it works while other requests are refused. One earlier
  // cursor is remembered: after setting A and then B, null brings back A.
  if (!name) {
    cursor_lock = 0;
    cursor = previous_cursor;
    set_cursor_shape(cursor);
    return 1;
  }
  if (cursor_lock) return 0;
  previous_cursor = cursor;
  cursor = IS_INTRESOURCE(name) ? LoadCursor(nullptr, name) : LoadCursor(appln_data.instance, name);
  set_cursor_shape(cursor);
  cursor_lock = lock;
  return 1;
}
