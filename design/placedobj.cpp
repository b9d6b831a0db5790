/*
 * Keeps a placed object and the wires on its connection points in step while it is placed, moved,
 * cloned or removed. The shared code reaches points and holders through connection_count(),
 * connection_slot() and connection_point(), so a subclass that supplies those three inherits the
 * wire handling. Overlaps are looked up in the current sheet's object list in design_state, and
 * new objects are inserted there. Many of the other virtuals are defaults that do nothing or
 * answer 0.
 */
#include "design/placedobj.h"

#include <vector>

#include "design/designstate.h"
#include "design/objlist.h"
#include "foundation/snapquery.h"

namespace {

CONNHOLDER null_holder;  // the base's one holder; always empty

}  // namespace

// Without OBJ_ORIENTABLE, move() ignores any rotation or mirror, though the values given here are
// stored.
PLACEDOBJ::PLACEDOBJ(uint32_t size_code, const IPOINT& point, int16_t rotation, uint16_t mirror) : SCHOBJ(size_code, 0)
{
  placement_.origin = point;
  placement_.rotation = rotation;
  placement_.mirror = mirror;
  set_cached_extent(IBOX::raw(point.x, point.y, point.x, point.y));
}

PLACEDOBJ::PLACEDOBJ(uint32_t size_code, const PLACEMENT& placement) : SCHOBJ(size_code, OBJ_ORIENTABLE)
{
  placement_ = placement;
  const IPOINT& p = placement.origin;
  set_cached_extent(IBOX::raw(p.x, p.y, p.x, p.y));
}

void PLACEDOBJ::tag()
{
  SCHOBJ::tag();
  for (int i = 0, n = connection_count(); i < n; ++i) link_tag_wire(connection_slot(i));
}

void PLACEDOBJ::snap_to_connection(SNAPQUERY& query, uint16_t& flags, int32_t distance)
{
  IBOX area = cached_extent();
  // A quick rejection by extent, grown by distance so that a point on its edge can still catch a
  // target just outside.
  area.inflate(distance);
  if (!area.contains(query.target)) return;
  for (int i = 0, n = connection_count(); i < n; ++i) connection_point(i).try_snap(flags, query, distance);
}

bool PLACEDOBJ::overlaps_connections()
{
  int n = connection_count();
  if (n == 0 || !design_state.objects) return false;
  std::vector<IPOINT> mine;
  IBOX box = IBOX_EMPTY;
  for (int i = 0; i < n; ++i) {
    mine.push_back(connection_point(i));
    box.extend(mine.back());
  }
  std::vector<SCHOBJ*> near;
  design_state.objects->candidates(box, near);
  for (SCHOBJ* candidate : near) {
    if (candidate == this) continue;
    auto* other = candidate->as_placed();
    if (!other) continue;
    int m = other->connection_count();
    if (m == 0) continue;
    // A changed object's cached extent may be out of date, so its points are compared whatever the
    // extent says.
    if (!other->cached_extent().overlaps(box) && !other->has(OBJ_CHANGED)) continue;
    for (int j = 0; j < m; ++j) {
      IPOINT p = other->connection_point(j);
      for (const IPOINT& q : mine)
        if (p == q) return true;
    }
  }
  return false;
}

int PLACEDOBJ::place()
{
  if (!design_state.objects || overlaps_connections()) return 0;
  design_state.objects->insert(this, 1);
  return 1;
}

// Wires are taken off while the object is still in its list, which it leaves last. free is meant
// for the wires; the list is passed 0.
void PLACEDOBJ::remove(int free)
{
  // A dot at a wire's far end may merge it into one that comes back to this
  // object, in a holder already passed: go round until none holds a wire.
  for (bool held = true; held;) {
    held = false;
    for (int i = 0, n = connection_count(); i < n; ++i)
      if (WIREOBJ* wire = connection_slot(i).wire) {
        held = true;
        link_remove_wire(connection_slot(i), free);
        link_detach(connection_slot(i), wire);  // in case the wire did not know this holder
      }
  }
  if (is_live()) owner()->remove(this, 0);
}

