// Wide strokes and solid shapes for devices whose only primitive is a thin
// line: every fill ends in one line-callback span per row or column.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/coord.h"
#include "foundation/ibox.h"
#include "foundation/linestep.h"
#include "graphics/gfxdvc.h"

namespace {

// A stroke along one device axis: the trims move its ends inward along the
// stroke, and the outline lies half the pen to either side across it.
void straight_outline(STROKESTATE& s, int32_t IPOINT::*along, int32_t IPOINT::*across, int32_t start_trim,
                      int32_t end_trim, int32_t half)
{
  // Trims shorten the stroke whichever way it runs. From 10 to 50 with trims 3 and 4 it becomes 13
  // to 46; from 50 to 10 it becomes 47 to 14.
  if (s.p2.*along > s.p1.*along) {
    s.p1.*along = coord::add(s.p1.*along, start_trim);
    s.p2.*along = coord::sub(s.p2.*along, end_trim);
  } else {
    s.p1.*along = coord::sub(s.p1.*along, start_trim);
    s.p2.*along = coord::add(s.p2.*along, end_trim);
  }
  s.q1 = s.q3 = s.p1;
  s.q2 = s.q4 = s.p2;
  s.q1.*across = coord::sub(s.p1.*across, half);
  s.q3.*across = coord::add(s.p1.*across, half);
  s.q2.*across = coord::sub(s.p2.*across, half);
  s.q4.*across = coord::add(s.p2.*across, half);
}

}  // namespace

void GFXDVC::prepare_stroke(const SEGMENT* segment, int32_t pen_width, int32_t start_trim, int32_t end_trim)
{
  // A null segment leaves the previous stroke state in place.
  if (!segment) return;
  point_to_device(stroke.p1, segment->a.x, segment->a.y);
  point_to_device(stroke.p2, segment->b.x, segment->b.y);
  stroke.width = device_width(pen_width);
  stroke.height = device_height(pen_width);
  stroke.half_width = stroke.width / 2;
  stroke.half_height = stroke.height / 2;
  // A device that strokes wide lines itself draws the ends as they are.
  const bool trims = line_mode != 2;
  stroke.start_trim_x = trims && start_trim ? device_width(start_trim) : 0;
  stroke.start_trim_y = trims && start_trim ? device_height(start_trim) : 0;
  stroke.end_trim_x = trims && end_trim ? device_width(end_trim) : 0;
  stroke.end_trim_y = trims && end_trim ? device_height(end_trim) : 0;
  const double x1 = segment->a.x, y1 = segment->a.y, x2 = segment->b.x, y2 = segment->b.y;
  double dx, dy;
  // Gives the direction along the device's axes in design units. A negative scale reverses an
  // axis, and with swapped axes device x follows design y. Only the ratio to the length is used
  // later, so no scaling is needed.
  if (!axes_swapped) {
    dx = scale_x > 0 ? x2 - x1 : x1 - x2;
    dy = scale_y > 0 ? y2 - y1 : y1 - y2;
  } else {
    dx = scale_x > 0 ? y2 - y1 : y1 - y2;
    dy = scale_y > 0 ? x2 - x1 : x1 - x2;
  }
  stroke_outline(dx, dy);
}

// Takes end points and pen sizes already in device units and applies no trims. For a square pen
// the factors on the direction cancel when stroke_outline divides by the length.
void GFXDVC::set_stroke(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t height)
{
  stroke.p1 = {x1, y1};
  stroke.p2 = {x2, y2};
  stroke.width = width;
  stroke.height = height;
  stroke.half_width = width / 2;
  stroke.half_height = height / 2;
  stroke.start_trim_x = stroke.start_trim_y = stroke.end_trim_x = stroke.end_trim_y = 0;
  stroke_outline(double(width) * (double(x2) - x1), double(height) * (double(y2) - y1));
}

