/*
 * Measures segments and the distance from a point to a segment or its line. point_segment_distance
 * compares squared lengths to choose between an end and point_line_distance.
 */
#include "foundation/segment.h"

#include <cmath>
#include <cstdlib>

#include "foundation/coord.h"

int32_t segment_length(const SEGMENT& segment) { return segment.b.distance(segment.a); }

int32_t point_line_distance(const SEGMENT& s, const IPOINT& p)
{
  if (s.a.y == s.b.y) return coord::clamp(std::llabs(int64_t(p.y) - s.a.y));
  if (s.a.x == s.b.x) return coord::clamp(std::llabs(int64_t(p.x) - s.a.x));
  double dx = double(s.b.x) - s.a.x;
  double dy = double(s.b.y) - s.a.y;
  // For (0,0)-(4,3) and point (0,5) the cross product is 20; divided by length 5 it gives 4.
  double cross = dx * (double(p.y) - s.a.y) - dy * (double(p.x) - s.a.x);
  return coord::round(std::fabs(cross) / std::sqrt(dx * dx + dy * dy));
}

int32_t point_segment_distance(const SEGMENT& s, const IPOINT& p)
{
  double pa = coord::sq_diff(p.x, s.a.x) + coord::sq_diff(p.y, s.a.y);
  double pb = coord::sq_diff(p.x, s.b.x) + coord::sq_diff(p.y, s.b.y);
  double ab = coord::sq_diff(s.a.x, s.b.x) + coord::sq_diff(s.a.y, s.b.y);
  // An angle of 90 degrees or more at a puts a nearest; a zero-length segment ends here too.
  if (pb >= ab + pa) return p.distance(s.a);
  if (pa >= ab + pb) return p.distance(s.b);
  return point_line_distance(s, p);
}
