// The frame's own messages: activation, resizing, the private requests of
// the framework and the macro engine, closing, and timer 2, which starts the
// command line's macro once the loop has taken its first input.
#include <algorithm>
#include <cstring>

#include "editor/app.h"
#include "editor/view.h"
#include "editor/app_services.h"
#include "editor/app_standins.h"
#include "graphics/sgdvc.h"
#include "platform/user/user.h"
#include "winframe/applnwin.h"
#include "winframe/appldata.h"
#include "winframe/messages.h"
#include "winframe/macro_file.h"
#include "winframe/macro_player.h"
#include "winframe/pump.h"

namespace {

// The kind names of the frame's children.
const char* child_kind_name(int id)
{
  switch (id) {
    case EDITWIN_ID:
      return "EDITWIN";
    case OVERVIEW_ID:
      return "OVERVIEW";
    case ICP_ID:
      return "ICP";
    case GRAPHWIN_ID:
      return "GRAPHWIN";
    case GCP_ID:
      return "GCP";
    default:
      // Null tells name_child that this id has no fixed name.
      return nullptr;
  }
}

// Answers MSG_CHILD_NAME by writing the name into the asker's record and returning the address of
// that text, or 0 when the child gets no name here.
LRESULT name_child(CHILDNAMEREQ* request)
{
  if (!request || !request->asker) return 0;
  const int id = request->asker->get_id();
  // Longest text the record holds; the framework's children are named in 100 at most.
  constexpr size_t room = std::min<size_t>(100, sizeof request->text - 1);
  if (const char* name = child_kind_name(id)) {
    // strncpy adds no terminator when the name fills the room, so the next line sets one; room
    // leaves a byte for it.
    std::strncpy(request->text, name, room);
    request->text[room] = 0;
    return reinterpret_cast<LRESULT>(request->text);
  }
  // The ids between ICP_ID and GRAPHWIN_ID are named by their own window text, cut to what the
  // record holds.
  if (id >= 0x504 && id <= 0x50B) {
    char text[256] = {};
    GetWindowText(request->asker->hwnd, text, sizeof text);
    // The buffer starts zeroed and is longer than room, so a short text is copied with zeros
    // behind it.
    std::memcpy(request->text, text, room);
    request->text[room] = 0;
    return reinterpret_cast<LRESULT>(request->text);
  }
  return 0;
}

// While the command is still CMD_START, a tick centres the pointer in the edit window, zeroes the
// debug flags and leaves the timer running. A later tick, after the command has changed, starts
// the queued macro.
void macro_timer(EDITCTX& ctx)
{
  if (ctx.command == CMD_START) {
    if (edit_window) {
      RECT r{};
      GetClientRect(edit_window->hwnd, &r);
      POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(edit_window->hwnd, &centre);
      SetCursorPos(centre.x, centre.y);
    }
    macro_debug_flags = 0;
    return;
  }
  if (!ctx.macro_to_play[0]) return;
  // The timer is stopped and the name copied out and cleared before playing, so that messages
  // handled during playback can't start the same macro again.
  KillTimer(app.frame_hwnd, MACRO_TIMER);
  char file[sizeof ctx.macro_to_play];
  std::memcpy(file, ctx.macro_to_play, sizeof file);
  ctx.macro_to_play[0] = 0;
  editor_services.macro_play_start(file, 100);
}

void update_views(EDITCTX& ctx)
{
  if (ctx.mode == GRAPH_MODE && app.graph_window) {
    app.graph_window->update();
    return;
  }
  if (edit_window) edit_window->update();
  if (overview_window) overview_window->update();
}

}  // namespace

