/*
 * Runs the mouse interactions that draw a line, box, circle, arc or path, and the handle box that
 * moves and resizes a rectangle. Each runs its own loop: show the shape in XOR, poll the tracker
 * until something changes, erase the shape, then work out the next one from the snapped position.
 * XOR drawing is its own inverse, so every shape must be erased exactly as it was drawn, and flags
 * record what is on screen. Overlay objects hook into the window to redraw after paints, and their
 * destructors undo everything however the loop ends.
 */
#include "graphics/drags.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "graphics/gdidvc.h"
#include "graphics/gfxobj.h"
#include "graphics/gstyle.h"
#include "graphics/pathdata.h"
#include "graphics/sgdvc.h"
#include "graphics/tracker.h"
#include "platform/gdi/gdi.h"
#include "winframe/cursors.h"
#include "winframe/pump.h"

namespace {

using SHAPE = std::function<void(GFXDVC& device, const GSTYLE& pen)>;

// Draws in XOR on the window's own DC, leaving its raster operation as it was.
void xor_draw(SGDVC& window, const SHAPE& shape, const GSTYLE& pen)
{
  // In this mode a second drawing of the same shape with the same pen restores the pixels, so one
  // function both shows and erases.
  const int old = SetROP2(window.dc, R2_XORPEN);
  shape(window, pen);
  SetROP2(window.dc, old);
}

// One drag on a window: the pointer confined to it, the moving shape and
// the pieces kept on screen (enter_path's), and the way out. Whatever ends
// the drag (its end, a cancel, an error unwinding through the loop), the
// shapes shown are erased, the cross hidden and the pointer freed.
class DRAG : public XOROVERLAY {
 public:
  // The window's current overlay is remembered and put back by the destructor, so overlays must
  // end in the reverse order of their creation.
  DRAG(SGDVC& window, TRACKER& tracker) : window_(window), tracker_(tracker), previous_(window.overlay)
  {
    // Over paper the XOR gives paper ^ (drag ^ paper), which is the drag colour itself.
    pen_.init(uint32_t(drag_colour ^ paper_colour), 0);
    tracker_.clip_cursor();
    window_.overlay = this;
  }
  ~DRAG() override
  {
    // Only what the flags report as shown is drawn again; drawing a shape that is not on screen
    // would leave it there.
    if (cross_shown_) hide_cross_cursor();
    if (moving_shown_) xor_draw(window_, moving_, pen_);
    if (!pieces_hidden_)
      for (const SHAPE& piece : pieces_) xor_draw(window_, piece, pen_);
    window_.overlay = previous_;
    TRACKER::release_cursor_clip();
  }
  DRAG(const DRAG&) = delete;
  DRAG& operator=(const DRAG&) = delete;

  // A paint has wiped the XOR shapes, so they are drawn afresh and the flags stay as they are.
  void redraw() override
  {
    if (!pieces_hidden_)
      for (const SHAPE& piece : pieces_) xor_draw(window_, piece, pen_);
    if (moving_shown_) xor_draw(window_, moving_, pen_);
  }

  // The common step: the shape shown while polling until changed() or an
  // event; the poll's report.
  int step(SHAPE shape, const std::function<bool()>& changed)
  {
    // The shape is held in a member, not a local, so that redraw and the destructor can reach it
    // while the poll runs. The result is 0 when changed() ended the wait.
    moving_ = std::move(shape);
    xor_draw(window_, moving_, pen_);
    moving_shown_ = true;
    show_cross_cursor();
    cross_shown_ = true;
    int event = 0;
    do {
      event = tracker_.poll(2, true);
    } while (!event && !changed());
    hide_cross_cursor();
    cross_shown_ = false;
    xor_draw(window_, moving_, pen_);
    moving_shown_ = false;
    return event;
  }

  // A piece that stays on screen until the drag ends.
  void keep(SHAPE piece)
  {
    xor_draw(window_, piece, pen_);
    pieces_.push_back(std::move(piece));
  }
  void hide_pieces()
  {
    // Hiding and showing must be paired, since each call just toggles the pixels. The flag is what
    // stops the destructor from drawing hidden pieces if an error unwinds in between.
    for (const SHAPE& piece : pieces_) xor_draw(window_, piece, pen_);
    pieces_hidden_ = true;
  }
  void show_pieces()
  {
    for (const SHAPE& piece : pieces_) xor_draw(window_, piece, pen_);
    pieces_hidden_ = false;
  }

