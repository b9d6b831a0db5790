/*
 * Lets GoogleTest print geometry values in failure messages by finding these overloads through the
 * argument's type; segments and placements reuse the point printer, so a segment reads like (1,
 * 2)-(3, 4).
 */
#pragma once
// Readable test failures for the geometry types.
#include <ostream>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/placement.h"
#include "foundation/segment.h"

inline void PrintTo(const IPOINT& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const SEGMENT& s, std::ostream* os)
{
  PrintTo(s.a, os);
  *os << "-";
  PrintTo(s.b, os);
}
inline void PrintTo(const IBOX& b, std::ostream* os)
{
  *os << "(" << b.x1 << ", " << b.y1 << ", " << b.x2 << ", " << b.y2 << ")";
}
inline void PrintTo(const PLACEMENT& p, std::ostream* os)
{
  PrintTo(p.origin, os);
  *os << " rot " << p.rotation << " mirror " << p.mirror;
}
