/*
 * Builds cubic curves from arcs and corner points and measures them through straight chords. A
 * curve is halved until is_flat() accepts a piece or the depth limit is reached; flatten() and
 * flatten_into() store the resulting points, while hit_chords() tests the pieces as it goes.
 * distance() and closest_parameter() work on the points stored by flatten_into().
 */
#include "graphics/bezierpts.h"

#include <cmath>
#include <numbers>

#include "foundation/coord.h"
#include "foundation/numeric.h"
#include "foundation/segment.h"
#include "graphics/gfxobj.h"

namespace {

// Splitting stops at this depth: a curve yields at most 2^9 chords.
constexpr int MAX_NESTING = 8;

// Depth of the flattening under way, one counter for each output form; back at 0 when the
// outermost call returns.
int list_nesting = 0;
int array_nesting = 0;

int32_t trunc32(double v) { return coord::truncate(v); }

IPOINT mix_rounded(const IPOINT& a, double fa, const IPOINT& b, double fb)
{
  return IPOINT{round_int(fa * a.x + fb * b.x), round_int(fa * a.y + fb * b.y)};
}

// Gives the point's angle as a share of the quarter turn. Multiplying by the other radius turns
// the ellipse into a circle: with centre 0, rx 200 and ry 100, the point (100,50) has dx = dy =
// 10000, so 45 degrees and 0.5. The quarter's ends are answered exactly, which from_arc() relies
// on when it compares with 0 and 1.
double arc_parameter(const ARCFIELDS& arc, int32_t x, int32_t y, const BEZIERPTS& whole)
{
  if (IPOINT{x, y} == whole.p0) return 0.0;
  if (IPOINT{x, y} == whole.p3) return 1.0;
  double dx = double(arc.ry) * (double(x) - arc.cx);
  double dy = double(arc.rx) * (double(y) - arc.cy);
  if (dx == 0.0) return 1.0;
  return std::atan(std::fabs(dy / dx)) / (std::numbers::pi / 2.0);
}

}  // namespace

void BEZIERPTS::init(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
  p0 = {x0, y0};
  p1 = {x1, y1};
  p2 = {x2, y2};
  p3 = {x3, y3};
}

void BEZIERPTS::bounds(IBOX& out) const
{
  out = IBOX_EMPTY;
  out.extend(p0);
  out.extend(p1);
  out.extend(p2);
  out.extend(p3);
}

void BEZIERPTS::quarter(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int flag)
{
  p0 = {x0, y0};
  p3 = {x1, y1};
  // With flag the curve leaves p0 along x and reaches p3 along y; without it, the other way round.
  // From (0,0) to (100,100) with flag, p1.x is 56.25 and p2.y 43.75 before trunc32().
  if (flag) {
    p1 = {trunc32(0.4375 * x0 + 0.5625 * x1), y0};
    p2 = {x1, trunc32(0.4375 * y1 + 0.5625 * y0)};
  } else {
    p1 = {x0, trunc32(0.4375 * y0 + 0.5625 * y1)};
    p2 = {trunc32(0.4375 * x1 + 0.5625 * x0), y1};
  }
}

