/*
 * Runs the editor's main loop. run_editor repeats run_pass under an error trap; each pass brings
 * windows, title and menus up to date, waits until the pointer, the selector panel or a command
 * gives it work, dispatches that, and then does the sheet changes, lock check and autosave that
 * follow. Nearly all state passes through EDITCTX, to which init_editor gives its starting values.
 * Drawing and waiting can run the tracker callbacks in the middle of a pass, and in_dispatch tells
 * them whether keys are theirs to handle. The mode functions at the end keep the toolbar, the
 * panel and the preview in step.
 */
#include "editor/mainloop.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "design/designdoc.h"
#include "design/dsnsvc.h"
#include "design/lockfile.h"
#include "design/objlist.h"
#include "design/schobj.h"
#include "editor/app.h"
#include "editor/view.h"
#include "editor/app_services.h"
#include "editor/app_standins.h"
#include "editor/cmdtable.h"
#include "editor/editctx.h"
#include "editor/preferences.h"
#include "editor/undo.h"
#include "foundation/errtrap.h"
#include "foundation/snapquery.h"
#include "graphics/drags.h"
#include "graphics/sgdvc.h"
#include "graphics/tracker.h"
#include "winframe/listpanel.h"
#include "platform/display/backend.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"
#include "winframe/cursors.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"

