// The base outline and fill operations: lines, boxes, arcs, curves,
// polygons and paths reduced to the primitive callbacks.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/arcstep.h"
#include "foundation/coord.h"
#include "foundation/ptrarray.h"
#include "foundation/valarray.h"
#include "graphics/bezierpts.h"
#include "graphics/gfxdvc.h"
#include "graphics/gstyle.h"
#include "graphics/pathdata.h"

namespace {

// trunc(xa + (xb - xa) * (y - ya) / (yb - ya)), exactly: the sum is
// truncated, not its parts. yb != ya.
int32_t cross_at(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t y)
{
  // Two 32-bit coordinates can lie almost 2^32 apart, so the differences are formed in 64 bits.
  const int64_t dx = int64_t(xb) - xa, dy = int64_t(yb) - ya, t = int64_t(y) - ya;
  constexpr int64_t LIMIT = int64_t(1) << 30;
  // With all four values below 2^30 the products stay below 2^60 and their sum fits 64 bits;
  // larger values take the 128-bit path. For the edge (-1,0)-(2,4) at y 1 the result is (-4 + 3) /
  // 4 = 0, where truncating the parts separately would give -1.
  if (std::llabs(dx) < LIMIT && std::llabs(dy) < LIMIT && std::llabs(t) < LIMIT && std::llabs(int64_t(xa)) < LIMIT)
    return coord::clamp((int64_t(xa) * dy + t * dx) / dy);
  __int128 num = __int128(xa) * dy + __int128(t) * dx;
  __int128 q = num / dy;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return int32_t(q);
}

}  // namespace

int32_t GFXDVC::curve_tolerance() const
{
  // A device with a pixel callback flattens with zero tolerance; others allow a thousandth of the
  // smaller axis magnitude, so 2540 and 3000 give 2.
  if (pixel_fn) return 0;
  // Magnitudes: a reversed axis must not make every curve look bent.
  return coord::truncate(std::min(magnitude_x, magnitude_y)) / 1000;
}

void GFXDVC::line(const SEGMENT& segment, const GSTYLE& style, int32_t)
{
  const int32_t w = coord::truncate(scale_x * style.pen_width / divisor);
  const int32_t h = coord::truncate(scale_y * style.pen_width / divisor);
  wide_line_fn(this, segment, w, h, pen_colour(style));
}

void GFXDVC::rectangle(const IBOX& b, const GSTYLE& style, int32_t)
{
  const int32_t wx = device_width(style.pen_width), wy = device_height(style.pen_width);
  const int32_t c = pen_colour(style);
  wide_line_fn(this, SEGMENT{{b.x1, b.y1}, {b.x2, b.y1}}, wx, wy, c);
  wide_line_fn(this, SEGMENT{{b.x2, b.y1}, {b.x2, b.y2}}, wx, wy, c);
  wide_line_fn(this, SEGMENT{{b.x2, b.y2}, {b.x1, b.y2}}, wx, wy, c);
  wide_line_fn(this, SEGMENT{{b.x1, b.y2}, {b.x1, b.y1}}, wx, wy, c);
}

void GFXDVC::ellipse(const ARCRECORD& r, const GSTYLE& style, int32_t flags)
{
  // Every quadrant has the same distances from the centre, (radius_x, 0) to (0, radius_y); the
  // quadrant number decides which way they point.
  for (int q = 0; q < 4; ++q) arc_quadrant(r, r.radius_x, 0, 0, r.radius_y, r.radius_x, r.radius_y, q, style, flags);
}

void GFXDVC::arc(const ARCRECORD& r, const GSTYLE& style, int32_t flags)
{
  const int q = r.quadrant();
  auto dist = [](int32_t a, int32_t b) { return coord::clamp(std::llabs(int64_t(a) - b)); };
  const int32_t d = dist(r.start.x, r.centre.x), e = dist(r.start.y, r.centre.y);
  const int32_t f = dist(r.end.x, r.centre.x), g = dist(r.end.y, r.centre.y);
  const int32_t rx = coord::clamp(std::llabs(int64_t(r.radius_x)));
  const int32_t ry = coord::clamp(std::llabs(int64_t(r.radius_y)));
  // The ends are passed as unsigned distances from the centre, the one farther out in x first,
  // which is the direction ellipse uses. Ends at distances (30,40) and (50,0) are walked from
  // (50,0) to (30,40).
  if (d >= f)
    arc_quadrant(r, d, e, f, g, rx, ry, q, style, flags);
  else
    arc_quadrant(r, f, g, d, e, rx, ry, q, style, flags);
}

