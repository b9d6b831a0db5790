#pragma once
// An incremental walk along a quarter ellipse, one unit step at a time, with
// no trigonometry. Start and end are first-quadrant magnitudes: the start
// towards the x axis, the end towards the y axis; the quadrant gives the signs
// (x positive in 0 and 3, y positive in 0 and 1).
#include <cstdint>

#include "foundation/ipoint.h"

struct ARCSTEP {
  IPOINT centre;
  IPOINT point;  // the current point
  int16_t running = 0;
  IPOINT start;
  IPOINT end;
  int32_t quadrant = 0;
  double u = 0, v = 0;
  double A = 0, B = 0;
  double D = 0;

  void init(const IPOINT& centre, const IPOINT& start, const IPOINT& end, int32_t radius_x, int32_t radius_y,
            int32_t quadrant);
  void step();

 private:
  void place();
};
