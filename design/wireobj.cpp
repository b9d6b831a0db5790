/*
 * Keeps a wire's end points, the holders it occupies and its route consistent while wires are
 * made, cut and merged. A wire is built unattached, may be given a route, and is then attached,
 * which claims a holder at each end object and enters the wire in the current list. split and join
 * work out new point lists, release old holders and let a new or surviving wire take the places
 * over. set_route puts the wire's own end points into the route, so the ends must be right before
 * it is called.
 */
#include "design/wireobj.h"

#include <algorithm>

#include "design/designstate.h"
#include "design/sheetstyles.h"
#include "graphics/designcfg.h"
#include "design/objlist.h"
#include "design/placedobj.h"
#include "foundation/snapquery.h"
#include "graphics/gfxdvc.h"
#include "graphics/designcfg.h"
#include "graphics/stylelist.h"

namespace {

constexpr uint32_t WIRE_SIZE_CODE = 2;

// Unlike connect_at, this only looks, so attach can test both ends before it changes anything.
bool has_free_point(PLACEDOBJ* object, const IPOINT& point)
{
  if (!object) return false;
  for (int i = 0, n = object->connection_count(); i < n; ++i)
    if (object->connection_point(i) == point && !object->connection_slot(i).wire) return true;
  return false;
}

int free_points_at(PLACEDOBJ* object, const IPOINT& point)
{
  int free = 0;
  for (int i = 0, n = object->connection_count(); i < n; ++i)
    free += object->connection_point(i) == point && !object->connection_slot(i).wire;
  return free;
}

// The slot connect_at takes: the first free one at point, where slot known
// lies at point without working it out.
int first_free_slot(PLACEDOBJ* object, const IPOINT& point, int known)
{
  for (int i = 0, n = object->connection_count(); i < n; ++i) {
    if (object->connection_slot(i).wire) continue;
    // A lower free slot at the same point still wins over the known one, which merely saves a call
    // of connection_point.
    if (i == known || object->connection_point(i) == point) return i;
  }
  return -1;
}

bool on_segment(const IPOINT& a, const IPOINT& b, const IPOINT& p) { return point_segment_distance({a, b}, p) == 0; }

}  // namespace

WIREOBJ::WIREOBJ(PLACEDOBJ* start_object, int32_t sx, int32_t sy, PLACEDOBJ* end_object, int32_t ex, int32_t ey,
                 int32_t kind)
    : SCHOBJ(WIRE_SIZE_CODE, 0), kind_(kind)
{
  start_.point = IPOINT{sx, sy};
  start_.object = start_object;
  end_.point = IPOINT{ex, ey};
  end_.object = end_object;
  // The style comes before the extent, which is widened by the style's pen width.
  bind_style();
  set_cached_extent(get_extent(0));
}

// The label is owned, so it is duplicated; a shared one would be deleted twice. The end records
// are copied as they stand, including the holders, which still belong to the original's
// attachment.
WIREOBJ::WIREOBJ(const WIREOBJ& other)
    : SCHOBJ(other),
      route_(other.route_),
      start_(other.start_),
      end_(other.end_),
      label_(other.label_ ? new LABEL(*other.label_) : nullptr),
      kind_(other.kind_),
      style_(other.style_)
{
}

WIREOBJ::~WIREOBJ() { delete label_; }

namespace {

TSTYLEDEF* wire_label_style()
{
  TSTYLELIST& list = global_tstyles();
  return WIRE_LABEL_STYLE < list.count ? list.at(WIRE_LABEL_STYLE) : nullptr;
}

}  // namespace

void WIREOBJ::set_label(const char* text, const PLACEMENT& placement)
{
  // The old label goes before the text is read, so text must not point into it. Empty text removes
  // the label just as null does.
  delete label_;
  label_ = nullptr;
  if (text && *text) {
    label_ = new LABEL;
    label_->init(text, wire_label_style());
    label_->place(placement, design_config().label_justification);
  }
  mark_changed();
}

void WIREOBJ::take_label(LABEL* label)
{
  // The label passed in must not be the one already held, which is deleted here. join checks for
  // that before calling.
  delete label_;
  label_ = label;
  mark_changed();
}

void WIREOBJ::move_label(const IPOINT& by)
{
  if (label_) label_->placement.origin = label_->placement.origin.add(by);
}

