// The button family: BUTTON turns mouse and keyboard input on a button window
// into one `press`; CHECKBTN (a check box or radio button bound to a
// variable), CHECKFLAG (a check box bound to bits of a variable) and
// CHECKGROUP (a run of buttons bound to one variable) build on it.
#pragma once

#include <string>
#include <vector>

#include "winframe/basectrl.h"

// Button options.
constexpr DWORD BO_AUTO_REPEAT = 0x40000;
constexpr DWORD BO_EMBOSS_DISABLED = 0x20000;
constexpr DWORD BO_HIDE_DISABLED_MARK = 0x100000;
constexpr DWORD BO_NO_FOCUS_RECT = 0x4000;

// The `press` argument: mouse buttons, or the source of a press.
constexpr int PRESS_LEFT = 1;
constexpr int PRESS_RIGHT = 2;
constexpr int PRESS_SPACE = 4;
constexpr int PRESS_COMMAND = 8;  // on_command
constexpr int PRESS_MIDDLE = 0x10;
constexpr int PRESS_CLICK = -1;  // BM_CLICK

class BUTTON : public BASECTRL {
 public:
  explicit BUTTON(HWND window);
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  int on_command(WPARAM wParam, LPARAM lParam) override;
  void macro_play(MACROCMD& cmd) override;

  virtual bool is_checked();
  virtual bool is_indeterminate();
  // True when the button must repaint.
  virtual bool press(int buttons) = 0;
  virtual void paint() = 0;

  DWORD options = 0;
  BYTE state = 0;  // 2 drawn pressed, 4 pressed and inside, 8 first repeat delay running
  BYTE pressing = 0;
  BYTE accepted = 31;

 protected:
  bool held_inside() const { return (state & 4) != 0; }
  // A run of buttons (CHECKGROUP, BTNARRAY) shares one object among its
  // windows: the next window joins the run with id id_base | its index, the
  // first subclassed, the rest shared.
  void join_run(std::vector<HWND>& windows, HWND window, int id_base);
  // Where `window` stands in the run, -1 outside it.
  static int run_index(const std::vector<HWND>& windows, HWND window);
  // WM_SETCURSOR over button i of a run: its prompt, with the P flag.
  void prompt_run_button(HWND window, int id_base, int i);
};

class CHECKBTN : public BUTTON {
 public:
  // Wraps a check box or radio button of a system dialog.
  explicit CHECKBTN(HWND window);
  CHECKBTN(FORM* form, HWND window, const char* text);
  ~CHECKBTN() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool press(int buttons) override;
  void paint() override;
  void exchange(int direction) override;
  void bind(void* variable, char width_letter);

  void* var = nullptr;
  char width = 'W';
  int check = 0;
  WORD is_radio = 0;

 protected:
  CHECKBTN(HWND window, int);  // the common part of both constructors
  void finish();
  std::int32_t read_var() const;
  void write_var(std::int32_t value);
};

class CHECKFLAG : public CHECKBTN {
 public:
  CHECKFLAG(FORM* form, HWND window, const char* text);
  void exchange(int direction) override;
  int mask = 0;
};

class CHECKGROUP : public BUTTON {
 public:
  CHECKGROUP(FORM* form, HWND first, const char* text, int count);
  ~CHECKGROUP() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  int get_id() override;
  int macro_code() override;
  void set_focus() override;
  void macro_play(MACROCMD& cmd) override;
  bool press(int buttons) override;
  void paint() override;
  void exchange(int direction) override;

  void enable_buttons(WORD mask);
  WORD enabled_mask();
  bool set_value(WORD v);
  HWND button_window(int i);

  void* var = nullptr;
  char width = 'W';
  WORD value = 0;
  WORD is_radio = 0;
  int id_base = 0;
  HWND first = nullptr;
  int count = 0;
  WORD enable_mask = 0xFFFF;

 private:
  int index_of(HWND window) const;
  std::vector<HWND> windows;
};

// A control text's field up to the next comma (or the end); `p` moves past the comma.
std::string take_field(const char*& p);
