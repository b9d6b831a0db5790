/*
 * Turns a wanted view into window scales, tracker settings and a snap grid, all kept in EDITCTX.
 * Zooming to a box, the zoom command and a change of sheet all end in pan_to, which limits zoom
 * and centre, sets the edit window and its tracker, then recomputes the grid and refits the
 * overview. The zoom has to be stored before the grid is worked out, because the dot spacing
 * depends on it.
 */
#include "editor/view.h"

#include <algorithm>
#include <cstdio>

#include "design/designdoc.h"
#include "design/objlist.h"
#include "editor/cmdtable.h"
#include "editor/preferences.h"
#include "foundation/coord.h"
#include "graphics/sgdvc.h"
#include "graphics/tracker.h"
#include "platform/user/user.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"

SGDVC* edit_window = nullptr;
SGDVC* overview_window = nullptr;
TRACKER* edit_tracker = nullptr;
TRACKER* overview_tracker = nullptr;
IBOX edit_rect = IBOX_EMPTY;
IBOX overview_rect = IBOX_EMPTY;
bool restored_view_pending = false;

namespace {

constexpr int32_t SNAP_STEPS[4] = {25400, 127000, 254000, 1270000};

// A layout rectangle's width and height (inclusive box: right - left), at least 1.
int64_t width_of(const IBOX& r) { return std::max<int64_t>(1, int64_t(r.x2) - r.x1); }
// Subtracts in 64 bits, since corners near opposite ends of the 32-bit range would overflow.
int64_t height_of(const IBOX& r) { return std::max<int64_t>(1, int64_t(r.y2) - r.y1); }

// Keeps a view of size `size` centred on c inside +-VIEW_LIMIT.
double keep_inside(double c, double size)
{
  // For a size of 50,000,000 and a centre of 990,000,000 the far edge would be 1,015,000,000, so
  // the centre moves back to 975,000,000.
  if (c - size / 2 < -double(VIEW_LIMIT))
    c = size / 2 - VIEW_LIMIT;
  else if (c - size / 2 + size > double(VIEW_LIMIT))
    c = VIEW_LIMIT - size / 2;
  return c;
}

// A tracker follows its window: no mirror in x, y up, centred.
void set_tracker_view(TRACKER* tracker, int32_t pixels_x, int32_t pixels_y, IPOINT centre)
{
  if (!tracker) return;
  tracker->set_orientation(0, 1, 1);
  tracker->pixels_x = pixels_x;
  tracker->pixels_y = pixels_y;
  tracker->world_units = UNITS_PER_INCH;
  tracker->world_offset = centre;
}

}  // namespace

// Out-of-range indexes take the nearest step: -1 gives 25400 and 9 gives 1270000.
int32_t snap_step_of(int32_t snap_index) { return SNAP_STEPS[std::clamp(snap_index, 0, 3)]; }

IBOX visible_world_box()
{
  IBOX box;
  if (!edit_window) return IBOX_EMPTY;
  edit_window->visible_box(box);
  return box;
}

POINT world_to_screen(IPOINT world)
{
  if (!edit_window) return {0, 0};
  IPOINT out;
  edit_window->world_to_screen(out, world.x, world.y);
  return {out.x, out.y};
}

IPOINT screen_to_world(POINT screen)
{
  if (!edit_window) return {0, 0};
  // The mouse point arrives in screen coordinates, while device_to_world is given client ones;
  // without an hwnd the point is used as it is.
  if (edit_window->hwnd) ScreenToClient(edit_window->hwnd, &screen);
  IPOINT out;
  edit_window->device_to_world(out, screen.x, screen.y);
  return out;
}

void pan_to(EDITCTX& ctx, int32_t x, int32_t y, int32_t zoom, bool redraw)
{
  // The lower bound of 1 also keeps zoom usable as a divisor below.
  zoom = std::clamp(zoom, 1, ZOOM_LIMIT);
  ctx.zoom = zoom;
  double w = 0, h = 0;
  if (edit_window) {
    edit_window->set_scale(zoom, zoom, UNITS_PER_INCH, 0, 0);
    // World size of the client area: 800 pixels at 100 pixels per inch are 8 inches, or 20,320,000
    // units. Without a window the size stays 0 and only the centre itself is limited.
    w = double(int64_t(edit_window->client_rect.x2) - edit_window->client_rect.x1) * UNITS_PER_INCH / zoom;
    h = double(int64_t(edit_window->client_rect.y2) - edit_window->client_rect.y1) * UNITS_PER_INCH / zoom;
    w = std::max(w, 0.0);
    h = std::max(h, 0.0);
  }
  ctx.pan_centre = {coord::truncate(keep_inside(x, w)), coord::truncate(keep_inside(y, h))};
  if (edit_window) edit_window->set_origin(ctx.pan_centre.x, ctx.pan_centre.y);
  set_tracker_view(edit_tracker, zoom, zoom, ctx.pan_centre);
  // Same origin, new zoom: this only refreshes the grid spacing and the tracker's snap. It is told
  // not to redraw because the whole window is redrawn below when asked for.
  set_snap_origin(ctx, ctx.origin.x, ctx.origin.y, false);
  fit_overview(ctx);
  if (redraw) {
    if (edit_window) redraw_window(ctx, *edit_window);
    if (overview_window) redraw_window(ctx, *overview_window);
  }
}