// Turns the centre line into four corners: q1 and q3 lie at p1, q2 and q4 at p2, with q1 and q2 on
// one side and q3 and q4 on the other. It also moves p1 and p2 inward by the trims, so the end
// points must be set afresh before another call.
void GFXDVC::stroke_outline(double dx, double dy)
{
  STROKESTATE& s = stroke;
  // A stroke without length has no direction, so the outline collapses to the point; track still
  // shows it through its end caps.
  if (s.p1 == s.p2) {
    s.q1 = s.q3 = s.p1;
    s.q2 = s.q4 = s.p2;
    return;
  }
  if (s.p1.y == s.p2.y) {
    straight_outline(s, &IPOINT::x, &IPOINT::y, s.start_trim_x, s.end_trim_x, s.half_height);
    return;
  }
  if (s.p1.x == s.p2.x) {
    straight_outline(s, &IPOINT::y, &IPOINT::x, s.start_trim_y, s.end_trim_y, s.half_width);
    return;
  }
  double len = std::sqrt(dx * dx + dy * dy);
  // The lower bound avoids dividing by zero when the direction vanishes.
  if (len < 1) len = 1;
  if (s.start_trim_x) s.p1.x = coord::truncate(s.start_trim_x * dx / len + s.p1.x);
  if (s.start_trim_y) s.p1.y = coord::truncate(s.start_trim_y * dy / len + s.p1.y);
  if (s.end_trim_x) s.p2.x = coord::truncate(s.p2.x - s.end_trim_x * dx / len);
  if (s.end_trim_y) s.p2.y = coord::truncate(s.p2.y - s.end_trim_y * dy / len);
  // The offset is the direction turned a quarter, scaled to the pen. A 10 by 10 pen along (30, 40)
  // has length 50 and offset (8, 6), so q1 lies at p1 + (-4, 3) and q3 at p1 + (4, -3).
  int64_t ox = coord::truncate(s.width * dy / len);
  int64_t oy = coord::truncate(s.height * dx / len);
  // Truncation shortens the offset: lengthen it until it covers the pen.
  const int64_t area = int64_t(s.width) * s.height;
  auto widen = [](int64_t& v) { v += v >= 0 ? 1 : -1; };
  // The component across the steeper direction grows first, and the other just if that was not
  // enough. A 5 by 5 pen at 45 degrees gives (3, 3), whose 18 is below 25; widening y to 4 reaches
  // 25 and stops there.
  int64_t& first = std::fabs(dy) > std::fabs(dx) ? ox : oy;
  int64_t& second = std::fabs(dy) > std::fabs(dx) ? oy : ox;
  if (area > ox * ox + oy * oy) widen(first);
  if (area > ox * ox + oy * oy) widen(second);
  ox /= 2;
  oy /= 2;
  s.q1 = {coord::sub(s.p1.x, ox), coord::add(s.p1.y, oy)};
  s.q3 = {coord::add(s.p1.x, ox), coord::sub(s.p1.y, oy)};
  s.q2 = {coord::sub(s.p2.x, ox), coord::add(s.p2.y, oy)};
  s.q4 = {coord::add(s.p2.x, ox), coord::sub(s.p2.y, oy)};
}

void GFXDVC::track(const SEGMENT& segment, int32_t width, int32_t height, int32_t colour)
{
  set_stroke(segment.a.x, segment.a.y, segment.b.x, segment.b.y, width, height);
  // The caps are drawing colour too: a monochrome run must not leave them coloured.
  colour = masked(colour);
  fill_track(colour);
  end_cap(segment.a, width, height, colour);
  end_cap(segment.b, width, height, colour);
}

void GFXDVC::end_cap(const IPOINT& point, int32_t width, int32_t height, int32_t colour)
{
  fill_ellipse(point, width, height, masked(colour));
}

// Needs a stroke prepared by prepare_stroke or set_stroke, and picks the filler from the trimmed
// end points.
void GFXDVC::fill_track(int32_t colour)
{
  if (stroke.p1.y == stroke.p2.y)
    fill_track_horizontal(colour);
  else if (stroke.p1.x == stroke.p2.x)
    fill_track_vertical(colour);
  else
    fill_track_sloped(colour);
}