void BEZIERPTS::from_arc(const ARCFIELDS& arc)
{
  if (arc.rx == 0 || arc.ry == 0) {
    // Nothing to bend: the chord as a straight curve.
    init(arc.sx, arc.sy, arc.sx, arc.sy, arc.ex, arc.ey, arc.ex, arc.ey);
    return;
  }
  BEZIERPTS whole;
  whole.p0 = {coord::add(arc.cx, arc.rx), arc.cy};
  whole.p1 = {coord::add(arc.cx, arc.rx), trunc32(arc.cy + 0.5625 * arc.ry)};
  whole.p2 = {trunc32(arc.cx + 0.5625 * arc.rx), coord::add(arc.cy, arc.ry)};
  whole.p3 = {arc.cx, coord::add(arc.cy, arc.ry)};

  double m = arc_parameter(arc, arc.sx, arc.sy, whole);
  double t = arc_parameter(arc, arc.ex, arc.ey, whole);
  if (m > t) std::swap(m, t);
  if (m == 0.0 && t == 1.0) {
    *this = whole;
    return;
  }
  BEZIERPTS left, right;
  whole.split_at(m, left, right);
  BEZIERPTS piece = right;
  // Rescales t to the part left after the first cut: m = 0.25 and t = 0.75 give 0.5 / 0.75, about
  // 0.67. m = 1 would divide by zero.
  if (m < 1.0) right.split_at((t - m) / (1.0 - m), piece, left);
  *this = piece;
  // The piece starts nearer the x axis, so p0 is the end farther from the centre in x. The arc's
  // own end points replace the rounded ones.
  if (std::llabs(int64_t(arc.sx) - arc.cx) <= std::llabs(int64_t(arc.ex) - arc.cx)) {
    p0 = {arc.ex, arc.ey};
    p3 = {arc.sx, arc.sy};
  } else {
    p0 = {arc.sx, arc.sy};
    p3 = {arc.ex, arc.ey};
  }
}

void BEZIERPTS::split_half(BEZIERPTS& left, BEZIERPTS& right) const
{
  // For x values 0, 0, 100, 100 this gives m = 50, l1 = 0, l2 = 25, r1 = 75 and r2 = 100. Both
  // halves get the same m, so they join without a gap.
  IPOINT m{round_int(0.125 * p0.x + 0.375 * p1.x + 0.375 * p2.x + 0.125 * p3.x),
           round_int(0.125 * p0.y + 0.375 * p1.y + 0.375 * p2.y + 0.125 * p3.y)};
  IPOINT l1 = mix_rounded(p0, 0.5, p1, 0.5);
  IPOINT l2{round_int(0.25 * p0.x + 0.5 * p1.x + 0.25 * p2.x), round_int(0.25 * p0.y + 0.5 * p1.y + 0.25 * p2.y)};
  IPOINT r1{round_int(0.25 * p1.x + 0.5 * p2.x + 0.25 * p3.x), round_int(0.25 * p1.y + 0.5 * p2.y + 0.25 * p3.y)};
  IPOINT r2 = mix_rounded(p2, 0.5, p3, 0.5);
  BEZIERPTS l{p0, l1, l2, m};
  BEZIERPTS r{m, r1, r2, p3};
  left = l;
  right = r;
}

void BEZIERPTS::split_at(double t, BEZIERPTS& left, BEZIERPTS& right) const
{
  double u = 1.0 - t;
  IPOINT a = mix_rounded(p0, u, p1, t);
  double bx = u * p1.x + t * p2.x;
  double by = u * p1.y + t * p2.y;
  IPOINT c = mix_rounded(p2, u, p3, t);
  IPOINT d{round_int(u * a.x + t * bx), round_int(u * a.y + t * by)};
  IPOINT e{round_int(u * bx + t * c.x), round_int(u * by + t * c.y)};
  IPOINT f = mix_rounded(d, u, e, t);
  BEZIERPTS l{p0, a, d, f};
  BEZIERPTS r{f, e, c, p3};
  left = l;
  right = r;
}

bool BEZIERPTS::is_flat(int32_t tolerance) const
{
  SEGMENT chord{p0, p3};
  // Testing the inner points is enough: the curve strays no farther from the chord's line than
  // they do.
  return point_line_distance(chord, p1) <= tolerance && point_line_distance(chord, p2) <= tolerance;
}

