/*
 * Keeps a junction consistent as wires come and go. Placing it splits the wires beneath it, and
 * connecting, disconnecting or removing tries to merge a remaining pair, after which the dot
 * leaves the sheet. A caller must therefore expect the dot to be gone after such a call. The bus
 * and shown flags are derived from the held wires when a changed dot updates its extent, and
 * measuring and drawing rely on them.
 */
#include "design/dotobj.h"

#include <vector>

#include "design/designstate.h"
#include "design/sheetstyles.h"
#include "graphics/designcfg.h"
#include "design/objlist.h"
#include "design/wireobj.h"
#include "graphics/gfxdvc.h"
#include "graphics/stylelist.h"

DOTOBJ::DOTOBJ(const IPOINT& point) : PLACEDOBJ(SIZE_CODE, point, 0, 0) {}

DOTOBJ::DOTOBJ() : PLACEDOBJ(SIZE_CODE, IPOINT_ZERO, 0, 0), shown_(0) {}

int DOTOBJ::wire_count() const
{
  int n = 0;
  for (const CONNHOLDER& h : holders_) n += h.wire != nullptr;
  return n;
}

int DOTOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  if (!(IPOINT{x, y} == point())) return HIT_NONE;
  closeness = 0;
  // All four holders are taken, so nothing more can connect; this is tested before the bus flag
  // and wins over it.
  if (wire_count() == 4) return HIT_USED_CONNECTION;
  return bus_ ? HIT_BUS_DOT : HIT_FREE_CONNECTION;
}

int DOTOBJ::place()
{
  if (!PLACEDOBJ::place()) return 0;
  OBJLIST* wires = design_state.wires;
  if (!wires) return 1;
  IBOX at = IBOX::raw(point().x, point().y, point().x, point().y);
  // The candidates are gathered beforehand because splitting changes the wire list while this loop
  // runs.
  std::vector<SCHOBJ*> near;
  wires->candidates(at, near);
  // A split wire's other dots may now hold two wires that can merge (one of
  // a loop of two was split): they merge once the splitting is done.
  std::vector<DOTOBJ*> ends;
  for (SCHOBJ* object : near) {
    int32_t v = 0;
    if (object->hit_test(point().x, point().y, v) != HIT_WIRE_SEGMENT) continue;
    auto* wire = static_cast<WIREOBJ*>(object);
    for (PLACEDOBJ* end : {wire->start().object, wire->end().object})
      if (auto* dot = dynamic_cast<DOTOBJ*>(end); dot && dot != this) ends.push_back(dot);
    WIREOBJ::split(wire, this, point().x, point().y);
  }
  // Two split wires can share an end dot, which is then listed twice; is_live skips it once it has
  // been taken off.
  for (DOTOBJ* dot : ends)
    if (dot->is_live() && dot->merge_pair()) dot->take_off_sheet();
  return 1;
}

// On success the dot itself is still on the sheet, and the caller has to take it off.
bool DOTOBJ::merge_pair()
{
  if (wire_count() != 2) return false;
  WIREOBJ* pair[2];
  int k = 0;
  for (CONNHOLDER& h : holders_)
    if (h.wire) pair[k++] = h.wire;
  return WIREOBJ::join(pair[0], pair[1], point().x, point().y) != 0;
}

void DOTOBJ::take_off_sheet()
{
  for (CONNHOLDER& h : holders_) link_clear(h);
  if (is_live()) owner()->remove(this, 0);
}

void DOTOBJ::remove(int free)
{
  merge_pair();
  // Removing a wire may merge wires at its far end into one that comes back
  // to this dot, in any holder: go round until none holds a wire.
  for (bool held = true; held;) {
    held = false;
    for (CONNHOLDER& h : holders_)
      if (WIREOBJ* wire = h.wire) {
        held = true;
        // Emptying the holder before the wire is removed lets each pass make progress and keeps
        // the wire from being found here again.
        link_detach(h, wire);
        wire->remove(free);
      }
  }
  take_off_sheet();
}

CONNHOLDER* DOTOBJ::connect_at(int32_t x, int32_t y, WIREOBJ* wire)
{
  CONNHOLDER* holder = PLACEDOBJ::connect_at(x, y, wire);
  // After a merge the holder no longer serves, so null tells the caller not to store it.
  if (holder && merge_pair()) {
    if (design_state.objects) design_state.objects->new_undo_level();
    if (design_state.wires) design_state.wires->new_undo_level();
    take_off_sheet();
    return nullptr;
  }
  mark_changed();
  return holder;
}

void DOTOBJ::disconnect(CONNHOLDER& holder, WIREOBJ* wire)
{
  if (!link_detach(holder, wire)) return;
  // Going from three wires to two is where a merge can happen. A single remaining wire keeps its
  // dot, since merge_pair needs two.
  if (wire_count() == 0 || merge_pair())
    take_off_sheet();
  else
    mark_changed();
}

void DOTOBJ::recompute_flags()
{
  int buses = 0;
  for (const CONNHOLDER& h : holders_) buses += h.wire && h.wire->is_bus();
  bus_ = buses > 0;
  // No bus gives a shown dot, one or two buses a hidden one, and three or more set the flag again.
  shown_ = buses == 0 || buses > 2;
}

void DOTOBJ::update_extent(IBOX& old_box, IBOX& new_box)
{
  // The flags must be fresh before the base class measures, because get_extent reads them.
  if (has(OBJ_CHANGED)) recompute_flags();
  SCHOBJ::update_extent(old_box, new_box);
}

IBOX DOTOBJ::get_extent(int)
{
  IBOX box = IBOX::raw(point().x, point().y, point().x, point().y);
  if (shown_ && !bus_) {
    GSTYLEDEF* entry = global_gstyle_entry(GSTYLE_ENTRY_WIRE_DOT);
    // Half the pen lies outside the outline: size 50800 with pen width 200 reaches 50900 from the
    // centre.
    box.inflate(design_config().dot_size + (entry ? entry->style.pen_width / 2 : 0));
  }
  return box;
}

void DOTOBJ::draw(GFXDVC& device, int mode)
{
  if (mode == 3 || bus_ || !shown_) return;
  int32_t flags = pass_flags(mode);
  if (flags == DRAW_NOTHING) return;
  // These passes must fill the dot as well, so the no-brush flag gives way to a foreground brush.
  if (mode == 2 || mode == 5) flags = (flags & ~DRAW_NO_BRUSH) | DRAW_BRUSH_FG;
  GSTYLEDEF* entry = global_gstyle_entry(GSTYLE_ENTRY_WIRE_DOT);
  GSTYLE style;
  if (entry) style.from_global(entry);
  int32_t x = point().x, y = point().y, s = design_config().dot_size;
  switch (design_config().dot_shape) {
    case DOT_SQUARE:
      device.draw_box(x - s, y - s, x + s, y + s, style, flags);
      break;
    case DOT_DIAMOND: {
      IPOINT corners[4] = {{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}};
      device.draw_polygon(corners, 4, style, flags);
      break;
    }
    default:
      device.draw_circle(x, y, s, style, flags);
      break;
  }
}

int DOTOBJ::find_subrect(const SEGMENT& segment, IBOX& out)
{
  if (!shown_) return 0;
  IBOX at = IBOX::raw(point().x, point().y, point().x, point().y);
  // Clipping alters its segment, so it works on a copy.
  SEGMENT cut = segment;
  if (!clip_segment(cut, at)) return 0;
  out.unite(at);
  return 1;
}