void WIREOBJ::bind_style()
{
  style_ = GSTYLE{};
  // The binding flag is kept only if the global entry exists; otherwise the style falls back to
  // the follow flags alone.
  style_.flags = GS_FOLLOW_ALL | GS_BIND;
  GSTYLEDEF* entry = global_gstyle_entry(kind_ == WIRE_BUS ? GSTYLE_ENTRY_BUS_WIRE : GSTYLE_ENTRY_WIRE);
  if (entry)
    style_.inherit(entry);
  else
    style_.flags = GS_FOLLOW_ALL;
}

void WIREOBJ::update_styles()
{
  bind_style();
  if (label_) label_->style.inherit(wire_label_style());
  mark_changed();
}

// Any holder other than the start's selects the end, so the caller must pass one of the wire's own
// two.
WIREEND& WIREOBJ::end_of(const CONNHOLDER* holder) { return holder == start_.holder ? start_ : end_; }

bool WIREOBJ::route_matches_ends() const
{
  return !route_.empty() && route_.front() == start_.point && route_.back() == end_.point;
}

int WIREOBJ::attach(int virtual_connect)
{
  if (start_.point == end_.point) return 0;
  // Check first, changing nothing, so that a refusal leaves no dot merged.
  if (!has_free_point(start_.object, start_.point) || !has_free_point(end_.object, end_.point)) return 0;
  // The mark tells join that this wire is the one being attached, so join keeps it as the survivor
  // instead of deleting it under this call.
  if (virtual_connect) set_flags(OBJ_MARK);
  // The qualified call bypasses the object's own override, so without virtual_connect no junction
  // dot can merge wires.
  CONNHOLDER* h = virtual_connect ? start_.object->connect_at(start_.point.x, start_.point.y, this)
                                  : start_.object->PLACEDOBJ::connect_at(start_.point.x, start_.point.y, this);
  // A null result does not clear the holder, because join may already have set it on this wire.
  if (h) start_.holder = h;
  // A merge at the start may have moved the start to the other wire's far end.
  h = virtual_connect ? end_.object->connect_at(end_.point.x, end_.point.y, this)
                      : end_.object->PLACEDOBJ::connect_at(end_.point.x, end_.point.y, this);
  if (h) end_.holder = h;
  if (virtual_connect) clear_flags(OBJ_MARK);
  // Judged by the wire's own holders: a dot that merged answers null while
  // this wire is attached at the other wire's far end.
  if (start_.holder && end_.holder && !(start_.point == end_.point) && design_state.wires) {
    mark_changed();
    design_state.wires->insert(this, kind_ == WIRE_PLAIN);
    return 1;
  }
  // One end may have been taken before the other failed, so whatever is held is given back.
  if (start_.holder) link_detach(*start_.holder, this);
  if (end_.holder) link_detach(*end_.holder, this);
  start_.holder = end_.holder = nullptr;
  return 0;
}

int WIREOBJ::attach_at_slots(int start_slot, int end_slot)
{
  // The end's search must see the slot the start took.
  if (start_.object == end_.object) return attach(0);
  // The conditions attach would fail on are tested before any slot is taken.
  if (start_.point == end_.point || !start_.object || !end_.object || !design_state.wires) return 0;
  const int s = first_free_slot(start_.object, start_.point, start_slot);
  if (s < 0) return 0;
  const int e = first_free_slot(end_.object, end_.point, end_slot);
  if (e < 0) return 0;
  // Both slots are known by now, so nothing has to be undone from here on.
  start_.holder = &start_.object->connection_slot(s);
  end_.holder = &end_.object->connection_slot(e);
  link_attach(*start_.holder, this);
  link_attach(*end_.holder, this);
  mark_changed();
  design_state.wires->insert(this, kind_ == WIRE_PLAIN);
  return 1;
}

int WIREOBJ::place() { return attach(0); }

void WIREOBJ::remove(int)
{
  // Both ends are told, with the free flag or without: a dot left with two
  // wires merges them, one left with none goes.
  CONNHOLDER* hs = start_.holder;
  CONNHOLDER* he = end_.holder;
  // The holders are cleared before the end objects are told, so that whatever disconnect sets off
  // finds this wire already unattached.
  start_.holder = end_.holder = nullptr;
  if (hs) {
    if (start_.object)
      start_.object->disconnect(*hs, this);
    else
      link_detach(*hs, this);
  }
  if (he) {
    if (end_.object)
      end_.object->disconnect(*he, this);
    else
      link_detach(*he, this);
  }
  if (is_live()) owner()->remove(this, 0);
}

int WIREOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  IPOINT p{x, y};
  // A wire without a route has no segments to test here, so only its label can be hit.
  for (size_t i = 1; i < route_.size(); ++i)
    if (on_segment(route_[i - 1], route_[i], p)) {
      closeness = 0;
      return HIT_WIRE_SEGMENT;
    }
  if (hit_label(x, y)) {
    closeness = 0;
    return HIT_BODY;
  }
  return HIT_NONE;
}

LABEL* WIREOBJ::hit_label(int32_t x, int32_t y)
{
  if (!label_) return nullptr;
  IBOX box;
  label_->bounds(box);
  return box.contains(IPOINT{x, y}) ? label_ : nullptr;
}

void WIREOBJ::snap_to_connection(SNAPQUERY& query, uint16_t& flags, int32_t distance)
{
  // The cached extent, widened by the snap distance, rules out far wires before any segment is
  // tried.
  IBOX area = cached_extent();
  area.inflate(distance);
  if (!area.contains(query.target)) return;
  for (size_t i = 1; i < route_.size(); ++i) SEGMENT{route_[i - 1], route_[i]}.try_snap(flags, query, distance);
}

IBOX WIREOBJ::get_extent(int mode)
{
  // Starting from the end points covers a direct line, and also a route that has not yet followed
  // its moved ends.
  IBOX box = IBOX::raw(start_.point.x, start_.point.y, start_.point.x, start_.point.y);
  box.extend(end_.point);
  for (const IPOINT& p : route_) box.extend(p);
  box.inflate(style_.pen_width / 2);
  if (mode == 0 && label_ && label_->text[0]) {
    IBOX text;
    label_->bounds(text);
    if (!text.is_empty()) box.unite(text);
  }
  return box;
}

void WIREOBJ::draw(GFXDVC& device, int mode)
{
  int32_t flags = pass_flags(mode);
  if (flags == DRAW_NOTHING) return;
  const IPOINT ends[2] = {start_.point, end_.point};
  if (route_.empty())
    device.draw_polyline(ends, 2, style_, flags);
  else
    device.draw_polyline(route_.data(), int32_t(route_.size()), style_, flags);
  if (label_) label_->draw(device, mode, -1, flags);
}

SEGMENT WIREOBJ::end_segment(const CONNHOLDER* holder) const
{
  // Without a route the direct line serves as the segment for both ends.
  if (route_.size() < 2) return {start_.point, end_.point};
  if (holder == start_.holder) return {start_.point, route_[1]};
  return {route_[route_.size() - 2], end_.point};
}

void WIREOBJ::set_route(const IPOINT* p, int32_t n)
{
  // The route is emptied before p is read, so p must not point into route_.
  route_.clear();
  if (p && n > 1) {
    // Each point is kept only as a corner; one that folds back onto the line
    // of the last two (a route that went out and back) takes the last one
    // away too.
    auto keep = [this](const IPOINT& q) {
      // Removing a point exposes the one before it, so the test repeats. From (0, 0), (10, 0), (4,
      // 0), (4, 5) the point (10, 0) is dropped and (0, 0), (4, 0), (4, 5) remain.
      while (!route_.empty()) {
        const IPOINT& b = route_.back();
        if (q == b) return;
        if (route_.size() < 2) break;
        const IPOINT& a = route_[route_.size() - 2];
        if (!((a.x == b.x && b.x == q.x) || (a.y == b.y && b.y == q.y))) break;
        route_.pop_back();
      }
      route_.push_back(q);
    };
    route_.push_back(start_.point);
    for (int32_t i = 1; i + 1 < n; ++i) keep(p[i]);
    keep(end_.point);
    // Only a wire whose ends coincide can shrink to one point. The end is added again so that a
    // route has at least two.
    if (route_.size() < 2) route_.push_back(end_.point);
    // A route too long to store is given up for a direct line.
    if (int64_t(route_.size()) > ROUTE_MAX_POINTS) route_.clear();
  }
  route_.shrink_to_fit();
  mark_changed();
}

