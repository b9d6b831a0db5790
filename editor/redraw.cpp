/*
 * Paints the edit window and the overview, either whole or only where something changed.
 * redraw_changes gathers one box to erase and one to draw from the objects' extents, the pending
 * boxes, the handles and the highlight; repaint erases, then has draw_area paint each box in
 * layers. The pending boxes, highlight and handles live in EDITCTX and are brought up to date
 * before painting, because draw_area shows them as they stand. The two windows differ in their
 * layers, so draw_area first tells which one it was given.
 */
#include <algorithm>

#include "design/objlist.h"
#include "design/placedobj.h"
#include "editor/cmdtable.h"
#include "editor/designcfg_block.h"
#include "editor/view.h"
#include "graphics/gfxobj.h"
#include "graphics/gstyle.h"
#include "graphics/sgdvc.h"
#include "winframe/cursors.h"
#include "winframe/listpanel.h"

namespace {

// In world units, so the mark scales with the zoom; the arms reach 38100 units past the circle.
constexpr int32_t ORIGIN_ARM = 127000;
constexpr int32_t ORIGIN_RADIUS = 88900;

// One pixel, and the half-size of a drag handle's square (three pixels), in world units.
int32_t pixel_units(const EDITCTX& ctx) { return std::max(1, UNITS_PER_INCH / std::max(1, ctx.zoom)); }
// At zoom 100 this gives 76201. The guard keeps a zoom of 0 from dividing, and the added 1 keeps
// the square from vanishing at very high zoom.
int32_t handle_units(const EDITCTX& ctx) { return 7620000 / std::max(1, ctx.zoom) + 1; }

GSTYLE outline(int32_t colour)
{
  GSTYLE style;
  style.init_fill(0, colour, -1);
  return style;
}

void draw_outline(SGDVC& d, const IBOX& b, int32_t colour)
{
  if (b.is_empty()) return;
  d.draw_box(b.x1, b.y1, b.x2, b.y2, outline(colour), 0);
}

IBOX handle_square(const EDITCTX& ctx, const GFXHANDLE& handle)
{
  IBOX square = IBOX::raw(handle.position.x, handle.position.y, handle.position.x, handle.position.y);
  square.inflate(handle_units(ctx));
  return square;
}

GFXHANDLE* handle_at(const EDITCTX& ctx, int i) { return static_cast<GFXHANDLE*>(ctx.handles.items[i]); }

void draw_objects(EDITCTX& ctx, const IBOX& b, bool full, SGDVC& d, int pass)
{
  if (ctx.objects) ctx.objects->redraw(b, full, d, pass);
  if (ctx.wires) ctx.wires->redraw(b, full, d, pass);
}

// The changed objects' old and new extents, one pixel larger.
void changed_boxes(EDITCTX& ctx, IBOX& old_box, IBOX& new_box)
{
  old_box = new_box = IBOX_EMPTY;
  if (ctx.objects) ctx.objects->update_extents(old_box, new_box);
  if (ctx.wires) ctx.wires->update_extents(old_box, new_box);
  old_box.inflate(pixel_units(ctx));
  new_box.inflate(pixel_units(ctx));
}

// Erase e, draw it, then draw d: in one box when they overlap, so that no
// pixel is drawn twice.
void repaint(EDITCTX& ctx, SGDVC& window, IBOX e, IBOX d, bool d_full)
{
  if (e.is_empty() && d.is_empty()) return;
  const bool erased = !e.is_empty();
  window.erase_area(e);
  // Erasing 0 to 10 and drawing 5 to 20 becomes one drawing of 0 to 20, with e emptied so that its
  // own draw_area call returns at once.
  if (erased && !d.is_empty() && e.overlaps(d)) {
    d.unite(e);
    e = IBOX_EMPTY;
  }
  draw_area(ctx, e, true, window);
  // Erasing also wipes the grid and the sheet outline, which draw_area restores on the edit window
  // only when full is set.
  draw_area(ctx, d, erased || d_full, window);
}

}  // namespace

void redraw_window(EDITCTX& ctx, SGDVC& window)
{
  window.clear();
  IBOX box;
  window.visible_box(box);
  draw_area(ctx, box, true, window);
}

