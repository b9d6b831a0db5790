// Round figures in closed form: the pixels of each row of an ellipse, a
// rectangle with elliptic corners, the ring a pen draws round either, and an
// arc's ring cut by its radials, worked out row by row from their equations
// and painted in one pass, each pixel once.
#pragma once

#include <cstdint>

#include "platform/gdi/internal.h"

namespace gdi {

// A pixel is inside a figure when its centre is: on the edge counts for a
// closed figure, not for an open one (the hole a pen's ring leaves).

// An ellipse with doubled coordinates, so that pixel centres and the centres
// and axes of integer boxes are whole numbers and the test is exact:
// centre (cx2 / 2, cy2 / 2), full axes w and h.
struct ELLIPSE2 {
  std::int64_t cx2 = 0, cy2 = 0, w = 0, h = 0;
  bool open = false;
  bool inside(std::int64_t x, std::int64_t y) const;
  // Row y's pixels [x0, x1); false when none.
  bool row(int y, int& x0, int& x1) const;
  bool flat(int) const { return false; }

 private:
  // The last row's left end, the start for the next row's.
  mutable std::int64_t last_y = INT64_MIN / 2, last_lo = 0, last_step = 99;
};

// A rectangle with elliptic corners in continuous coordinates: extents
// l..r, t..b and corner semi-axes a, b (zero for sharp corners).
struct ROUNDBOX {
  double l = 0, t = 0, r = 0, b = 0, a = 0, bb = 0;
  bool open = false;
  bool row(int y, int& x0, int& x1) const;
  // Row y lies between the corners, where every row is the same.
  bool flat(int y) const
  {
    double yc = y + 0.5;
    return yc >= t + bb && yc <= b - bb && (open ? yc > t && yc < b : yc >= t && yc <= b);
  }
};

// The two radials of an arc, from the centre towards its start and end
// points (doubled coordinates, y upwards): the pixels counter-clockwise from
// the start radial to the end one, both radials included.
struct SECTOR {
  SECTOR(std::int64_t cx2, std::int64_t cy2, POINT start, POINT end);
  bool full = false;
  bool convex = false;  // the sweep is at most half a turn
  bool small = false;   // rows' products fit 64 bits
  double inverse_s = 0, inverse_e = 0, inverse_sy = 0, inverse_ey = 0;
  bool holds(std::int64_t x, std::int64_t y) const;  // pixel (x, y)
  // Either radial crosses row y between x0 and x1 (give or take rounding).
  bool crosses(int y, double x0, double x1) const;
  std::int64_t cx2 = 0, cy2 = 0;
  std::int64_t sx = 0, sy = 0;  // doubled, y upwards
  std::int64_t ex = 0, ey = 0;
};

// The round figures the DC draws (surface coordinates, box normalised and
// not empty), with the DC's pen, brush and raster operation.
void draw_ellipse(const DC& dc, const RECT& box, const STROKE& stroke);
void draw_round_rect(const DC& dc, const RECT& box, double rx, double ry, const STROKE& stroke);
void draw_arc(const DC& dc, const RECT& box, POINT start, POINT end, const STROKE& stroke);
void draw_wide_rectangle(const DC& dc, const RECT& box, const STROKE& stroke);

// The pixels of a figure's fill on rows of `rows` into a mask (for the
// styled pens, which need the whole outline before they can count along it).
void ellipse_spans(SPANS& spans, const RECT& box, const RECT& rows);
void round_box_spans(SPANS& spans, const RECT& box, double rx, double ry, const RECT& rows);
// Keeps the pixels of a mask that lie in the arc's sector.
void sector_spans(SPANS& spans, const RECT& box, POINT start, POINT end);

}  // namespace gdi
