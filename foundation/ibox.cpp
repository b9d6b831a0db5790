/*
 * Does the geometry of upright integer boxes: placing, growing, joining, clipping and hit tests.
 * Most methods rely on x1 <= x2 and y1 <= y2, which the constructors establish, and treat an empty
 * box as a case of its own. Clipping rests on outcode, whose bits say on which sides of a box a
 * point lies; clip_box and clip_segment use them to reject early, and intersect and
 * segment_crossing build on those two.
 */
#include "foundation/ibox.h"

#include <algorithm>
#include <utility>

#include "foundation/coord.h"
#include "foundation/placement.h"

IBOX::IBOX(int32_t x1_, int32_t y1_, int32_t x2_, int32_t y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) { normalise(); }

IBOX::IBOX(const IPOINT& c1, const IPOINT& c2) : x1(c1.x), y1(c1.y), x2(c2.x), y2(c2.y) { normalise(); }

// Transforming two opposite corners can reverse their order, so boxes built from points pass
// through here.
void IBOX::normalise()
{
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
}

void IBOX::transform(const IPOINT& offset, int angle, unsigned mirror_bits)
{
  IPOINT a{x1, y1}, b{x2, y2};
  a.transform(offset, angle, mirror_bits);
  b.transform(offset, angle, mirror_bits);
  *this = IBOX(a, b);
}

void IBOX::transform_by(const PLACEMENT& placement)
{
  if (placement.rotation % 900 == 0) {
    transform(placement.origin, placement.rotation, placement.mirror);
    return;
  }
  // At other angles the turned box is no longer upright. corners_by leaves this box empty, and the
  // loop grows it again into the upright box around all four corners.
  IPOINT c[4];
  corners_by(placement, c);
  *this = IBOX_EMPTY;
  for (const IPOINT& p : c) extend(p);
}

void IBOX::corners_by(const PLACEMENT& placement, IPOINT out[4])
{
  // The corners go round the box, so out[0] and out[2] are opposite each other and suffice to
  // rebuild it after a turn by a multiple of 900. Otherwise the shape is in out alone and this box
  // ends empty.
  out[0] = {x1, y1};
  out[1] = {x2, y1};
  out[2] = {x2, y2};
  out[3] = {x1, y2};
  transform_points4(out, placement);
  if (placement.rotation % 900 == 0)
    *this = IBOX(out[0], out[2]);
  else
    *this = IBOX_EMPTY;
}

void IBOX::inflate(int32_t d)
{
  if (is_empty()) return;
  x1 = coord::sub(x1, d);
  y1 = coord::sub(y1, d);
  x2 = coord::add(x2, d);
  y2 = coord::add(y2, d);
}

void IBOX::deflate(int32_t d)
{
  // The edges are not put back in order here: 10..14 deflated by 3 gives 13..11.
  if (is_empty()) return;
  x1 = coord::add(x1, d);
  y1 = coord::add(y1, d);
  x2 = coord::sub(x2, d);
  y2 = coord::sub(y2, d);
}

// The sum is made in 64 bits, as two large coordinates can overflow 32. Halves are cut towards
// zero: 0..3 gives 1 and -3..0 gives -1.
IPOINT IBOX::centre() const { return {int32_t((int64_t(x1) + x2) / 2), int32_t((int64_t(y1) + y2) / 2)}; }

bool IBOX::contains_box(const SEGMENT& s) const
{
  return contains(s.a) && contains({s.a.x, s.b.y}) && contains(s.b) && contains({s.b.x, s.a.y});
}

bool IBOX::contains_box(const IBOX& other) const
{
  return contains_box(SEGMENT{{other.x1, other.y1}, {other.x2, other.y2}});
}

void IBOX::extend(const IPOINT& p)
{
  // The first point turns an empty box into a box of that single point, so old coordinates do not
  // leak into the result.
  if (is_empty()) {
    x1 = x2 = p.x;
    y1 = y2 = p.y;
    return;
  }
  if (p.x < x1)
    x1 = p.x;
  else if (p.x > x2)
    x2 = p.x;
  if (p.y < y1)
    y1 = p.y;
  else if (p.y > y2)
    y2 = p.y;
}

void IBOX::unite(const IBOX& o)
{
  if (o.is_empty()) return;
  if (is_empty()) {
    *this = o;
    return;
  }
  x1 = std::min(x1, o.x1);
  y1 = std::min(y1, o.y1);
  x2 = std::max(x2, o.x2);
  y2 = std::max(y2, o.y2);
}

int IBOX::intersect(const IBOX& o)
{
  // clip_box leaves its box as it was when the two do not meet, so it is emptied here.
  if (clip_box(*this, o)) return 1;
  *this = IBOX_EMPTY;
  return 0;
}