namespace {

// Both forms split the same way; each keeps its own depth counter.
template <class SINK>
void flatten_curve(const BEZIERPTS& b, SINK& sink, int32_t tolerance, int& nesting)
{
  // Adding p0 just to an empty sink keeps joints from appearing twice, both between halves and
  // between curves flattened one after another; a following curve should start where the last one
  // ended.
  if (sink.empty()) sink.add(b.p0);
  // Depths 0 to 8 may split; depth 9 takes the chord whatever its error.
  if (b.is_flat(tolerance) || nesting > MAX_NESTING) {
    sink.add(b.p3);
    return;
  }
  BEZIERPTS left, right;
  b.split_half(left, right);
  ++nesting;
  flatten_curve(left, sink, tolerance, nesting);
  flatten_curve(right, sink, tolerance, nesting);
  --nesting;
}

struct LISTSINK {
  SLIST<IPOINT>& list;
  bool empty() const { return list.empty(); }
  void add(const IPOINT& p) { list.push_back(p); }
};

struct ARRAYSINK {
  VALARRAY<IPOINT>& array;
  bool empty() const { return array.count == 0; }
  void add(const IPOINT& p) { array.insert(p); }
};

// Every control point of a half lies in its parent's control box (rounded
// mixes of the parent's points), so every chord below a piece lies in its box.
int hit_pieces(const BEZIERPTS& b, const IPOINT& point, int32_t tolerance, int32_t& limit, int nesting)
{
  if (beyond_limit(point, b.control_box(), limit)) return 0;
  if (b.is_flat(tolerance) || nesting > MAX_NESTING)
    return hit_at(point_segment_distance(SEGMENT{b.p0, b.p3}, point), limit);
  BEZIERPTS left, right;
  b.split_half(left, right);
  int hit = hit_pieces(left, point, tolerance, limit, nesting + 1);
  // The right half is tried even after a hit on the left, since it may be nearer, and against the
  // limit as the left half left it.
  return hit_pieces(right, point, tolerance, limit, nesting + 1) | hit;
}

}  // namespace

int BEZIERPTS::hit_chords(const IPOINT& point, int32_t tolerance, int32_t& limit) const
{
  return hit_pieces(*this, point, tolerance, limit, 0);
}

void BEZIERPTS::flatten(SLIST<IPOINT>& list, int32_t tolerance) const
{
  LISTSINK sink{list};
  flatten_curve(*this, sink, tolerance, list_nesting);
}

void BEZIERPTS::flatten_into(VALARRAY<IPOINT>& array, int32_t tolerance) const
{
  ARRAYSINK sink{array};
  flatten_curve(*this, sink, tolerance, array_nesting);
}

int32_t BEZIERPTS::distance(const IPOINT& point) const
{
  VALARRAY<IPOINT> chords;
  // A full split gives 513 points: 9 enlargements with this step, 52 with the default of 10.
  chords.grow_step = 64;
  flatten_into(chords, 0);
  if (chords.count < 2) return -1;
  int32_t best = -1;
  for (int i = 1; i < chords.count; ++i) {
    int32_t d = point_segment_distance(SEGMENT{chords[i - 1], chords[i]}, point);
    if (best < 0 || d < best) best = d;
  }
  return best;
}

int BEZIERPTS::closest_parameter(double& out, const IPOINT& point, int32_t limit) const
{
  VALARRAY<IPOINT> chords;
  chords.grow_step = 64;
  flatten_into(chords, limit / 2);
  int64_t run = 0;
  int64_t best = -1;
  for (int i = 1; i < chords.count; ++i) {
    SEGMENT chord{chords[i - 1], chords[i]};
    int32_t c = segment_length(chord);
    int32_t d = point_segment_distance(chord, point);
    if (d <= limit) {
      // Takes the middle of the nearest chord as a length from the start: chords of 40 and 60, the
      // second nearest, give 40 + 30 = 70 and a result of 0.7. That is a share of the length, not
      // the parameter split_at() takes.
      best = c / 2 + run;
      limit = d;
    }
    run += c;
  }
  // No chord lay within the limit, or there is no length to divide by.
  if (best < 0 || run == 0) {
    out = -1.0;
    return 0;
  }
  out = double(best) / double(run);
  return 1;
}
