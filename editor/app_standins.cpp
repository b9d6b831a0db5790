/*
 * Supplies what the shell calls but other modules don't provide: functions that do little or
 * nothing, the program's frame class, a plain mode tool bar, the drawing windows' hooks and the
 * default editor_services table. The table is filled during static initialisation and can be reset
 * later. A window paints through redraw_hook into paint_view, which usually goes on to the
 * draw_area slot. Its cursor goes through view_cursor, which also has the frame show a prompt for
 * the current mode. That mode is kept in app.mode_toolbar, and the functions reading it accept a
 * null tool bar.
 */
#include "editor/app_standins.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "editor/app.h"
#include "editor/view.h"
#include "editor/app_services.h"
#include "editor/cmdtable_menus.h"
#include "editor/cmdtable_prompts.h"
#include "editor/dispatch.h"
#include "editor/filecmds.h"
#include "editor/output_loop.h"
#include "editor/editctx.h"
#include "editor/talo_res.h"
#include "editor/view.h"
#include "design/designdoc.h"
#include "foundation/errtrap.h"
#include "graphics/sgdvc.h"
#include "graphics/tracker.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/macro_play.h"
#include "winframe/messages.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"

int autosave_init(EDITCTX& ctx, const char* program_dir, const char* application)
{
  (void)ctx, (void)program_dir, (void)application;
  return 0;
}

void autosave_close(bool keep) { (void)keep; }
void autosave_tick(EDITCTX& ctx) { (void)ctx; }
void dde_init() {}
void dde_exit() {}
void create_object_selectors(EDITCTX& ctx) { (void)ctx; }
void destroy_object_selectors() {}
// Never returns normally: each call throws ERR_MACRO, so a GRAPH event in play_frame_macro isn't
// marked done.
void enter_graph_mode(EDITCTX& ctx, const IBOX& box)
{
  (void)ctx, (void)box;
  ERRTRAP::throw_error(ERR_MACRO, "%s", GRAPH_MODE_MISSING);
}

void leave_graph_mode(EDITCTX& ctx) { ctx.mode = 0; }
void refresh_graph_mode(EDITCTX& ctx) { (void)ctx; }

namespace {

// The program's frame plays the macro events recorded on it.
class TALOFRAME : public APPLNWIN {
 public:
  using APPLNWIN::APPLNWIN;
  void macro_play(MACROCMD& event) override
  {
    // The program's own events are tried first; a false answer hands the event to the framework's
    // window.
    if (!play_frame_macro(edit_ctx, event)) APPLNWIN::macro_play(event);
  }
};

}  // namespace

// The caller owns the frame; shutdown_application deletes it.
APPLNWIN* make_frame(const char* title, int options, int status_format, WORD tooltip_delay)
{
  return new TALOFRAME(title, options, status_format, tooltip_delay);
}

// ---- the menu binder is the program's own (cmdtable_menus.cpp)

void install_prompt_table(APPLNWIN& frame) { frame.set_prompt_table(command_prompts, command_prompt_count); }

// ---- the mode tool bar

class MODE_TOOLBAR : public BASEWIN {
 public:
  MODE_TOOLBAR(HWND frame, const IBOX& box)
  {
    // The box is inclusive, hence the + 1 on both sizes. For a child window the menu argument
    // carries its id, here ICP_ID.
    hwnd = CreateWindowEx(0, class_name_nodc(), "", WS_CHILD | WS_VISIBLE, box.x1, box.y1, box.x2 - box.x1 + 1,
                          box.y2 - box.y1 + 1, frame, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(ICP_ID)),
                          appln_data.instance, nullptr);
    // Links the window to its object through the window's extra bytes. The cast to BASEWIN comes
    // first so that the stored address is that of the base part. Messages sent during creation
    // arrive before this link exists.
    if (hwnd) SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(this)));
  }
  ~MODE_TOOLBAR() override
  {
    if (hwnd) {
      // The link is cut before DestroyWindow, so that the messages it sends don't find an object
      // already in its destructor.
      SetWindowLongPtr(hwnd, 0, 0);
      DestroyWindow(hwnd);
    }
  }
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    switch (message) {
      case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(window, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        // Nonzero tells Windows that the background has been erased.
        return 1;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        if (dc) FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        // BeginPaint and EndPaint run even when nothing is drawn; without them the area stays
        // invalid and WM_PAINT keeps coming.
        EndPaint(window, &ps);
        return 0;
      }
      default:
        return DefWindowProc(window, message, wParam, lParam);
    }
  }
  // The selected mode is group * 8 + button: mode 13 is group 1, button 5.
  int group = 0;
  int button = 0;
  // A command waiting for take_toolbar_command; 0 means none.
  int pending = 0;
};

MODE_TOOLBAR* make_mode_toolbar(HWND frame, const IBOX& box) { return new MODE_TOOLBAR(frame, box); }
void delete_mode_toolbar(MODE_TOOLBAR* toolbar) { delete toolbar; }
HWND mode_toolbar_window() { return app.mode_toolbar ? app.mode_toolbar->hwnd : nullptr; }

