// The view's part of the shell's services.
#include "editor/app_services.h"
#include "editor/view.h"
#include "graphics/gfxtext.h"

namespace {

// zoom_to_box works on its own copy of the box, so swapping an empty one for the sheet leaves the
// caller's unchanged.
void zoom_to_box_service(EDITCTX& ctx, const IBOX& box, bool redraw) { zoom_to_box(ctx, box, redraw); }
void pan_to_service(EDITCTX& ctx, IPOINT centre, int32_t zoom, bool redraw)
{
  pan_to(ctx, centre.x, centre.y, zoom, redraw);
}
// Services always ask for a full draw of the area, not an incremental one.
void draw_area_service(EDITCTX& ctx, SGDVC& window, const IBOX& world) { draw_area(ctx, world, true, window); }

}  // namespace

// Functions whose parameters already match are stored directly; the others go through the adapters
// above.
void install_view_services()
{
  editor_services.sheet_changed = sheet_changed;
  editor_services.redraw_all = redraw_all;
  editor_services.zoom_to_box = zoom_to_box_service;
  editor_services.pan_to = pan_to_service;
  editor_services.draw_area = draw_area_service;
  editor_services.apply_snap = apply_snap;
  editor_services.cycle_xcursor = cycle_xcursor;
  text_substitute = title_field_text;
}
