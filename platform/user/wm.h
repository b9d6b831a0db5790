// Inside the window manager: the window and class records, the handle table
// and the state the parts of the manager share. Not for use outside platform/user.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/gdi/surface.h"
#include "platform/user/region.h"
#include "platform/user/scroll_state.h"
#include "platform/user/user.h"
#include "platform/user/wmstate.h"

struct WNDCLASS_REC {
  ATOM atom = 0;
  std::string name;
  WNDCLASS wc{};
  std::string menu_name;
  std::vector<BYTE> extra;  // class-extra bytes
  int windows = 0;          // live windows of the class
};

struct WND {
  HWND hwnd = nullptr;
  std::shared_ptr<WNDCLASS_REC> cls;
  DWORD style = 0;
  DWORD ex_style = 0;
  LONG_PTR id = 0;             // control id of a child, menu of a top-level
  HWND parent = nullptr;       // children only
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // front first
  HINSTANCE instance = nullptr;
  WNDPROC proc = nullptr;
  std::string text;
  std::vector<BYTE> extra;  // window-extra bytes, with room for a pointer at the last long
  int extra_size = 0;       // as the class asked
  LONG_PTR user_data = 0;
  std::vector<std::pair<std::string, HANDLE>> props;

  RECT rect{};         // window rectangle: screen for top-level windows, parent client otherwise
  RECT client{};       // client rectangle relative to the window's top-left corner
  RECT normal_rect{};  // top-level rectangle before maximising or minimising

  UPDATE_REGION update;  // client coordinates
  bool erase_pending = false;
  bool frame_pending = false;  // WM_NCPAINT owed
  bool internal_paint = false;

  bool created = false;     // WM_NCCREATE answered
  bool destroying = false;  // WM_DESTROY sent
  bool dead = false;
  bool in_backend = false;
  bool hints_on_show = false;      // size hints re-sent on the first show
  bool hidden_with_owner = false;  // hidden while its owner is minimised

  // Top-level windows: the backing image covers the client area and the
  // layer-drawn parts of the frame (menu bar, scroll bars, client edge).
  std::unique_ptr<SURFACE> surface;
  std::unique_ptr<SURFACE> shown;         // what the backend was last given
  RECT pending_present{};                 // surface coordinates
  HDC own_dc = nullptr;                   // CS_OWNDC
  std::unique_ptr<SCROLL_STATE> bars[2];  // SB_HORZ, SB_VERT: made on first use
  int open_dcs = 0;
};

// ---- handles
WND* wnd_from(HWND hwnd);                  // null for a dead or foreign handle
std::shared_ptr<WND> wnd_hold(HWND hwnd);  // keeps the record alive across calls out
HWND wnd_new(std::shared_ptr<WND> w);
void wnd_free(HWND hwnd);
std::vector<HWND>& top_windows();  // front first
bool is_foreign(HWND hwnd);
HWND foreign_handle(long pid, unsigned long long local);
long foreign_pid(HWND hwnd);
unsigned long long foreign_local(HWND hwnd);
unsigned long long local_handle_value(HWND hwnd);
void wnd_reset_table();

// ---- classes
std::shared_ptr<WNDCLASS_REC> find_class(LPCSTR name);

// ---- geometry helpers
bool is_top(const WND* w);
WND* top_of(WND* w);
HWND top_hwnd(HWND hwnd);
bool owned_by(HWND h, HWND owner);         // anywhere up h's chain of owners
POINT window_origin_screen(const WND* w);  // window rect's top-left on the screen
POINT client_origin_screen(const WND* w);
RECT shown_area(const WND* top);               // screen rect the backend shows for a top-level window
POINT surface_origin_of_window(const WND* w);  // window (0, 0) in the top's surface
RECT visible_client_in_surface(const WND* w);  // client area clipped by the ancestors
bool visible_chain(const WND* w);              // the window and every ancestor visible
void nc_insets(DWORD style, DWORD ex_style, bool menu, bool child, RECT* out);
void wm_insets(DWORD style, DWORD ex_style, RECT* out);  // the part the X11 window manager draws
void recalc_client(WND* w);
void resize_surface(WND* w);
void update_dc_areas(WND* w);  // after moves: every open persistent DC follows

// ---- messages
LRESULT send_to(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void post_raw(const MSG& msg);
void remove_messages_for(HWND hwnd);

// ---- painting
void invalidate_client(WND* w, const RECT* rect, bool erase, bool children);
void validate_client(WND* w, const RECT* rect);
void mark_present(WND* w, const RECT& surface_area);
void draw_child_frame(WND* w);
void paint_forget(HWND hwnd);

// ---- focus, capture, activation
void focus_forget(HWND hwnd);  // the window is going: move focus, capture, activation away
void activate_window(HWND hwnd, WPARAM how);
void activate_next_after(HWND hwnd);
void deactivate_app();

// ---- input
void input_forget(HWND hwnd);
bool journal_active();
void cancel_journal();
void set_cursor_pos_internal(POINT p);
POINT cursor_pos();
HWND cursor_top_window();
void set_cursor_top_window(HWND top);
void apply_cursor();

// ---- timers
void timers_forget(HWND hwnd);
bool take_timer(HWND filter, bool remove, MSG* msg);

// ---- hooks
bool has_hooks(int id);
LRESULT call_hooks(int id, int code, WPARAM wParam, LPARAM lParam);

// ---- display
DISPLAY_BACKEND* backend_if_started();

void get_min_max(WND* w, MINMAXINFO* mmi);
void send_size_hints(WND* w);
bool is_desktop(HWND hwnd);

// ---- input stage (input.cpp), used by the queue
bool take_input(HWND filter, UINT min, UINT max, bool remove, MSG* out);
bool next_input_due(DWORD* due);  // earliest time input or the journal wants looking at
void apply_due_input();           // device state of every event that has happened
bool message_in_filter(const MSG& m, HWND filter, UINT min, UINT max);
bool window_in_filter(HWND hwnd, HWND filter);

// ---- paint stage (paint.cpp)
bool take_paint(HWND filter, MSG* out);
// After a WM_PAINT: the frame of a child that validated without BeginPaint.
void finish_paint_message(HWND hwnd);
void remove_journal_hooks();
void journal_hooks_changed();
void present_windows_now(bool force_diff);
void raise_top(HWND hwnd);  // in front of its band: topmost windows stay above the rest
void keep_topmost_first();
HWND window_beneath(HWND hwnd, POINT screen);