void GFXDVC::arc_quadrant(const ARCRECORD& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry,
                          int quadrant, const GSTYLE& style, int32_t)
{
  const int32_t wx = coord::clamp(std::llabs(int64_t(coord::truncate(scale_x * style.pen_width / divisor))));
  const int32_t wy = coord::clamp(std::llabs(int64_t(coord::truncate(scale_y * style.pen_width / divisor))));
  const int32_t colour = pen_colour(style);
  // A pen of at most one pixel is plotted point by point through pixel_fn; otherwise the walk's
  // points are joined into chords.
  const bool thin = pixel_fn && wx <= 1 && wy <= 1;
  ARCSTEP walk;
  walk.init(r.centre, IPOINT{x1, y1}, IPOINT{x2, y2}, rx, ry, quadrant);
  if (!walk.running) return;
  IPOINT prev = walk.point;
  int64_t n = 0;
  if (!thin) {
    // The number of walk steps per chord grows with the larger radius and levels off near half the
    // axis magnitude. With magnitude 100 and divisor 1000, b is 50 and d is 300: a radius of 300
    // gives 300 * 50 / 600 = 25 steps, a radius of 2700 gives 45.
    const double R = rx >= ry ? rx : ry;
    const double m = rx >= ry ? magnitude_x : magnitude_y;
    const double b = std::trunc(m * std::trunc(divisor / 2) / divisor);
    const double d = std::trunc(m * std::trunc(divisor * 3) / divisor);
    // A zero radius (or scale) gives no chord length: every step is a chord.
    // (A zero divisor makes these NaN: no chord length either.)
    const double v = (R + d) != 0 ? std::trunc(R * b / (R + d)) : 0;
    n = v >= 1 ? int64_t(std::min(v, double(INT32_MAX))) : 0;
  }
  // Starting half way makes the first chord short: with n at 25 the counter starts at 12 and the
  // first chord closes on the 12th pass, later ones 25 passes apart.
  int64_t counter = n / 2;
  while (walk.running) {
    // The point is taken before stepping, so the last point is still handled in the pass where
    // step() ends the walk.
    const IPOINT cur = walk.point;
    walk.step();
    if (thin) {
      pixel_fn(this, cur, colour);
      continue;
    }
    ++counter;
    // Testing n == 0 first avoids a division by zero, and the test on running forces a final chord
    // so the arc reaches its end.
    if (n == 0 || (counter + 1) % n == 0 || !walk.running) {
      wide_line_fn(this, SEGMENT{prev, cur}, wx, wy, colour);
      prev = cur;
    }
  }
}

void GFXDVC::bezier(const IPOINT points[4], const GSTYLE& style, int32_t)
{
  BEZIERPTS curve{points[0], points[1], points[2], points[3]};
  VALARRAY<IPOINT> flat;
  flat.grow_step = 64;
  // The curve becomes a run of points joined by straight wide lines; the loop starts at 1, so
  // fewer than two points draw nothing.
  curve.flatten_into(flat, curve_tolerance());
  const int32_t wx = device_width(style.pen_width), wy = device_height(style.pen_width);
  const int32_t c = pen_colour(style);
  for (int32_t i = 1; i < flat.count; ++i) wide_line_fn(this, SEGMENT{flat[i - 1], flat[i]}, wx, wy, c);
}

void GFXDVC::polyline(const IPOINT* p, int32_t n, const GSTYLE& style, int32_t)
{
  const int32_t wx = device_width(style.pen_width), wy = device_height(style.pen_width);
  const int32_t c = pen_colour(style);
  for (int32_t i = 1; i < n; ++i) wide_line_fn(this, SEGMENT{p[i - 1], p[i]}, wx, wy, c);
}

void GFXDVC::outline_polygon(const POLYGON& poly, int32_t colour)
{
  const int32_t n = poly.count();
  colour = masked(colour);
  // The modulo joins the last point back to the first. A polygon of one point gives a line from
  // that point to itself.
  for (int32_t i = 0; i < n; ++i) line_fn(this, SEGMENT{poly[i], poly[(i + 1) % n]}, colour);
}