void GFXDVC::fill_track_horizontal(int32_t colour)
{
  const int64_t a = stroke.q1.y, b = stroke.q3.y;
  // Both outline rows are included, so a half height of 2 draws five rows. The order of q1 and q3
  // depends on the sign of the half size, hence min and max. The 64-bit counter lets the loop end
  // even at the largest 32-bit row.
  for (int64_t y = std::min(a, b); y <= std::max(a, b); ++y)
    line_fn(this, SEGMENT{{stroke.p1.x, int32_t(y)}, {stroke.p2.x, int32_t(y)}}, colour);
}

void GFXDVC::fill_track_vertical(int32_t colour)
{
  const int64_t a = stroke.q1.x, b = stroke.q3.x;
  for (int64_t x = std::min(a, b); x <= std::max(a, b); ++x)
    line_fn(this, SEGMENT{{int32_t(x), stroke.p1.y}, {int32_t(x), stroke.p2.y}}, colour);
}

void GFXDVC::fill_track_sloped(int32_t colour)
{
  const STROKESTATE& s = stroke;
  // When the halved offsets are both zero the outline has no area, and one thin line stands for
  // the stroke.
  if (s.q1 == s.q3) {
    line_fn(this, SEGMENT{s.p1, s.p2}, colour);
    return;
  }
  const int64_t hh = std::llabs(int64_t(s.half_height));
  int64_t lo = int64_t(std::min(s.p1.y, s.p2.y)) - hh;
  int64_t hi = int64_t(std::max(s.p1.y, s.p2.y)) + hh;
  // Only rows on the page are kept, and the tables are sized to them.
  if (!device_area.is_empty()) {
    lo = std::max<int64_t>(lo, device_area.y1);
    hi = std::min<int64_t>(hi, device_area.y2);
  }
  if (lo > hi) return;
  const size_t rows = size_t(hi - lo + 1);
  // A row starts with least above most, which marks it as untouched until an edge crosses it.
  std::vector<int32_t> least(rows, INT32_MAX), most(rows, INT32_MIN);
  // The two long sides come first, then the two ends; together they close the outline.
  const SEGMENT sides[4] = {{s.q1, s.q2}, {s.q3, s.q4}, {s.q1, s.q3}, {s.q2, s.q4}};
  for (SEGMENT side : sides) {
    // An edge that leaves the kept rows is cut to them first, so a stroke
    // far off the page costs no more than its visible part.
    if (std::min(side.a.y, side.b.y) < lo || std::max(side.a.y, side.b.y) > hi) {
      const IBOX band = IBOX::raw(std::min(side.a.x, side.b.x), int32_t(lo), std::max(side.a.x, side.b.x), int32_t(hi));
      if (!clip_segment(side, band)) continue;
    }
    LINESTEP walk;
    walk.init(side);
    while (walk.running) {
      const int64_t y = walk.point.y;
      // This test guards the table index, since the row estimate from the half height need not
      // cover each point an edge walks through.
      if (y >= lo && y <= hi) {
        const size_t r = size_t(y - lo);
        least[r] = std::min(least[r], walk.point.x);
        most[r] = std::max(most[r], walk.point.x);
      }
      walk.step();
    }
  }
  // The outline is convex, so one span from the leftmost to the rightmost edge point fills a row.
  for (size_t r = 0; r < rows; ++r) {
    if (least[r] > most[r]) continue;
    const int32_t y = int32_t(lo + int64_t(r));
    line_fn(this, SEGMENT{{least[r], y}, {most[r], y}}, colour);
  }
}