void WIREOBJ::split(WIREOBJ* wire, PLACEDOBJ* object, int32_t x, int32_t y)
{
  IPOINT at{x, y};
  // At an end point one of the halves would have no length.
  if (at == wire->start_.point || at == wire->end_.point) return;
  // A wire without a route has no segment to find, so it is left whole.
  const WIREROUTE& r = wire->route_;
  size_t index = 0;
  bool found = false, inside = false;
  for (size_t i = 0; i + 1 < r.size(); ++i) {
    if (r[i + 1] == at) {
      index = i;
      found = true;
      break;
    }
    if (on_segment(r[i], r[i + 1], at)) {
      index = i;
      found = inside = true;
      break;
    }
  }
  // Both halves must find a free point at the object, or a wire would be lost.
  if (!found || free_points_at(object, at) < 2) return;
  // With the route (0, 0), (10, 0), (10, 10), a split at (4, 0) gives (0, 0), (4, 0) and (4, 0),
  // (10, 0), (10, 10). At the corner (10, 0) the second half already begins with that point, so it
  // is not added again.
  std::vector<IPOINT> first(r.begin(), r.begin() + ptrdiff_t(index) + 1);
  first.push_back(at);
  std::vector<IPOINT> second;
  if (inside) second.push_back(at);
  second.insert(second.end(), r.begin() + ptrdiff_t(index) + 1, r.end());

  auto* a = new WIREOBJ(wire->start_.object, wire->start_.point.x, wire->start_.point.y, object, x, y, wire->kind_);
  auto* b = new WIREOBJ(object, x, y, wire->end_.object, wire->end_.point.x, wire->end_.point.y, wire->kind_);
  a->set_route(first);
  b->set_route(second);
  // The label goes with the half whose straight run holds its origin.
  if (LABEL* label = wire->label_) {
    // The label is taken off the old wire first, or deleting that wire would delete it too.
    wire->label_ = nullptr;
    bool on_second = false;
    const IPOINT& o = label->placement.origin;
    for (size_t i = 1; i < second.size(); ++i) {
      const IPOINT& p = second[i - 1];
      const IPOINT& q = second[i];
      // The bounds are strict, so a label at a corner or off the line stays with the first half.
      if (p.y == q.y && o.y == p.y && o.x > std::min(p.x, q.x) && o.x < std::max(p.x, q.x)) on_second = true;
      if (p.x == q.x && o.x == p.x && o.y > std::min(p.y, q.y) && o.y < std::max(p.y, q.y)) on_second = true;
    }
    (on_second ? b : a)->take_label(label);
  }
  // The far holders must be free before the halves attach, as attach refuses an occupied point.
  // They are detached directly, without asking the end objects to disconnect, so no dot there
  // merges or vanishes.
  if (wire->start_.holder) link_detach(*wire->start_.holder, wire);
  if (wire->end_.holder) link_detach(*wire->end_.holder, wire);
  delete wire;
  if (!a->attach(0)) delete a;
  if (!b->attach(0)) delete b;
}

namespace {

// Sorts a wire's two ends by the join point: near lies at it, far is the end that the joined wire
// keeps.
struct JOINEND {
  WIREEND* near;
  WIREEND* far;
  bool near_is_start;
};

JOINEND ends_at(WIREEND& start, WIREEND& end, const IPOINT& at)
{
  // Whatever does not start at the point is taken to end there; the caller must ensure that it
  // does.
  if (start.point == at) return {&start, &end, true};
  return {&end, &start, false};
}

// The wire's points from its far end to its end at the join point.
std::vector<IPOINT> towards_join(const WIREROUTE& route, bool near_is_start)
{
  std::vector<IPOINT> p = route.vector();
  if (near_is_start) std::reverse(p.begin(), p.end());
  return p;
}

}  // namespace