void GFXDVC::polygon(const IPOINT* p, int32_t n, const GSTYLE& style, int32_t)
{
  if (n <= 0) return;
  const int32_t wx = device_width(style.pen_width), wy = device_height(style.pen_width);
  const int32_t c = pen_colour(style);
  for (int32_t i = 0; i + 1 < n; ++i) wide_line_fn(this, SEGMENT{p[i], p[i + 1]}, wx, wy, c);
  // The closing side is drawn unless the caller already repeated the first point at the end; for a
  // single point the two are the same and nothing is drawn.
  if (!(p[0] == p[n - 1])) wide_line_fn(this, SEGMENT{p[n - 1], p[0]}, wx, wy, c);
}

void GFXDVC::path(const PATHDATA& data, const GSTYLE& style, int32_t)
{
  POLYGON poly;
  data.to_polygon(poly, curve_tolerance());
  const int32_t c = pen_colour(style);
  const int32_t n = poly.count();
  // The outline and the fill are decided separately, and both use the pen colour. The fill looks
  // at the low four bits of brush_style alone.
  if (style.pen_style != GPEN_NONE && n > 0) {
    const int32_t wx = device_width(style.pen_width), wy = device_height(style.pen_width);
    for (int32_t i = 0; i < n; ++i) wide_line_fn(this, SEGMENT{poly[i], poly[(i + 1) % n]}, wx, wy, c);
  }
  if ((style.brush_style & 0x0F) != GBRUSH_NONE) {
    PTRARRAY no_holes(1);
    scan_fill(poly, no_holes, 0, pen_step_y, 0, 0, c);
  }
}

void GFXDVC::fill_rect(const IBOX& b, int32_t colour)
{
  // A step below 1 would keep the loop from ending. The 64-bit y lets the last addition pass
  // INT32_MAX without overflow.
  const int64_t step = pen_step_y > 0 ? pen_step_y : 1;
  for (int64_t y = b.y1; y <= b.y2; y += step) line_fn(this, SEGMENT{{b.x1, int32_t(y)}, {b.x2, int32_t(y)}}, colour);
}

void GFXDVC::fill_polygon_holes(const POLYGON& poly, const PTRARRAY& holes, int32_t colour)
{
  scan_fill(poly, holes, 0, pen_step_y, 0, 0, masked(colour));
}

