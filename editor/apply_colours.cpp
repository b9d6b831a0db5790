#include "editor/apply_colours.h"

#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/devicedef.h"
#include "design/libcache.h"
#include "design/objlist.h"
#include "editor/designcfg_block.h"
#include "editor/editor_view.h"
#include "graphics/designcfg.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"

namespace {

void rebind_cached_styles()
{
  GSTYLELIST& gstyles = global_gstyles();
  GSTYLEDEF* first = gstyles.count > 0 ? gstyles.at(0) : nullptr;
  LIBCACHE& symbols = symbol_library_cache();
  for (int32_t i = 0; i < symbols.count(); i++)
    if (auto* symbol = dynamic_cast<SYMBOLDEF*>(symbols.at(i)))
      symbol->inherit_styles(symbol->name()[0] == '$' ? nullptr : first);
  LIBCACHE& devices = device_cache();
  for (int32_t i = 0; i < devices.count(); i++)
    if (auto* device = dynamic_cast<DEVICEDEF*>(devices.at(i))) device->inherit_styles();
}

void update_current_sheet()
{
  if (design_state.objects) design_state.objects->update_styles();
  if (design_state.wires) design_state.wires->update_styles();
}

}  // namespace

void apply_colours(int scope)
{
  design_block.paper = editor_view().nearest_colour(design_block.paper);
  derive_design_colours(design_block, design_config());
  TSTYLELIST& tstyles = global_tstyles();
  for (int i = 0; i < tstyles.count; i++) tstyles.at(i)->style.classify_font();
  rebind_cached_styles();
  if (scope == 1) update_current_sheet();
  if (scope == 2) {
    DESIGNDOC& doc = design();
    SHEETINST* current = doc.current();
    for (SHEETINST* sheet = doc.first_sheet(true); sheet; sheet = doc.next_sheet()) update_current_sheet();
    if (current) doc.select_sheet(current);
  }
}
