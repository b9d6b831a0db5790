#include "foundation/ipoint.h"

#include <cmath>
#include <numbers>

#include "foundation/coord.h"
#include "foundation/placement.h"

IPOINT IPOINT::add(const IPOINT& other) const { return {coord::add(x, other.x), coord::add(y, other.y)}; }

IPOINT IPOINT::sub(const IPOINT& other) const { return {coord::sub(x, other.x), coord::sub(y, other.y)}; }

IPOINT IPOINT::negate() const { return {coord::neg(x), coord::neg(y)}; }

void IPOINT::mirror(unsigned bits)
{
  if (bits & 1) x = coord::neg(x);
  if (bits & 2) y = coord::neg(y);
}

void IPOINT::rotate(int angle)
{
  // Schematic placements are nearly always quarter turns: keep them exact.
  switch (angle) {
    case 0:
      return;
    case 900:
    case -2700: {
      int32_t nx = coord::neg(y);
      y = x;
      x = nx;
      return;
    }
    case 1800:
    case -1800:
      x = coord::neg(x);
      y = coord::neg(y);
      return;
    case 2700:
    case -900: {
      int32_t nx = y;
      y = coord::neg(x);
      x = nx;
      return;
    }
    default:
      break;
  }
  double t = angle * std::numbers::pi / 1800.0;
  double c = std::cos(t), s = std::sin(t);
  double nx = x * c - y * s;
  double ny = x * s + y * c;
  x = coord::round(nx);
  y = coord::round(ny);
}

void IPOINT::transform(const IPOINT& offset, int angle, unsigned mirror_bits)
{
  mirror(mirror_bits);
  rotate(angle);
  *this = add(offset);
}

void IPOINT::untransform(const IPOINT& offset, int angle, unsigned mirror_bits)
{
  *this = sub(offset);
  rotate(-angle);
  mirror(mirror_bits);
}

void IPOINT::transform_by(const PLACEMENT& placement)
{
  transform(placement.origin, placement.rotation, placement.mirror);
}

int32_t IPOINT::distance(const IPOINT& other) const
{
  return int_sqrt(coord::sq_diff(x, other.x) + coord::sq_diff(y, other.y));
}

int32_t int_sqrt(double value)
{
  if (!(value > 0)) return 0;
  return coord::truncate(std::sqrt(value));
}

void transform_points4(IPOINT points[4], const PLACEMENT& placement)
{
  for (int i = 0; i < 4; ++i) points[i].transform_by(placement);
}
