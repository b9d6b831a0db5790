// The pen plotter: one pen primitive driver under strokes, circles traced by
// a midpoint walk, and pads, discs and tracks filled with strokes.
#include "graphics/pltdvc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/gstyle.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer.h"
#include "winframe/alert.h"

namespace {

// The cast holds because the callbacks are passed to the base by the PLTDVC constructor, so d is a
// PLTDVC.
PLTDVC& plotter(GFXDVC* d) { return *static_cast<PLTDVC*>(d); }

// The plotter's pen has one width: both callbacks draw one stroke.
void plot_line(GFXDVC* d, const SEGMENT& s, int32_t colour)
{
  plotter(d).select_colour(colour);
  plotter(d).stroke_line(s.a.x, s.a.y, s.b.x, s.b.y);
}

void plot_wide_line(GFXDVC* d, const SEGMENT& s, int32_t, int32_t, int32_t colour) { plot_line(d, s, colour); }

}  // namespace

PLTDVC::PLTDVC(HDC plot_dc, int32_t pen_width, int32_t step, int32_t resolution)
    : GFXDVC(nullptr, plot_line, plot_wide_line, resolution), dc(plot_dc), step_factor(step)
{
  // Runs first because it fills dots_per_inch and plot_centred, which the next lines use.
  setup();
  set_resolution(dots_per_inch, dots_per_inch, 0, 0, plot_centred);
  pen_size = pen_width / 2;
  // A width of 30000 at 1016 dots per inch gives 30480000 / 2540000 = 12 dots. The floor of 1
  // matters: blob_ellipse shrinks its radius by this amount and would never end with 0.
  pen_dots = std::max<int32_t>(1, int32_t(int64_t(pen_width) * dots_per_inch / 2540000));
}

PLTDVC::~PLTDVC()
{
  if (pen) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
}

// ---- the pen primitives

void PLTDVC::setup()
{
  int x = GetDeviceCaps(dc, LOGPIXELSX), y = GetDeviceCaps(dc, LOGPIXELSY);
  if (x != y) alert_error("Non-isotropic plotter not supported!");
  dots_per_inch = x;
  plot_centred = 0;
}

void PLTDVC::page_start()
{
  pen = nullptr;
  // No pen position is known on a new page, so the first stroke has to move.
  last_valid = false;
  StartPage(dc);
  // Ellipse outlines only: a plotter's pen never fills.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
}

void PLTDVC::page_end()
{
  if (pen) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    pen = nullptr;
  }
  EndPage(dc);
}

void PLTDVC::select_colour(int32_t colour)
{
  HPEN next = CreatePen(PS_SOLID, 0, COLORREF(colour) & 0xFFFFFF);
  // The new pen goes in before the old one is deleted, because GDI does not delete a pen that is
  // still selected.
  SelectObject(dc, next);
  if (pen) DeleteObject(pen);
  pen = next;
}

void PLTDVC::move_to(int32_t x, int32_t y)
{
  MoveToEx(dc, x, y, nullptr);
  last = {x, y};
  last_valid = true;
}

void PLTDVC::line_to(int32_t x, int32_t y)
{
  LineTo(dc, x, y);
  last = {x, y};
  last_valid = true;
}

void PLTDVC::stroke_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // Strokes that join end to end need no move: (0,0)-(10,0) followed by (10,0)-(10,5) gives one
  // move and two lines.
  if (!last_valid || last.x != x1 || last.y != y1) move_to(x1, y1);
  line_to(x2, y2);
}

void PLTDVC::device_circle(int32_t x, int32_t y, int32_t r)
{
  // GDI leaves out the right and bottom edges, hence the + 1: for x 100 and r 10 the box runs from
  // 90 to 111 and the circle reaches 110.
  Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
  last_valid = false;
}