void zoom_to_box(EDITCTX& ctx, IBOX box, bool redraw)
{
  // zoom_setting records how the view was chosen: 0 fits the sheet and is refitted later, -1 marks
  // a free box whose zoom is kept in ctx.zoom.
  if (box.is_empty()) {
    box = ctx.sheet_box;
    box.inflate(SHEET_MARGIN);
    ctx.zoom_setting = 0;
  } else {
    ctx.zoom_setting = -1;
  }
  const int64_t bw = int64_t(box.x2) - box.x1, bh = int64_t(box.y2) - box.y1;
  const double ew = double(width_of(edit_rect)) * UNITS_PER_INCH, eh = double(height_of(edit_rect)) * UNITS_PER_INCH;
  // Pixels per inch that fit the box on each axis: 1000 pixels over 25,400,000 units (10 inches)
  // give 100. The smaller ratio is used so that both sides fit; a flat side gets a ratio far above
  // ZOOM_LIMIT and leaves the choice to the other.
  const double sx = bw > 0 ? ew / double(bw) : ew;
  const double sy = bh > 0 ? eh / double(bh) : eh;
  const int32_t zoom = coord::truncate(std::min(sx, sy));
  pan_to(ctx, coord::clamp((int64_t(box.x1) + box.x2) / 2), coord::clamp((int64_t(box.y1) + box.y2) / 2), zoom, redraw);
}

void fit_overview(EDITCTX& ctx)
{
  // The extra inch leaves half an inch on either side of the centred sheet. Unlike zoom_to_box,
  // each axis keeps its own scale, so the sheet fills the overview even when their proportions
  // differ. A sheet 10 inches wide in 200 pixels gets 200 / 11, truncated to 18 pixels per inch.
  const int64_t sw = int64_t(ctx.sheet_box.x2) - ctx.sheet_box.x1 + UNITS_PER_INCH;
  const int64_t sh = int64_t(ctx.sheet_box.y2) - ctx.sheet_box.y1 + UNITS_PER_INCH;
  const double ow = double(width_of(overview_rect)) * UNITS_PER_INCH;
  const double oh = double(height_of(overview_rect)) * UNITS_PER_INCH;
  const int32_t x = std::max(1, coord::truncate(sw > 0 ? ow / double(sw) : ow / UNITS_PER_INCH));
  const int32_t y = std::max(1, coord::truncate(sh > 0 ? oh / double(sh) : oh / UNITS_PER_INCH));
  const IPOINT centre = ctx.sheet_box.is_empty()
                            ? IPOINT{0, 0}
                            : IPOINT{coord::clamp((int64_t(ctx.sheet_box.x1) + ctx.sheet_box.x2) / 2),
                                     coord::clamp((int64_t(ctx.sheet_box.y1) + ctx.sheet_box.y2) / 2)};
  if (overview_window) {
    overview_window->set_scale(x, y, UNITS_PER_INCH, 0, 0);
    overview_window->set_origin(centre.x, centre.y);
  }
  set_tracker_view(overview_tracker, x, y, centre);
}

void set_snap_origin(EDITCTX& ctx, int32_t x, int32_t y, bool redraw)
{
  // The old origin and step are needed at the end to erase the dots drawn with them.
  const IPOINT old_origin = ctx.origin;
  const int32_t old_step = ctx.grid_step;
  ctx.origin = {x, y};
  ctx.snap_step = snap_step_of(ctx.snap_index);
  const int32_t step = ctx.snap_step ? ctx.snap_step : 1;
  if (edit_tracker) edit_tracker->set_snap(&ctx.origin, step, step, 1);
  ctx.hit_tolerance = ctx.snap_step / 2;
  // Dots no closer than the preferred spacing in pixels.
  const int64_t min_spacing = int64_t(std::max(1, int(prefs.grid_min_pixels))) * UNITS_PER_INCH / std::max(1, ctx.zoom);
  // The spacing doubles from the snap step, so every dot stays on a snap point. With a minimum of
  // 10 pixels at zoom 100, min_spacing is 254,000 and a step of 25,400 grows to 406,400. The bound
  // of 2^30 keeps the result within int32_t.
  int64_t grid = step;
  while (min_spacing > grid && grid < (int64_t(1) << 30)) grid *= 2;
  ctx.grid_step = int32_t(grid);
  if (!redraw || !ctx.grid_shown || !edit_window) return;
  // An origin shifted by whole grid steps puts the dots where they already were, so nothing needs
  // repainting.
  const bool moved = (int64_t(x) - old_origin.x) % grid != 0 || (int64_t(y) - old_origin.y) % grid != 0;
  if (ctx.grid_step == old_step && !moved) return;
  // Overdraws the old dots in the paper colour; draw_area then repaints the new grid and whatever
  // the erasing damaged.
  if (old_step > 0) edit_window->draw_grid(&old_origin, old_step, 1, R2_COPYPEN, paper_colour);
  draw_area(ctx, visible_world_box(), true, *edit_window);
}

