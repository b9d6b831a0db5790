/*
 * A text block that acts as an object on the sheet: hit testing, drawing and styling go to the
 * held TEXTBLOCK. Position is kept twice, in the label's placement and in the object's own; a move
 * shifts both, and get_extent() sets the object's to the centre of the text box.
 */
#include "design/scriptobj.h"

#include "design/designstate.h"
#include "design/sheetstyles.h"
#include "graphics/designcfg.h"
#include "design/objlist.h"
#include "foundation/ptrarray.h"
#include "graphics/gfxdvc.h"
#include "graphics/stylelist.h"

namespace {

TSTYLEDEF* script_style()
{
  TSTYLELIST& list = global_tstyles();
  // Null when the global list has fewer than 8 entries, since the block's entry is number 7.
  return SCRIPTOBJ::TSTYLE_ENTRY < list.count ? list.at(SCRIPTOBJ::TSTYLE_ENTRY) : nullptr;
}

}  // namespace

SCRIPTOBJ::SCRIPTOBJ(const IPOINT& point, const char* text)
    : PLACEDOBJ(SIZE_CODE, point, 0, 0), block_(text, script_style())
{
  block_.label.place(PLACEMENT{point, 0, 0}, 4);
}

SCRIPTOBJ::SCRIPTOBJ(const TEXTBLOCK& block) : PLACEDOBJ(SIZE_CODE, block.label.placement.origin, 0, 0), block_(block)
{
}

SCRIPTOBJ::SCRIPTOBJ() : PLACEDOBJ(SIZE_CODE, IPOINT_ZERO, 0, 0), block_(nullptr, script_style()) {}

int SCRIPTOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  IBOX box;
  block_.bounds(box, 1);
  if (!box.contains(IPOINT{x, y})) return HIT_NONE;
  closeness = 0;
  return HIT_SCRIPT;
}

void SCRIPTOBJ::move(int32_t dx, int32_t dy, int16_t, uint16_t)
{
  placement_.origin = placement_.origin.add({dx, dy});
  block_.label.placement.origin = block_.label.placement.origin.add({dx, dy});
  mark_changed();
}

void SCRIPTOBJ::clone(int32_t dx, int32_t dy)
{
  auto* copy = new SCRIPTOBJ(*this);
  copy->clear_flags(OBJ_TAGGED);
  copy->move(dx, dy, 0, 0);
  // Cleared after move(), so the copy joins the sheet without this flag whatever the move did to
  // it.
  copy->clear_flags(OBJ_OLD_AREA);
  put_on_sheet(copy);
}

int SCRIPTOBJ::decompose(SORTARRAY*, PTRARRAY&, PTRARRAY&, PTRARRAY& properties)
{
  properties.insert(new TEXTBLOCK(block_));
  return 1;
}

IBOX SCRIPTOBJ::get_extent(int)
{
  IBOX box;
  block_.bounds(box, 1);
  // Empty text has no centre, so the last placement stays.
  if (!box.is_empty()) placement_.origin = box.centre();
  return box;
}

void SCRIPTOBJ::update_styles()
{
  block_.label.style.inherit(script_style());
  mark_changed();
}

void SCRIPTOBJ::draw(GFXDVC& device, int mode)
{
  int32_t flags = pass_flags(mode);
  if (flags == DRAW_NOTHING) return;
  block_.draw(device, mode, flags);
}