void PLTDVC::circle(int32_t cx, int32_t cy, int32_t r)
{
  if (step_factor == 0) {
    device_circle(cx, cy, r);
    return;
  }
  // One chord covers k steps of the walk, so chords lengthen with the radius: a factor of 5 and r
  // 1000 give k = 10.
  int64_t k = int64_t(step_factor) * r / 500;
  if (k == 0) k = 1;
  int64_t counter = k / 2;
  IPOINT prev{cx, cy + r};
  for (int q = 0; q < 4; ++q) {
    // e is (x + 1) squared plus (y - 1) squared less r squared, the error of the diagonal
    // neighbour, which is 2 - 2r at the start (0, r). When negative, that neighbour lies inside
    // and a step in x alone may fit better; when positive, a step in y alone may.
    int64_t x = 0, y = r, e = 2 * (1 - int64_t(r));
    while (y > 0) {
      if (e < 0 && 2 * e + 2 * y <= 1) {
        ++x;
        e += 2 * x + 1;
      } else if (e > 0 && 2 * e - 2 * x > 1) {
        --y;
        e += -2 * y + 1;
      } else {
        ++x;
        --y;
        e += 2 * x + 2 - 2 * y;
      }
      ++counter;
      // The chord at y == 0 ends each quarter on the axis, where the next begins, so the four join
      // without a gap.
      if (counter % k == 0 || y == 0) {
        int32_t px = int32_t(x), py = int32_t(y);
        IPOINT p = q == 0   ? IPOINT{cx + px, cy + py}
                   : q == 1 ? IPOINT{cx + py, cy - px}
                   : q == 2 ? IPOINT{cx - px, cy - py}
                            : IPOINT{cx - py, cy + px};
        stroke_line(prev.x, prev.y, p.x, p.y);
        prev = p;
      }
    }
  }
}

// ---- the device operations

void PLTDVC::begin_page(const IBOX& box, const IPOINT&)
{
  GFXDVC::begin_page(box, box.centre());
  IPOINT a, b;
  point_to_device(a, box.x1, box.y1);
  point_to_device(b, box.x2, box.y2);
  page_box = IBOX(a, b);
  page_start();
}

// One pass draws the whole page, so a loop that repeats until this is nonzero runs once.
int16_t PLTDVC::page_done() { return 1; }
void PLTDVC::end_page() { page_end(); }
int16_t PLTDVC::is_plotter() { return 1; }

void PLTDVC::ellipse(const ARCRECORD& r, const GSTYLE& style, int32_t flags)
{
  select_colour(pen_colour(style));
  if (r.radius_x == r.radius_y) {
    device_circle(r.centre.x, r.centre.y, r.radius_x);
    return;
  }
  GFXDVC::ellipse(r, style, flags);
}

void PLTDVC::blob_ellipse(const IPOINT& c, int32_t width, int32_t, int32_t hole_width, int32_t, int32_t colour)
{
  select_colour(colour);
  const int32_t w = pen_dots;
  int32_t r = (width - w) / 2;
  int32_t inner = hole_width / 2;
  if (inner > 0) inner += w;
  // Circles one pen width apart, with the last placed exactly on inner. Pen 10, width 100 and hole
  // 20 make inner 20 and the radii 45, 35, 25, 20.
  while (r >= inner) {
    circle(c.x, c.y, r);
    if (r - w >= inner)
      r -= w;
    else if (r > inner)
      r = inner;
    else
      break;
  }
}

void PLTDVC::blob_roundrect(const IPOINT& c, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                            int32_t hole_width, int32_t, int32_t colour)
{
  select_colour(colour);
  const int32_t w = pen_dots;
  int32_t l = (width - w) / 2, o = (height - w) / 2;
  int32_t m = l - corner_x, r = o - corner_y;
  int32_t h = hole_width / 2;
  if (h > 0) h += w;
  bool done = false;
  move_to(c.x + m, c.y + o);
  // Each pass is a closed eight-sided ring, after which both half sizes shrink by a pen width, but
  // not below h. Pen 10 on 60 by 40 without a hole gives rings at 25/15, 15/5 and 5/0; done then
  // ends the loop, as neither size can shrink further.
  do {
    const IPOINT pass[9] = {{c.x + m, c.y + o}, {c.x - m, c.y + o}, {c.x - l, c.y + r},
                            {c.x - l, c.y - r}, {c.x - m, c.y - o}, {c.x + m, c.y - o},
                            {c.x + l, c.y - r}, {c.x + l, c.y + r}, {c.x + m, c.y + o}};
    for (const IPOINT& p : pass) line_to(p.x, p.y);
    if (l >= h) {
      if (l - w >= h)
        l -= w;
      else if (l > h)
        l = h;
      else if (o <= h)
        done = true;
      // The corner may not start beyond the shrunken side, or the ring would cross itself.
      m = std::min(m, l);
    }
    if (o >= h) {
      if (o - w >= h)
        o -= w;
      else if (o > h)
        o = h;
      else if (l <= h)
        done = true;
      r = std::min(r, o);
    }
  } while (l >= h && o >= h && !done);
  // h exceeds w only when there is a hole, and this circle rounds off the edge the rings leave
  // around it.
  if (h > w) device_circle(c.x, c.y, h);
}