// Each row gets a single span from its leftmost to its rightmost edge crossing. That is right for
// a convex outline, while a notch in a concave one would be filled over.
void GFXDVC::fill_convex_polygon(const POLYGON& poly, int32_t colour)
{
  const int32_t n = poly.count();
  if (n == 0) return;
  const IBOX& b = poly.bounds();
  for (int64_t y = b.y1; y <= b.y2; ++y) {
    // The reversed limits mean that no crossing has been found yet; a row that still has lo > hi
    // draws nothing.
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) {
      const IPOINT& a = poly[i];
      const IPOINT& c = poly[(i + 1) % n];
      if (y < std::min(a.y, c.y) || y > std::max(a.y, c.y)) continue;
      if (a.y == c.y) {
        lo = std::min({lo, a.x, c.x});
        hi = std::max({hi, a.x, c.x});
      } else {
        const int32_t x = cross_at(a.x, a.y, c.x, c.y, int32_t(y));
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
    if (lo <= hi) line_fn(this, SEGMENT{{lo, int32_t(y)}, {hi, int32_t(y)}}, colour);
  }
}

namespace {

// One polygon edge in scan coordinates (x along the scan line, y across).
struct EDGE {
  IPOINT a, b;
  int32_t ymin, ymax;
};

// Kind 0 crosses between the ends; 1 is an end whose edge goes on to greater
// y, 2 an end whose edge goes on to smaller y.
struct CROSSING {
  int32_t x;
  int32_t kind;
  bool operator<(const CROSSING& o) const { return x != o.x ? x < o.x : kind < o.kind; }
};

}  // namespace

// Fills by even-odd parity along scan lines. Edges enter the active list when the line reaches
// their ymin and leave once it has passed their ymax, and the sorted crossings of a line are
// turned into spans.
void GFXDVC::scan_fill(const POLYGON& poly, const PTRARRAY& holes, int axis, int32_t step, int32_t span_width,
                       int32_t span_height, int32_t colour)
{
  if (step <= 0) step = 1;
  const bool columns = axis == 4;
  // Axis 4 scans columns by swapping x and y on entry, so the rest of the routine works on rows;
  // the spans are swapped back before they are drawn.
  auto to_scan = [columns](const IPOINT& p) { return columns ? IPOINT{p.y, p.x} : p; };

  std::vector<POLYGON> device_holes;
  device_holes.reserve(size_t(std::max(holes.count, 0)));
  for (int32_t i = 0; i < holes.count; ++i) {
    const POLYGON* h = static_cast<const POLYGON*>(holes.items[i]);
    if (!h) continue;
    device_holes.emplace_back();
    // Holes are converted to device coordinates here, whereas poly is used as passed and must
    // already be in them.
    polygon_to_device(device_holes.back(), *h);
  }

  const IBOX& bounds = poly.bounds();
  if (poly.count() == 0 || bounds.is_empty()) return;
  int64_t lo = columns ? bounds.x1 : bounds.y1;
  int64_t hi = columns ? bounds.x2 : bounds.y2;
  if (!device_area.is_empty()) {
    lo = std::max<int64_t>(lo, columns ? device_area.x1 : device_area.y1);
    hi = std::min<int64_t>(hi, columns ? device_area.x2 : device_area.y2);
  }
  if (lo > hi) return;

  std::vector<EDGE> edges;
  auto add_edges = [&](const POLYGON& p) {
    const int32_t n = p.count();
    for (int32_t i = 0; i < n; ++i) {
      EDGE e{to_scan(p[i]), to_scan(p[(i + 1) % n]), 0, 0};
      // Edges lying along the scan line are dropped: the ends of their neighbours mark both sides,
      // and the pairing of ends below fills the stretch between.
      if (e.a.y == e.b.y) continue;
      e.ymin = std::min(e.a.y, e.b.y);
      e.ymax = std::max(e.a.y, e.b.y);
      if (e.ymax < lo || e.ymin > hi) continue;
      edges.push_back(e);
    }
  };
  add_edges(poly);
  // Hole edges go into the same list as the outline, so parity alone leaves the holes unpainted.
  for (const POLYGON& h : device_holes) add_edges(h);
  // The order by ymin lets next move forward through the list once. The active list points into
  // edges, so nothing may be added to edges after this.
  std::stable_sort(edges.begin(), edges.end(), [](const EDGE& l, const EDGE& r) { return l.ymin < r.ymin; });

  std::vector<const EDGE*> active;
  std::vector<CROSSING> crossings;
  size_t next = 0;
  int64_t y = lo;
  for (;;) {
    while (next < edges.size() && edges[next].ymin <= y) active.push_back(&edges[next++]);
    crossings.clear();
    size_t kept = 0;
    for (const EDGE* e : active) {
      const int32_t yy = int32_t(y);
      if (e->ymin < y && y < e->ymax) {
        crossings.push_back({cross_at(e->a.x, e->a.y, e->b.x, e->b.y, yy), 0});
      } else if (y == e->a.y) {
        crossings.push_back({e->a.x, e->b.y > e->a.y ? 1 : 2});
      } else if (y == e->b.y) {
        crossings.push_back({e->b.x, e->a.y > e->b.y ? 1 : 2});
      } else {
        continue;  // passed: leaves the active list
      }
      active[kept++] = e;
    }
    active.resize(kept);
    std::sort(crossings.begin(), crossings.end());

    bool inside = false, pending = false, filled = false;
    int32_t remembered = 0, span_start = 0;
    for (const CROSSING& c : crossings) {
      if (c.kind == 0) {
        inside = !inside;
      } else if (!pending) {
        // Ends are taken in pairs, and the stretch between the two counts as filled. Different
        // kinds mean the outline crosses the line there and flips the parity; equal kinds mean it
        // only touches. On the bottom row of a square from 0 to 10 both ends are kind 1, so 0 to
        // 10 is drawn and inside stays false.
        remembered = c.kind;
        pending = true;
      } else {
        pending = false;
        if (c.kind != remembered) inside = !inside;
      }
      const bool now = inside || pending;
      if (now && !filled) {
        span_start = c.x;
      } else if (!now && filled) {
        SEGMENT span{{span_start, int32_t(y)}, {c.x, int32_t(y)}};
        if (columns) span = SEGMENT{{int32_t(y), span_start}, {int32_t(y), c.x}};
        if (span_width || span_height)
          track(span, span_width, span_height, colour);
        else
          line_fn(this, span, colour);
      }
      filled = now;
    }
    if (y >= hi) break;
    y += step;
    // The last step is shortened so the far border gets its own line: a range of 0 to 10 with step
    // 4 visits 0, 4, 8 and 10.
    if (y > hi) y = hi;
  }
}