 private:
  SGDVC& window_;
  TRACKER& tracker_;
  XOROVERLAY* previous_;
  GSTYLE pen_;
  SHAPE moving_;
  bool moving_shown_ = false;
  bool cross_shown_ = false;
  bool pieces_hidden_ = false;
  std::vector<SHAPE> pieces_;
};

bool escape(const TRACKER& t) { return t.key == VK_ESCAPE; }

SHAPE segment_shape(IPOINT a, IPOINT b)
{
  return [a, b](GFXDVC& d, const GSTYLE& pen) { d.draw_line(a.x, a.y, b.x, b.y, pen, 0); };
}

SHAPE bezier_shape(const BEZIERPTS& c)
{
  // The curve is captured by value because the caller's piece changes on the next round while this
  // shape may still be on screen.
  return [c](GFXDVC& d, const GSTYLE& pen) {
    d.draw_bezier(c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, pen, 0);
  };
}

// Until the position, one of the buttons or Escape changes.
std::function<bool()> moved_from(const TRACKER& t, IPOINT from)
{
  // The buttons are sampled when the test is built and the tracker is read live through the
  // reference, so build it just before the wait it serves.
  const int16_t left = t.left, right = t.right;
  return [&t, from, left, right] { return t.snapped != from || t.left != left || t.right != right || escape(t); };
}

// The arc of a drag from S to C.
ARCFIELDS arc_of(IPOINT s, IPOINT c, bool vertical_first)
{
  // The curve leaves S along the axis named by the flag. From S (0, 0) to C (10, 20), vertical
  // first gives centre (10, 0) and radii -10 and 20, starting at S; otherwise the centre is (0,
  // 20), the radii are 10 and -20, and the arc record starts at C.
  if (vertical_first) return ARCFIELDS{c.x, s.y, s.x, s.y, c.x, c.y, s.x - c.x, c.y - s.y};
  return ARCFIELDS{s.x, c.y, c.x, c.y, s.x, s.y, c.x - s.x, s.y - c.y};
}

// Both radii must be nonzero; the trimming in drag_arc divides by them.
bool arc_valid(IPOINT s, IPOINT c) { return s.x != c.x && s.y != c.y; }

void draw_arc_fields(GFXDVC& d, const ARCFIELDS& a, const GSTYLE& pen)
{
  d.draw_arc(a.cx, a.cy, a.sx, a.sy, a.ex, a.ey, a.rx, a.ry, pen, 0);
}

}  // namespace

// Click, move, click: the release of the starting button only arms the loop, and the next press
// ends it. Right button or Escape cancels. The segment is written in any case; the result is 0 for
// a cancelled or zero-length line.
int drag_line(SEGMENT& out, SGDVC& window, TRACKER& tracker)
{
  const IPOINT start = tracker.snapped;
  IPOINT end = start;
  bool first_press = tracker.left != 0;  // the button of the press that started it
  bool cancelled = false;
  {
    DRAG drag(window, tracker);
    for (;;) {
      drag.step(segment_shape(start, end), moved_from(tracker, end));
      tracker.call_edge_callback();
      end = tracker.snapped;
      if (tracker.right || escape(tracker)) {
        cancelled = true;
        break;
      }
      if (first_press) {
        if (!tracker.left) first_press = false;
      } else if (tracker.left) {
        break;
      }
    }
  }
  out = SEGMENT{start, end};
  return !cancelled && start != end;
}

// The box follows the pointer while the button chosen by use_right is held; the corners may be
// dragged in any direction from the start.
int drag_box(IBOX& out, SGDVC& window, TRACKER& tracker, int use_right)
{
  const IPOINT start = tracker.snapped;
  IPOINT end = start;
  {
    DRAG drag(window, tracker);
    for (;;) {
      // Copies are captured because end moves on after the step, and the erasing draw needs the
      // old corners.
      const IPOINT a = start, b = end;
      drag.step([a, b](GFXDVC& d, const GSTYLE& pen) { d.draw_box(a.x, a.y, b.x, b.y, pen, 0); },
                moved_from(tracker, end));
      tracker.call_edge_callback();
      end = tracker.snapped;
      const int16_t held = use_right ? tracker.right : tracker.left;
      const int16_t other = use_right ? tracker.left : tracker.right;
      if (!held || other || escape(tracker)) break;
    }
  }
  out = IBOX(start, end);
  return start != end;
}