namespace {

// The low byte is the virtual key, 0x5A for Z, and 0x2000 marks Ctrl. Comparing the whole word
// means a key with other modifiers doesn't match.
constexpr WORD KEY_ENTER_SHEET = 0x205A;    // Ctrl+Z
constexpr WORD KEY_EDIT_OBJECT = 0x2045;    // Ctrl+E
constexpr WORD KEY_REALTIME_SNAP = 0x2053;  // Ctrl+S

bool shift_held() { return (shift_state & SHIFT_DOWN) != 0; }

void set_tracker_positions(EDITCTX& ctx, const TRACKER& tracker)
{
  ctx.pointer = tracker.position;
  ctx.pointer_snapped = tracker.snapped;
}

// The pass's view tracking while it waits; true when the pointer is over a
// view with a button down or a key waiting.
bool track_views(EDITCTX& ctx)
{
  TRACKER* edit = edit_tracker;
  TRACKER* overview = overview_tracker;
  const bool graph = ctx.mode == GRAPH_MODE;
  // The edit window and the overview count only outside graph mode and the graph only inside it.
  // Outside the sheet box the pointer is over neither view, so clicks there don't end the wait.
  ctx.over_edit = !graph && edit && edit->in_area && ctx.sheet_box.contains(edit->position);
  ctx.over_overview =
      !graph && overview && overview->in_area && !ctx.preview_shown && ctx.sheet_box.contains(overview->position);
  ctx.over_graph = graph && app.graph_tracker && app.graph_tracker->in_area;
  if (ctx.over_edit) {
    if (shift_held()) {
      IBOX box;
      // With Shift held, a left drag marks a box to zoom to. A drag that gives no box falls
      // through to the edge poll, as does Shift without the button.
      if (edit->left && drag_box(box, *edit_window, *edit, 0) == 1) {
        hide_cross_cursor();
        editor_services.zoom_to_box(ctx, box, true);
        show_cross_cursor();
      } else if (edit->poll(2, false)) {
        hide_cross_cursor();
        edit->call_edge_callback();
        show_cross_cursor();
      }
    }
    set_tracker_positions(ctx, *edit);
  }
  if (ctx.over_overview) {
    if (overview->left) {
      IBOX box;
      if (shift_held()) {
        if (drag_box(box, *overview_window, *overview, 0) == 1) editor_services.zoom_to_box(ctx, box, true);
      } else if (overview->snapped != ctx.pan_centre) {
        // Pans only when the snapped point differs from the centre, so a button held still doesn't
        // pan again with each message.
        editor_services.pan_to(ctx, overview->snapped, ctx.zoom, true);
      }
    }
    set_tracker_positions(ctx, *overview);
  }
  if (ctx.over_graph) set_tracker_positions(ctx, *app.graph_tracker);
  const TRACKER* over = ctx.over_edit       ? edit
                        : ctx.over_overview ? overview
                        : ctx.over_graph    ? app.graph_tracker
                                            : nullptr;
  return over && (over->left || over->right || over->key);
}

enum class PANEL_INPUT { none, acted, chose };

// The shown selector panel, outside graph mode: its buttons acted (the pass
// then has command -1), or a pick in its list switches to the panel's mode.
PANEL_INPUT track_panel(EDITCTX& ctx)
{
  LISTPANEL* panel = ctx.panel;
  TRACKER* tracker = app.panel_tracker;
  if (ctx.mode == GRAPH_MODE || !panel || !tracker) return PANEL_INPUT::none;
  // Noted before apply_buttons runs, so that a new pick in the list shows as a difference
  // afterwards.
  const void* selected = panel->selected_item();
  // Cleared so that an Enter found below can only have come from this call and not from an earlier
  // key.
  tracker->key = 0;
  if (panel->apply_buttons(tracker)) {
    ctx.modified = 1;
    if (ctx.mode_selection) {
      hide_cross_cursor();
      ctx.mode_selection(ctx);
      show_cross_cursor();
    }
    panel->refresh(nullptr);
    wait_buttons_released();
    // Any command other than zero ends the wait in run_pass; -1 does so without being a sheet
    // choice there, since its low twelve bits are 4095.
    ctx.command = -1;
    return PANEL_INPUT::acted;
  }
  // apply_buttons leaves Enter in the key when the panel saw a click or a pick.
  if (tracker->key != VK_RETURN && panel->selected_item() == selected) return PANEL_INPUT::none;
  // What was hit belongs to the old mode's work, so it is dropped before the mode can change.
  ctx.hit_object = nullptr;
  ctx.handle_object = nullptr;
  select_mode_button(ctx.mode);
  const int mode = selector_panel_mode(panel);
  // A negative number means that the pick names no mode, and the current one stays.
  if (mode >= 0) select_mode(ctx, mode);
  if (ctx.mode_preview) ctx.mode_preview(ctx);
  wait_buttons_released();
  return PANEL_INPUT::chose;
}

void take_pass_command(EDITCTX& ctx)
{
  // A queued command goes first; the toolbar is asked only when there is none, and not in graph
  // mode. Zero overwrites the last pass's command too, so that one isn't dispatched twice.
  int c = editor_services.take_command();
  if (!c && ctx.mode != GRAPH_MODE) c = take_toolbar_command();
  ctx.command = c;
}

// True when the key went into the recording as a KEYCMD.
bool record_key_commands(EDITCTX& ctx)
{
  // Only keys pressed over the edit window are recorded this way, because the record carries the
  // pointer's world position along with the key.
  if (macro_state != MACRO_RECORDING || !ctx.over_edit || !edit_tracker) return false;
  const WORD key = static_cast<WORD>(edit_tracker->key);
  const char* comment = key == KEY_ENTER_SHEET ? "Enter Sheet" : key == KEY_EDIT_OBJECT ? "Edit Object" : nullptr;
  if (!comment) return false;
  macro_record(edit_window, MACRO_KEYCMD, comment, "%%%B", int(key), int(edit_tracker->position.x),
               int(edit_tracker->position.y), 0);
  return true;
}

constexpr int DESIGN_MENU = 4;  // positions on the menu bar
constexpr int GRAPH_MENU = 5;
constexpr int SHEET_LIST_AT = 9;
constexpr int GRAPH_LIST_AT = 5;
constexpr int LIST_END = 30;
constexpr int SHEETS_LISTED = 10;
constexpr int GRAPHS_LISTED = 16;

HMENU frame_popup(int position)
{
  // Null without a frame or a menu bar, and callers then leave the menu alone.
  HMENU bar = app.frame_hwnd ? GetMenu(app.frame_hwnd) : nullptr;
  return bar ? GetSubMenu(bar, position) : nullptr;
}

void remove_items(HMENU menu, int from)
{
  // Goes from the end backwards so that a removal doesn't shift the items still to go. With 14
  // items and from at 9, positions 13 down to 9 are removed. An item beyond LIST_END stays.
  for (int pos = std::min(LIST_END, GetMenuItemCount(menu) - 1); pos >= from; --pos)
    RemoveMenu(menu, pos, MF_BYPOSITION);
}

// The sheets of the DESIGN menu: at most ten lines of the sheet tree, the
// current one checked and also in the frame's info pane.
void rebuild_sheet_list()
{
  std::vector<std::string> lines;
  std::vector<SHEETINST*> sheets;
  int current = -1;
  design().list_sheet_tree(false, lines, sheets, current);
  // The current index is still -1 when the tree holds no current sheet, and the info pane then
  // keeps its text.
  if (app.frame && current >= 0 && current < static_cast<int>(lines.size()))
    app.frame->set_info_text(ALIGN_LEFT, RGB(0, 0, 0), "%s", lines[current].c_str());
  HMENU menu = frame_popup(DESIGN_MENU);
  if (!menu) return;
  remove_items(menu, SHEET_LIST_AT);
  const int n = std::min(static_cast<int>(lines.size()), SHEETS_LISTED);
  // The line's index goes into the upper bits of the command, from which run_pass reads it back
  // when the item is chosen.
  for (int i = 0; i < n; i++)
    InsertMenu(menu, SHEET_LIST_AT + i, MF_BYPOSITION | MF_STRING | (i == current ? MF_CHECKED : 0),
               CMD_SHEET_LIST + (i << CMD_INDEX_SHIFT), lines[i].c_str());
}

// The graphs of the GRAPH menu: the current sheet's objects with a graph
// title, at most sixteen, the current graph checked.
void rebuild_graph_list(EDITCTX& ctx)
{
  std::vector<std::pair<SCHOBJ*, std::string>> graphs;
  if (ctx.objects)
    for (SCHOBJ* o = ctx.objects->first(); o; o = OBJLIST::next(o))
      if (const char* title = o->get_property("GRAPHTITLE")) graphs.emplace_back(o, title);
  bool current_listed = false;
  for (const auto& g : graphs) current_listed = current_listed || static_cast<void*>(g.first) == ctx.current_graph;
  // The current graph is known by its object's address alone. An object deleted or on another
  // sheet is not found in the list, so its old pointer is replaced by the first graph, or null,
  // without being followed. This happens even when there is no menu.
  if (!current_listed) ctx.current_graph = graphs.empty() ? nullptr : reinterpret_cast<GRAPH*>(graphs.front().first);
  HMENU menu = frame_popup(GRAPH_MENU);
  if (!menu) return;
  remove_items(menu, GRAPH_LIST_AT);
  if (graphs.empty()) return;
  // The divider takes the first list position and the graphs follow it. remove_items starts at
  // that same position, so the divider goes with them on the next rebuild.
  InsertMenu(menu, GRAPH_LIST_AT, MF_BYPOSITION | MF_SEPARATOR, 0, "DIVIDER");
  const int n = std::min(static_cast<int>(graphs.size()), GRAPHS_LISTED);
  for (int i = 0; i < n; i++) {
    const bool current = static_cast<void*>(graphs[i].first) == ctx.current_graph;
    InsertMenu(menu, GRAPH_LIST_AT + 1 + i, MF_BYPOSITION | MF_STRING | (current ? MF_CHECKED : 0),
               CMD_GRAPH_LIST + (i << CMD_INDEX_SHIFT), graphs[i].second.c_str());
  }
}

// Another program holds the design's netlist file. A missing file is no
// lock and is not made; the lock this program holds itself is none either.
void poll_lock(EDITCTX& ctx)
{
  LOCKFILE& lock = design_lock();
  // The lock is tried only when the design has a lock path and this program doesn't hold it
  // already; a failed try means locked.
  const int16_t locked = !lock.path().empty() && !lock.is_open() && !lock.acquire(0) ? 1 : 0;
  // This runs at the end of each pass, so the commands are updated only when the answer changes.
  if (locked == ctx.locked) return;
  ctx.locked = locked;
  editor_services.update_enabled_commands(ctx);
}

// Runs in each pass that begins with relayout set: the first one, and later ones after a reset.
void first_pass_steps(EDITCTX& ctx, std::string& design_name)
{
  relayout_windows(ctx);
  for (SGDVC* w : {edit_window, overview_window}) {
    if (!w) continue;
    ShowWindow(w->hwnd, SW_SHOW);
    // Drops the paint that showing the window asked for, since run_pass draws the whole sheet
    // right after these steps.
    ValidateRect(w->hwnd, nullptr);
  }
  if (HWND bar = mode_toolbar_window()) ShowWindow(bar, SW_SHOW);
  if (ctx.mode == GRAPH_MODE)
    leave_graph_mode(ctx);
  else
    activate_mode(ctx);
  if (!design_name.empty()) {
    // The caller's name is emptied before the load. If loading raises an error, run_editor starts
    // another pass with the same string, and a name still there would load the failing design
    // again.
    const std::string name = design_name;
    design_name.clear();
    editor_services.load_design(ctx, name.c_str());
  }
}

void run_pass(EDITCTX& ctx, std::string& design_name)
{
  const bool relaid = ctx.relayout != 0;
  if (relaid) first_pass_steps(ctx, design_name);
  // Read after the first steps, because loading a design there changes the current sheet.
  SHEETDATA* sheet = design().current_data();
  OBJLIST* objects = sheet ? &sheet->objects : nullptr;
  OBJLIST* wires = sheet ? &sheet->wires : nullptr;
  // A sheet change is noticed by comparing list addresses, so code that switches sheets has only
  // to make them differ. sheet_changed takes the place of the redraw.
  if (ctx.objects != objects || ctx.wires != wires)
    editor_services.sheet_changed(ctx);
  else if (relaid)
    editor_services.redraw_all(ctx);
  // Cleared only after the drawing, so an error raised before this point leaves the layout to be
  // done again by the next pass.
  ctx.relayout = 0;

  editor_services.set_title(design().file_name.c_str(), 4 | (ctx.locked ? 1 : 0));
  // A prompt of kind 'I' or 'E' stays up across passes; other kinds are cleared here.
  if (app.frame && app.frame->prompt_kind && app.frame->prompt_kind != 'I' && app.frame->prompt_kind != 'E')
    app.frame->show_prompt(0, nullptr, ALIGN_LEFT, 0, FACE_BACKGROUND, 0);
  // Takes the focus only while the frame is the active window, so an open dialog or another window
  // keeps it.
  if (app.frame_hwnd && GetActiveWindow() == app.frame_hwnd) {
    SGDVC* focus = ctx.mode == GRAPH_MODE ? app.graph_window : edit_window;
    if (focus) SetFocus(focus->hwnd);
  }
  if (app.frame) app.frame->update();
  rebuild_sheet_list();
  rebuild_graph_list(ctx);

  // Taken after the layout and any first load, so the comparison at the end of the pass sees only
  // changes made from here on.
  const int16_t was_modified = ctx.modified;
  if (error_count) app.had_error = true;
  error_count = 0;
  show_cross_cursor();

  // Each message waited for sets the pass's command, so the start-up value
  // 240 lasts only until the first one.
  // Drawing polls the queue, so the end may have come already.
  bool pointer_input = false;
  while (!ctx.end && !app.aborted) {
    report_ready();
    // A choice that arrived while drawing polled the queue.
    if (const int early = editor_services.take_command()) {
      ctx.command = early;
      break;
    }
    wait_message();
    pointer_input = track_views(ctx);
    const PANEL_INPUT panel = track_panel(ctx);
    // A pick in the panel is complete once the mode is switched, so the pass goes on waiting
    // instead of dispatching.
    if (panel == PANEL_INPUT::chose) continue;
    if (panel == PANEL_INPUT::none) take_pass_command(ctx);
    if (ctx.command || pointer_input) break;
  }

  hide_cross_cursor();
  PLACEDOBJ* hit_before = ctx.hit_object;
  // The preview in the overview survives only commands 260 and 257, and those only while no object
  // is hit.
  if (ctx.preview_shown && ((ctx.command != 260 && ctx.command != 257) || ctx.hit_object)) {
    if (overview_window) InvalidateRect(overview_window->hwnd, nullptr, TRUE);
    ctx.preview_shown = 0;
  }
  // From here until the end of the pass track_pointer acts on keys itself, for instance to zoom
  // during a drag.
  ctx.in_dispatch = 1;
  // Done before the pointer handler and the dispatch, while the tracker still holds the key.
  const bool key_recorded = record_key_commands(ctx);
  TRACKER* pointer_tracker = ctx.over_edit ? edit_tracker : ctx.over_graph ? app.graph_tracker : nullptr;
  if (pointer_tracker && ctx.mode_pointer && (pointer_tracker->left || pointer_tracker->right || pointer_tracker->key))
    ctx.mode_pointer(ctx);
  if (ctx.command) editor_services.dispatch(ctx, key_recorded);
  // The hit object was dropped during the dispatch, so the toolbar goes back to showing the mode
  // itself.
  if (hit_before && !ctx.hit_object) select_mode_button(ctx.mode);
  wait_buttons_released();

  // The low twelve bits are the command and the rest its index: 8336 is 2 * 4096 + 144, the third
  // line of the sheet list.
  const int32_t low = ctx.command & 0xFFF, index = ctx.command >> 12;
  if (low == 144) {
    std::vector<std::string> lines;
    std::vector<SHEETINST*> sheets;
    int current = 0;
    design().list_sheet_tree(false, lines, sheets, current);
    // The tree is listed afresh, so the index is checked against its present size. Choosing the
    // current sheet does nothing.
    if (index != current && index >= 0 && index < static_cast<int>(sheets.size())) {
      // The other sheet's objects are not what an undo would bring back.
      take_undo_snapshot(ctx, UNDO_NOTHING);
      design().select_sheet(sheets[index]);
      // Makes the next pass find a difference and call sheet_changed.
      ctx.objects = nullptr;
    }
  }
  if (ctx.enter_object) {
    design().enter_child_sheet(static_cast<PLACEDOBJ*>(ctx.enter_object));
    // Cleared so that the child sheet is entered once and not again in each following pass.
    ctx.enter_object = nullptr;
    wait_buttons_released();
  }
  if (ctx.modified != was_modified) editor_services.update_enabled_commands(ctx);
  poll_lock(ctx);
  autosave_tick(ctx);
  ctx.in_dispatch = 0;
}

}  // namespace

