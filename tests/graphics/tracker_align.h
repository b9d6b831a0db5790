// Sets a tracker's pixels-to-world mapping from its device, the way the
// device maps `units` of the world, with the tracker's area at `corner`.
#pragma once

#include <cstdlib>

#include "graphics/sgdvc.h"
#include "graphics/tracker.h"

inline void align_tracker_to_device(TRACKER& tracker, IPOINT corner, int32_t units)
{
  IPOINT o, u;
  tracker.device->point_to_client(o, 0, 0);
  tracker.device->point_to_client(u, units, units);
  tracker.anchor = {corner.x + o.x, corner.y + o.y};
  tracker.mirror_x = u.x < o.x;
  tracker.mirror_y = u.y < o.y;
  tracker.pixels_x = std::abs(u.x - o.x);
  tracker.pixels_y = std::abs(u.y - o.y);
  tracker.world_units = units;
}