void PLTDVC::blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner, int32_t hole_width,
                          int32_t hole_height, int32_t colour)
{
  if (placement.rotation % 900 == 0) {
    GFXDVC::blob_rotated(placement, width, height, corner, hole_width, hole_height, colour);
    return;
  }
  select_colour(colour);
  const int32_t w = pen_dots;
  IPOINT c;
  point_to_device(c, placement.origin.x, placement.origin.y);
  POLYGON poly;
  chamfered_box(poly, c.x, c.y, placement.rotation, width, height, corner);
  poly.offset(-w / 2);
  const int32_t n = poly.count();
  if (n < 3) return;
  int32_t hole = hole_width / 2;
  if (hole > 0) hole += w;
  move_to(poly[0].x, poly[0].y);
  for (int32_t i = 1; i < n; ++i) line_to(poly[i].x, poly[i].y);
  line_to(poly[0].x, poly[0].y);
  int32_t top = poly[0].y, bottom = poly[0].y;
  for (int32_t i = 1; i < n; ++i) {
    top = std::min(top, poly[i].y);
    bottom = std::max(bottom, poly[i].y);
  }
  const int32_t step = std::max(1, w / 2);
  for (int32_t y = top;; y += step) {
    // The last line is pulled back to the bottom edge: from 0 to 23 in steps of 5 the lines lie at
    // 0, 5, 10, 15, 20 and 23.
    if (y > bottom) y = bottom;
    bool any = false;
    int32_t left = 0, right = 0;
    // The smallest and largest crossings are enough because a chamfered box is convex.
    auto meet = [&](int32_t x) {
      left = any ? std::min(left, x) : x;
      right = any ? std::max(right, x) : x;
      any = true;
    };
    for (int32_t i = 0; i < n; ++i) {
      const IPOINT& a = poly[i];
      const IPOINT& b = poly[(i + 1) % n];
      // A level edge would divide by zero below, so it gives both of its ends instead.
      if (a.y == b.y) {
        if (a.y == y) {
          meet(a.x);
          meet(b.x);
        }
      } else if (y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y)) {
        meet(int32_t(a.x + int64_t(b.x - a.x) * (y - a.y) / (b.y - a.y)));
      }
    }
    if (any) {
      const int64_t dy = int64_t(y) - c.y;
      if (hole > 0 && dy * dy < int64_t(hole) * hole) {
        // Half the chord that the hole cuts from this line: hole 25 at dy 15 gives sqrt(625 - 225)
        // = 20, so the pen lifts over 20 dots either side of c.x.
        const int32_t half = int32_t(std::sqrt(double(int64_t(hole) * hole - dy * dy)));
        move_to(left, y);
        line_to(c.x - half, y);
        move_to(c.x + half, y);
        line_to(right, y);
      } else {
        line_to(left, y);
        line_to(right, y);
      }
    }
    if (y == bottom) break;
  }
  if (hole > w) device_circle(c.x, c.y, hole);
}

void PLTDVC::end_cap(const IPOINT& point, int32_t width, int32_t height, int32_t colour)
{
  if (2 * pen_dots < width) blob_ellipse(point, width - pen_dots / 2, height - pen_dots / 2, 0, 0, colour);
}

void PLTDVC::wide_arc(const ARCRECORD& r, int32_t width, int32_t, int32_t colour)
{
  const int32_t k = (width - pen_dots) / 2, s = spacing();
  const int q = r.quadrant();
  GSTYLE thin;
  thin.init(uint32_t(colour), 0);
  const int64_t rx = std::llabs(int64_t(r.radius_x)), ry = std::llabs(int64_t(r.radius_y));
  const int64_t d = std::llabs(int64_t(r.start.x) - r.centre.x), e = std::llabs(int64_t(r.start.y) - r.centre.y);
  const int64_t f = std::llabs(int64_t(r.end.x) - r.centre.x), g = std::llabs(int64_t(r.end.y) - r.centre.y);
  // One quarter arc with both radii changed by `by`, its ends moved out with them.
  auto quarter = [&](int64_t by) {
    const int64_t nx = std::max<int64_t>(0, rx + by), ny = std::max<int64_t>(0, ry + by);
    // End offsets change in proportion to their radius: 30 on a radius of 50 moved out by 10
    // becomes 30 * 60 / 50 = 36. A zero radius has no ratio, so the new radius is taken.
    auto scale = [](int64_t v, int64_t to, int64_t from) { return int32_t(from ? v * to / from : to); };
    arc_quadrant(r, scale(d, nx, rx), scale(e, ny, ry), scale(f, nx, rx), scale(g, ny, ry), int32_t(nx), int32_t(ny), q,
                 thin, 0);
  };
  if (k < 1) {
    quarter(0);
    return;
  }
  // The edges get passes of their own, since multiples of s may fall short of them: k 20 and s 8
  // give -20, -16, -8, 0, 8, 16, 20.
  quarter(-k);
  for (int32_t i = -(k / s); i <= k / s; ++i) quarter(int64_t(i) * s);
  quarter(k);
}