// Cases that return have answered the message; those that break pass it on to the frame's default
// procedure as well.
LRESULT talo_frame_handler(APPLNWIN* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  EDITCTX& ctx = edit_ctx;
  switch (message) {
    case WM_ACTIVATEAPP:
      if (LOWORD(wParam)) {
        update_views(ctx);
        // Posted rather than sent, so the command runs after the activation has finished. It is
        // held back while CMD_START is the command.
        if (ctx.command != CMD_START) PostMessage(window, WM_COMMAND, MAKEWPARAM(0, CMD_ACTIVATED), 0);
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // The layout depends on the size alone, so a plain move is ignored. Returning 0 without the
      // default procedure also means that Windows sends no WM_SIZE or WM_MOVE for the change.
      if (pos && !(pos->flags & SWP_NOSIZE) && app.frame) relayout_windows(ctx);
      return 0;
    }
    case MSG_EDIT_WINDOW_BOX:
      if (lParam && edit_window) edit_window->window_box(*reinterpret_cast<IBOX*>(lParam));
      return 0;
    case MSG_STATUS_CLICK:
      SendMessage(window, WM_COMMAND, MAKEWPARAM(0, CMD_GOTO_SHEET), 0);
      return 0;
    case MSG_MACRO_STATE:
      // Messages already queued are handled before an aborted macro ends the run.
      drain_messages();
      if (lParam == MACRO_ABORTED) ctx.end = 1;
      return 0;
    case WM_CLOSE:
      editor_services.cmd_exit(ctx);
      return 0;
    case WM_QUERYENDSESSION:
      editor_services.cmd_exit(ctx);
      // cmd_exit sets ctx.end from the user's answer: 0 refuses the end of the session, anything
      // else allows it.
      return ctx.end;
    case MSG_PROMPT_TEXT:
      // The only prompt text supplied here is a recent file's name, with its index in lParam.
      if (wParam != static_cast<WPARAM>(CMD_RECENT_FILE)) return 0;
      return reinterpret_cast<LRESULT>(editor_services.recent_file(static_cast<int>(lParam)));
    case WM_TIMER:
      if (wParam == MACRO_TIMER) {
        macro_timer(ctx);
        return 0;
      }
      break;
    case MSG_CHILD_NAME:
      return name_child(reinterpret_cast<CHILDNAMEREQ*>(lParam));
    default:
      break;
  }
  return frame->default_proc(window, message, wParam, lParam);
}

bool play_frame_macro(EDITCTX& ctx, MACROCMD& c)
{
  const IBOX box = IBOX::raw(c.args[0], c.args[1], c.args[2], c.args[3]);
  switch (c.cmd) {
    case MACRO_LOADFILE:
      editor_services.load_design(ctx, c.strings[0]);
      editor_services.sheet_changed(ctx);
      macro_pause(c, 0);
      c.done = 1;
      return true;
    case MACRO_ZOOM: {
      const char where = c.strings[0][0];
      // The first letter of the recorded window name picks the window, matching EDITWIN and
      // OVERVIEW in child_kind_name. Any other letter gives null, and the zoom happens without the
      // pointer move.
      SGDVC* in = where == 'E' ? edit_window : where == 'O' ? overview_window : nullptr;
      // The event takes two calls. The first queues the pointer move and sets state to 1 without
      // setting done; the next one finds state 1 and zooms.
      if (c.state == 0 && in) {
        IPOINT p;
        // Summed in 64 bits because two coordinates can exceed int32_t: 2,000,000,000 and
        // 2,100,000,000 add up to 4,100,000,000, yet their middle, 2,050,000,000, fits.
        in->world_to_screen(p, static_cast<int32_t>((int64_t(box.x1) + box.x2) / 2),
                            static_cast<int32_t>((int64_t(box.y1) + box.y2) / 2));
        macro_event(c, WM_MOUSEMOVE, POINT{p.x, p.y}, c.time, in->hwnd);
        c.state = 1;
        return true;
      }
      editor_services.zoom_to_box(ctx, box, true);
      if (edit_window) {
        IPOINT p;
        // Converted after the zoom, so the pointer lands on the box's corner at the new scale.
        edit_window->world_to_screen(p, box.x2, box.y2);
        SetCursorPos(p.x, p.y);
      }
      macro_pause(c, 0);
      c.done = 1;
      return true;
    }
    case MACRO_GRAPH:
      enter_graph_mode(ctx, box);
      c.done = 1;
      return true;
    default:
      return false;
  }
}