int IBOX::segment_crossing(const SEGMENT& segment) const
{
  SEGMENT s = segment;
  if (!clip_segment(s, *this)) return 0;
  // Bit 1 means the segment meets the box, 2 that its start was not clipped, 4 that its end was
  // not. A segment wholly inside gives 7.
  int r = 1;
  if (s.a == segment.a) r |= 2;
  if (s.b == segment.b) r |= 4;
  return r;
}

int IBOX::edge_at(const IPOINT& p) const
{
  if (!contains(p)) return -1;
  // A corner belongs to the first edge that matches, so (x2, y1) gives 0 and not 1. Points
  // strictly inside give -1, like points outside.
  if (p.y == y1) return 0;
  if (p.x == x2) return 1;
  if (p.y == y2) return 2;
  if (p.x == x1) return 3;
  return -1;
}

void IBOX::cut_to_point(const IPOINT& p)
{
  if (is_empty()) return;
  double w = double(x2) - x1, h = double(y2) - y1;
  double best = w * h;
  int choice = -1;
  // The area lost by moving each edge to p. For a box 0,0 to 10,10 and p (2,5) the strips are 20,
  // 80, 50 and 50, so x1 becomes 2 and the largest part remains.
  const double strips[4] = {
      (double(p.x) - x1) * h,
      (double(x2) - p.x) * h,
      (double(p.y) - y1) * w,
      (double(y2) - p.y) * w,
  };
  for (int i = 0; i < 4; ++i) {
    if (strips[i] < best) {
      best = strips[i];
      choice = i;
    }
  }
  // A point on an edge or outside makes a strip zero or negative, and the box then stays whole.
  if (!(best > 0)) return;
  switch (choice) {
    case 0:
      x1 = p.x;
      break;
    case 1:
      x2 = p.x;
      break;
    case 2:
      y1 = p.y;
      break;
    case 3:
      y2 = p.y;
      break;
    default:
      break;
  }
}

unsigned outcode(int32_t x, int32_t y, const IBOX& box)
{
  unsigned code = 0;
  if (y > box.y2)
    code |= 1;
  else if (y < box.y1)
    code |= 2;
  if (x > box.x2)
    code |= 4;
  else if (x < box.x1)
    code |= 8;
  return code;
}

int clip_box(IBOX& box, const IBOX& other)
{
  // Tests whether the low corner lies beyond the other box's high sides, or the high corner before
  // its low sides. Boxes that only touch still meet and give a box without width or height.
  if ((outcode(box.x1, box.y1, other) & (1 | 4)) || (outcode(box.x2, box.y2, other) & (2 | 8))) return 0;
  box.x1 = std::max(box.x1, other.x1);
  box.y1 = std::max(box.y1, other.y1);
  box.x2 = std::min(box.x2, other.x2);
  box.y2 = std::min(box.y2, other.y2);
  return 1;
}

int clip_segment(SEGMENT& s, const IBOX& box)
{
  // Each pass puts one end on a box line; interpolated values stay between the
  // ends, so a handful of passes always settles. The bound only guards the loop.
  for (int pass = 0; pass < 16; ++pass) {
    unsigned ca = outcode(s.a.x, s.a.y, box);
    unsigned cb = outcode(s.b.x, s.b.y, box);
    // Both ends lie beyond the same side, so no part can be inside. s may already have been
    // changed by earlier passes.
    if (ca & cb) return 0;
    if (ca == 0 && cb == 0) return 1;
    IPOINT& e = ca ? s.a : s.b;
    unsigned code = ca ? ca : cb;
    double dx = double(s.b.x) - s.a.x;
    double dy = double(s.b.y) - s.a.y;
    // The other end does not share this bit, so dy cannot be 0, nor dx in the x cases. Clipping
    // (0,0)-(10,20) at y2 = 10 moves the end to x = 10 + 10 * (10 - 20) / 20 = 5. The other
    // coordinate is worked out first because it needs the old value of the one being set.
    if (code & 1) {
      e.x = coord::truncate(e.x + dx * (double(box.y2) - e.y) / dy);
      e.y = box.y2;
    } else if (code & 2) {
      e.x = coord::truncate(e.x + dx * (double(box.y1) - e.y) / dy);
      e.y = box.y1;
    } else if (code & 4) {
      e.y = coord::truncate(e.y + dy * (double(box.x2) - e.x) / dx);
      e.x = box.x2;
    } else {
      e.y = coord::truncate(e.y + dy * (double(box.x1) - e.x) / dx);
      e.x = box.x1;
    }
  }
  return 0;
}
