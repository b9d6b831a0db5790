#pragma once
// The four control points of a cubic Bezier curve, and the operations that
// build, split, flatten and measure curves for paths and the devices.
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/slist.h"
#include "foundation/valarray.h"

// One arc record in design units: a piece of the quarter ellipse from
// (cx + rx, cy) to (cx, cy + ry); the signs of the radii pick the quadrant.
struct ARCFIELDS {
  int32_t cx = 0, cy = 0;
  int32_t sx = 0, sy = 0;
  int32_t ex = 0, ey = 0;
  int32_t rx = 0, ry = 0;
};

struct BEZIERPTS {
  IPOINT p0, p1, p2, p3;

  void init(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void bounds(IBOX& out) const;
  // The same box, computed in line.
  IBOX control_box() const
  {
    auto lo = [](int32_t a, int32_t b) { return a < b ? a : b; };
    auto hi = [](int32_t a, int32_t b) { return a < b ? b : a; };
    return IBOX::raw(lo(lo(p0.x, p1.x), lo(p2.x, p3.x)), lo(lo(p0.y, p1.y), lo(p2.y, p3.y)),
                     hi(hi(p0.x, p1.x), hi(p2.x, p3.x)), hi(hi(p0.y, p1.y), hi(p2.y, p3.y)));
  }
  // The curve that follows the arc; a zero radius gives the straight chord
  // from start to end.
  void from_arc(const ARCFIELDS& arc);
  // Quarter ellipse from (x0, y0) to (x1, y1); the corner is (x1, y0) when
  // the flag is set, else (x0, y1).
  void quarter(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int flag);
  void split_half(BEZIERPTS& left, BEZIERPTS& right) const;
  void split_at(double t, BEZIERPTS& left, BEZIERPTS& right) const;
  bool is_flat(int32_t tolerance) const;
  // Chords into the list or array; the start point only when it is empty.
  void flatten(SLIST<IPOINT>& list, int32_t tolerance) const;
  void flatten_into(VALARRAY<IPOINT>& array, int32_t tolerance) const;
  // The chords of flatten at that tolerance, each tested by hit_at in turn.
  // A piece whose control box lies beyond the limit is not split further:
  // its chords stay inside that box, so none of them could hit.
  int hit_chords(const IPOINT& point, int32_t tolerance, int32_t& limit) const;
  // Least distance from the point to the chords of the curve; -1 when the
  // curve gives fewer than two points.
  int32_t distance(const IPOINT& point) const;
  // The curve parameter (0..1, by length along the chords) nearest the
  // point within the limit; -1 when no chord comes that close.
  int closest_parameter(double& out, const IPOINT& point, int32_t limit) const;
};