// The press point is the centre and the release point sets the radius. A release back on the
// centre gives radius 0 and the result 0.
int drag_circle(CIRCLE& out, SGDVC& window, TRACKER& tracker)
{
  const IPOINT centre = tracker.snapped;
  IPOINT moving = centre;
  bool cancelled = false;
  {
    DRAG drag(window, tracker);
    for (;;) {
      const int32_t r = centre.distance(moving);
      drag.step([centre, r](GFXDVC& d, const GSTYLE& pen) { d.draw_circle(centre.x, centre.y, r, pen, 0); },
                moved_from(tracker, moving));
      tracker.call_edge_callback();
      moving = tracker.snapped;
      if (tracker.right || escape(tracker)) {
        cancelled = true;
        break;
      }
      if (!tracker.left) break;
    }
  }
  out = CIRCLE{centre, centre.distance(moving)};
  return !cancelled && out.radius != 0;
}

// The first stage stretches the arc while the left button is held. With adjust set, a second stage
// trims its two ends with the button up, until the next left press.
int drag_arc(ARCFIELDS& out, SGDVC& window, TRACKER& tracker, int adjust)
{
  const IPOINT s = tracker.snapped;
  IPOINT c = s;
  int orientation = 0;  // 0 undecided, 1 vertical first, 2 horizontal first
  bool cancelled = false;
  {
    DRAG drag(window, tracker);
    for (;;) {
      const ARCFIELDS arc = arc_of(s, c, orientation == 1);
      const bool valid = arc_valid(s, c);
      const IPOINT a = s, b = c;
      drag.step(
          [arc, valid, a, b](GFXDVC& d, const GSTYLE& pen) {
            // While the points share a coordinate there is no arc to draw, so the straight chord
            // stands in.
            if (valid)
              draw_arc_fields(d, arc, pen);
            else
              d.draw_line(a.x, a.y, b.x, b.y, pen, 0);
          },
          moved_from(tracker, c));
      tracker.call_edge_callback();
      c = tracker.snapped;
      // The first move away from S fixes the orientation for the whole drag. A diagonal first move
      // counts as horizontal first.
      if (!orientation && c != s) orientation = c.x == s.x ? 1 : 2;
      if (tracker.right || escape(tracker)) {
        cancelled = true;
        break;
      }
      if (!tracker.left) break;
    }
    out = arc_of(s, c, orientation == 1);
    if (adjust && !cancelled && arc_valid(s, c)) {
      // Trim the arc from its centre.
      const IBOX span(s, c);
      // The trimming starts with the pointer on the arc's centre, from which lines to both ends
      // are shown.
      tracker.set_position(out.cx, out.cy);
      IPOINT q = tracker.snapped;
      for (;;) {
        const ARCFIELDS arc = out;
        drag.step(
            [arc](GFXDVC& d, const GSTYLE& pen) {
              draw_arc_fields(d, arc, pen);
              d.draw_line(arc.cx, arc.cy, arc.sx, arc.sy, pen, 0);
              d.draw_line(arc.cx, arc.cy, arc.ex, arc.ey, pen, 0);
            },
            moved_from(tracker, q));
        tracker.call_edge_callback();
        q = tracker.snapped;
        if (tracker.right || escape(tracker)) {
          cancelled = true;
          break;
        }
        if (tracker.left) break;
        // A pointer outside the box of S and C leaves the last trim as it was.
        if (span.contains(q)) {
          const double dx = double(q.x) - out.cx, dy = double(q.y) - out.cy;
          const double rx = out.rx, ry = out.ry;
          // The pointer's y fixes the start and its x the end, each projected onto the ellipse.
          // With centre (0, 0), both radii 10 and the pointer at (6, 6), the start is (8, 6) and
          // the end (6, 8). The sign of the radius keeps the point in its quadrant, and the clamp
          // at 0 keeps the root real.
          out.sx = int32_t(out.cx + rx * std::sqrt(std::max(0.0, ry * ry - dy * dy)) / std::fabs(ry));
          out.sy = q.y;
          out.ex = q.x;
          out.ey = int32_t(out.cy + ry * std::sqrt(std::max(0.0, rx * rx - dx * dx)) / std::fabs(rx));
        }
      }
      // The press that ended the trimming is followed to its release, so the caller does not meet
      // it as a new click.
      tracker.wait_release();
    }
  }
  return !cancelled && arc_valid(s, c);
}

