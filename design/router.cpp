#include "design/router.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "design/designstate.h"
#include "design/objlist.h"
#include "design/schobj.h"
#include "design/wireobj.h"

namespace {

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

uint64_t point_key(const IPOINT& p) { return (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y); }

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Pushes each edge of box that r reaches out to the grid line strictly
// outside r. An edge that r only touches moves too: an obstacle lying on the
// segment's own line (a wire along it, a pin on it) would otherwise leave the
// box without extent across the segment and no way around.
void widen(IBOX& box, const IBOX& r)
{
  if (r.x1 <= box.x1) box.x1 = grid_below(r.x1);
  if (r.y1 <= box.y1) box.y1 = grid_below(r.y1);
  if (r.x2 >= box.x2) box.x2 = grid_above(r.x2);
  if (r.y2 >= box.y2) box.y2 = grid_above(r.y2);
}

// Asks the list's objects near the segment; true on a hit when no box is
// wanted. widen pushes each edge out to the grid line strictly outside the
// outermost obstacle edge it meets, whatever the order of the obstacles, so
// they are asked as the index holds them, not sorted into list order.
bool ask_list(OBJLIST* list, const SEGMENT& segment, IBOX* box, bool& hit)
{
  if (!list) return false;
  IBOX area(segment.a, segment.b);
  // One buffer for every call, unless an object's find_subrect asks the
  // router in turn.
  static thread_local std::vector<SCHOBJ*> scratch;
  static thread_local bool in_use = false;
  struct CLAIM {
    bool outer = !in_use;
    CLAIM() { in_use = true; }
    ~CLAIM()
    {
      if (outer) in_use = false;
    }
  } claim;
  std::vector<SCHOBJ*> own;
  std::vector<SCHOBJ*>& near = claim.outer ? scratch : own;
  list->candidates(area, near, OBJLIST::ANY_ORDER);
  bool found = false;
  for (SCHOBJ* object : near) {
    IBOX r = IBOX_EMPTY;
    if (!object->find_subrect(segment, r)) continue;
    hit = true;
    if (!box) {
      found = true;
      break;
    }
    widen(*box, r);
  }
  return found;
}

}  // namespace

int32_t grid_below(int32_t v) { return clamp32((floor_div(int64_t(v) - 1, ROUTE_GRID)) * ROUTE_GRID); }

int32_t grid_above(int32_t v) { return clamp32((floor_div(v, ROUTE_GRID) + 1) * ROUTE_GRID); }

bool segment_blocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const IPOINT& root, const IPOINT& goal, IBOX* box)
{
  if (x1 == x2 && y1 == y2) return false;
  bool horizontal = y1 == y2;
  if (!horizontal && x1 != x2) return false;
  IPOINT a{x1, y1}, b{x2, y2};
  // One unit in from an end that is the wire's own.
  int32_t step = horizontal ? (x2 > x1 ? 1 : -1) : (y2 > y1 ? 1 : -1);
  int32_t& a_along = horizontal ? a.x : a.y;
  int32_t& b_along = horizontal ? b.x : b.y;
  int32_t length = std::abs(horizontal ? x2 - x1 : y2 - y1);
  int32_t cut = 0;
  if (a == root || a == goal) {
    a_along += step;
    ++cut;
  }
  if (IPOINT{x2, y2} == root || IPOINT{x2, y2} == goal) {
    b_along -= step;
    ++cut;
  }
  if (cut > length) return false;
  if (box) *box = horizontal ? IBOX::raw(x2, y1, x2, y1) : IBOX::raw(x1, y2, x1, y2);
  SEGMENT segment{a, b};
  bool hit = false;
  if (ask_list(design_state.objects, segment, box, hit)) return true;
  if (ask_list(design_state.wires, segment, box, hit)) return true;
  return hit;
}

ROUTESEARCH::ROUTESEARCH(const IPOINT& root, const IPOINT& goal) { reset(root, goal); }