void PLACEDOBJ::move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror)
{
  if (!has(OBJ_ORIENTABLE)) {
    rotation = 0;
    mirror = 0;
  }
  // Wire ends are worked out before placement_ changes: a class that derives its points from
  // placement_ would otherwise have the move applied twice.
  for (int i = 0, n = connection_count(); i < n; ++i) {
    IPOINT p = connection_point(i);
    p.transform(IPOINT{dx, dy}, rotation, mirror);
    link_move_wire_end(connection_slot(i), p.x, p.y);
  }
  PLACEMENT delta;
  delta.origin = IPOINT{dx, dy};
  delta.rotation = rotation;
  delta.mirror = mirror;
  placement_.compose(delta);
  mark_changed();
}

int PLACEDOBJ::connection_count() { return 0; }
CONNHOLDER& PLACEDOBJ::connection_slot(int)
{
  // Reset on each call, so a wire left here by an earlier caller does not show.
  null_holder.wire = nullptr;
  return null_holder;
}
IPOINT PLACEDOBJ::connection_point(int) { return IPOINT_ZERO; }

CONNHOLDER* PLACEDOBJ::connect_at(int32_t x, int32_t y, WIREOBJ* wire)
{
  for (int i = 0, n = connection_count(); i < n; ++i) {
    if (!(connection_point(i) == IPOINT{x, y})) continue;
    CONNHOLDER& holder = connection_slot(i);
    // After a refused attach the search goes on, since another point may lie at the same place.
    if (link_attach(holder, wire)) return &holder;
  }
  return nullptr;
}

void PLACEDOBJ::disconnect(CONNHOLDER& holder, WIREOBJ* wire) { link_detach(holder, wire); }

bool PLACEDOBJ::get_placement(PLACEMENT& out)
{
  // Filled in even when the result is false.
  out = placement_;
  return has(OBJ_ORIENTABLE);
}

int PLACEDOBJ::make_handles(PTRARRAY&) { return 0; }
int PLACEDOBJ::handle_action(GFXHANDLE&, int32_t, int32_t, int32_t, int, uint16_t) { return 0; }
int PLACEDOBJ::move_handle(GFXHANDLE&) { return 0; }

void PLACEDOBJ::clone(int32_t dx, int32_t dy) { finish_clone(duplicate(), dx, dy); }

void PLACEDOBJ::finish_clone(PLACEDOBJ* copy, int32_t dx, int32_t dy)
{
  copy->clear_flags(OBJ_TAGGED);
  // duplicate() copies the holders too, so they must be cleared before move(), which would
  // otherwise drag the original's wires along with the copy.
  for (int i = 0, n = copy->connection_count(); i < n; ++i) link_clear(copy->connection_slot(i));
  copy->move(dx, dy, 0, 0);
  copy->clear_flags(OBJ_OLD_AREA);
  // These are the original's holders, told about the copy once it stands at its final place.
  for (int i = 0, n = connection_count(); i < n; ++i) link_clone_wire(connection_slot(i), copy, dx, dy);
  // Comes last, because the copy is deleted when no sheet is current.
  put_on_sheet(copy);
}

void PLACEDOBJ::put_on_sheet(PLACEDOBJ* copy)
{
  if (design_state.objects)
    design_state.objects->insert(copy, 1);
  else
    delete copy;
}

int PLACEDOBJ::decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties)
{
  return decompose_graphic(marker_table, primitives, pins, properties);
}
int PLACEDOBJ::decompose_graphic(SORTARRAY*, PTRARRAY&, PTRARRAY&, PTRARRAY&) { return 0; }
void PLACEDOBJ::rebind_symbols(SYMBOLDEF*, SYMBOLDEF*) {}
void PLACEDOBJ::replace_definition(void*, void*) {}
void PLACEDOBJ::collect_usage(SORTARRAY&, SORTARRAY&, SORTARRAY&, SORTARRAY&) {}
void PLACEDOBJ::reset_annotation() {}
void PLACEDOBJ::reset_reference() {}
int PLACEDOBJ::get_annotation(ANNOTATION&) { return 0; }
int PLACEDOBJ::get_subsheet(SUBSHEET&) { return 0; }
void PLACEDOBJ::netlist_script(NETLIST&) {}
void PLACEDOBJ::netlist_part(NETLIST&) {}
void PLACEDOBJ::netlist_connect(NETLIST&) {}
void PLACEDOBJ::netlist_pin(NETLIST&, CONNHOLDER&) {}