// Appends one piece per click. Without a closing path, entry ends at a click on the first point
// and the path is closed; with one, it ends at a click on a vertex of that path. After a cancel
// the pieces already appended stay in the path, without the close or the box update.
int enter_path(PATHDATA& path, SGDVC& window, TRACKER& tracker, const PATHDATA* closing, const IPOINT* start)
{
  const IPOINT first = start ? *start : tracker.snapped;
  IPOINT p = first, c = first;
  bool horizontal = true;
  bool curve = false;
  bool first_press = tracker.left != 0;  // the button of the press that started it
  bool cancelled = false;
  gfx_message('H', "Click left for each vertice. Use CTRL key to enter a curve.");
  {
    DRAG drag(window, tracker);
    for (;;) {
      BEZIERPTS piece;
      piece.quarter(p.x, p.y, c.x, c.y, horizontal ? 1 : 0);
      const WORD shift = shift_state;
      const auto moved = moved_from(tracker, c);
      // The key state is watched as well as the pointer, so pressing Ctrl switches between line
      // and curve without a mouse move.
      const int event = drag.step(curve ? bezier_shape(piece) : segment_shape(p, c),
                                  [&moved, shift] { return moved() || shift_state != shift; });
      if (event) {
        // The kept pieces are off the screen during the callback, so a change of view there cannot
        // leave their old images behind.
        drag.hide_pieces();
        tracker.call_edge_callback();
        drag.show_pieces();
      }
      c = tracker.snapped;
      // The direction is learnt only while the piece is straight: moving along an axis before
      // pressing Ctrl decides how the curve leaves p. A diagonal position keeps the last
      // direction.
      if (!curve && c != p) {
        if (p.y == c.y) horizontal = true;
        if (p.x == c.x) horizontal = false;
      }
      curve = (shift_state & CTRL_DOWN) && p.x != c.x && p.y != c.y;
      if (tracker.right || escape(tracker)) {
        cancelled = true;
        break;
      }
      if (first_press) {
        if (!tracker.left) first_press = false;
        continue;
      }
      if (!tracker.left) continue;
      // A click on the spot where the last piece ended adds nothing.
      if (c != p) {
        if (curve) {
          // The quarter is built again because c may have moved since the piece shown in this
          // round.
          piece.quarter(p.x, p.y, c.x, c.y, horizontal ? 1 : 0);
          path.append_bezier(piece);
          drag.keep(bezier_shape(piece));
        } else {
          path.append_segment(SEGMENT{p, c});
          drag.keep(segment_shape(p, c));
        }
      }
      p = c;
      curve = false;
      first_press = true;  // the next click counts after this one's release
      if (closing ? closing->find_vertex(c) >= 0 : c == first) break;
    }
  }
  if (!cancelled) {
    if (!closing) path.close();
    path.update_box();
  }
  return !cancelled;
}

// Handle box.

void HANDLEBOX::set_box(const IBOX& b)
{
  // The handles start at (x1, y1) and go round the box, corners on even numbers and edge middles
  // on odd ones; the switch in drag relies on this order. The middles are summed in 64 bits
  // because two large coordinates could overflow 32.
  box = b;
  box.normalise();
  const int32_t h = handle_size / 2;
  const int32_t mx = int32_t((int64_t(box.x1) + box.x2) / 2), my = int32_t((int64_t(box.y1) + box.y2) / 2);
  const IPOINT at[8] = {{box.x1, box.y1}, {mx, box.y1}, {box.x2, box.y1}, {box.x2, my},
                        {box.x2, box.y2}, {mx, box.y2}, {box.x1, box.y2}, {box.x1, my}};
  for (int i = 0; i < 8; ++i) handles[i] = IBOX::raw(at[i].x - h, at[i].y - h, at[i].x + h, at[i].y + h);
}

int HANDLEBOX::hit_test(const IPOINT& point) const
{
  // Handles are tested before the box because they overlap it. The result 8 means the body, -1 a
  // miss.
  for (int i = 0; i < 8; ++i)
    if (handles[i].contains(point)) return i;
  return box.contains(point) ? 8 : -1;
}

// Each call toggles the box and its handles on the screen, so calls must come in pairs.
void HANDLEBOX::draw(SGDVC& window) const
{
  GSTYLE pen;
  pen.init(uint32_t(colour), 0);
  xor_draw(
      window,
      [this](GFXDVC& d, const GSTYLE& s) {
        d.draw_box(box.x1, box.y1, box.x2, box.y2, s, 0);
        for (const IBOX& h : handles) d.draw_box(h.x1, h.y1, h.x2, h.y2, s, 0);
      },
      pen);
}

