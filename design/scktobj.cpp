/*
 * Implements a sub-circuit block: a box with an id label, a circuit label, properties and a list
 * of ports. set_box is where the box is stored and the placement derived from it, so the origin
 * stays at the box's centre. Moves, cloning and construction from a box go through relocate, which
 * carries or resets the labels and marks the object changed; move_handle resizes the box and takes
 * the ports on its sides along. For the router, find_subrect reports the box and labels apart, so
 * the gaps between them stay open.
 */
#include "design/scktobj.h"

#include "design/designstate.h"
#include "design/objlist.h"
#include "design/termobj.h"
#include "foundation/ptrarray.h"
#include "graphics/designcfg.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxobj.h"
#include "graphics/stylelist.h"

namespace {

constexpr int TSTYLE_ID = 5;
constexpr int TSTYLE_NAME = 6;
constexpr int TSTYLE_PROPERTIES = 2;

TSTYLEDEF* text_entry(int index)
{
  TSTYLELIST& list = global_tstyles();
  // Null when the list is too short; text_height then answers 0.
  return index < list.count ? list.at(index) : nullptr;
}

int32_t text_height(int index)
{
  TSTYLEDEF* entry = text_entry(index);
  return entry ? entry->style.height : 0;
}

}  // namespace

int32_t subcircuit_half_pen()
{
  GSTYLEDEF* entry = global_gstyles().find("SUBCIRCUIT");
  // The pen is centred on the outline, so half its width lies outside the box.
  return entry ? entry->style.pen_width / 2 : 0;
}

bool labels_subrect(const LABEL* const* labels, int count, const SEGMENT& segment, IBOX& out)
{
  bool hit = false;
  for (int i = 0; i < count; ++i) {
    IBOX box;
    labels[i]->bounds(box);
    // Shrunk by one unit, so a segment running along a label's outer edge is not blocked. The loop
    // does not stop at the first hit, because out must cover each label met.
    box.deflate(1);
    SEGMENT cut = segment;
    if (box.is_empty() || !clip_segment(cut, box)) continue;
    out.unite(box);
    hit = true;
  }
  return hit;
}

bool subrect_candidate(SCHOBJ& object, const SEGMENT& segment)
{
  // The cached extent may be out of date here, so it cannot be used to rule the object out.
  if (object.has(OBJ_CHANGED)) return true;
  SEGMENT cut = segment;
  return !object.cached_extent().is_empty() && clip_segment(cut, object.cached_extent());
}

SCKTOBJ::SCKTOBJ(const IBOX& box) : PLACEDOBJ(SIZE_CODE, box.centre(), 0, 0), properties(nullptr, text_entry(2))
{
  id_label.init("?", text_entry(TSTYLE_ID));
  circuit_label.init(nullptr, text_entry(TSTYLE_NAME));
  set_box(box);
  // A shift of nothing with relabel set places the labels around the new box, so they must be
  // initialised by now.
  relocate(0, 0, true);
}

SCKTOBJ::SCKTOBJ() : PLACEDOBJ(SIZE_CODE, IPOINT_ZERO, 0, 0), properties(nullptr, text_entry(TSTYLE_PROPERTIES))
{
  id_label.init(nullptr, text_entry(TSTYLE_ID));
  circuit_label.init(nullptr, text_entry(TSTYLE_NAME));
}

// ports_ is left out, so a copy starts without ports. child_id and child are copied, and clone
// resets them.
SCKTOBJ::SCKTOBJ(const SCKTOBJ& other)
    : PLACEDOBJ(other),
      id_label(other.id_label),
      circuit_label(other.circuit_label),
      properties(other.properties),
      child_id(other.child_id),
      child(other.child),
      box_(other.box_)
{
}

void SCKTOBJ::set_box(const IBOX& box)
{
  box_ = box;
  box_.normalise();
  // Summed in 64 bits: edges at 2000000000 and 2100000000 add up to more than an int32_t holds,
  // though their centre, 2050000000, fits.
  IPOINT c{int32_t((int64_t(box_.x1) + box_.x2) / 2), int32_t((int64_t(box_.y1) + box_.y2) / 2)};
  placement_ = PLACEMENT{c, 0, 0};
}

void SCKTOBJ::tag()
{
  PLACEDOBJ::tag();
  for (TERMOBJ* port : ports_) port->tag();
}

int SCKTOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  // Tests the box itself, not the extent, so the empty space between box and labels is no hit.
  if (!hit_label(x, y) && !box_.contains(IPOINT{x, y})) return HIT_NONE;
  closeness = 0;
  return HIT_SUBCIRCUIT;
}

LABEL* SCKTOBJ::hit_label(int32_t x, int32_t y)
{
  IPOINT p{x, y};
  // Where labels overlap, the first in this order wins.
  if (id_label.hit_test(p)) return &id_label;
  if (circuit_label.hit_test(p)) return &circuit_label;
  if (properties.label.hit_test(p)) return &properties.label;
  return nullptr;
}

void SCKTOBJ::remove(int free)
{
  PLACEDOBJ::remove(free);
  // Each port takes itself out of the list; a port that did not is dropped here.
  while (!ports_.empty()) {
    TERMOBJ* port = ports_.front();
    // Either the port leaves ports_ by itself or remove_port drops it, so each turn shortens the
    // list and the loop ends.
    size_t before = ports_.size();
    port->remove(free);
    if (ports_.size() == before) remove_port(port);
  }
}

// Rotation and mirroring are ignored; the box stays upright.
void SCKTOBJ::move(int32_t dx, int32_t dy, int16_t, uint16_t) { relocate(dx, dy, false); }

void SCKTOBJ::relocate(int32_t dx, int32_t dy, bool relabel)
{
  IBOX box = box_;
  box.transform(IPOINT{dx, dy}, 0, 0);
  set_box(box);
  if (relabel) {
    // With box (0, 0) to (1000, 500), half pen 5 and name height 80, the id goes to (-5, 505), the
    // circuit name to (-5, -5) and the properties to (-5, -85).
    int32_t c = subcircuit_half_pen();
    id_label.place(PLACEMENT{{box_.x1 - c, box_.y2 + c}, 0, 0}, 0);
    circuit_label.place(PLACEMENT{{box_.x1 - c, box_.y1 - c}, 0, 0}, 4);
    properties.label.place(PLACEMENT{{box_.x1 - c, box_.y1 - c - text_height(TSTYLE_NAME)}, 0, 0}, 4);
  } else {
    // Shifting keeps any offset the labels have from their default places.
    for (LABEL* label : {&id_label, &circuit_label, &properties.label})
      label->placement.origin = label->placement.origin.add({dx, dy});
  }
  mark_changed();
}

int SCKTOBJ::make_handles(PTRARRAY& list)
{
  const IBOX& b = box_;
  int32_t mx = int32_t((int64_t(b.x1) + b.x2) / 2), my = int32_t((int64_t(b.y1) + b.y2) / 2);
  // Corners are 0 to 3, side middles 4 to 7. The order must match the edges table in move_handle.
  const struct {
    int32_t x, y, cursor;
  } at[8] = {{b.x1, b.y1, CURSOR_NESW}, {b.x2, b.y1, CURSOR_NWSE}, {b.x2, b.y2, CURSOR_NESW}, {b.x1, b.y2, CURSOR_NWSE},
             {mx, b.y1, CURSOR_NS},     {mx, b.y2, CURSOR_NS},     {b.x1, my, CURSOR_WE},     {b.x2, my, CURSOR_WE}};
  for (int i = 0; i < 8; ++i)
    add_handle(list, i, IPOINT{at[i].x, at[i].y}, design_config().handle_colour, at[i].cursor);
  return 1;
}