void select_mode_button(int mode)
{
  // Modes 0 to 23 have buttons, three groups of eight. GRAPH_MODE is 24, so entering it leaves the
  // last selection in place.
  if (!app.mode_toolbar || mode < 0 || mode >= GRAPH_MODE) return;
  app.mode_toolbar->group = mode / 8;
  app.mode_toolbar->button = mode % 8;
}

// Without a tool bar this is 0, the same answer as for mode 0.
int mode_toolbar_mode() { return app.mode_toolbar ? app.mode_toolbar->group * 8 + app.mode_toolbar->button : 0; }

int selector_panel_mode(const LISTPANEL* panel)
{
  (void)panel;
  return -1;
}

int take_toolbar_command()
{
  if (!app.mode_toolbar) return 0;
  // Reading clears the command, so the loop gets it once.
  const int c = app.mode_toolbar->pending;
  app.mode_toolbar->pending = 0;
  return c;
}

int mode_toolbar_status() { return mode_toolbar_mode(); }

// ---- the drawing windows' hooks

namespace {

void paint_view(SGDVC& window, const IBOX& world)
{
  // The overview shows the mode's preview in place of the sheet, but only when a preview is both
  // switched on and supplied. The preview and the graph window aren't given the world box; only
  // draw_area is.
  if (&window == overview_window && edit_ctx.preview_shown && edit_ctx.mode_preview) {
    edit_ctx.mode_preview(edit_ctx);
    return;
  }
  if (&window == app.graph_window) {
    refresh_graph_mode(edit_ctx);
    return;
  }
  editor_services.draw_area(edit_ctx, window, world);
}

// Null for an unknown window, and also while a known window has no tracker yet.
TRACKER* tracker_of(const SGDVC& window)
{
  if (&window == edit_window) return edit_tracker;
  if (&window == overview_window) return overview_tracker;
  if (&window == app.graph_window) return app.graph_tracker;
  return nullptr;
}

void view_cursor(SGDVC& window)
{
  // The prompt of the window kind in the current mode group and button.
  if (app.frame_hwnd)
    SendMessage(app.frame_hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window.hwnd),
                MAKELPARAM(window.get_id(), mode_toolbar_status()));
  // A window with no tracker, or a tracker with no cursor, leaves the pointer's shape as it is.
  TRACKER* t = tracker_of(window);
  if (t && t->cursor) SetCursor(t->cursor);
}

}  // namespace

// The hooks receive the window as an argument, so one pair serves both the edit and the overview
// window.
void install_view_hooks(SGDVC& window)
{
  window.redraw_hook = paint_view;
  window.cursor_hook = view_cursor;
}

// ---- the services' stand-ins

namespace {

// The sheet and graph lists of the menus are no rows of the table, but stay
// enabled: the loop itself runs them.
void enable_commands_and_lists(EDITCTX& ctx)
{
  // Runs first, because the loop below has to enable again what this may have disabled.
  update_enabled_commands(ctx);
  HMENU bar = app.frame_hwnd ? GetMenu(app.frame_hwnd) : nullptr;
  for (int popup = 0; bar && popup < GetMenuItemCount(bar); popup++) {
    HMENU menu = GetSubMenu(bar, popup);
    for (int pos = 0; menu && pos < GetMenuItemCount(menu); pos++) {
      const UINT id = GetMenuItemID(menu, pos);
      // GetMenuItemID gives this value for an item that opens a submenu. Only the bar's direct
      // popups are searched, so deeper items are not reached.
      if (id == 0xFFFFFFFF) continue;
      const int32_t k = cmd_number(static_cast<int32_t>(id));
      // Separators have id 0 and are skipped. The item is enabled by position, as pos counts
      // places in the menu and not ids.
      if (id && (k == CMD_SHEET_LIST || k == CMD_GRAPH_LIST)) EnableMenuItem(menu, pos, MF_BYPOSITION | MF_ENABLED);
    }
  }
}

void dispatch_through_table(EDITCTX& ctx, bool key_recorded)
{
  dispatch_command(ctx, ctx.command, key_recorded ? DISPATCH_KEY_RECORDED : DISPATCH_PLAIN);
}

}  // namespace

EDITOR_SERVICES editor_services;

void reset_editor_services()
{
  editor_services.dispatch = dispatch_through_table;
  editor_services.update_enabled_commands = enable_commands_and_lists;
  editor_services.take_command = menu_take_command;
  editor_services.set_title = menu_set_title;
  editor_services.recent_file = menu_recent_file;
  editor_services.macro_play_start = macro_play_start;
  editor_services.macro_stop = macro_stop;
  // The slots not set above, such as load_design, zoom_to_box and cmd_exit, are left to these
  // three calls.
  install_file_commands();
  install_view_services();
  install_output_loop();
}

namespace {
// Fills the table during static initialisation. It stands below editor_services because objects in
// one file are initialised in order. The order between files is not fixed, so another file's
// static initialiser may still find the slots null.
struct SERVICES_START {
  SERVICES_START() { reset_editor_services(); }
} services_start;
}  // namespace
