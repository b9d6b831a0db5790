#pragma once
// Circles as the arc and circle objects hold them, and their meeting with
// segments and points.
#include <cstdint>

#include "foundation/ipoint.h"
#include "foundation/segment.h"

struct CIRCLE {
  IPOINT centre;
  int32_t radius = 0;
};

// Bit 0 when the first crossing (met first going from a to b) lies on the
// segment, bit 1 when the second does; 0 when the segment does not cross the rim.
int16_t segment_circle_intersect(const CIRCLE& circle, const SEGMENT& segment, IPOINT& first, IPOINT& second);
// How far the point is from the rim.
int32_t point_circle_distance(const CIRCLE& circle, const IPOINT& point);
