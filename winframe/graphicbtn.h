// The framework's push buttons: GRAPHICBTN, one button whose face is a text
// (or a bitmap resource) with an optional number of states that presses step
// through; BTNARRAY, a run of such buttons served by one object that share
// one selected value.
#pragma once

#include <initializer_list>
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
constexpr DWORD GB_TWO_COLOURS = 0x10000000;       // colours: normal and pressed per state
constexpr DWORD GB_COLOUR_PER_STATE = 0x20000000;  // colours: one per state
// A button made from a control text starts with T, F and embossed disabled text.
constexpr DWORD GB_FORM_DEFAULTS = GB_TEXT | GB_FRAME | BO_EMBOSS_DISABLED;

class GRAPHICBTN : public BUTTON {
 public:
  // Kind code 0x90, a lone push button of a template.
  GRAPHICBTN(FORM* form, HWND window, const char* text);
  // Wraps a push button of a system dialog.
  explicit GRAPHICBTN(HWND window);
  // A button made by code: a 25 x 25 child of `parent`. A numbered face
  // (option 0x40) is the first resource number as decimal text.
  GRAPHICBTN(HWND parent, int id, const char* face, DWORD options, int states);
  ~GRAPHICBTN() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;
  bool press(int buttons) override;
  void paint() override;
  virtual void set_face(const char* text, bool repaint);
  // Copies colours into `colours` until the list ends or the array is full.
  virtual void set_colours(std::initializer_list<COLORREF> list);
  void set_state(int n);

  WORD* var = nullptr;  // low byte: the state
  HFONT face_font = nullptr;
  std::string face;  // texts (or bitmap names) separated by '|'; empty: the window text
  BYTE btn_state = 0;
  BYTE states = 1;
  std::vector<COLORREF> colours;       // face colours in the layout the options give
  std::vector<HBITMAP> face_bitmaps;   // option 0x20: one per state (not owned)
  const WORD* face_numbers = nullptr;  // option 0x40: resource numbers per state instead of face + n

 protected:
  GRAPHICBTN(HWND window, int);
  // Reads the state, options, face and states fields.
  void parse_fields(FORM* form, const char* p, bool run);
  // The face of state n on `window`, pressed or not.
  void paint_face(HWND window, int n, bool pressed);
  void size_colours();
  COLORREF colour_for(int n, bool pressed) const;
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
  // Made by code: one 25 x 25 child of `parent` per button, ids base | i.
  BTNARRAY(HWND parent, int id_base, DWORD options, int count);
  // Selects button n (it must exist and differ from the current one).
  bool select(int n, bool repaint);
  HWND button_window(int n);
  // The face, the first n buttons enabled (and those whose face can be drawn), state = value.
  void set_buttons(const char* face, int enabled, int value);
  // The current button's entries: one, or normal and pressed with two colours a state.
  void set_colours(std::initializer_list<COLORREF> list) override;

  int id_base = 0;
  HWND first = nullptr;

 private:
  int index_of(HWND window) const;
  std::vector<HWND> windows;
};

// OWNERDRAWBTN: a push button whose parent paints the face (0x626 to erase,
// 0x627 to paint, 0x628 while held with the pointer inside).
class OWNERDRAWBTN : public GRAPHICBTN {
 public:
  OWNERDRAWBTN(FORM* form, HWND window, const char* text);
  // Wraps an owner-drawn button of a system dialog.
  explicit OWNERDRAWBTN(HWND window);
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void paint() override;
};