void init_editor(EDITCTX& ctx)
{
  ctx.mode = 0;
  ctx.sheet_box = IBOX_EMPTY;
  ctx.pan_centre = {0, 0};
  std::memset(ctx.reserved, 0, sizeof ctx.reserved);
  ctx.zoom_setting = 0;
  ctx.zoom = 0;
  ctx.grid_shown = prefs.grid_dots;
  // The context keeps the preference times 16, so a cross of 1 becomes 16, while the tracker below
  // gets the plain value. Zero means no cross in both.
  ctx.xcursor = static_cast<int16_t>(prefs.cross * 16);
  ctx.snap_index = prefs.snap_index;
  ctx.realtime_snap = prefs.realtime_snap;
  ctx.auto_router = prefs.auto_router;
  ctx.mode_commands = nullptr;
  ctx.panel = nullptr;
  ctx.in_dispatch = ctx.relayout = ctx.modified = ctx.locked = ctx.preview_shown = ctx.end = 0;
  ctx.area = IBOX_EMPTY;
  ctx.objects = ctx.wires = nullptr;
  ctx.hit_object = ctx.handle_object = nullptr;
  ctx.enter_object = nullptr;
  ctx.current_graph = nullptr;
  ctx.highlight = ctx.erase_pending = ctx.repaint_pending = IBOX_EMPTY;
  ctx.command = CMD_START;
  ctx.macro_to_play[0] = 0;
  set_snap_origin(ctx, 0, 0, false);
  if (edit_tracker) edit_tracker->set_crosshair(static_cast<int16_t>(prefs.cross));
  // Comes last because the new design is set up in the context filled in above.
  editor_services.new_design(ctx);
}