// Both straight fills: edge passes k = half size - s either side, and passes
// s apart between them, each from the end the last one stopped at. Along is
// x for a horizontal track, y for a vertical one.
void PLTDVC::fill_track_straight(bool vertical, int32_t colour)
{
  select_colour(colour);
  const int32_t s = spacing(), k = (vertical ? stroke.half_width : stroke.half_height) - s;
  const IPOINT p1 = stroke.p1, p2 = stroke.p2;
  if (k < 0) {
    move_to(p1.x, p1.y);
    line_to(p2.x, p2.y);
    return;
  }
  auto to = [&](bool move, int32_t along, int32_t across) {
    const int32_t x = vertical ? across : along, y = vertical ? along : across;
    if (move)
      move_to(x, y);
    else
      line_to(x, y);
  };
  const int32_t a1 = vertical ? p1.y : p1.x, a2 = vertical ? p2.y : p2.x;
  const int32_t c1 = vertical ? p1.x : p1.y, first_end = vertical ? p1.x : p2.y;
  to(true, a1, c1 - k);
  to(false, a2, first_end - k);
  int32_t here = a2, there = a1;
  // There are 2 * (k / s) + 1 passes, an odd number starting at a2, so the last one ends at a1,
  // where the far edge begins.
  for (int32_t i = -(k / s); i <= k / s; ++i) {
    to(false, here, c1 + i * s);
    to(false, there, c1 + i * s);
    std::swap(here, there);
  }
  to(false, a1, c1 + k);
  to(false, a2, c1 + k);
}

void PLTDVC::fill_track_horizontal(int32_t colour) { fill_track_straight(false, colour); }
void PLTDVC::fill_track_vertical(int32_t colour) { fill_track_straight(true, colour); }

void PLTDVC::fill_track_sloped(int32_t colour)
{
  select_colour(colour);
  const int32_t w = pen_dots, s = spacing();
  const IPOINT p1 = stroke.p1, p2 = stroke.p2;
  const int32_t dx = stroke.q3.x - stroke.q1.x, dy = stroke.q1.y - stroke.q3.y;
  if (dx == 0 && dy == 0) {
    move_to(p1.x, p1.y);
    line_to(p2.x, p2.y);
    line_to(p1.x, p1.y);
    return;
  }
  // Half the offset across the track less half a pen, rounded alike for both signs: with w 10, 31
  // gives 11 and -31 gives -11. An offset within the pen width gives 0.
  int32_t u = dx > w ? (dx + 1 - w) / 2 : -dx > w ? (dx + w - 1) / 2 : 0;
  const int32_t t = dx > 0 ? s : -s;
  int32_t v = dy > w ? (dy + 1 - w) / 2 : -dy > w ? (dy + w - 1) / 2 : 0;
  const int32_t r = dy > 0 ? -s : s;
  move_to(p1.x - u, p1.y + v);
  line_to(p2.x - u, p2.y + v);
  line_to(p2.x + u, p2.y - v);
  line_to(p1.x + u, p1.y - v);
  line_to(p1.x - u, p1.y + v);
  // Cut to whole spacings, so the fill passes stay inside the outline just drawn.
  u = (u / s) * s;
  v = (v / s) * s;
  IPOINT a{p1.x - u, p1.y + v}, b{p2.x - u, p2.y + v};
  int32_t n, e;
  IPOINT plain;
  if (std::abs(dx) > std::abs(dy)) {
    n = std::abs(2 * (u / s));
    e = std::abs(2 * (v / s));
    plain = {t, 0};
  } else {
    n = std::abs(2 * (v / s));
    e = std::abs(2 * (u / s));
    plain = {0, r};
  }
  const IPOINT diagonal{t, r};
  // Spreads e diagonal steps evenly over n moves. With dx 60, dy 40, w 10 and s 10, n is 4 and e
  // is 2, so the passes lie at (-20,10), (-10,0), (0,0), (10,-10) and (20,-10) from the centre
  // line.
  int32_t err = n / 2;
  for (int32_t i = 0; i <= n; ++i) {
    line_to(a.x, a.y);
    line_to(b.x, b.y);
    line_to(a.x, a.y);
    err += e - n;
    const IPOINT by = err < 0 ? plain : diagonal;
    if (err < 0) err += n;
    a = {a.x + by.x, a.y + by.y};
    b = {b.x + by.x, b.y + by.y};
  }
}