int WIREOBJ::join(WIREOBJ* wire1, WIREOBJ* wire2, int32_t x, int32_t y)
{
  if (wire1 == wire2 || wire1->kind_ != wire2->kind_) return 0;
  IPOINT at{x, y};
  JOINEND j1 = ends_at(wire1->start_, wire1->end_, at);
  JOINEND j2 = ends_at(wire2->start_, wire2->end_, at);
  // The joined wire would begin and end at the same point, which attach refuses.
  if (j1.far->point == j2.far->point) return 0;
  // A wire drawn together to nothing (both ends moved onto the point) has no
  // far end to join at.
  if (j1.far->point == at || j2.far->point == at) return 0;

  // The joined points from wire1's far end to wire2's far end.
  std::vector<IPOINT> path;
  // With only one route known the joined path would have a gap, so both are needed.
  bool routed = !wire1->route_.empty() && !wire2->route_.empty();
  if (routed) {
    path = towards_join(wire1->route_, j1.near_is_start);
    std::vector<IPOINT> rest = towards_join(wire2->route_, j2.near_is_start);
    // The rest is added backwards without its last point, the join point, which the path already
    // holds. From A, J and B, J comes A, J, B.
    path.insert(path.end(), rest.rbegin() + 1, rest.rend());
  }

  WIREOBJ* survivor;
  bool forward;  // whether the survivor runs from wire1's far end to wire2's far end
  if (wire2->has(OBJ_MARK) || wire1->has(OBJ_MARK)) {
    bool second = wire2->has(OBJ_MARK);
    WIREOBJ* loser = second ? wire1 : wire2;
    survivor = second ? wire2 : wire1;
    JOINEND& jl = second ? j1 : j2;
    JOINEND& js = second ? j2 : j1;
    // The loser gives up its far slot first, so that the survivor can take it.
    if (jl.far->holder) link_detach(*jl.far->holder, loser);
    CONNHOLDER* h =
        jl.far->object ? jl.far->object->PLACEDOBJ::connect_at(jl.far->point.x, jl.far->point.y, survivor) : nullptr;
    // The survivor's near end becomes the loser's far end, while its own far end keeps its holder.
    js.near->point = jl.far->point;
    js.near->object = jl.far->object;
    js.near->holder = h;
    // wire2 surviving: its near end is now wire1's far end.
    forward = second ? js.near_is_start : !js.near_is_start;
    survivor->mark_changed();
  } else {
    survivor = new WIREOBJ(j1.far->object, j1.far->point.x, j1.far->point.y, j2.far->object, j2.far->point.x,
                           j2.far->point.y, wire1->kind_);
    forward = true;
    // Both wires let go of their holders here, so the new wire finds the far points free when it
    // is placed. Clearing the pointers keeps the clean-up below from detaching twice.
    for (WIREOBJ* w : {wire1, wire2})
      for (WIREEND* e : {&w->start_, &w->end_})
        if (e->holder) {
          link_detach(*e->holder, w);
          e->holder = nullptr;
        }
  }

  // The path runs from wire1 to wire2 and is turned round if the survivor runs the other way,
  // since set_route puts the survivor's start first.
  if (!forward) std::reverse(path.begin(), path.end());
  if (!routed) {
    survivor->set_route(nullptr, 0);
  } else if (int64_t(path.size()) > ROUTE_MAX_POINTS) {
    survivor->set_route(nullptr, 0);
    // The mark records that this wire lost its route to the point limit and was not a direct line
    // before.
    survivor->set_flags(OBJ_MARK);
  } else {
    survivor->set_route(path);
  }

  // The survivor is named after wire1, or else wire2.
  LABEL* label = wire1->label_ ? wire1->label_ : wire2->label_;
  // If the survivor already owns the chosen label there is nothing to move, and take_label would
  // delete it.
  if (label && label != survivor->label_) {
    (label == wire1->label_ ? wire1 : wire2)->label_ = nullptr;
    survivor->take_label(label);
  }
  for (WIREOBJ* w : {wire1, wire2})
    if (w != survivor) {
      for (WIREEND* e : {&w->start_, &w->end_})
        if (e->holder) link_detach(*e->holder, w);
      delete w;
    }
  // Only a newly made wire is placed here, after the old ones are gone. A survivor that was one of
  // the two is left to its caller.
  if (survivor != wire1 && survivor != wire2 && !survivor->place()) delete survivor;
  return 1;
}

void WIREOBJ::move_end(CONNHOLDER* holder, int32_t x, int32_t y)
{
  WIREEND& e = end_of(holder);
  // Only the end point moves. The route stays behind on purpose: adjust_route later reads the
  // shift from the difference.
  e.point = IPOINT{x, y};
  mark_changed();
}

void WIREOBJ::replace_holder(CONNHOLDER* old_holder, CONNHOLDER* new_holder)
{
  // A holder that belongs to neither end changes nothing.
  if (start_.holder == old_holder)
    start_.holder = new_holder;
  else if (end_.holder == old_holder)
    end_.holder = new_holder;
}
