// An update region: a set of disjoint rectangles (right and bottom exclusive).
// Small and exact; its bounding box is what WM_PAINT reports.
#pragma once

#include <vector>

#include "platform/base/types.h"

class UPDATE_REGION {
 public:
  bool empty() const { return rects_.empty(); }
  const std::vector<RECT>& rects() const { return rects_; }
  RECT bounds() const;
  void clear() { rects_.clear(); }
  void add(const RECT& r);
  void subtract(const RECT& r);
  void intersect(const RECT& r);
  void offset(int dx, int dy);
  bool contains(POINT p) const;

 private:
  std::vector<RECT> rects_;
};

bool rect_empty(const RECT& r);
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union(const RECT& a, const RECT& b);  // an empty side gives the other
