/*
 * Carries a change in the design block outward: from the block to the values derived from it, then
 * to the text styles, the cached library parts and, if the scope asks, the placed objects. The
 * helpers read global state rather than arguments, so the block must already hold the new values
 * when apply_colours is called.
 */
#include "editor/apply_colours.h"

#include <set>

#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/devicedef.h"
#include "design/libcache.h"
#include "design/objlist.h"
#include "design/sheetinst.h"
#include "editor/designcfg_block.h"
#include "editor/editor_view.h"
#include "graphics/designcfg.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"

namespace {

// An empty style list binds null instead of reading entry 0, and a symbol whose name starts with
// '$' gets null in either case.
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
    // Each circuit once, without making it current: that would store and
    // apply every sheet's annotation on the way. A circuit still in its
    // module file is loaded by selecting it.
    DESIGNDOC& doc = design();
    SHEETINST* current = doc.current();
    // Keyed by the data, not the sheet: when two sheets share one SHEETDATA, the second insert
    // reports false and the objects are not restyled twice.
    std::set<SHEETDATA*> done;
    for (SHEETINST* sheet = doc.first_sheet(false); sheet; sheet = doc.next_sheet()) {
      SHEETDATA* data = sheet->data;
      if (!data || !done.insert(data).second) continue;
      if (!data->loaded) doc.select_sheet(sheet);
      data->objects.update_styles();
      data->wires.update_styles();
    }
    // Loading a circuit above may have moved the selection; a sheet is selected again only if that
    // happened.
    if (current && doc.current() != current) doc.select_sheet(current);
  }
}
