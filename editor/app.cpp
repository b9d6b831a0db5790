/*
 * Builds, arranges and tears down the frame and its child windows. Start-up makes the frame first,
 * because its client box feeds compute_layout, whose rectangles then place the drawing windows,
 * trackers and tool bar. A resize goes through the same layout, moves the windows and tries to
 * bring back the area that was visible. The shared state is app, edit_ctx and the view's global
 * windows and trackers. Settings code reaches these through APP_VIEW, which is registered at
 * start-up and withdrawn at shutdown before the windows go.
 */
#include "editor/app.h"
#include "editor/view.h"

#include <algorithm>

#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "design/libcache.h"
#include "design/libfile.h"
#include "design/libset.h"
#include "editor/app_services.h"
#include "editor/app_standins.h"
#include "editor/dsnconfig_hook.h"
#include "editor/editor_view.h"
#include "editor/mainloop.h"
#include "editor/preferences.h"
#include "graphics/sgdvc.h"
#include "graphics/printcmds.h"
#include "graphics/tracker.h"
#include "platform/user/user.h"
#include "winframe/applnwin.h"
#include "winframe/appldata.h"
#include "winframe/cursors.h"
#include "winframe/listpanel.h"

APP app;
int32_t macro_debug_flags = -1;
EDITCTX edit_ctx;

