/*
 * Finds where a segment crosses a circle's rim and how far a point lies from it. The crossing test
 * rejects misses by box and distance, then sorts out which ends are inside, and only then computes
 * both crossings of the whole line.
 */
#include "foundation/circle.h"

#include <cmath>
#include <cstdlib>

#include "foundation/coord.h"
#include "foundation/ibox.h"

int16_t segment_circle_intersect(const CIRCLE& circle, const SEGMENT& s, IPOINT& first, IPOINT& second)
{
  const IPOINT& c = circle.centre;
  const int32_t r = circle.radius;
  int code = 3;
  IBOX seg_box(s.a, s.b);
  IBOX circle_box = IBOX::raw(coord::sub(c.x, r), coord::sub(c.y, r), coord::add(c.x, r), coord::add(c.y, r));
  if (!seg_box.overlaps(circle_box)) return 0;
  if (point_segment_distance(s, c) > r) return 0;
  // An end inside or on the rim rules out the crossing beyond it. Centre (0,0), radius 5, from
  // (-10,3) to (0,3): only b is inside, so code is 1 and first becomes (-4,3).
  if (s.a.distance(c) <= r) code = 2;
  if (s.b.distance(c) <= r) code -= 2;
  if (code == 0) return 0;

  const double r2 = double(r) * r;
  if (s.a.y == s.b.y) {
    int32_t h = int_sqrt(r2 - coord::sq_diff(s.a.y, c.y));
    IPOINT lo{coord::sub(c.x, h), s.a.y}, hi{coord::add(c.x, h), s.a.y};
    first = s.a.x < s.b.x ? lo : hi;
    second = s.a.x < s.b.x ? hi : lo;
  } else if (s.a.x == s.b.x) {
    int32_t h = int_sqrt(r2 - coord::sq_diff(s.a.x, c.x));
    IPOINT lo{s.a.x, coord::sub(c.y, h)}, hi{s.a.x, coord::add(c.y, h)};
    first = s.a.y < s.b.y ? lo : hi;
    second = s.a.y < s.b.y ? hi : lo;
  } else {
    // Everything in double: dx and dy need 33 bits and their products more.
    double dx = double(s.b.x) - s.a.x, dy = double(s.b.y) - s.a.y;
    double l2 = dx * dx + dy * dy;
    // Foot of the perpendicular from the centre; the crossings lie j to either side along the
    // segment's direction.
    double hx = (dy * dy * s.a.x + dx * dy * (double(c.y) - s.a.y) + dx * dx * c.x) / l2;
    double hy = (dx * dx * s.a.y + dx * dy * (double(c.x) - s.a.x) + dy * dy * c.y) / l2;
    double ex = hx - c.x, ey = hy - c.y;
    // The foot can land a rounding step outside the rim on a tangent.
    double j = std::sqrt(std::fmax(0.0, r2 - (ex * ex + ey * ey)));
    double l = std::sqrt(l2);
    first = {coord::round(hx - dx * j / l), coord::round(hy - dy * j / l)};
    second = {coord::round(hx + dx * j / l), coord::round(hy + dy * j / l)};
  }
  // Crossings belong to the infinite line, so one outside the segment's box loses its bit.
  if (!seg_box.contains(first)) code &= ~1;
  if (!seg_box.contains(second)) code &= ~2;
  return int16_t(code);
}

int32_t point_circle_distance(const CIRCLE& circle, const IPOINT& point)
{
  // Points inside count too: 3 from the centre at radius 5 gives 2.
  return coord::clamp(std::llabs(int64_t(point.distance(circle.centre)) - circle.radius));
}