void GFXDVC::fill_ellipse(const IPOINT& c, int32_t width, int32_t height, int32_t colour)
{
  // Sizes are full extents and may be negative; the half axes are their absolute halves, so a
  // width of 5 reaches 2 to either side.
  int64_t a = std::llabs(int64_t(width / 2)), b = std::llabs(int64_t(height / 2));
  if (colour == 0) {
    // A hole of one unit still punches through.
    if (width == 1) a = 1;
    if (height == 1) b = 1;
  }
  // A shape too small for an ellipse still leaves one point, but a hole that small draws nothing.
  if (a == 0 || b == 0) {
    if (colour != 0) line_fn(this, SEGMENT{c, c}, colour);
    return;
  }
  // Walks a quarter of the boundary from the top, with the sign of d choosing a step outward,
  // inward or diagonal, and mirrors each point into two spans. With a = b = 2, rows at distance 2
  // end up reaching 1 to either side, and rows at 1 and 0 reach 2. A row can be drawn more than
  // once, the last time at its widest.
  int64_t x = 0, y = b, d = 2 * (1 - b);
  const int64_t k = int64_t(std::trunc(double(b) * double(b) / double(a)));
  auto span = [&](int64_t row) {
    line_fn(this, SEGMENT{{coord::clamp(c.x - x), coord::clamp(row)}, {coord::clamp(c.x + x), coord::clamp(row)}},
            colour);
  };
  while (y >= 0) {
    span(int64_t(c.y) - y);
    span(int64_t(c.y) + y);
    if (d < 0 && 2 * d + 2 * y <= 1) {
      x += 1;
      d += (2 * x * k) / a + 1;
    } else if (d > 0 && 2 * d - (2 * y * k) / a > 1) {
      y -= 1;
      d += 1 - 2 * y;
    } else {
      x += 1;
      y -= 1;
      d += (2 * x * k) / a + 2 - 2 * y;
    }
  }
}

void GFXDVC::fill_roundrect(const IPOINT& c, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                            int32_t colour)
{
  const int64_t hw = width / 2, hh = height / 2;
  if (hh < 0) return;
  auto span = [&](int64_t row, int64_t half) {
    line_fn(this, SEGMENT{{coord::clamp(c.x - half), coord::clamp(row)}, {coord::clamp(c.x + half), coord::clamp(row)}},
            colour);
  };
  for (int64_t i = 0; i <= hh; ++i) {
    int64_t half = hw;
    const int64_t j = hh - i;
    // Corners are cut in a straight line, not rounded. With half sizes of 10 and corners of 4 by
    // 4, the outermost row reaches 10 - 4 = 6, two rows further in 8, and four rows in the full
    // 10. A zero corner_y fails the test for j, so the division is not reached.
    if (j < corner_y) half -= corner_x - (j * corner_x) / corner_y;
    if (i == 0) {
      span(c.y, half);
    } else {
      span(int64_t(c.y) - i, half);
      span(int64_t(c.y) + i, half);
    }
  }
}

void GFXDVC::blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width, int32_t hole_height,
                          int32_t colour)
{
  // Shapes are drawing colour: masked like every pen. The hole stays 0.
  fill_ellipse(centre, width, height, masked(colour));
  // The hole is painted over the shape with colour 0, so it has to come second. A hole size of
  // zero leaves the shape solid.
  fill_ellipse(centre, hole_width, hole_height, 0);
}

void GFXDVC::blob_roundrect(const IPOINT& centre, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                            int32_t hole_width, int32_t hole_height, int32_t colour)
{
  fill_roundrect(centre, width, height, corner_x, corner_y, masked(colour));
  fill_ellipse(centre, hole_width, hole_height, 0);
}

void GFXDVC::blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner, int32_t hole_width,
                          int32_t hole_height, int32_t colour)
{
  IPOINT c;
  point_to_device(c, placement.origin.x, placement.origin.y);
  // Multiples of 900 keep the sides parallel to the axes, so spans suffice; other angles need a
  // polygon. The hole sizes pass through unconverted on both paths and must already be in device
  // units.
  if (placement.rotation % 900 == 0) {
    // A quarter turn and swapped device axes cancel each other out. With just one of them, a 40 by
    // 20 shape takes its device width from 20 and its device height from 40.
    const bool exchange = (axes_swapped != 0) != placement.is_quarter_turn();
    const int32_t W = exchange ? device_width(height) : device_width(width);
    const int32_t H = exchange ? device_height(width) : device_height(height);
    blob_roundrect(c, W, H, device_width(corner), device_height(corner), hole_width, hole_height, colour);
    return;
  }
  POLYGON poly;
  chamfered_box(poly, c.x, c.y, placement.rotation, width, height, corner);
  fill_convex_polygon(poly, masked(colour));
  fill_ellipse(c, hole_width, hole_height, 0);
}

