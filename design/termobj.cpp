/*
 * Gives a symbol one connection point and works out its geometry on demand. Markers are found in
 * the symbol's own coordinates and composed with the placement, so the connection point, hit tests
 * and extent follow a move without stored copies. The label has a placement of its own, which
 * relocate keeps in step. A module port is also tied to a sub-circuit: place and clone look it up
 * by the terminal's origin and enter the port in its list, and remove takes it out again.
 */
#include "design/termobj.h"

#include "design/designstate.h"
#include "design/objlist.h"
#include "design/scktobj.h"
#include "foundation/sortarray.h"
#include "graphics/designcfg.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"

namespace {

constexpr int TSTYLE_LABEL = 3;

TSTYLEDEF* label_entry()
{
  TSTYLELIST& list = global_tstyles();
  return TSTYLE_LABEL < list.count ? list.at(TSTYLE_LABEL) : nullptr;
}

GSTYLEDEF* bus_entry() { return global_gstyles().find("BUS WIRE"); }

}  // namespace

TERMOBJ::TERMOBJ(const PLACEMENT& placement, SYMBOLDEF* symbol, int16_t kind_)
    : PLACEDOBJ(SIZE_CODE, placement), kind(kind_)
{
  label.init(nullptr, label_entry());
  // The symbol is set before relocate, which looks in it for the label marker.
  set_symbol(symbol);
  relocate(0, 0, 0, 0, true);
}

TERMOBJ::TERMOBJ() : PLACEDOBJ(SIZE_CODE, PLACEMENT_IDENTITY) {}

void TERMOBJ::read_label(STREAM& stream) { label.read_new(stream, label_entry()); }

void TERMOBJ::set_symbol(SYMBOLDEF* symbol)
{
  if (!symbol) return;
  symbol_ = symbol;
  PLACEMENT at;
  // The marker found here decides which one connection_point looks for, so bus_ must be renewed
  // whenever the symbol changes.
  bus_ = symbol->find_marker("$MKRBUSNODE", at) ? 1 : 0;
  mark_changed();
}

IPOINT TERMOBJ::connection_point(int)
{
  PLACEMENT at;
  // With no symbol or no matching marker, the terminal connects at its origin.
  if (!symbol_ || !symbol_->find_marker(bus_ ? "$MKRBUSNODE" : "$MKRNODE", at)) return placement_.origin;
  at.compose(placement_);
  return at.origin;
}

IBOX TERMOBJ::body_box() const
{
  IBOX box;
  if (!symbol_) return box;
  symbol_->bounds(box);
  if (!box.is_empty()) box.transform_by(placement_);
  return box;
}

int TERMOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  IPOINT p{x, y};
  int code = HIT_NONE;
  // The connection point is tested first because it may also lie in the body or the label. Only an
  // exact match counts.
  if (connection_point(0) == p)
    code = holder_.wire ? HIT_USED_CONNECTION : bus_ ? HIT_FREE_BUS_CONNECTION : HIT_FREE_CONNECTION;
  else if (label.hit_test(p) || (cached_extent().contains(p) && body_box().contains(p)))
    code = HIT_BODY;
  if (code != HIT_NONE) closeness = 0;
  return code;
}

LABEL* TERMOBJ::hit_label(int32_t x, int32_t y) { return label.hit_test(IPOINT{x, y}) ? &label : nullptr; }

SCKTOBJ* TERMOBJ::find_subcircuit() const
{
  if (!design_state.objects) return nullptr;
  const IPOINT& o = placement_.origin;
  auto* sckt = dynamic_cast<SCKTOBJ*>(design_state.objects->find_by_hit_code(o.x, o.y, HIT_SUBCIRCUIT));
  if (!sckt) return nullptr;
  int edge = sckt->box().edge_at(o);
  return edge == 1 || edge == 3 ? sckt : nullptr;
}

int TERMOBJ::place()
{
  if (kind != TERM_MODULE_PORT) return PLACEDOBJ::place();
  SCKTOBJ* sckt = find_subcircuit();
  // The sub-circuit is found first, so a misplaced port is refused before the base class places
  // anything. If the base refuses, the port list is untouched.
  if (!sckt || !PLACEDOBJ::place()) return 0;
  subcircuit = sckt;
  sckt->add_port(this);
  return 1;
}

void TERMOBJ::remove(int free)
{
  PLACEDOBJ::remove(free);
  if (subcircuit) subcircuit->remove_port(this);
  subcircuit = nullptr;
}