void apply_snap(EDITCTX& ctx) { set_snap_origin(ctx, ctx.origin.x, ctx.origin.y, true); }

void untag_design(EDITCTX& ctx)
{
  design().untag_all();
  if (ctx.objects) ctx.objects->untag_all();
  if (ctx.wires) ctx.wires->untag_all();
  ctx.hit_object = nullptr;
  ctx.handle_object = nullptr;
}

// Points the context at the design's current sheet, or at nothing when there is none, and drops
// pointers and highlight left from the previous one. It must run after anything that replaces the
// sheets, as undo does.
void sheet_changed(EDITCTX& ctx)
{
  SHEETDATA* sheet = design().current_data();
  ctx.objects = sheet ? &sheet->objects : nullptr;
  ctx.wires = sheet ? &sheet->wires : nullptr;
  if (ctx.wires) ctx.wires->untag_all();
  const bool restored = restored_view_pending && !ctx.sheet_box.is_empty();
  // Cleared even when the restored box is empty and unusable, so it can't affect a later sheet
  // change.
  restored_view_pending = false;
  if (!restored) {
    const int32_t w = sheet ? sheet->width : 0, h = sheet ? sheet->height : 0;
    // The sheet is centred on the world origin; an odd size loses a unit, a width of 5 giving -2
    // to 2.
    ctx.sheet_box = IBOX::raw(-(w / 2), -(h / 2), w / 2, h / 2);
    ctx.pan_centre = {0, 0};
    ctx.zoom_setting = 0;
  }
  ctx.hit_object = nullptr;
  ctx.handle_object = nullptr;
  ctx.highlight = IBOX_EMPTY;
  // A restored view that fitted the sheet is fitted again, since the window may now have another
  // size.
  if (restored && ctx.zoom_setting != 0)
    pan_to(ctx, ctx.pan_centre.x, ctx.pan_centre.y, ctx.zoom, false);
  else
    zoom_to_box(ctx, IBOX_EMPTY, false);
  redraw_all(ctx);
}

void zoom_command(EDITCTX& ctx)
{
  const char* where = "MENU";
  // A positive setting is a fixed zoom, and a negative one keeps the current zoom and only
  // recentres. The new centre is the pointer when it is over either view, else the present centre.
  if (ctx.zoom_setting != 0) {
    IPOINT centre = ctx.pan_centre;
    if (ctx.over_edit || ctx.over_overview) {
      centre = ctx.pointer;
      where = ctx.over_edit ? "EDIT" : "OVERVIEW";
    }
    pan_to(ctx, centre.x, centre.y, ctx.zoom_setting > 0 ? ctx.zoom_setting : ctx.zoom, true);
  } else {
    zoom_to_box(ctx, IBOX_EMPTY, true);
  }
  if (macro_state == MACRO_RECORDING) {
    // Read after the view has changed, so the macro records the box really shown; the comment
    // gives it in thou, 254,000 units becoming 100.
    const IBOX v = visible_world_box();
    char comment[96];
    std::snprintf(comment, sizeof comment, "Zoom (%.0f,%.0f)(%.0f,%.0f).", v.x1 / 2540.0, v.y1 / 2540.0, v.x2 / 2540.0,
                  v.y2 / 2540.0);
    macro_record(nullptr, MACRO_ZOOM, comment, "$%%%%", where, v.x1, v.y1, v.x2, v.y2);
  }
  if (edit_tracker) edit_tracker->set_position(ctx.pan_centre.x, ctx.pan_centre.y);
}

void cycle_xcursor(EDITCTX& ctx)
{
  // xcursor holds the kind times 16, so it runs 0, 16, 32 and back to 0.
  const int16_t kind = int16_t((ctx.xcursor / 16 + 1) % 3);
  if (edit_tracker) edit_tracker->set_crosshair(kind);
  ctx.xcursor = int16_t(kind * 16);
}

const char* title_field_text(const char* text) { return design().title_field(text); }
