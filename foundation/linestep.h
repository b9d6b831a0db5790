#pragma once
// A Bresenham walk along a segment: the start point, then one point per step.
#include <cstdint>

#include "foundation/ipoint.h"
#include "foundation/segment.h"

struct LINESTEP {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t error = 0;
  int32_t count = 0;
  IPOINT diagonal;  // the signs of dx and dy
  IPOINT straight;  // along the major axis only
  IPOINT point;     // the current point
  bool running = false;

  void init(const SEGMENT& segment);
  // Moves to the next point; past the end, clears running and stays.
  void step();
};
