// BASECTRL: the base of every dialog control of the framework (buttons,
// check boxes, statics, and the lists, combo boxes and edit fields built on
// it). A control either wraps a window that exists (a dialog item made from a
// template, subclassed through BASEWIN::subclass) or makes its own (flag
// CF_OWNS_WINDOW). A form (winframe/form.h) talks to its controls only
// through the virtual operations below, so a new control class needs only:
//
//   1. a constructor (FORM* form, HWND item, const char* text) that calls
//      parse_control_text(text), reads its own fields from what that returns
//      ('*' fields take form->next_arg(); '-' means "not given"), then
//      subclass();
//   2. a row in the kind-code table (winframe/form_kinds.cpp) naming that
//      constructor;
//   3. overrides of exchange (1: variable to control, 0: control to variable,
//      only when is_bound()), validate, and window_proc for its messages,
//      ending in default_proc.
//
// The destructor of a wrapping class unsubclasses its window; one with
// CF_OWNS_WINDOW destroys it.
#pragma once

#include <cstdint>

#include "platform/user/controls.h"
#include "winframe/basewin.h"

class FORM;

// Control flags: letters of a control text's flags field, and bits the code sets.
constexpr DWORD CF_D = 0x00000001;  // bound; the variable is written after every change
constexpr DWORD CF_U = 0x00000002;  // bound; written only when the form applies
constexpr DWORD CF_X = 0x00000004;  // bound; edit fields also write on focus changes
constexpr DWORD CF_BOUND = CF_D | CF_U | CF_X;
constexpr DWORD CF_L = 0x00000010;              // reports changes to the parent (0x620 and the like)
constexpr DWORD CF_CLICKED = 0x00000020;        // a press sends WM_COMMAND BN_CLICKED
constexpr DWORD CF_S = 0x00000040;              // a swallowed system command is reported
constexpr DWORD CF_PROMPT = 0x00000080;         // WM_SETCURSOR sends MSG_SHOW_PROMPT
constexpr DWORD CF_R = 0x00001000;              // Enter reported (0x612)
constexpr DWORD CF_T = 0x00002000;              // Tab reported (0x612)
constexpr DWORD CF_SPACE = 0x00004000;          // Space reported (0x612)
constexpr DWORD CF_DBLCLK = 0x00008000;         // double click reported (0x611)
constexpr DWORD CF_E = 0x00010000;              // activating it asks the form to end with its id
constexpr DWORD CF_DEFAULT = 0x00020000;        // '!': focused when the form starts
constexpr DWORD CF_REFUSES_FOCUS = 0x00040000;  // gives the focus straight back
constexpr DWORD CF_NO_RELEASE_RECORD = 0x00080000;
constexpr DWORD CF_NATIVE_3D = 0x00200000;  // leaves its frame to the system
constexpr DWORD CF_OPTION_1 = 0x01000000;
constexpr DWORD CF_OPTION_2 = 0x02000000;
constexpr DWORD CF_OPTION_3 = 0x04000000;
constexpr DWORD CF_OPTION_4 = 0x08000000;
constexpr DWORD CF_OWNS_WINDOW = 0x10000000;  // made its window; destroys it with itself
constexpr DWORD CF_FROM_TEXT = 0x20000000;    // made from a control text

// Private messages of the controls to their parents.
constexpr UINT MSG_CTRL_DBLCLK = 0x611;
constexpr UINT MSG_CTRL_KEY = 0x612;
constexpr UINT MSG_CTRL_SYSCMD = 0x613;  // from lists
constexpr UINT MSG_BUTTON_NOTE = 0x620;  // wParam id, lParam buttons << 16 | old << 8 | new
constexpr UINT MSG_STATIC_SYSCMD = 0x623;
constexpr UINT MSG_OWNERBTN_ERASE = 0x626;
constexpr UINT MSG_OWNERBTN_PAINT = 0x627;
constexpr UINT MSG_OWNERBTN_PRESSED = 0x628;
constexpr UINT MSG_STATIC_PAINT = 0x630;

