#pragma once
// A segment between two points; also a box given by two opposite corners.
#include <cstdint>

#include "foundation/ipoint.h"

struct SEGMENT {
  IPOINT a;
  IPOINT b;

  bool operator==(const SEGMENT&) const = default;

  // Offers the segment's ends or its closest point to a snap query.
  int try_snap(uint16_t& flags, SNAPQUERY& query, int32_t d) const;
};

int32_t segment_length(const SEGMENT& segment);
// Distance to the infinite line through the segment; a zero-length segment counts as horizontal.
int32_t point_line_distance(const SEGMENT& segment, const IPOINT& point);
// Distance to the segment itself: to the nearer end when the foot lies outside it.
int32_t point_segment_distance(const SEGMENT& segment, const IPOINT& point);
