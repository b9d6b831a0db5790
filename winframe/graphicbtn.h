// The framework's push buttons: GRAPHICBTN, one button whose face is a text
// (or a bitmap resource) with an optional number of states that presses step
// through; BTNARRAY, a run of such buttons served by one object that share
// one selected value.
#pragma once

#include <string>
#include <vector>

#include "winframe/button.h"

// Graphic-button options (the BUTTON `options` field).
constexpr DWORD GB_TEXT = 0x10;
constexpr DWORD GB_BITMAPS = 0x20;
constexpr DWORD GB_NUMBERED = 0x40;
constexpr DWORD GB_NAMED_BITMAPS = 0x80;
constexpr DWORD GB_SWATCH = 0x100;
constexpr DWORD GB_LATCH = 0x1000;
constexpr DWORD GB_NO_FOCUS = 0x4000;
constexpr DWORD GB_NEVER_DEFAULT = 0x8000;
constexpr DWORD GB_FRAME = 0x10000;
constexpr DWORD GB_TWO_PIXEL = 0x80000;
// A button made from a control text starts with T, F and embossed disabled text.
constexpr DWORD GB_FORM_DEFAULTS = GB_TEXT | GB_FRAME | BO_EMBOSS_DISABLED;

class GRAPHICBTN : public BUTTON {
 public:
  // Kind code 0x90, a lone push button of a template.
  GRAPHICBTN(FORM* form, HWND window, const char* text);
  // Wraps a push button of a system dialog.
  explicit GRAPHICBTN(HWND window);
  ~GRAPHICBTN() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;
  bool press(int buttons) override;
  void paint() override;
  virtual void set_face(const char* text, bool repaint);
  void set_state(int n);

  WORD* var = nullptr;  // low byte: the state
  HFONT face_font = nullptr;
  std::string face;  // texts (or bitmap names) separated by '|'; empty: the window text
  BYTE btn_state = 0;
  BYTE states = 1;

 protected:
  GRAPHICBTN(HWND window, int);
  // Reads the state, options, face and states fields.
  void parse_fields(FORM* form, const char* p, bool run);
  // The face of state n on `window`, pressed or not.
  void paint_face(HWND window, int n, bool pressed);
};

class BTNARRAY : public GRAPHICBTN {
 public:
  BTNARRAY(FORM* form, HWND first, const char* text, int count);
  ~BTNARRAY() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  int get_id() override;
  int macro_code() override;
  void macro_play(MACROCMD& cmd) override;
  bool press(int buttons) override;
  void paint() override;
  // Selects button n (it must exist and differ from the current one).
  bool select(int n, bool repaint);
  HWND button_window(int n);

  int id_base = 0;
  HWND first = nullptr;

 private:
  int index_of(HWND window) const;
  std::vector<HWND> windows;
};