void GFXDVC::chamfered_box(POLYGON& out, int32_t cx, int32_t cy, int16_t rot, int32_t width, int32_t height,
                           int32_t corner)
{
  const int32_t w = width, h = height, k = corner;
  // The box is built around the origin in design units. Both halves truncate toward zero, so a
  // width of 5 spans -2 to 2 and stays symmetric.
  const int32_t l = (-w) / 2, r = w / 2, t = h / 2, b = (-h) / 2;
  IPOINT v[8];
  int n;
  if (k > 0) {
    v[0] = {l, t - k};
    v[1] = {l + k, t};
    v[2] = {r - k, t};
    v[3] = {r, t - k};
    v[4] = {r, b + k};
    v[5] = {r - k, b};
    v[6] = {l + k, b};
    v[7] = {l, b + k};
    n = 8;
  } else {
    v[0] = {l, t};
    v[1] = {r, t};
    v[2] = {r, b};
    v[3] = {l, b};
    n = 4;
  }
  POLYGON poly;
  for (int i = 0; i < n; ++i) {
    IPOINT p = v[i];
    // Rotation comes before scaling, because unequal device scales would otherwise distort the
    // angle. The vertex is then converted as a size, an offset from a centre that is already in
    // device units.
    p.rotate(rot);
    IPOINT d;
    size_to_device(d, p.x, p.y);
    poly.add_vertex({coord::add(cx, d.x), coord::add(cy, d.y)});
  }
  poly.update_bounds();
  out.assign(poly);
}

void GFXDVC::wide_arc(const ARCRECORD& r, int32_t width, int32_t height, int32_t colour)
{
  const double rx = std::fabs(double(r.radius_x)), ry = std::fabs(double(r.radius_y));
  if (rx == 0 || ry == 0) return;
  // The pen straddles the nominal radius: radius 10 with a pen of 4 gives an outer ellipse of 12
  // and an inner one of 8.
  const double orx = rx + width / 2, ory = ry + height / 2;
  const double irx = rx - width / 2, iry = ry - height / 2;
  if (orx <= 0 || ory <= 0) return;
  colour = masked(colour);
  const int q = r.quadrant();
  // Rows and columns are computed for one quarter and mirrored by these signs: quadrant 0 goes up
  // in x and y, 1 down in x, 2 down in both, and 3 down in y.
  const int64_t sx = (q == 0 || q == 3) ? 1 : -1;
  const int64_t sy = (q == 0 || q == 1) ? 1 : -1;
  // Row by row across the quarter ring: the outer boundary's x, and the
  // inner boundary's x while the row still meets the inner ellipse.
  const int64_t rows = int64_t(ory);
  for (int64_t v = 0; v <= rows; ++v) {
    const double fo = 1.0 - (double(v) * v) / (ory * ory);
    const int64_t xo = int64_t(std::trunc(orx * std::sqrt(fo > 0 ? fo : 0)));
    int64_t xi = 0;
    // Past the inner ellipse, or when the pen is wide enough to leave none, the span starts at the
    // centre column. For radii 12 and 8, row 0 covers 8 to 12 and row 8 covers 0 to 8.
    if (irx > 0 && iry > 0 && v < iry) {
      const double fi = 1.0 - (double(v) * v) / (iry * iry);
      xi = int64_t(std::trunc(irx * std::sqrt(fi > 0 ? fi : 0)));
    }
    if (xi > xo) continue;
    const int32_t y = coord::clamp(int64_t(r.centre.y) + sy * v);
    line_fn(this, SEGMENT{{coord::clamp(r.centre.x + sx * xi), y}, {coord::clamp(r.centre.x + sx * xo), y}}, colour);
  }
}