void draw_area(EDITCTX& ctx, IBOX b, bool full, SGDVC& d)
{
  if (b.is_empty()) return;
  const bool edit = &d == edit_window;
  // Confines everything below to b, so objects that reach outside it do not paint over pixels that
  // were not erased.
  d.set_clip_box(b);
  if (edit && full) {
    if (ctx.grid_shown) d.draw_grid(&ctx.origin, ctx.grid_step, 1, R2_COPYPEN, design_block.grid_colours[0]);
    const GSTYLE world = outline(design_block.world_box);
    draw_outline(d, ctx.sheet_box, design_block.world_box);
    d.draw_line(-ORIGIN_ARM, 0, ORIGIN_ARM, 0, world, 0);
    d.draw_line(0, -ORIGIN_ARM, 0, ORIGIN_ARM, world, 0);
    d.draw_circle(0, 0, ORIGIN_RADIUS, world, 0);
    if (!ctx.area.is_empty()) d.GFXDVC::fill_box(ctx.area.x1, ctx.area.y1, ctx.area.x2, ctx.area.y2, AREA_COLOUR);
  }
  if (!edit) draw_outline(d, ctx.sheet_box, design_block.world_box);
  draw_objects(ctx, b, full, d, edit ? 0 : 3);
  if (edit) {
    draw_outline(d, ctx.highlight, HIGHLIGHT_COLOUR);
    for (int i = 0; i < ctx.handles.count; ++i) {
      GFXHANDLE* handle = handle_at(ctx, i);
      const IBOX square = handle_square(ctx, *handle);
      // The square depends on the zoom, so the handle's stored corners are renewed at each
      // drawing.
      handle->user[0] = square.x1;
      handle->user[1] = square.y1;
      handle->user[2] = square.x2;
      handle->user[3] = square.y2;
      d.GFXDVC::fill_box(square.x1, square.y1, square.x2, square.y2, handle->colour);
    }
  } else if (edit_window && d.dc) {
    // Where the edit window looks, in XOR so that a drag can move it.
    const int old_rop = SetROP2(d.dc, R2_XORPEN);
    // XOR with this colour over plain paper gives work_box: paper FFFFFF and work_box 0000FF make
    // a pen of FFFF00, and FFFFFF XOR FFFF00 is 0000FF. Drawing it again gives the paper back.
    draw_outline(d, visible_world_box(), design_block.work_box ^ paper_colour);
    SetROP2(d.dc, old_rop);
  }
  d.set_clip_box(IBOX_EMPTY);
}

void redraw_changes(EDITCTX& ctx, const IBOX* new_highlight)
{
  IBOX a, b;
  changed_boxes(ctx, a, b);

  IBOX e = a, d = b;
  e.unite(ctx.erase_pending);
  d.unite(ctx.repaint_pending);
  // Taken before the pending boxes are emptied on the next line; a pending repaint needs the full
  // layers even when nothing is erased.
  bool d_full = !ctx.repaint_pending.is_empty();
  ctx.erase_pending = ctx.repaint_pending = IBOX_EMPTY;

  // An object waiting for handles gets them here, and the drawn box grows to cover their squares.
  // If it yields none, handle_object is dropped so that the next call does not try again.
  if (ctx.handle_object && ctx.handles.count == 0) {
    if (ctx.handle_object->make_handles(ctx.handles) && ctx.handles.count > 0) {
      IBOX covered = IBOX_EMPTY;
      for (int i = 0; i < ctx.handles.count; ++i) covered.extend(handle_at(ctx, i)->position);
      covered.inflate(handle_units(ctx));
      d.unite(covered);
    } else {
      ctx.handle_object = nullptr;
    }
  } else if (!ctx.handle_object && ctx.handles.count > 0) {
    for (int i = 0; i < ctx.handles.count; ++i) {
      const IBOX square = handle_square(ctx, *handle_at(ctx, i));
      // These squares join d, which repaint does not erase, so they are painted over here; d_full
      // then brings back the grid and objects beneath them.
      if (edit_window) edit_window->GFXDVC::fill_box(square.x1, square.y1, square.x2, square.y2, paper_colour);
      d.unite(square);
    }
    d_full = true;
    ctx.handles.clear();
  }

  // The old highlight is erased with a pixel to spare for its outline. The new one is stored
  // before repaint, which draws it from ctx; null leaves the highlight as it is.
  if (new_highlight) {
    IBOX old = ctx.highlight;
    old.inflate(pixel_units(ctx));
    e.unite(old);
    d.unite(*new_highlight);
    ctx.highlight = *new_highlight;
  }

  if (edit_window) repaint(ctx, *edit_window, e, d, d_full);
  // The overview erases all it draws: its view box is XOR and must not be drawn twice.
  if (overview_window) {
    // Uses only the objects' extents, as highlight and handles are drawn on the edit window alone.
    // Overlapping boxes are joined so that the view box is not drawn twice in the shared part.
    if (!a.is_empty() && !b.is_empty() && a.overlaps(b)) {
      a.unite(b);
      b = IBOX_EMPTY;
    }
    for (const IBOX& box : {a, b})
      if (!box.is_empty()) repaint(ctx, *overview_window, box, IBOX_EMPTY, true);
  }
}

void update_wires_and_redraw(EDITCTX& ctx, const IBOX* box, const IPOINT* offset)
{
  // The cursor call is a toggle, so it must be made in pairs around the rerouting.
  toggle_wait_cursor();
  if (ctx.wires) ctx.wires->reroute_wires(box, offset);
  toggle_wait_cursor();
  // The box that limited the rerouting also becomes the new highlight.
  redraw_changes(ctx, box);
}

void redraw_all(EDITCTX& ctx)
{
  if (edit_window) edit_window->background_colour = paper_colour;
  if (overview_window) overview_window->background_colour = paper_colour;
  // The resulting boxes are not needed, as the windows are painted whole.
  IBOX a, b;
  if (ctx.objects) ctx.objects->update_extents(a, b);
  if (ctx.wires) ctx.wires->update_extents(a, b);
  const int32_t k = cmd_number(ctx.command);
  // Done before painting, so that the dropped tags, highlight and handles no longer show.
  if (k == CMD_REDRAW || k == CMD_UNDO) {
    untag_design(ctx);
    ctx.highlight = IBOX_EMPTY;
    ctx.handles.clear();
  }
  if (edit_window) redraw_window(ctx, *edit_window);
  // The grid appears only on the edit window, so a grid command leaves the overview alone.
  if (overview_window && k != CMD_GRID) redraw_window(ctx, *overview_window);
  if (ctx.panel) ctx.panel->refresh(nullptr);
}
