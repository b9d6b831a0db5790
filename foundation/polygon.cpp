/*
 * Owns a heap array of vertices and keeps a bounding box beside it. Appending goes through
 * set_capacity when the array is full, and copies get an array of their own. Offsetting uses the
 * orientation to tell outside from inside, then builds the moved corners in a second array.
 */
#include "foundation/polygon.h"

#include <algorithm>
#include <cmath>

#include "foundation/coord.h"

POLYGON::POLYGON(const POLYGON& other) { copy_from(other); }

POLYGON& POLYGON::operator=(const POLYGON& other)
{
  if (this != &other) assign(other);
  return *this;
}

POLYGON::~POLYGON() { delete[] vertices_; }

POLYGON POLYGON::from_points(const IPOINT* points, int32_t n)
{
  POLYGON p;
  if (n > 0) {
    p.vertices_ = new IPOINT[n];
    std::copy(points, points + n, p.vertices_);
    p.capacity_ = p.count_ = n;
  }
  p.update_bounds();
  return p;
}

void POLYGON::copy_from(const POLYGON& other)
{
  // The new array is filled before the old one is freed, so a failed allocation leaves this
  // polygon as it was.
  IPOINT* v = other.capacity_ > 0 ? new IPOINT[other.capacity_] : nullptr;
  std::copy(other.vertices_, other.vertices_ + other.count_, v);
  delete[] vertices_;
  vertices_ = v;
  capacity_ = other.capacity_;
  count_ = other.count_;
  bounds_ = other.bounds_;
}

void POLYGON::assign(const POLYGON& other)
{
  if (this != &other) copy_from(other);
}

void POLYGON::set_capacity(int32_t n)
{
  n = std::max<int32_t>(n, 0);
  IPOINT* v = n > 0 ? new IPOINT[n] : nullptr;
  // Shrinking drops the last vertices. The count is cut before the copy so that it fits the new
  // array, and the box is rebuilt because a dropped vertex may have set its edge.
  count_ = std::min(count_, n);
  std::copy(vertices_, vertices_ + count_, v);
  delete[] vertices_;
  vertices_ = v;
  capacity_ = n;
  update_bounds();
}

void POLYGON::append(const IPOINT& point)
{
  if (count_ == capacity_) set_capacity(capacity_ == 0 ? 10 : capacity_ * 2);
  vertices_[count_++] = point;
  bounds_.extend(point);
}

void POLYGON::add_vertex(const IPOINT& p)
{
  if (count_ > 0 && vertices_[count_ - 1] == p) return;
  if (count_ >= 2) {
    const IPOINT& a = vertices_[count_ - 2];
    const IPOINT& b = vertices_[count_ - 1];
    double lhs = (double(p.x) - a.x) * (double(b.y) - a.y);
    double rhs = (double(p.y) - a.y) * (double(b.x) - a.x);
    // Equal products mean p lies on the line through a and b: for (0,0), (2,2), (5,5) both are 10,
    // so (5,5) replaces (2,2).
    if (lhs == rhs) {
      vertices_[count_ - 1] = p;
      bounds_.extend(p);
      return;
    }
  }
  append(p);
}

void POLYGON::update_bounds()
{
  bounds_ = IBOX_EMPTY;
  for (int32_t i = 0; i < count_; ++i) bounds_.extend(vertices_[i]);
}

int POLYGON::orientation() const
{
  // Sums twice the signed area; (0,0), (1,0), (1,1) gives 1. An empty polygon skips the loop, and
  // with it the modulo by zero, and returns 1.
  double sum = 0;
  for (int32_t i = 0; i < count_; ++i) {
    const IPOINT& p = vertices_[i];
    const IPOINT& q = vertices_[(i + 1) % count_];
    sum += double(p.x) * q.y - double(q.x) * p.y;
  }
  return sum >= 0 ? 1 : 0;
}

void POLYGON::offset(int32_t d)
{
  if (count_ == 0) return;
  double dd = orientation() ? d : -double(d);
  // Corners are computed from the unmoved neighbours, so results cannot go into the array being
  // read.
  IPOINT* out = new IPOINT[capacity_];
  bounds_ = IBOX_EMPTY;
  for (int32_t k = 1; k <= count_; ++k) {
    int32_t i = k % count_;
    const IPOINT& c = vertices_[i];
    // A polygon closed by repeating its first point has a zero-length edge
    // there: take the nearest distinct neighbours instead.
    int32_t ip = (i + count_ - 1) % count_, in = (i + 1) % count_;
    // The step limit ends the search when all vertices coincide; both lengths are then 0 and the
    // vertex stays put.
    for (int32_t s = 1; s < count_ && vertices_[ip] == c; ++s) ip = (ip + count_ - 1) % count_;
    for (int32_t s = 1; s < count_ && vertices_[in] == c; ++s) in = (in + 1) % count_;
    const IPOINT& p = vertices_[ip];
    const IPOINT& n = vertices_[in];
    double dx1 = double(p.x) - c.x, dy1 = double(p.y) - c.y;
    double dx2 = double(n.x) - c.x, dy2 = double(n.y) - c.y;
    double l1 = std::hypot(dx1, dy1), l2 = std::hypot(dx2, dy2);
    // At corner (10,0) of a counter-clockwise square with neighbours (0,0) and (10,10), den is 100
    // and d = 1 gives (11,-1).
    double den = dx2 * dy1 - dx1 * dy2;
    IPOINT v = c;
    if (den != 0) {
      // C - d (L1 u2 + L2 u1) / den: the meeting point of the moved edges.
      v.x = coord::round(c.x - dd * (l1 * dx2 + l2 * dx1) / den);
      v.y = coord::round(c.y - dd * (l2 * dy1 + l1 * dy2) / den);
    } else if (l1 > 0 || l2 > 0) {
      // Parallel neighbours (a straight run or a spike): no corner to
      // meet, so move along the outward normal of one edge.
      double ex = l2 > 0 ? dx2 / l2 : -dx1 / l1;
      double ey = l2 > 0 ? dy2 / l2 : -dy1 / l1;
      // On a bottom edge running right, ex = 1 and ey = 0, so a dd of 5 lowers y by 5.
      v.x = coord::round(c.x + dd * ey);
      v.y = coord::round(c.y - dd * ex);
    }
    out[i] = v;
    bounds_.extend(v);
  }
  delete[] vertices_;
  vertices_ = out;
}