void ROUTESEARCH::reset(const IPOINT& root, const IPOINT& goal)
{
  root_ = root;
  goal_ = goal;
  // Only the slots in use are cleared, the last queued first: each removal
  // then undoes one insertion and leaves the probe chains of the rest whole.
  for (size_t i = nodes_.size(); i-- > 0;) {
    size_t slot;
    if (queued(nodes_[i].point, slot)) table_[slot] = 0;
  }
  nodes_.clear();
  add_candidate(root, -1, false);
}

bool ROUTESEARCH::queued(const IPOINT& point, size_t& slot) const
{
  const size_t mask = table_.size() - 1;
  slot = size_t((point_key(point) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  for (; table_[slot] != 0; slot = (slot + 1) & mask)
    if (nodes_[table_[slot] - 1].point == point) return true;
  return false;
}

void ROUTESEARCH::grow_table()
{
  table_.assign(std::max<size_t>(64, table_.size() * 2), 0);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    size_t slot;
    queued(nodes_[i].point, slot);
    table_[slot] = uint32_t(i + 1);
  }
}

void ROUTESEARCH::add_candidate(const IPOINT& point, int32_t parent, bool test)
{
  if (test && parent >= 0) {
    const IPOINT& from = nodes_[size_t(parent)].point;
    if (segment_blocked(from.x, from.y, point.x, point.y, root_, goal_, nullptr)) return;
  }
  // At most half full, so a probe ends soon.
  if (2 * (nodes_.size() + 1) > table_.size()) grow_table();
  size_t slot;
  if (queued(point, slot)) return;
  nodes_.push_back(ROUTENODE{point, parent});
  table_[slot] = uint32_t(nodes_.size());
}

void ROUTESEARCH::expand(int32_t index)
{
  const IPOINT node = nodes_[size_t(index)].point;
  IBOX b;
  // Horizontal step.
  if (!segment_blocked(node.x, node.y, goal_.x, node.y, root_, goal_, &b)) {
    add_candidate(IPOINT{goal_.x, node.y}, index, false);
  } else {
    bool y1_nearer = std::abs(int64_t(node.y) - b.y1) <= std::abs(int64_t(node.y) - b.y2);
    add_candidate(IPOINT{node.x, y1_nearer ? b.y1 : b.y2}, index, true);
    add_candidate(IPOINT{node.x, y1_nearer ? b.y2 : b.y1}, index, true);
    add_candidate(IPOINT{node.x < goal_.x ? b.x1 : b.x2, node.y}, index, true);
  }
  // Vertical step.
  if (!segment_blocked(node.x, node.y, node.x, goal_.y, root_, goal_, &b)) {
    add_candidate(IPOINT{node.x, goal_.y}, index, false);
    return;
  }
  bool x1_nearer = std::abs(int64_t(node.x) - b.x1) <= std::abs(int64_t(node.x) - b.x2);
  add_candidate(IPOINT{x1_nearer ? b.x1 : b.x2, node.y}, index, true);
  add_candidate(IPOINT{x1_nearer ? b.x2 : b.x1, node.y}, index, true);
  add_candidate(IPOINT{node.x, node.y < goal_.y ? b.y1 : b.y2}, index, true);
}

bool route_search(const IPOINT& from, const IPOINT& to, std::vector<IPOINT>& out)
{
  // One search for every route: its storage stays grown.
  static thread_local ROUTESEARCH search(to, from);
  search.reset(to, from);
  const std::vector<ROUTENODE>& nodes = search.nodes();
  int32_t p = 0;
  size_t s = 1;
  int32_t found = -1;
  while (found < 0 && p < ROUTE_EXPANSIONS && p < int32_t(nodes.size())) {
    search.expand(p++);
    for (; s < nodes.size(); ++s)
      if (nodes[s].point == from) {
        found = int32_t(s);
        break;
      }
  }
  if (found < 0) {
    out.push_back(from);
    out.push_back(to);
    return false;
  }
  for (int32_t i = found; i >= 0; i = nodes[size_t(i)].parent) out.push_back(nodes[size_t(i)].point);
  return true;
}

bool WIREOBJ::route_clear(const IPOINT* points, int32_t n)
{
  if (n < 2) return true;
  const IPOINT& root = points[0];
  const IPOINT& goal = points[n - 1];
  for (int32_t i = 0; i + 1 < n; ++i)
    if (segment_blocked(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, root, goal, nullptr)) return false;
  return true;
}

int WIREOBJ::autoroute()
{
  // On a sheet larger than the cache the wire (its route inside it) and the
  // index cells the search will look at are all cold: asking for them
  // together lets the misses overlap instead of queueing. A detour round an
  // obstacle on the wire's line runs a grid step or two outside the
  // obstacle's box, so the cells asked for reach two steps across a straight
  // wire's line and one along it (two both ways round a bent one).
  const uintptr_t self = reinterpret_cast<uintptr_t>(this);
  for (uintptr_t at = self & ~uintptr_t(63); at < self + sizeof(WIREOBJ); at += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(at));
  if (route_.on_heap()) __builtin_prefetch(route_.data());
  {
    const IBOX ends(start_.point, end_.point);
    const int32_t grow_x = ends.y1 == ends.y2 ? ROUTE_GRID : 2 * ROUTE_GRID;
    const int32_t grow_y = ends.x1 == ends.x2 ? ROUTE_GRID : 2 * ROUTE_GRID;
    const IBOX near = IBOX::raw(clamp32(int64_t(ends.x1) - grow_x), clamp32(int64_t(ends.y1) - grow_y),
                                clamp32(int64_t(ends.x2) + grow_x), clamp32(int64_t(ends.y2) + grow_y));
    if (design_state.objects) design_state.objects->prefetch(near);
    if (design_state.wires) design_state.wires->prefetch(near);
  }
  int32_t old_segments = segment_count();
  // The old route is taken out so the search does not see it.
  WIREROUTE old(std::move(route_));
  set_route(nullptr, 0);

  // Scratch kept between routes: a route allocates nothing once it has grown.
  static thread_local std::vector<IPOINT> a, b, tail;
  a.clear();
  b.clear();
  bool fa = route_search(start_.point, end_.point, a);

  bool b_valid = old_segments > 1;
  if (b_valid) {
    size_t last = old.size() - 1;
    if (!(start_.point == old.front())) {
      b_valid = route_search(start_.point, old[1], b);
    } else {
      b.push_back(old.front());
      b.push_back(old[1]);
    }
    for (size_t i = 2; b_valid && i < last; ++i) b.push_back(old[i]);
    if (b_valid && !(end_.point == old.back())) {
      tail.clear();
      b_valid = route_search(old[last - 1], end_.point, tail);
      b.insert(b.end(), tail.begin() + 1, tail.end());
    } else if (b_valid) {
      b.push_back(old.back());
    }
    if (b_valid) b_valid = route_clear(b.data(), int32_t(b.size()));
  }
  if (b_valid && fa && b.size() > a.size()) b_valid = false;
  // The old storage takes the new route when it fits.
  route_ = std::move(old);
  set_route(b_valid ? b : a);
  return b_valid ? 1 : fa;
}

int WIREOBJ::find_subrect(const SEGMENT& segment, IBOX& out)
{
  if (!has(OBJ_CHANGED) && !cached_extent().segment_crossing(segment)) return 0;
  if (!route_matches_ends()) return 0;
  bool horizontal = segment.a.y == segment.b.y;
  bool vertical = segment.a.x == segment.b.x;
  for (size_t i = 1; i < route_.size(); ++i) {
    const IPOINT& p = route_[i - 1];
    const IPOINT& q = route_[i];
    bool parallel = (horizontal && p.y == q.y) || (vertical && p.x == q.x);
    if (!parallel) continue;
    IBOX r(p, q);
    SEGMENT cut = segment;
    if (!clip_segment(cut, r)) continue;
    out.unite(r);
    return 1;
  }
  return 0;
}