void TERMOBJ::move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror)
{
  relocate(dx, dy, rotation, mirror, false);
}

void TERMOBJ::relocate(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror, bool relabel)
{
  // The base class updates placement_ first, since a fresh label position is composed with it.
  PLACEDOBJ::move(dx, dy, rotation, mirror);
  PLACEMENT at;
  if (relabel) {
    if (!symbol_ || !symbol_->find_marker("$MKRLABEL", at)) at = PLACEMENT_IDENTITY;
    at.compose(placement_);
    label.place(at, 8);
  } else {
    // An ordinary move carries the label along from where it stands, so a position other than the
    // marker's is kept.
    label.transform(PLACEMENT{{dx, dy}, rotation, mirror}, 1);
  }
}

void TERMOBJ::clone(int32_t dx, int32_t dy)
{
  // The member-wise copy also takes the original's holder and sub-circuit. Both are reset below,
  // as the copy has no wire and is in no port list yet.
  auto* copy = new TERMOBJ(*this);
  copy->clear_flags(OBJ_TAGGED);
  link_clear(copy->holder_);
  copy->subcircuit = nullptr;
  // This must precede the sub-circuit search, which goes by the new origin.
  copy->move(dx, dy, 0, 0);
  copy->clear_flags(OBJ_OLD_AREA);
  if (kind == TERM_MODULE_PORT) {
    // A port copied off every sub-circuit is dropped.
    copy->subcircuit = copy->find_subcircuit();
    if (!copy->subcircuit) {
      delete copy;
      return;
    }
    copy->subcircuit->add_port(copy);
  }
  link_clone_wire(holder_, copy, dx, dy);
  put_on_sheet(copy);
}

int TERMOBJ::decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY&, PTRARRAY&)
{
  // Declines with 0 when there are markers to fill in. A terminal without a symbol succeeds and
  // adds nothing.
  if (marker_table && marker_table->count > 0) return 0;
  if (!symbol_) return 1;
  SORTARRAY none(0, DUP_OVERWRITE, nullptr);
  symbol_->explode(marker_table ? *marker_table : none, primitives, placement_);
  return 1;
}

void TERMOBJ::rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol)
{
  if (symbol_ == old_symbol) set_symbol(new_symbol);
}

void TERMOBJ::collect_usage(SORTARRAY&, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY&)
{
  if (symbol_) symbol_->register_symbols(symbols, gstyles);
}

IBOX TERMOBJ::get_extent(int mode)
{
  IBOX box = body_box();
  box.extend(connection_point(0));
  if (bus_) {
    GSTYLEDEF* entry = bus_entry();
    // Half the pen width, rounded up: a width of 5 inflates the box by 3.
    box.inflate(entry ? (entry->style.pen_width + 1) / 2 : 0);
  }
  if (mode == 0) {
    IBOX part;
    box.unite(label.bounds(part));
  }
  return box;
}

void TERMOBJ::draw(GFXDVC& device, int mode)
{
  int32_t flags = pass_flags(mode);
  if (flags == DRAW_NOTHING) return;
  if (bus_) {
    GSTYLE style;
    if (GSTYLEDEF* entry = bus_entry()) style.from_global(entry);
    IPOINT c = connection_point(0);
    // The bus line goes first, so the symbol's members are drawn over it.
    device.draw_line(placement_.origin.x, placement_.origin.y, c.x, c.y, style, flags);
  }
  if (symbol_) symbol_->draw_members(placement_, device, flags);
  label.draw(device, mode, -1, flags);
}

void TERMOBJ::update_styles()
{
  label.style.inherit(label_entry());
  mark_changed();
}

int TERMOBJ::find_subrect(const SEGMENT& segment, IBOX& out)
{
  bool hit = false;
  IBOX body = body_box();
  if (!body.is_empty()) {
    // The side facing the wire is pulled onto the connection point, so the
    // wire may reach it.
    IPOINT c = connection_point(0);
    if (body.contains(c)) body.cut_to_point(c);
    // Clipping works on a copy because the label test below needs the whole segment.
    SEGMENT cut = segment;
    if (clip_segment(cut, body)) {
      out.unite(body);
      hit = true;
    }
  }
  const LABEL* labels[1] = {&label};
  if (labels_subrect(labels, 1, segment, out)) hit = true;
  return hit;
}
