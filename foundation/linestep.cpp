#include "foundation/linestep.h"

#include <cstdlib>

#include "foundation/coord.h"

void LINESTEP::init(const SEGMENT& s)
{
  int64_t dx = int64_t(s.b.x) - s.a.x;
  int64_t dy = int64_t(s.b.y) - s.a.y;
  int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  major = coord::clamp(ax > ay ? ax : ay);
  minor = coord::clamp(ax > ay ? ay : ax);
  diagonal = {dx < 0 ? -1 : 1, dy < 0 ? -1 : 1};
  if (ay < ax)
    straight = {diagonal.x, 0};
  else
    straight = {0, diagonal.y};
  point = s.a;
  count = 0;
  running = true;
  error = major / 2;
}

void LINESTEP::step()
{
  if (count >= major) {
    running = false;
    return;
  }
  // Differences of 32-bit coordinates need 33 bits: keep the sum in 64.
  int64_t e = int64_t(error) + minor;
  if (e - major < 0) {
    point = point.add(straight);
  } else {
    e -= major;
    point = point.add(diagonal);
  }
  error = int32_t(e);
  ++count;
}
