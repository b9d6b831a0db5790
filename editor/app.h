// The program's shell: the application objects that start-up builds and
// shutdown releases, the arrangement of the child windows in the frame, and
// the frame's own message handling.
#pragma once

#include <cstdint>
#include <string>

#include "editor/cmdtable.h"
#include "editor/editctx.h"
#include "foundation/ibox.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "winframe/macro_file.h"

class APPLNWIN;
class SGDVC;
class TRACKER;
class LISTPANEL;
class MODE_TOOLBAR;
struct MACROCMD;

// Child window ids (also the kinds that name them in macros).
inline constexpr int EDITWIN_ID = 0x501;
inline constexpr int OVERVIEW_ID = 0x502;
inline constexpr int ICP_ID = 0x503;
inline constexpr int GRAPHWIN_ID = 0x50C;
inline constexpr int GCP_ID = 0x50D;

inline constexpr UINT_PTR MACRO_TIMER = 2;
// The frame's private messages the editor answers.
inline constexpr UINT MSG_EDIT_WINDOW_BOX = 0x50C;  // lParam = IBOX* to fill with edit_window's screen box

inline constexpr int GRAPH_MODE = 24;

inline constexpr int32_t WORLD_UNITS_PER_INCH = 2540000;

// The six child rectangles and the status bar, for a frame client box.
struct APP_LAYOUT {
  IBOX edit_rect, overview_rect, icp_rect, panel_rect, graph_rect, gcp_rect;
  RECT status_box{};
  RECT prompt_area{};
  int pane_width = 0;  // the prompt area's first pane
};
// Every box keeps at least one pixel each way, however small the frame.
APP_LAYOUT compute_layout(const IBOX& client);

struct APP {
  HINSTANCE instance = nullptr;
  APPLNWIN* frame = nullptr;
  HWND frame_hwnd = nullptr;
  HFONT font = nullptr;
  // The edit and overview windows and their trackers are the view's.
  SGDVC* graph_window = nullptr;  // graph mode only
  TRACKER* graph_tracker = nullptr;
  TRACKER* panel_tracker = nullptr;
  MODE_TOOLBAR* mode_toolbar = nullptr;
  APP_LAYOUT layout;
  std::string program_dir;
  int platform_code = 0;
  bool headless = false;
  // A macro playback error, an internal error or an error alert happened
  // (a headless run then exits with status 3).
  bool had_error = false;
  // The user chose Abort after an error: the run ends with status 1.
  bool aborted = false;
};

extern APP app;
// The macro debug flags ("MacroFlags"): -1 until the setting has been read.
// A command-line macro plays with them 0, leaving the stored setting alone.
extern int32_t macro_debug_flags;
// The editor's one context.
extern EDITCTX edit_ctx;

// Builds the frame and its children, then the editor.
void init_application(EDITCTX& ctx);
void shutdown_application(EDITCTX& ctx);
void layout_windows(EDITCTX& ctx);
// The mode's selector panel (null: none) moved to the panel's box and updated.
void place_selector_panel(LISTPANEL* panel);
// After a resize, and on passes asked to: everything moved to the layout,
// keeping the visible area when it still fits. Nothing while iconic.
void relayout_windows(EDITCTX& ctx);

// The editor's frame handler (installed as frame_handler).
LRESULT talo_frame_handler(APPLNWIN* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The frame's own macro events: LOADFILE, ZOOM (the pointer first moves to
// the box's centre in the recorded window), GRAPH (error 106 while there is
// no graph mode). False for the events the base window plays.
bool play_frame_macro(EDITCTX& ctx, MACROCMD& event);

// The error message of graph mode until it exists.
inline constexpr const char* GRAPH_MODE_MISSING = "Graph mode is not available.";