namespace {

// One axis of the size limit: the edge that moved gives way.
void limit_axis(int32_t& lo, int32_t& hi, int32_t box_lo, int32_t box_hi, int32_t minimum, int32_t maximum,
                int32_t& pointer)
{
  // Equal limits mean no limit. An edge still at its old value tells that the opposite one moved:
  // with hi unchanged at 100, lo moved to 95 and a minimum of 10, lo and the pointer both become
  // 90. When the whole box moves along this axis neither edge matches, and nothing is limited.
  if (minimum == maximum) return;
  if (hi == box_hi) {
    const int64_t w = std::llabs(int64_t(hi) - lo);
    if (w < minimum || w > maximum) {
      lo = w < minimum ? hi - minimum : hi - maximum;
      pointer = lo;
    }
  }
  if (lo == box_lo) {
    const int64_t w = std::llabs(int64_t(hi) - lo);
    if (w < minimum || w > maximum) {
      hi = w < minimum ? lo + minimum : lo + maximum;
      pointer = hi;
    }
  }
}

// Shows the handle box on the window for the length of one wait, and again after paints.
class BOXSHOWN : public XOROVERLAY {
 public:
  BOXSHOWN(const HANDLEBOX& b, SGDVC& w) : box_(b), window_(w), previous_(w.overlay) { window_.overlay = this; }
  ~BOXSHOWN() override
  {
    if (shown_) toggle();
    window_.overlay = previous_;
  }
  void redraw() override
  {
    if (shown_) box_.draw(window_);
  }
  void toggle()
  {
    box_.draw(window_);
    shown_ = !shown_;
  }

 private:
  const HANDLEBOX& box_;
  SGDVC& window_;
  XOROVERLAY* previous_;
  bool shown_ = false;
};

// Frees the pointer on every way out of the scope, including an error unwinding through the poll.
struct CLIPPED {
  explicit CLIPPED(TRACKER& t) { t.clip_cursor(); }
  ~CLIPPED() { TRACKER::release_cursor_clip(); }
};

}  // namespace

IBOX& HANDLEBOX::drag(IBOX& out, TRACKER& tracker, SGDVC& window)
{
  // The handle is chosen once, at the start, and kept for the whole drag. On a miss the loop is
  // skipped and the box comes back unchanged.
  const int h = hit_test(tracker.snapped);
  int32_t x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
  {
    CLIPPED clipped(tracker);
    BOXSHOWN shown(*this, window);
    while (h != -1 && tracker.left) {
      const IPOINT p0 = tracker.snapped;
      shown.toggle();
      show_cross_cursor();
      int event = 0;
      do {
        event = tracker.poll(2, true);
      } while (!event && tracker.snapped == p0 && tracker.left);
      hide_cross_cursor();
      // The box must be erased before set_box changes it below, or the XOR would not cancel.
      shown.toggle();
      tracker.call_edge_callback();
      // This is a reference, so the cases and the limits below correct the tracker's own position.
      // An edge handle holds the coordinate it does not move at its previous value.
      IPOINT& t = tracker.snapped;
      const int32_t x = t.x, y = t.y;
      switch (h) {
        case 0:
          x1 = x, y1 = y;
          break;
        case 1:
          t.x = p0.x, y1 = y;
          break;
        case 2:
          x2 = x, y1 = y;
          break;
        case 3:
          x2 = x, t.y = p0.y;
          break;
        case 4:
          x2 = x, y2 = y;
          break;
        case 5:
          t.x = p0.x, y2 = y;
          break;
        case 6:
          x1 = x, y2 = y;
          break;
        case 7:
          x1 = x, t.y = p0.y;
          break;
        default:
          x1 += x - p0.x, x2 += x - p0.x;
          y1 += y - p0.y, y2 += y - p0.y;
          break;
      }
      // The limits compare the new edges with the old box, so they must run before set_box
      // replaces it.
      limit_axis(x1, x2, box.x1, box.x2, min_width, max_width, t.x);
      limit_axis(y1, y2, box.y1, box.y2, min_height, max_height, t.y);
      // The corrected position goes back to the tracker, so the next round starts from where the
      // edge really stopped.
      tracker.set_position(t.x, t.y);
      set_box(IBOX(x1, y1, x2, y2));
      x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
    }
  }
  out = box;
  return out;
}
