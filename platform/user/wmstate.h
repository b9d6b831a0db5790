// The window manager's mutable state, in one record: what a session of
// windows leaves behind (reset as a whole by reset_window_manager) and what
// lasts for the program (handle generations, shared cursors, atoms, the
// queue's sources). Each part of the manager names the fields it owns
// through file-level references, so no field can be missed by the reset.
// Not for use outside platform/user.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/gdi/surface.h"
#include "platform/user/user.h"

struct WND;
struct WNDCLASS_REC;

struct CURSOR_OBJ {
  CURSOR_SHAPE shape;
  bool shared = true;  // system and resource cursors live for the program
};

struct WNDSLOT {
  std::shared_ptr<WND> wnd;
  unsigned generation = 1;
};

struct HOOKREC {
  std::uintptr_t serial;
  int id;
  HOOKPROC proc;
};

struct PENDING_INPUT {
  RAW_EVENT e;
  bool applied = false;  // device state updated
  bool cooked = false;   // message made (with its side effects)
  bool cooking = false;  // being made: the window procedures it calls may pump
  bool has_msg = false;
  MSG msg{};
};

struct LAST_CLICK {
  UINT base = 0;  // WM_LBUTTONDOWN, ...
  HWND hwnd = nullptr;
  DWORD time = 0;
  POINT pt{};
  bool client = true;
  bool was_double = false;
};

// The character of the key-down message taken last, when its device named one.
struct LAST_KEY_CHAR {
  UINT vk = 0;
  LPARAM lParam = 0;
  unsigned char ch = 0;
};

struct OPEN_DC {
  HDC dc;
  HWND hwnd;
  bool own;     // the window's persistent DC
  bool window;  // GetWindowDC: the whole window
  RECT area;    // surface coordinates it may touch
};

struct QUEUE_SOURCE {
  int fd;
  QUEUE_SOURCE_READY ready;
  void* context;
};

struct TIMERREC {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  DWORD due;
  TIMERPROC proc;
};

// The one caret of the program.
struct CARET_STATE {
  HWND owner = nullptr;
  int width = 0;
  int height = 0;
  POINT pos{};
  int hidden = 1;  // ShowCaret counts down to 0
  bool drawn = false;
  int suspended = 0;  // paints and scrolls in progress
  UINT blink = 530;
};

struct WMSTATE {
  // ---- kept across resets
  struct LASTING {
    std::vector<WNDSLOT> slots = std::vector<WNDSLOT>(1);  // slot 0 is never used
    std::vector<unsigned> free_slots;
    ATOM next_class_atom = 0xC100;
    std::uintptr_t next_hook_serial = 0x1000;
    std::map<int, std::unique_ptr<CURSOR_OBJ>> system_cursors;
    CURSOR_RESOURCE_LOADER cursor_loader = nullptr;
    std::map<ATOM, std::string> atom_names;
    std::vector<OPEN_DC> open_dcs;
    SURFACE screen_surface;
    std::vector<QUEUE_SOURCE> sources;
  } lasting;

  // ---- one session of windows
  std::vector<HWND> tops;  // front first
  std::vector<std::shared_ptr<WNDCLASS_REC>> classes;
  int default_position = 0;
  bool moving_from_backend = false;

  std::deque<MSG> posted;
  bool quit_pending = false;
  int quit_code = 0;
  int send_depth = 0;
  bool in_getmessage_hook = false;
  DWORD last_time = 0;
  POINT last_pos{0, 0};

  std::deque<PENDING_INPUT> raw;
  BYTE async_state[256] = {};    // 0x80 down
  BYTE async_pressed[256] = {};  // pressed since the last GetAsyncKeyState
  BYTE key_state[256] = {};      // as of the messages taken: 0x80 down, 0x01 toggled
  POINT pointer{0, 0};
  RECT clip{0, 0, 0, 0};
  bool clipping = false;
  HWND cursor_top = nullptr;
  LAST_CLICK last_click;
  UINT double_click_ms = 500;
  bool alt_used = false;  // Alt alone gives WM_SYSKEYUP on release; with a key between, WM_KEYUP
  LAST_KEY_CHAR last_key_char;
  bool journal_waiting = false;
  DWORD journal_wait_until = 0;
  bool journal_ready = false;
  MSG journal_msg{};
  int journal_depth = 0;
  LPARAM journal_extra = 0;      // what the played event waiting to be taken carries
  LPARAM next_extra_info = 0;    // set by the hook for the event it is producing
  LPARAM taken_input_extra = 0;  // of the input message a queue call is taking
  LPARAM message_extra = 0;      // GetMessageExtraInfo: of the latest message taken
  bool screen_saver_active = true;

  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;

  std::vector<TIMERREC> timers;
  UINT_PTR next_timer_id = 1;
  std::vector<HOOKREC> hooks;

  std::map<std::string, std::unique_ptr<CURSOR_OBJ>> resource_cursors;
  std::set<CURSOR_OBJ*> made_cursors;
  HCURSOR current_cursor = nullptr;
  int cursor_show_count = 0;
  // What the display was last told, so a WM_SETCURSOR per pointer move costs nothing.
  HWND shown_top = nullptr;
  const CURSOR_OBJ* shown_cursor = nullptr;
  bool cursor_shown_once = false;

  bool clipboard_open = false;
  HWND clipboard_owner = nullptr;
  std::map<UINT, HANDLE> clipboard;
  bool clipboard_changed_since_close = false;

  DWORD last_diff_tick = 0;
  MESSAGE_BOX_ANSWER box_answer = nullptr;
  bool modal_when_headless = false;
  CARET_STATE caret;
};

extern WMSTATE wm_state;
