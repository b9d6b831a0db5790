// How a wire follows its end objects: copying with them, and keeping, bending
// or dropping its route when they move.
#include <vector>

#include "design/designstate.h"
#include "design/objlist.h"
#include "design/placedobj.h"
#include "design/wireobj.h"
#include "winframe/pump.h"

void WIREOBJ::follow_clone(CONNHOLDER* holder, PLACEDOBJ* copy, int32_t dx, int32_t dy)
{
  // Only a wire whose two end objects are both tagged is copied, since the copy needs an object at
  // each end.
  if (!start_.object || !end_.object || !start_.object->has(OBJ_TAGGED) || !end_.object->has(OBJ_TAGGED)) return;
  if (holder == start_.holder)
    start_.copy = copy;
  else if (holder == end_.holder)
    end_.copy = copy;
  else
    return;
  // OBJ_MARK tells the two calls apart: the first sets it and waits, the second clears it and has
  // both copies at hand.
  if (!has(OBJ_MARK)) {
    set_flags(OBJ_MARK);
    return;
  }
  clear_flags(OBJ_MARK);
  // The ends move as their objects' points do, stopping at the coordinate limit.
  const IPOINT a = start_.point.add({dx, dy}), b = end_.point.add({dx, dy});
  auto* wire = new WIREOBJ(start_.copy, a.x, a.y, end_.copy, b.x, b.y, kind_);
  wire->route_ = route_;
  if (label_) wire->label_ = new LABEL(*label_);
  // When both ends shifted alike, this moves the copied route and label by the same amount, so
  // both must be in place first.
  wire->adjust_route(nullptr, nullptr);
  start_.copy = end_.copy = nullptr;
  if (!wire->place()) delete wire;
}

void WIREOBJ::adjust_route(const IBOX* box, const IPOINT* offset)
{
  if (route_.size() < 2) return;
  // The ends have moved already but the route has not, so these differences show how far each end
  // went.
  IPOINT d0 = start_.point.sub(route_.front());
  IPOINT d1 = end_.point.sub(route_.back());
  if (d0 == d1 && !offset) {
    if (!(d0 == IPOINT_ZERO)) {
      for (IPOINT& p : route_) p = p.add(d0);
      move_label(d0);
      mark_changed();
    }
    return;
  }
  if (!box) {
    set_flags(OBJ_MARK);
    return;
  }
  IPOINT v = offset ? *offset : (box->contains(start_.point) ? d0 : d1);
  // The box is at its new place, so it is shifted back to find the points that were in it: x 100
  // to 200 after a move of 50 gives 50 to 150.
  IBOX before = IBOX::raw(box->x1 - v.x, box->y1 - v.y, box->x2 - v.x, box->y2 - v.y);
  const WIREROUTE& old = route_;
  size_t n = old.size();
  std::vector<bool> inside(n);
  for (size_t i = 0; i < n; ++i) inside[i] = before.contains(old[i]);
  std::vector<IPOINT> moved = old.vector();
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    if (inside[i]) {
      moved[i] = old[i].add(v);
      any = true;
      continue;
    }
    // A neighbour that moved keeps the shared segment orthogonal.
    for (size_t j : {i - 1, i + 1}) {
      // For i = 0, i - 1 wraps to a huge value, which j >= n rejects.
      if (j >= n || !inside[j]) continue;
      if (old[i].x == old[j].x) moved[i].x = old[i].x + v.x;
      // With v = (5, 3), an inside point (10, 0) goes to (15, 3) and its outside neighbour (0, 0)
      // to (0, 3), so the segment stays horizontal.
      if (old[i].y == old[j].y) moved[i].y = old[i].y + v.y;
      any = true;
    }
  }
  if (!any) {
    // Ends that moved outside the block would leave the route behind.
    if (!(d0 == IPOINT_ZERO && d1 == IPOINT_ZERO)) set_flags(OBJ_MARK);
    return;
  }
  if (d0 == d1) {
    // set_route overwrites the first and last points with the wire's ends. A shifted point there
    // survives as a corner only if the end is added beyond it.
    if (!(moved.front() == start_.point)) moved.insert(moved.begin(), start_.point);
    if (!(moved.back() == end_.point)) moved.push_back(end_.point);
    set_route(moved);
    move_label(d0);
  } else if (moved.front() == start_.point && moved.back() == end_.point) {
    // The ends moved by different amounts, so the route changed shape and may now be blocked.
    if (route_clear(moved.data(), int32_t(moved.size()))) {
      set_route(moved);
    } else {
      set_route(nullptr, 0);
      set_flags(OBJ_MARK);
    }
  } else {
    route_.assign(moved);
    mark_changed();
    set_flags(OBJ_MARK);
  }
}

void OBJLIST::reroute_wires(const IBOX* box, const IPOINT* offset)
{
  // The first pass settles the routes that can be kept before any marked wire is routed anew.
  for (SCHOBJ* object = first(); object; object = next(object)) {
    object->clear_flags(OBJ_MARK);
    static_cast<WIREOBJ*>(object)->adjust_route(box, offset);
  }
  bool escaped = false;
  for (SCHOBJ* object = first(); object; object = next(object)) {
    if (escape_pressed()) escaped = true;
    if (!object->has(OBJ_MARK)) continue;
    object->clear_flags(OBJ_MARK);
    auto* wire = static_cast<WIREOBJ*>(object);
    // After Escape the remaining marked wires become direct lines, with their marks still cleared.
    if (escaped)
      wire->set_route(nullptr, 0);
    else
      wire->autoroute();
  }
}
