/*
 * Offers points and segments to a snap query, keeping a candidate within d of the target when it
 * beats the best so far. The flags must travel with the query between offers, since they tell
 * whether best holds a snap yet.
 */
#include "foundation/snapquery.h"

#include "foundation/coord.h"

int IPOINT::try_snap(uint16_t& flags, SNAPQUERY& query, int32_t d) const
{
  if (distance(query.target) > d) return 0;
  if (flags != 0 && query.target.distance(*this) >= query.target.distance(query.best)) return 0;
  query.best = *this;
  flags |= SNAP_POINT;
  return 1;
}

int SEGMENT::try_snap(uint16_t& flags, SNAPQUERY& query, int32_t d) const
{
  const IPOINT& t = query.target;
  double ab = coord::sq_diff(a.x, b.x) + coord::sq_diff(a.y, b.y);
  double at = coord::sq_diff(a.x, t.x) + coord::sq_diff(a.y, t.y);
  double bt = coord::sq_diff(b.x, t.x) + coord::sq_diff(b.y, t.y);
  // The target lies beyond a, so only that end can be nearest.
  if (ab + at <= bt) return a.try_snap(flags, query, d);
  if (ab + bt <= at) return b.try_snap(flags, query, d);
  if (point_line_distance(*this, t) > d) return 0;
  a.try_snap(flags, query, d);
  b.try_snap(flags, query, d);
  // Start from the best so far, so an axis fixed by an earlier snap is kept.
  IPOINT f = query.best;
  uint16_t bits;
  if (a.y == b.y) {
    f.y = a.y;
    bits = SNAP_Y;
  } else if (a.x == b.x) {
    f.x = a.x;
    bits = SNAP_X;
  } else {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // For (0,0)-(4,3) and f (0,5), s is 20 and w 25, so f moves to (2.4, 1.8) before rounding.
    double s = dx * (double(f.y) - a.y) - dy * (double(f.x) - a.x);
    double w = dx * dx + dy * dy;
    f.x = coord::round(f.x + dy * s / w);
    f.y = coord::round(f.y - dx * s / w);
    bits = SNAP_POINT;
  }
  if (flags != 0 && t.distance(f) >= t.distance(query.best)) return 0;
  query.best = f;
  flags |= bits;
  return 1;
}
