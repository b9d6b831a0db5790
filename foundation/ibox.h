#pragma once
// Inclusive integer boxes. A box with x2 < x1 or y2 < y1 is empty; IBOX_EMPTY
// is (1, 1, -1, -1). Win32 RECTs are exclusive on the right and bottom: convert
// at the crossing, never here.
#include <cstdint>

#include "foundation/ipoint.h"
#include "foundation/segment.h"

struct PLACEMENT;

struct IBOX {
  int32_t x1 = 1;
  int32_t y1 = 1;
  int32_t x2 = -1;
  int32_t y2 = -1;

  // A default box is empty.
  constexpr IBOX() = default;
  // These normalise.
  IBOX(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  IBOX(const IPOINT& corner1, const IPOINT& corner2);
  // Exactly the given coordinates, not normalised.
  static constexpr IBOX raw(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    IBOX b;
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    return b;
  }

  bool operator==(const IBOX&) const = default;

  bool is_empty() const { return x2 < x1 || y2 < y1; }
  void normalise();
  void transform(const IPOINT& offset, int angle, unsigned mirror_bits);
  void transform_by(const PLACEMENT& placement);
  // The corners (x1, y1), (x2, y1), (x2, y2), (x1, y2) transformed; the box
  // becomes the transformed box for quarter turns and IBOX_EMPTY otherwise.
  void corners_by(const PLACEMENT& placement, IPOINT out[4]);
  // A non-empty box grows by d on every side (a negative d shrinks it).
  void inflate(int32_t d);
  // A non-empty box shrinks by d on every side and may become empty.
  void deflate(int32_t d);
  IPOINT centre() const;
  bool contains(const IPOINT& p) const { return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2; }
  // The box spanned by the segment's two points lies wholly inside.
  bool contains_box(const SEGMENT& corners) const;
  bool contains_box(const IBOX& other) const;
  // Touching counts; emptiness is not tested.
  bool overlaps(const IBOX& o) const { return !(o.x2 < x1 || x2 < o.x1 || o.y2 < y1 || y2 < o.y1); }
  void extend(const IPOINT& point);
  void unite(const IBOX& other);
  // 1 with the box cut to the overlap; else 0 and the box becomes empty.
  int intersect(const IBOX& other);
  // 0 when the segment misses the box; else 1, plus 2 when a was inside, 4 when b was.
  int segment_crossing(const SEGMENT& segment) const;
  // The first edge through a point of the box: 0 y1, 1 x2, 2 y2, 3 x1; -1 for none.
  int edge_at(const IPOINT& point) const;
  // Moves the edge nearest to a point strictly inside onto the point.
  void cut_to_point(const IPOINT& point);
};

inline constexpr IBOX IBOX_EMPTY = IBOX::raw(1, 1, -1, -1);

// Cohen-Sutherland codes: 1 above y2, else 2 below y1; 4 right of x2, else 8 left of x1.
unsigned outcode(int32_t x, int32_t y, const IBOX& box);
// 1 with box cut to its overlap with other; 0 (box unchanged) when they do not overlap.
int clip_box(IBOX& box, const IBOX& other);
// 1 with the segment cut to the box; 0 when it lies wholly outside.
int clip_segment(SEGMENT& segment, const IBOX& box);
