// What the edit window and the overview show: world coordinates (2,540,000
// units per inch) mapped to the edit window at `zoom` pixels per inch and to
// the overview fitted to the sheet, the snap grid and false origin, full and
// incremental redraws, and the zoom, redraw and cross commands.
#pragma once

#include <cstdint>

#include "editor/editctx.h"
#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "platform/base/types.h"

class SGDVC;
class TRACKER;

// The two views and their pointer trackers, made by the application's
// start-up (null until then: every operation here then does nothing), and
// the layout rectangles they sit in (frame client coordinates, inclusive).
extern SGDVC* edit_window;
extern SGDVC* overview_window;
extern TRACKER* edit_tracker;
extern TRACKER* overview_tracker;
extern IBOX edit_rect;
extern IBOX overview_rect;

inline constexpr int32_t UNITS_PER_INCH = 2540000;
inline constexpr int32_t ZOOM_LIMIT = 1000;        // pixels per inch
inline constexpr int32_t VIEW_LIMIT = 1000000000;  // the view stays inside +-this
inline constexpr int32_t SHEET_MARGIN = 254000;    // around the sheet at Zoom All
inline constexpr int32_t HIGHLIGHT_COLOUR = 0xC0C000;
inline constexpr int32_t AREA_COLOUR = 0x808080;

// The snap steps of snap_index 0-3 (10, 50, 100 and 500 thou).
int32_t snap_step_of(int32_t snap_index);

void pan_to(EDITCTX& ctx, int32_t x, int32_t y, int32_t zoom, bool redraw);
// An empty box stands for the whole sheet (Zoom All).
void zoom_to_box(EDITCTX& ctx, IBOX box, bool redraw);
void fit_overview(EDITCTX& ctx);
void set_snap_origin(EDITCTX& ctx, int32_t x, int32_t y, bool redraw);
void sheet_changed(EDITCTX& ctx);
// The world box the edit window shows.
IBOX visible_world_box();
// Edit-window world points to screen pixels and back.
POINT world_to_screen(IPOINT world);
IPOINT screen_to_world(POINT screen);

// Clears the window and draws all it shows.
void redraw_window(EDITCTX& ctx, SGDVC& window);
// The edit window draws pass 0, any other window pass 3.
void draw_area(EDITCTX& ctx, IBOX box, bool full, SGDVC& window);
// Repaints what changed since the last redraw: the changed objects' old and
// new extents, the pending boxes, the drag handles, and the highlight when a
// new one is given.
void redraw_changes(EDITCTX& ctx, const IBOX* new_highlight);
// Re-routes the wires a change affects (null box: all of them), then
// redraw_changes with the box as the new highlight.
void update_wires_and_redraw(EDITCTX& ctx, const IBOX* box, const IPOINT* offset);
void untag_design(EDITCTX& ctx);
// The value of a title-block field for a 2D text beginning with '@'.
const char* title_field_text(const char* text);

// Set by a design load that restored the editor-state block: the next
// sheet_changed keeps the restored sheet box and view, once.
extern bool restored_view_pending;

// Puts the view's operations into the shell's services, and the title-block
// fields into the 2D texts that begin with '@'.
void install_view_services();

// Commands.
void redraw_all(EDITCTX& ctx);
void zoom_command(EDITCTX& ctx);
void apply_snap(EDITCTX& ctx);
void cycle_xcursor(EDITCTX& ctx);