namespace {

// At least one pixel each way.
IBOX kept(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // Box corners are inclusive, so x2 equal to x1 is still one pixel: kept(4, 4, -30, 76) gives 4
  // to 4 across.
  return IBOX::raw(x1, y1, std::max(x2, x1), std::max(y2, y1));
}

void move_to(HWND window, const IBOX& box)
{
  // Inclusive corners again, hence the + 1: 4 to 103 is 100 pixels.
  if (window) MoveWindow(window, box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1, TRUE);
}

// The window's box in the frame's client coordinates, drawn in by one pixel on each side.
// GetWindowRect's right and bottom are exclusive, so they lose 2: a window from 4 to 104 gives 5
// to 102.
IBOX deflated_client(SGDVC* window)
{
  RECT r{};
  GetWindowRect(window->hwnd, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(app.frame_hwnd, &a);
  ScreenToClient(app.frame_hwnd, &b);
  return kept(a.x + 1, a.y + 1, b.x - 2, b.y - 2);
}

void set_up_device(SGDVC* window)
{
  window->readable_text = 1;
  window->set_scale(WORLD_UNITS_PER_INCH, WORLD_UNITS_PER_INCH, WORLD_UNITS_PER_INCH, 0, 0);
}

// What the editor's settings code asks of the windows, answered by the frame
// and the views.
class APP_VIEW : public EDITOR_VIEW {
 public:
  void redraw_all() override { editor_services.redraw_all(edit_ctx); }
  void pan_to(IPOINT centre, int32_t zoom, bool redraw) override
  {
    editor_services.pan_to(edit_ctx, centre, zoom, redraw);
  }
  void update_enabled_commands() override { editor_services.update_enabled_commands(edit_ctx); }
  void set_tooltip_delay(int milliseconds) override
  {
    if (app.frame) app.frame->set_tooltip_delay(static_cast<WORD>(milliseconds));
  }
  int32_t nearest_colour(int32_t colour) override
  {
    // Without a frame there is no DC to ask, so the base class answers.
    if (!app.frame_hwnd) return EDITOR_VIEW::nearest_colour(colour);
    HDC dc = GetDC(app.frame_hwnd);
    const COLORREF nearest = GetNearestColor(dc, static_cast<COLORREF>(colour));
    ReleaseDC(app.frame_hwnd, dc);
    // 0xFFFFFFFF is GetNearestColor's failure value; the colour asked for then stands.
    return nearest == 0xFFFFFFFF ? colour : static_cast<int32_t>(nearest);
  }
};

APP_VIEW app_view;

}  // namespace

// Only the client's size counts, not its origin. For 800 by 600 the edit window spans 4 to 670
// across and 4 to 576 down, and the right-hand column 676 to 796, with the overview, tool bar and
// panel stacked in it. The status strip starts at 581. The graph rectangles overlap the others,
// since graph mode shows its window in their place.
APP_LAYOUT compute_layout(const IBOX& client)
{
  const int32_t w = client.x2 - client.x1, h = client.y2 - client.y1;
  APP_LAYOUT l;
  l.edit_rect = kept(4, 4, w - 130, h - 24);
  l.overview_rect = kept(w - 124, 4, w - 4, 103);
  l.icp_rect = kept(w - 124, 107, w - 4, 227);
  l.panel_rect = kept(w - 124, 231, w - 4, h - 24);
  l.graph_rect = kept(4, 4, w - 5, h - 46);
  l.gcp_rect = kept(4, h - 39, w - 5, h - 22);
  l.status_box = RECT{w - 125, h - 19, std::max(w - 4, w - 124), std::max(h - 4, h - 18)};
  // A RECT's far edges are exclusive, so the least right edge is 5, one past the left edge at 4.
  l.prompt_area = RECT{4, h - 19, std::max(w - 129, 5), std::max(h - 4, h - 18)};
  l.pane_width = std::max(w - 233, 1);
  return l;
}

// Recomputes the rectangles and passes them to the view, the frame and the status bar. It moves no
// child window itself, so start-up can call it before the children exist.
void layout_windows(EDITCTX& ctx)
{
  (void)ctx;
  if (!app.frame) return;
  IBOX client;
  app.frame->client_box(client);
  app.layout = compute_layout(client);
  edit_rect = app.layout.edit_rect;
  overview_rect = app.layout.overview_rect;
  app.frame->status_box = app.layout.status_box;
  app.frame->prompt_area = app.layout.prompt_area;
  set_status_layout("MLC", app.layout.pane_width, 100);
}

void place_selector_panel(LISTPANEL* panel)
{
  if (!panel || !panel->hwnd) return;
  move_to(panel->hwnd, app.layout.panel_rect);
  UpdateWindow(panel->hwnd);
}

void relayout_windows(EDITCTX& ctx)
{
  // A minimised frame has no useful client box; returning here keeps the last layout.
  if (!app.frame || IsIconic(app.frame_hwnd)) return;
  // Read before anything moves, since the visible area changes with the edit window's size.
  const IBOX shown = edit_window ? visible_world_box() : IBOX_EMPTY;
  layout_windows(ctx);
  // Hidden before the windows move and shown again at the very end; a return added in between
  // would leave it hidden.
  hide_cross_cursor();
  if (ctx.mode == GRAPH_MODE && app.graph_window) {
    move_to(app.graph_window->hwnd, app.layout.graph_rect);
    if (app.graph_tracker) {
      app.graph_tracker->area = deflated_client(app.graph_window);
      app.graph_tracker->set_orientation(0, 1, 0);
    }
    refresh_graph_mode(ctx);
    app.frame->update();
    InvalidateRect(app.graph_window->hwnd, nullptr, TRUE);
  } else if (edit_window && overview_window) {
    if (app.mode_toolbar) move_to(mode_toolbar_window(), app.layout.icp_rect);
    move_to(edit_window->hwnd, app.layout.edit_rect);
    move_to(overview_window->hwnd, app.layout.overview_rect);
    // Must follow the moves: deflated_client reads where the windows really are.
    if (edit_tracker) edit_tracker->area = deflated_client(edit_window);
    if (overview_tracker) overview_tracker->area = deflated_client(overview_window);
    if (app.mode_toolbar) UpdateWindow(mode_toolbar_window());
    place_selector_panel(ctx.panel);
    // Fits the whole sheet to the new window size, then returns to the earlier area only if it
    // lies inside what is now visible. Neither zoom redraws; the invalidation below does that
    // once.
    editor_services.zoom_to_box(ctx, ctx.sheet_box, false);
    const IBOX now = visible_world_box();
    if (!shown.is_empty() && !now.is_empty() && now.contains_box(shown)) editor_services.zoom_to_box(ctx, shown, false);
    app.frame->update();
    InvalidateRect(edit_window->hwnd, nullptr, TRUE);
    InvalidateRect(overview_window->hwnd, nullptr, TRUE);
  }
  show_cross_cursor();
}

void init_application(EDITCTX& ctx)
{
  // Installed before the frame is made, so the handler can already run while app.frame is null;
  // the layout functions return early in that case.
  frame_handler = talo_frame_handler;
  app.frame = make_frame("TALO for Windows", FRAME_THIRD_PANE, 2, prefs.tooltip_ms);
  app.frame_hwnd = app.frame->hwnd;
  app.font = CreateFontIndirect(&appln_data.font);
  load_null_cursor();
  app.frame->menu_binder = make_menu_binder(ctx);
  device_library_set().open(prefs.library_path, SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
  symbol_library_set().open(prefs.library_path, SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  // Designs carry the editor's configuration and keep their modules in its module folder.
  install_design_config_io();
  design_module_path = prefs.module_path;
  // The third pane is made as wide as "(th)" in the frame's font, plus 4 pixels. The DC gets its
  // old font back before it is released.
  HDC dc = GetDC(app.frame_hwnd);
  HGDIOBJ old = SelectObject(dc, app.font);
  SIZE units{};
  GetTextExtentPoint32(dc, "(th)", 4, &units);
  SelectObject(dc, old);
  ReleaseDC(app.frame_hwnd, dc);
  app.frame->third_width = static_cast<WORD>(units.cx + 4);
  install_prompt_table(*app.frame);
  // Needs the frame, and must come before the children, which are created at the rectangles it
  // stores.
  layout_windows(ctx);

  edit_window = SGDVC::create_window(app.frame_hwnd, EDITWIN_ID, app.layout.edit_rect, 1, WORLD_UNITS_PER_INCH);
  overview_window =
      SGDVC::create_window(app.frame_hwnd, OVERVIEW_ID, app.layout.overview_rect, 1, WORLD_UNITS_PER_INCH);
  set_up_device(edit_window);
  set_up_device(overview_window);
  overview_window->zoom_limit = 25400;
  install_view_hooks(*edit_window);
  install_view_hooks(*overview_window);

  edit_tracker = new TRACKER(app.layout.edit_rect);
  edit_tracker->device = edit_window;
  edit_tracker->set_callbacks(track_pointer, edge_pan, &ctx);
  overview_tracker = new TRACKER(app.layout.overview_rect);
  overview_tracker->device = overview_window;
  overview_tracker->set_callbacks(track_pointer, nullptr, &ctx);
  const IPOINT corner{ctx.sheet_box.x1, ctx.sheet_box.y1};
  // Snaps from the sheet's corner in steps of 254000, a tenth of an inch at WORLD_UNITS_PER_INCH.
  overview_tracker->set_snap(&corner, 254000, 254000, 1);
  app.panel_tracker = new TRACKER(app.layout.panel_rect);
  app.mode_toolbar = make_mode_toolbar(app.frame_hwnd, app.layout.icp_rect);

  // Registered once the windows exist and ahead of init_editor, so that settings applied there can
  // reach them.
  set_editor_view(&app_view);
  init_editor(ctx);
  create_object_selectors(ctx);
}

void shutdown_application(EDITCTX& ctx)
{
  (void)ctx;
  free_printer_setup();
  // Withdrawn first, so that settings code can't call into windows that are being deleted.
  set_editor_view(nullptr);
  destroy_object_selectors();
  device_library_set().close();
  symbol_library_set().close();
  // The trackers point at the windows as their devices, so they go before them.
  delete edit_tracker;
  delete overview_tracker;
  delete app.panel_tracker;
  edit_tracker = overview_tracker = nullptr;
  app.panel_tracker = nullptr;
  delete edit_window;
  delete overview_window;
  // Cleared at once: the frame outlives these windows, and its handler tests the pointers before
  // using them.
  edit_window = overview_window = nullptr;
  delete_mode_toolbar(app.mode_toolbar);
  app.mode_toolbar = nullptr;
  delete_menu_binder(app.frame ? app.frame->menu_binder : nullptr);
  // The frame must not keep a pointer to the deleted binder while it is destroyed itself.
  if (app.frame) app.frame->menu_binder = nullptr;
  delete app.frame;
  app.frame = nullptr;
  app.frame_hwnd = nullptr;
  // Cleared after the frame is gone, so messages sent during its destruction can still reach the
  // handler.
  frame_handler = nullptr;
  if (app.font) DeleteObject(app.font);
  app.font = nullptr;
}
