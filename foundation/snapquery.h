#pragma once
// One snap query per pointer position: candidates (points through
// IPOINT::try_snap, segments through SEGMENT::try_snap) are offered and the
// best snapped point near the target is kept. The flag word that travels with
// the query: 0 nothing yet; bit 1 x was fixed, bit 2 y was fixed; 3 a point.
#include <cstdint>

#include "foundation/ipoint.h"
#include "foundation/segment.h"

enum : std::uint16_t {
  SNAP_X = 1,
  SNAP_Y = 2,
  SNAP_POINT = 3,
};

struct SNAPQUERY {
  IPOINT target;
  IPOINT best;  // the caller sets it before the first offer
};
