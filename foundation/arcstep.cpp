/*
 * Walks the curve with a running error term D that picks a straight or diagonal unit step. init
 * chooses the axis to start from and step moves u and v until the far end, while place turns them
 * into a signed point around the centre. Call init first, then step while running is set.
 */
#include "foundation/arcstep.h"

#include <cstdlib>

#include "foundation/coord.h"

void ARCSTEP::init(const IPOINT& c, const IPOINT& s, const IPOINT& e, int32_t radius_x, int32_t radius_y, int32_t q)
{
  A = std::fabs(double(radius_x));
  B = std::fabs(double(radius_y));
  // Also guards the divisions below; point keeps its earlier value.
  if (A == 0 || B == 0) {
    running = 0;
    return;
  }
  centre = c;
  start = s;
  end = e;
  quadrant = q;
  // A taller ellipse is walked backwards, from end to start. The rescaled radius keeps B above A,
  // so step picks the matching branch.
  if (B > A) {
    u = e.x;
    v = e.y;
    D = 2 * (1 - B);
    B = B * B / A;
  } else {
    u = s.x;
    v = s.y;
    D = 2 * (1 - A);
    A = A * A / B;
  }
  place();
  running = 1;
}

void ARCSTEP::step()
{
  if (A >= B) {
    if (u <= end.x) {
      running = 0;
    } else if (D < 0 && 2 * D + 2 * u <= 1) {
      v += 1;
      D += 1 + 2 * A * v / B;
    } else if (D > 0 && 2 * D - 2 * A * v / B > 1) {
      u -= 1;
      D += 1 - 2 * u;
    } else {
      v += 1;
      u -= 1;
      D += 2 * A * v / B - 2 * u + 2;
    }
  } else {
    if (v <= start.y) {
      running = 0;
    } else if (D < 0 && 2 * D + 2 * v <= 1) {
      u += 1;
      D += 1 + 2 * B * u / A;
    } else if (D > 0 && 2 * D - 2 * B * u / A > 1) {
      v -= 1;
      D += 1 - 2 * v;
    } else {
      u += 1;
      v -= 1;
      D += 2 * B * u / A - 2 * v + 2;
    }
  }
  place();
}

void ARCSTEP::place()
{
  double sx = (quadrant == 0 || quadrant == 3) ? 1 : -1;
  double sy = (quadrant == 0 || quadrant == 1) ? 1 : -1;
  point = {coord::add(centre.x, coord::truncate(sx * u)), coord::add(centre.y, coord::truncate(sy * v))};
}