// Returns true when the loop should run on. Playback, waiting messages and queued commands are
// dropped before the alert, so that input meant for the failed step can't answer the question or
// run afterwards.
bool handle_loop_error(EDITCTX& ctx, int32_t code, const char* message)
{
  editor_services.macro_stop();
  drain_messages();
  drop_pending_commands();
  app.had_error = true;
  if (code == ERR_MACRO) {
    alert_custom(3, "+OK", "Macro playback error:\n%s\n\nPlayback has been aborted.", message);
    // Without a screen the macro was the only input there could be.
    if (app.headless) {
      ctx.end = 1;
      return false;
    }
    return true;
  }
  // OK answers 0 and goes on, Abort answers 1 and ends the run as aborted; any other answer ends
  // it without the abort mark.
  const int answer = alert_custom(3, "+OK\\Abort", "%s", message);
  if (answer == 0) {
    wait_buttons_released();
    return true;
  }
  if (answer == 1)
    end_run_as_abort(ctx);
  else
    ctx.end = 1;
  return false;
}

// The flags are set before the quit message is posted, so a loop woken by it already finds the run
// over.
void end_run_as_abort(EDITCTX& ctx)
{
  ctx.end = 1;
  app.aborted = true;
  autosave_close(true);
  // Ends the modal loops open now (each passes the quit on) and wakes the
  // editor's own wait.
  PostQuitMessage(1);
}

