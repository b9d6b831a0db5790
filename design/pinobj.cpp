/*
 * Lets a single pin descriptor be placed, hit, moved and drawn as an object with no component
 * around it. The geometry comes from PINDESC, called with PLACEMENT_IDENTITY as the component, so
 * the pin appears at its own placement. Some methods read placement_ and others the descriptor's
 * copy, which is why the constructors, set_descriptor and move each bring the two into line.
 */
#include "design/pinobj.h"

#include "foundation/ptrarray.h"
#include "foundation/sortarray.h"
#include "graphics/designcfg.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxsymbol.h"
#include "graphics/label.h"
#include "graphics/stylelist.h"

PINOBJ::PINOBJ(const PLACEMENT& placement, SYMBOLDEF* pin_symbol) : PLACEDOBJ(SIZE_CODE, placement)
{
  descriptor_.set_symbol(pin_symbol);
  descriptor_.placement = placement_;
}

// The base and the member copy from the descriptor before the body deletes it, so it must come
// from new and the caller must not use it afterwards.
PINOBJ::PINOBJ(PINDESC* descriptor) : PLACEDOBJ(SIZE_CODE, descriptor->placement), descriptor_(*descriptor)
{
  delete descriptor;
}

void PINOBJ::set_descriptor(const PINDESC& descriptor)
{
  descriptor_ = descriptor;
  placement_ = descriptor.placement;
  mark_changed();
}

IBOX PINOBJ::line_box() const
{
  return IBOX(descriptor_.origin_point(PLACEMENT_IDENTITY), descriptor_.node_point(PLACEMENT_IDENTITY));
}

int PINOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  IPOINT p{x, y};
  bool hit = line_box().contains(p);
  PLACEMENT at;
  if (!hit && (descriptor_.flags & PIN_NAME_SHOWN) && descriptor_.symbol &&
      descriptor_.symbol->find_marker("$MKRPINNAME", at)) {
    // This frame and justification 8 match how the descriptor draws the name. closeness is written
    // only on a hit.
    at.compose(placement_);
    LABEL name;
    name.init(descriptor_.name, global_tstyles().find("PIN NAME"));
    name.place(at, 8);
    hit = name.hit_test(p) != 0;
  }
  if (!hit) return HIT_NONE;
  closeness = 0;
  return HIT_PIN_OBJECT;
}

void PINOBJ::move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror)
{
  PLACEDOBJ::move(dx, dy, rotation, mirror);
  descriptor_.placement = placement_;
}

// With a filled marker table the pin survives as a new descriptor in pins; otherwise its symbol is
// broken up into primitives. An empty table stands in for a null one.
int PINOBJ::decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY&)
{
  if (marker_table && marker_table->count > 0) {
    pins.insert(new PINDESC(descriptor_));
    return 1;
  }
  if (descriptor_.symbol) {
    SORTARRAY none(0, DUP_OVERWRITE, nullptr);
    descriptor_.symbol->explode(marker_table ? *marker_table : none, primitives, placement_);
  }
  return 1;
}

void PINOBJ::rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol)
{
  if (descriptor_.symbol == old_symbol) {
    descriptor_.set_symbol(new_symbol);
    mark_changed();
  }
}

void PINOBJ::collect_usage(SORTARRAY&, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY&)
{
  if (descriptor_.symbol) descriptor_.symbol->register_symbols(symbols, gstyles);
}

IBOX PINOBJ::get_extent(int mode)
{
  if (mode == 1) return line_box();
  IBOX box = IBOX_EMPTY;
  descriptor_.extent(box, PLACEMENT_IDENTITY, nullptr);
  // Makes room for the arms of the cross, which reach CROSS to each side of the connection point.
  box.inflate(CROSS);
  return box;
}

void PINOBJ::draw(GFXDVC& device, int mode)
{
  int32_t flags = pass_flags(mode);
  if (flags == DRAW_NOTHING) return;
  if (descriptor_.flags & PIN_DRAWN)
    descriptor_.draw(PLACEMENT_IDENTITY, device, flags, nullptr);
  else if (descriptor_.symbol)
    descriptor_.symbol->draw_members(placement_, device, flags);
  // The cross marks the connection point of ordinary pins only.
  if (descriptor_.flags & PIN_BUS) return;
  IPOINT c = descriptor_.node_point(PLACEMENT_IDENTITY);
  GSTYLE style;
  style.init(0, 0);
  device.draw_line(c.x - CROSS, c.y - CROSS, c.x + CROSS, c.y + CROSS, style, flags);
  device.draw_line(c.x - CROSS, c.y + CROSS, c.x + CROSS, c.y - CROSS, style, flags);
}
