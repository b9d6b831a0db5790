#pragma once
// A growable vertex list with its bounding box, for filled shapes.
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"

class POLYGON {
 public:
  POLYGON() = default;
  POLYGON(const POLYGON& other);
  POLYGON& operator=(const POLYGON& other);
  ~POLYGON();

  static POLYGON from_points(const IPOINT* points, int32_t n);

  void copy_from(const POLYGON& other);
  void assign(const POLYGON& other);
  void set_capacity(int32_t n);
  // Stores the vertex, doubling the room when full (10 to start).
  void append(const IPOINT& point);
  // Drops a repeat of the last vertex and merges collinear runs, then appends.
  void add_vertex(const IPOINT& point);
  void update_bounds();
  // 1 when counter-clockwise in a y-up frame or without area, else 0.
  int orientation() const;
  // Moves every edge outward by d (inward for negative d), whatever the orientation.
  void offset(int32_t d);

  int32_t capacity() const { return capacity_; }
  int32_t count() const { return count_; }
  const IPOINT* vertices() const { return vertices_; }
  const IPOINT& operator[](int32_t i) const { return vertices_[i]; }
  const IBOX& bounds() const { return bounds_; }

 private:
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  IPOINT* vertices_ = nullptr;
  IBOX bounds_ = IBOX_EMPTY;
};