void run_editor(EDITCTX& ctx, const char* design_name)
{
  // Kept outside the trapped loop so that first_pass_steps can empty it for good, whatever error
  // follows.
  std::string name = design_name ? design_name : "";
  ctx.relayout = 1;
  ctx.end = 0;
  for (;;) {
    TRAPFRAME frame;
    // The code is zero when the inner loop ended by itself and the error's code when one was
    // trapped. A new frame is set up for each restart.
    const int32_t code = frame.run([&] {
      while (!ctx.end && !app.aborted && (ctx.command & 0xFFF) != CMD_QUIT_LOOP) run_pass(ctx, name);
    });
    if (!code) break;
    // The error skipped the end of run_pass, which clears this flag; left set, track_pointer would
    // take keys during the next wait.
    ctx.in_dispatch = 0;
    if (!handle_loop_error(ctx, code, ERRTRAP::message())) break;
  }
}

void report_ready()
{
  static bool reported = false;
  if (reported) return;
  // Set before anything else, so later passes return at once even when there was no descriptor to
  // write to.
  reported = true;
  const char* fd_text = std::getenv("TALO_READY_FD");
  if (!fd_text || !*fd_text) return;
  char* end = nullptr;
  const long fd = std::strtol(fd_text, &end, 10);
  // Removed so that programs started from here don't inherit it.
  unsetenv("TALO_READY_FD");
  // The whole text must be a number in range: "7" passes, while "7x" leaves end on the x and is
  // refused.
  if (*end || fd < 0 || fd > 65535) return;
  // The first pass's paints are done and on the screen before it says so.
  MSG paint;
  while (PeekMessage(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&paint);
  present_windows();
  if (display_started()) display().flush();
  const char text[] = "ready\n";
  if (::write(static_cast<int>(fd), text, sizeof text - 1) < 0) return;
  ::close(static_cast<int>(fd));
}

// ---- the trackers' callbacks

void track_pointer(TRACKREPORT& report, TRACKER& tracker)
{
  EDITCTX& ctx = tracker.callback_context ? *static_cast<EDITCTX*>(tracker.callback_context) : edit_ctx;
  (void)report;
  // A start value far outside a design makes the first report count as a move. The two views keep
  // separate positions, so going from one to the other isn't taken for a move within either.
  static IPOINT last_edit{INT32_MIN, INT32_MIN};
  static IPOINT last_overview{INT32_MIN, INT32_MIN};
  const bool is_edit = &tracker == edit_tracker;
  IPOINT& last = is_edit ? last_edit : last_overview;
  const bool moved = tracker.position != last;
  last = tracker.position;
  ctx.snap_flags = 0;
  if (is_edit && moved) {
    const char* handle_cursor = nullptr;
    if (ctx.realtime_snap) {
      SNAPQUERY query{tracker.position, tracker.snapped};
      uint16_t flags = 0;
      // Half a snap step: with a step of 254000 units, a tenth of an inch, the distance passed on
      // is 127000. Objects and wires share one query, so its best point is drawn from both lists.
      const int32_t distance = ctx.snap_step / 2;
      for (OBJLIST* list : {ctx.objects, ctx.wires}) {
        if (!list) continue;
        for (SCHOBJ* o = list->first(); o; o = OBJLIST::next(o)) o->snap_to_connection(query, flags, distance);
      }
      if (flags) {
        tracker.snapped = query.best;
        ctx.snap_flags = static_cast<int16_t>(flags & 3);
      }
    }
    if (!ctx.xcursor) tracker.set_cursor(handle_cursor ? handle_cursor : (ctx.snap_flags & 3) ? "ARROWS" : "ARROWN", 0);
  }
  if (moved && app.frame) {
    const bool shows =
        ctx.sheet_box.contains(tracker.snapped) && (is_edit || (&tracker == overview_tracker && !ctx.preview_shown));
    if (shows) {
      char x[32], y[32];
      // Shown in thousandths of an inch from the origin, cut toward zero: 255778 units are 100.7
      // and show as +100, where the format alone would round to +101. Subtracting as doubles keeps
      // far-apart coordinates from overflowing.
      std::snprintf(x, sizeof x, "%+9.0f", std::trunc((double(tracker.snapped.x) - ctx.origin.x) / 2540.0));
      std::snprintf(y, sizeof y, "%+9.0f", std::trunc((double(tracker.snapped.y) - ctx.origin.y) / 2540.0));
      app.frame->set_status_texts(x, y, "th", 0, 0);
    } else {
      app.frame->set_status_texts("", "", "", 0, 0);
    }
  }
  // Outside a dispatch the key stays in the tracker, where track_views finds it and ends the wait.
  if (!is_edit || !ctx.in_dispatch || !tracker.key) return;
  const WORD key = static_cast<WORD>(tracker.key);
  // Only the low byte is compared, so the function keys work with Shift or Ctrl held as well.
  const WORD vk = key & 0xFF;
  if (vk >= VK_F1 && vk <= VK_F4) {
    hide_cross_cursor();
    ctx.snap_index = vk - VK_F1;
    editor_services.apply_snap(ctx);
    show_cross_cursor();
  } else if (vk >= VK_F5 && vk <= VK_F10) {
    static const int32_t zooms[6] = {200, 100, 50, 20, 10, 5};
    // F5 to F10 index the table in order, so F7 gives 50. The view is centred on the snapped
    // pointer.
    ctx.zoom_setting = ctx.zoom = zooms[vk - VK_F5];
    ctx.pan_centre = tracker.snapped;
    editor_services.pan_to(ctx, ctx.pan_centre, ctx.zoom, true);
  } else {
    set_tracker_positions(ctx, tracker);
    // With Shift masked out, X and Shift+X do the same, while Ctrl+X doesn't match.
    const WORD unshifted = key & static_cast<WORD>(~SHIFT_DOWN);
    if (unshifted == 'X') editor_services.cycle_xcursor(ctx);
    if (unshifted == KEY_REALTIME_SNAP) ctx.realtime_snap = !ctx.realtime_snap;
    drain_messages();
  }
  // The key is used up here, so the code that called for tracking doesn't act on it again.
  tracker.key = 0;
}

// Moves the view a quarter of its size toward each edge the pointer has passed. Returns 1 after a
// pan and 0 when nothing moved.
int edge_pan(TRACKREPORT& report)
{
  EDITCTX& ctx = edit_ctx;
  TRACKER* tracker = edit_tracker;
  if (!tracker || !edit_window || !ctx.sheet_box.contains(tracker->position)) return 0;
  const IBOX shown = visible_world_box();
  if (shown.is_empty()) return 0;
  // Widened to 64 bits first, since the difference of two 32-bit coordinates may not fit in 32
  // bits.
  const int64_t step_x = (int64_t(shown.x2) - shown.x1) / 4, step_y = (int64_t(shown.y2) - shown.y1) / 4;
  // Which way world y runs on the screen.
  IPOINT a, b;
  edit_window->world_to_screen(a, ctx.pan_centre.x, ctx.pan_centre.y);
  edit_window->world_to_screen(b, ctx.pan_centre.x, ctx.pan_centre.y + 1000);
  // Projects a second point 1000 units higher in world y; if it lands nearer the top of the
  // screen, up is positive.
  const int64_t up = b.y < a.y ? 1 : -1;
  int64_t x = ctx.pan_centre.x, y = ctx.pan_centre.y;
  int direction = 0;
  // At a corner both axes move, but direction keeps only the last match, so the recorded macro
  // shows the vertical one. The centre recorded with it holds the full move.
  if (report.beyond_low_x) x -= step_x, direction = 1;
  if (report.beyond_high_x) x += step_x, direction = 2;
  if (report.beyond_top) y += up * step_y, direction = 3;
  if (report.beyond_bottom) y -= up * step_y, direction = 4;
  // Half the 32-bit range leaves room for the edges of the view on either side of the centre.
  const IPOINT centre{static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2)),
                      static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN / 2, INT32_MAX / 2))};
  // No edge was passed, or the centre is already at its limit.
  if (centre == ctx.pan_centre) return 0;
  if (macro_state == MACRO_RECORDING)
    macro_record(nullptr, MACRO_PAN, "Shift pan operation.", "%%%", direction, int(centre.x), int(centre.y));
  editor_services.pan_to(ctx, centre, ctx.zoom, true);
  ctx.pan_centre = centre;
  edit_window->update();
  drain_messages();
  return 1;
}

