/*
 * Keeps an area as a list of rectangles that do not overlap. Adding a rectangle first cuts away
 * whatever the list already covers, and subtracting cuts the stored rectangles; both use the same
 * cutting helper, which rests on the intersection and emptiness tests. Past 64 entries the list
 * collapses to its bounding box, so the area can then be larger than what was added.
 */
#include "platform/user/region.h"

#include <algorithm>

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT rect_intersect(const RECT& a, const RECT& b)
{
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (rect_empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

RECT rect_union(const RECT& a, const RECT& b)
{
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

namespace {
// Pieces of `a` outside `b`, up to four.
void cut(const RECT& a, const RECT& b, std::vector<RECT>& out)
{
  RECT i = rect_intersect(a, b);
  if (rect_empty(i)) {
    out.push_back(a);
    return;
  }
  // The strips above and below take the full width of `a`, the side pieces only the height of the
  // overlap, so no two pieces share a pixel. Cutting (2,2,4,4) out of (0,0,10,10) gives
  // (0,0,10,2), (0,4,10,10), (0,2,2,4) and (4,2,10,4).
  if (a.top < i.top) out.push_back(RECT{a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back(RECT{a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}
}  // namespace

RECT UPDATE_REGION::bounds() const
{
  RECT b{0, 0, 0, 0};
  for (const RECT& r : rects_) b = rect_union(b, r);
  return b;
}

void UPDATE_REGION::add(const RECT& r)
{
  if (rect_empty(r)) return;
  std::vector<RECT> pieces{r};
  // Each stored rectangle trims what is left of the new one, which keeps the list disjoint; if
  // nothing is left, the area was already covered.
  for (const RECT& have : rects_) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) cut(p, have, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  // Many small pieces make every later operation slow; a bounding box is a
  // sound (larger) update region.
  if (rects_.size() > 64) {
    RECT b = bounds();
    rects_.assign(1, b);
  }
}

void UPDATE_REGION::subtract(const RECT& r)
{
  if (rect_empty(r) || rects_.empty()) return;
  std::vector<RECT> next;
  for (const RECT& have : rects_) cut(have, r, next);
  rects_.swap(next);
}

void UPDATE_REGION::intersect(const RECT& r)
{
  std::vector<RECT> next;
  for (const RECT& have : rects_) {
    RECT i = rect_intersect(have, r);
    if (!rect_empty(i)) next.push_back(i);
  }
  rects_.swap(next);
}

void UPDATE_REGION::offset(int dx, int dy)
{
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

bool UPDATE_REGION::contains(POINT p) const
{
  for (const RECT& r : rects_)
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
  return false;
}
