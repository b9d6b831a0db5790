// FORM: a dialog built from a dialog template of the resources, its
// controls bound to the caller's variables through the control texts and an
// argument list, ended by OK (validated, applied), Cancel or the close box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/sortarray.h"
#include "winframe/basectrl.h"

// One slot of a form's argument list: pointer-sized, one per '*' field and per
// bound variable, in template order.
struct FORMARG {
  std::intptr_t value = 0;   // an integer, or a pointer (a variable, a text)
  double real = 0;           // a real value
  std::size_t capacity = 0;  // of a text buffer
  static FORMARG integer(std::intptr_t v) { return FORMARG{v, 0, 0}; }
  static FORMARG pointer(const void* p) { return FORMARG{reinterpret_cast<std::intptr_t>(p), 0, 0}; }
  static FORMARG number(double r) { return FORMARG{0, r, 0}; }
  static FORMARG text(char* buffer, std::size_t size)
  {
    return FORMARG{reinterpret_cast<std::intptr_t>(buffer), 0, size};
  }
};

// The list with its count; forms copy it.
struct FORMARGS {
  std::vector<FORMARG> slots;
  FORMARGS() = default;
  FORMARGS(std::initializer_list<FORMARG> list) : slots(list) {}
};

// Result of a modal form: one record serves every call.
struct FORMRESULT {
  std::int32_t accepted;   // the end code is neither 2 nor -1
  std::int32_t cancelled;  // 2 (Cancel, Escape, the close box) or -1 (no form, broken loop)
  std::int32_t end_code;
};

// Private messages of forms; the handler sees each as its message.
constexpr UINT MSG_FORM_INIT = 0x601;
constexpr UINT MSG_FORM_COMMAND = 0x602;  // wParam end code, lParam low: validate, high: quiet
constexpr UINT MSG_FORM_QUERYEND = 0x603;
constexpr UINT MSG_FORM_END = 0x604;
constexpr UINT MSG_FORM_APPLY = 0x605;
constexpr UINT MSG_FORM_CTRLTAB = 0x606;

// Form flags.
constexpr DWORD FF_PAGE = 0x001;
constexpr DWORD FF_CENTRED = 0x002;
constexpr DWORD FF_MODAL = 0x004;
constexpr DWORD FF_AUTOSTART = 0x008;
constexpr DWORD FF_PAINT_AT_ONCE = 0x010;
constexpr DWORD FF_3D = 0x020;
constexpr DWORD FF_SHOWN = 0x040;
constexpr DWORD FF_OWNER_MODAL = 0x080;
constexpr DWORD FF_ACTIVATE = 0x100;
constexpr DWORD FF_SIZEABLE = 0x200;

// Loop states.
constexpr int LOOP_STARTING = -5;
constexpr int LOOP_RUNNING = -4;
constexpr int LOOP_END_REQUESTED = -3;
constexpr int LOOP_BROKEN = -2;
constexpr int LOOP_ENDED = -1;

class FORM;
// A dialog handler: the form's private messages and the window messages the
// form does not handle itself.
using FORMHANDLER = int (*)(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// The form's control list: keyed by name, owning its controls. A second
// control of a name takes the first one's place; the first is deleted at once.
class CONTROLLIST : public SORTARRAY {
 public:
  CONTROLLIST();
  const char* key_of(const void* item) const override;
  void delete_item(void* item) override;
  // Inserts under the control's name ("" for none); `dialog` names the form in the log.
  void add(BASECTRL* control, const char* dialog);
  BASECTRL* at(int i) const { return static_cast<BASECTRL*>(items[i]); }
};

class FORM : public BASEWIN {
 public:
  // A form around an existing window, with default flags and no handler.
  explicit FORM(HWND window);
  // Builds the form from the resource `name` (the "Failed to load dialogue
  // resource" box when it cannot): owner window, page flag, handler (null:
  // the editor's handler of that name), argument list (copied).
  FORM(HWND owner, const char* name, bool page, FORMHANDLER handler, const FORMARGS* args);
  ~FORM() override;

  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void set_focus() override;
  void make_name() override;

  bool build(HWND owner, const char* name, bool page);
  // Options bit 0 clears activate, bit 1 owner-modal. Args: null keeps the cursor.
  bool start(int options = 0, const FORMARGS* args = nullptr);
  int message_loop(DWORD timeout_ms = 0);
  void end();
  int run_modal(const FORMARGS* args = nullptr);

  BASECTRL* control_by_id(int id);
  BASECTRL* control_by_name(const char* control_name);
  BASECTRL* next_control(BASECTRL* control);
  int enable_control(int id, BOOL on);
  void exchange_all(int direction);
  bool validate_all(bool quiet);
  // The value the settings key "Window Positions" keeps the form's rectangle under.
  const char* position_key();

  // The next argument ('*' fields and bound variables): 0 past the end, with
  // an internal error naming the dialog.
  FORMARG next_arg();
  std::intptr_t next_value() { return next_arg().value; }
  template <class T>
  T* next_pointer()
  {
    return reinterpret_cast<T*>(next_arg().value);
  }
  // The handler's answer, 0 without one or while suspended (except for the
  // messages that always reach it).
  int call_handler(UINT message, WPARAM wParam, LPARAM lParam);

  char resource[30] = {};
  CONTROLLIST controls;
  int loop_state = LOOP_STARTING;
  FORMARGS args;
  std::size_t arg_next = 0;
  FORMHANDLER handler = nullptr;
  int end_code = -1;
  HWND previous_form = nullptr;
  HWND previous_focus = nullptr;
  HWND navigation = nullptr;
  int handler_suspended = 1;
  DWORD form_flags = FF_CENTRED | FF_OWNER_MODAL | FF_ACTIVATE;
};

struct FORM_OPENED {
  FORMRESULT* result;  // modal forms: ended and deleted
  FORM* form;          // others: the caller starts, runs, ends and deletes it
};

bool dialog_exists(const char* name);
// Owned by the active form, else the frame window.
FORM_OPENED open_form(const char* name, const FORMARGS& args = {});
FORM_OPENED open_form_owned(HWND owner, const char* name, const FORMARGS& args = {});

// The busy counter: the wait cursor shows while it is above 0.
void busy_cursor(bool on);

// The dialog procedure of every form, and the stock-dialog hook.
INT_PTR dlgcallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR commdlghookfn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int wrap_dialog_controls(HWND dialog, bool owner_draw, bool centre, int focus);
void unwrap_dialog_controls(HWND dialog);
HWND first_tab_stop_child(HWND window);

// The editor's hooks: its dialog handlers by name, and its own control kinds.
using FIND_DIALOG_HANDLER = FORMHANDLER (*)(const char* name);
extern FIND_DIALOG_HANDLER find_dialog_handler;
using CREATE_APP_CONTROL = BASECTRL* (*)(FORM* form, int kind, HWND item, const char* text);
extern CREATE_APP_CONTROL create_app_control;

// The framework's resources (ALERTFORM, the check marks, APPICON, ...),
// registered under the program's instance once.
void register_winframe_resources();