int SCKTOBJ::move_handle(GFXHANDLE& handle)
{
  if (handle.number < 0 || handle.number > 7) return 0;
  const IPOINT& p = handle.position;
  // 64-bit, so that adding or subtracting the size limits cannot overflow.
  int64_t x1 = box_.x1, y1 = box_.y1, x2 = box_.x2, y2 = box_.y2;
  // Which edges the handle drags: bit 0 x1, 1 x2, 2 y1, 3 y2.
  static const int edges[8] = {1 | 4, 2 | 4, 2 | 8, 1 | 8, 4, 8, 1, 2};
  // Handle 0 gives 1 | 4, so x1 and y1 move. No handle drags two opposite edges, so the other edge
  // is a fixed reference.
  int e = edges[handle.number];
  // An edge dragged past its opposite stops at the minimum size; the box never turns inside out.
  if (e & 1) x1 = std::min<int64_t>(p.x, x2 - MIN_WIDTH);
  if (e & 2) x2 = std::max<int64_t>(p.x, x1 + MIN_WIDTH);
  if (e & 4) y1 = std::min<int64_t>(p.y, y2 - MIN_HEIGHT);
  if (e & 8) y2 = std::max<int64_t>(p.y, y1 + MIN_HEIGHT);
  // When the box grows too large, the dragged edge gives way and the opposite one stays.
  if (x2 - x1 > MAX_SIZE) (e & 1) ? x1 = x2 - MAX_SIZE : x2 = x1 + MAX_SIZE;
  if (y2 - y1 > MAX_SIZE) (e & 4) ? y1 = y2 - MAX_SIZE : y2 = y1 + MAX_SIZE;
  IBOX old = box_;
  IBOX next = IBOX::raw(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
  for (TERMOBJ* port : ports_) {
    int32_t x = port->placement().origin.x;
    // A port on the left or right side follows that side: x1 going from 100 to 40 shifts its ports
    // by -60. A port at another x stays.
    int32_t shift = x == old.x1 ? next.x1 - old.x1 : x == old.x2 ? next.x2 - old.x2 : 0;
    if (shift) port->move(shift, 0, 0, 0);
  }
  set_box(next);
  mark_changed();
  return 1;
}

void SCKTOBJ::clone(int32_t dx, int32_t dy)
{
  auto* copy = new SCKTOBJ(*this);
  // The copy must not share the original's child sheet.
  copy->child_id = 0;
  copy->child = nullptr;
  copy->clear_flags(OBJ_TAGGED);
  copy->relocate(dx, dy, false);
  // relocate set this bit, but the cached extent is still the original's, and the copy has no old
  // area to redraw.
  copy->clear_flags(OBJ_OLD_AREA);
  put_on_sheet(copy);
}

void SCKTOBJ::update_styles()
{
  id_label.style.inherit(text_entry(TSTYLE_ID));
  circuit_label.style.inherit(text_entry(TSTYLE_NAME));
  properties.label.style.inherit(text_entry(TSTYLE_PROPERTIES));
  // New text styles can change the label sizes, so the extent must be recomputed.
  mark_changed();
}

IBOX SCKTOBJ::get_extent(int mode)
{
  // Normalises the box and derives the placement again before measuring.
  set_box(box_);
  IBOX box = box_;
  if (mode == 0) {
    IBOX part;
    box.unite(id_label.bounds(part));
    box.unite(circuit_label.bounds(part));
    box.unite(properties.bounds(part, 1));
    // Applied last, so the margin for the pen goes around the labels as well.
    box.inflate(subcircuit_half_pen());
  }
  return box;
}

void SCKTOBJ::draw(GFXDVC& device, int mode)
{
  int32_t flags = pass_flags(mode);
  if (flags == DRAW_NOTHING) return;
  GSTYLE style;
  // Without a SUBCIRCUIT entry the box is drawn in the default GSTYLE.
  if (GSTYLEDEF* entry = global_gstyles().find("SUBCIRCUIT")) style.from_global(entry);
  device.draw_box(box_.x1, box_.y1, box_.x2, box_.y2, style, flags);
  id_label.draw(device, mode, -1, flags);
  circuit_label.draw(device, mode, -1, flags);
  properties.draw(device, mode, flags);
}

int SCKTOBJ::find_subrect(const SEGMENT& segment, IBOX& out)
{
  if (!subrect_candidate(*this, segment)) return 0;
  bool hit = false;
  SEGMENT cut = segment;
  // Unlike the default in SCHOBJ, there is no exemption for a segment with both ends inside. The
  // labels below get the uncut segment.
  if (clip_segment(cut, box_)) {
    out.unite(box_);
    hit = true;
  }
  const LABEL* labels[3] = {&id_label, &circuit_label, &properties.label};
  if (labels_subrect(labels, 3, segment, out)) hit = true;
  return hit;
}

int SCKTOBJ::get_subsheet(SUBSHEET& out)
{
  // These point into the object itself, so the caller can change the fields, and they hold only
  // while the object lives.
  out.child_id = &child_id;
  out.child = &child;
  out.id = &id_label;
  out.circuit = &circuit_label;
  return 1;
}

// Does nothing for a port not in the list, and does not delete the port.
void SCKTOBJ::remove_port(TERMOBJ* port) { std::erase(ports_, port); }