class BASECTRL : public BASEWIN {
 public:
  explicit BASECTRL(HWND window = nullptr, const char* name = nullptr);
  ~BASECTRL() override;

  // Hands every message to default_proc; classes handle theirs first.
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // default_proc, then the window repainted at once: for the messages that
  // change what its face shows (a new size, state or text).
  LRESULT default_and_repaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BOOL erase);
  // Asks the parent (MSG_CHILD_NAME), else the NAME for ids above 255, else
  // the window text's letters and digits.
  void make_name() override;
  // printf-style into 1024 characters, then SetWindowText.
  void set_text(const char* format, ...) override __attribute__((format(printf, 2, 3)));

  // ---- what a form calls; the base does nothing and answers 0 / true.
  // The WM_COMMAND the form received for this control; nonzero asks the form
  // to end with the control's id (MSG_FORM_COMMAND).
  virtual int on_command(WPARAM wParam, LPARAM lParam);
  virtual int on_scroll(WPARAM wParam, LPARAM lParam);
  virtual int draw_item(DRAWITEMSTRUCT* record, int unused);
  // False keeps the form open; a loud check shows its alert and takes the focus.
  virtual bool validate(bool quiet);
  // 1: the bound variable into the control; 0: the control into the variable.
  virtual void exchange(int direction);
  // At most `max` characters and the terminator; the length.
  virtual int get_text(char* buffer, int max);
  // The window text as a number: an optional sign, decimal or 0x hex, blanks
  // after; false (and `out` untouched) for anything else.
  virtual bool get_number(std::int32_t* out);
  virtual void set_number(std::int32_t value);

  // Reads the common head "=NAME,flags," of a control text: sets `name` and
  // `flags` (to CF_FROM_TEXT and the flag letters; 'F' swallows Size, Move
  // and Close) and returns where the class's own fields begin. A text without
  // '=' becomes the window text and the result is null (the class keeps its
  // defaults).
  const char* parse_control_text(const char* text);
  // Replaces `name`; an empty text leaves none. (BASEWIN::set_name is the macro name.)
  void set_name(const char* text);
  // Grows the window by n pixels on every side (n < 0 shrinks), joined with `box` when given.
  void inflate(int n, const IBOX* box = nullptr);
  // The window's font (WM_GETFONT), else the system font.
  HFONT font();
  // Enables the control and the window before it (its label).
  void enable_with_label(BOOL on);
  // The window's box, inclusive, in the parent's client coordinates.
  void box_in_parent(IBOX& box);
  // The common check of a text field: length between minimum and maximum
  // (equal: not tested), characters of the classes ('a' lower, 'A' upper, '0'
  // digits, any other character itself). A failure shows "Field '<label>' ..."
  // unless quiet, and focuses the control.
  bool validate_text(int minimum, int maximum, const char* classes, bool quiet);
  // Any of D, U, X.
  bool is_bound() const { return (flags & CF_BOUND) != 0; }
  // Honours syscmd_mask on WM_SYSCOMMAND: true when the command was swallowed
  // (after the notice `notice` to the parent with flag S).
  bool swallow_syscommand(WPARAM command, UINT notice);

  char* name = nullptr;  // owned
  WORD syscmd_mask = 0;  // bit k: command 0xF000 + 16k is swallowed
  DWORD flags = 0;
};

// A run control (a check group, a button row) serves several windows: each
// later window gets the control's property and the subclass procedure, its
// own procedure kept for default_proc; unshare gives it back.
void share_window(BASEWIN* control, HWND window);
void unshare_window(HWND window);

// Names a control without a NAME by its id ("%04X").
void name_by_id(BASECTRL* control);

// A list item's text, `length` long (-1 for no such item, which gives ""),
// copied by the `get` message into `buffer`, grown to fit and kept by the
// control between calls.
const char* list_item_text(HWND window, UINT get, WPARAM index, LRESULT length, char*& buffer, int& buffer_max);