// ---- modes

void select_mode(EDITCTX& ctx, int mode)
{
  if (mode == ctx.mode) return;
  // The button has to be selected first, because activate_mode takes the new mode from the toolbar
  // and not from an argument.
  select_mode_button(mode);
  activate_mode(ctx);
}

void activate_mode(EDITCTX& ctx)
{
  ctx.mode = mode_toolbar_mode();
  refresh_mode(ctx);
}

void refresh_mode(EDITCTX& ctx)
{
  // Remembered because mode_activate may put another panel into the context. An unchanged panel is
  // neither hidden nor placed again.
  LISTPANEL* shown = ctx.panel;
  if (ctx.mode_activate) ctx.mode_activate(ctx);
  if (ctx.panel != shown) {
    if (shown && shown->hwnd) ShowWindow(shown->hwnd, SW_HIDE);
    if (ctx.panel && ctx.panel->hwnd) {
      place_selector_panel(ctx.panel);
      ctx.panel->refresh(nullptr);
      ShowWindow(ctx.panel->hwnd, SW_SHOW);
    }
  }
  // After these commands the mode's preview takes over the overview, so the return skips the code
  // below that would clear it.
  if (ctx.mode_preview && (ctx.command == 17 || ctx.command == 257 || ctx.command == 260)) {
    ctx.mode_preview(ctx);
    editor_services.update_enabled_commands(ctx);
    return;
  }
  if (ctx.preview_shown) {
    // Pans to the centre and zoom already in force, which moves nothing but restores the ordinary
    // view after the preview.
    editor_services.pan_to(ctx, ctx.pan_centre, ctx.zoom, false);
    if (overview_window) InvalidateRect(overview_window->hwnd, nullptr, TRUE);
    ctx.preview_shown = 0;
  }
  editor_services.update_enabled_commands(ctx);
}
