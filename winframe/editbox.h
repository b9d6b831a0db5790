// Edit fields of forms. EDITBOX wraps a system edit control: the edit font by
// kind, the sunken border, "\n" line ends for multi-line texts, clicks
// recorded as caret moves, and the control keys of multi-line fields.
// TEXTEDIT: a text with a length range and an allowed set; PROPEDIT: a
// multi-line text bound to a DYNSTR; INTEDIT: a 16-bit or 32-bit integer,
// optionally a length in a unit, with a range; FPTEDIT: a float, double or
// 16-bit angle in tenths, with a format and a range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winframe/basectrl.h"

class DYNSTR;

// Change notices of the fields to their parents (flag L): wParam id.
constexpr UINT MSG_TEXT_CHANGE = 0x640;
constexpr UINT MSG_INT_CHANGE = 0x641;
constexpr UINT MSG_REAL_CHANGE = 0x642;

class EDITBOX : public BASECTRL {
 public:
  explicit EDITBOX(HWND window);
  ~EDITBOX() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void set_focus() override { set_focus(true); }
  void macro_play(MACROCMD& cmd) override;
  void set_focus(bool select_all);
  // Empties the text with redraw off meanwhile.
  void clear();
  bool multiline() const;

 protected:
  // For the field classes: they read their text, then setup() and subclass().
  EDITBOX(HWND window, int) : BASECTRL(window) {}
  void setup();
  // A field in a window of its own making (create): owned, at most `limit`
  // characters, set up and subclassed.
  void start_own_field(int limit);
  // The usual notices: flag X writes on focus changes, D on every change, L
  // sends `notice` (id, 0).
  int notify(WPARAM wParam, UINT notice);
  // The label of the item with the id's high byte and a low byte of 0, as
  // " for <label>" (up to 27 characters, '&' and ':' removed), or "".
  void field_label(char* out, std::size_t size);
  // The window text read for a number: leading blanks skipped, 31 characters.
  void number_text(char* out);

 private:
  void record_click(UINT message, LPARAM lParam);
  void play_insertline(MACROCMD& cmd);
};

class TEXTEDIT : public EDITBOX {
 public:
  TEXTEDIT(FORM* form, HWND window, const char* text);
  ~TEXTEDIT() override;
  int on_command(WPARAM wParam, LPARAM lParam) override;
  bool validate(bool quiet) override;
  void exchange(int direction) override;
  // Binds a buffer of `capacity` bytes (flag D); a maximum length other than
  // 0 replaces max_length. Loads the buffer's text.
  void bind(char* buffer, std::size_t capacity, int maximum);

  char* text_var = nullptr;
  std::size_t text_capacity = 0;
  unsigned char* charset = nullptr;  // 256 entries, owned; entry c == c when c is allowed
  int min_length = 0;
  int max_length = 9999;

 private:
  void set_limit();
};

class PROPEDIT : public EDITBOX {
 public:
  PROPEDIT(FORM* form, HWND window, const char* text);
  int on_command(WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;

  DYNSTR* string_var = nullptr;
};

class INTEDIT : public EDITBOX {
 public:
  INTEDIT(FORM* form, HWND window, const char* text, char size_letter);
  // Its own "edit" child (1 x 1 at 0, 0): a plain integer, value 0.
  static INTEDIT* create(HWND parent, DWORD style, int id, char size_letter);
  int on_command(WPARAM wParam, LPARAM lParam) override;
  bool validate(bool quiet) override;
  void exchange(int direction) override;
  bool get_number(std::int32_t* out) override;
  void set_number(std::int32_t value) override;
  // Reads the control text; returns what follows the value field (null without a text).
  virtual const char* parse_text(FORM* form, const char* text);
  // Adds delta; outside a given range refused, or with clamp the nearer bound;
  // false when the text is not a number.
  bool step(std::int32_t delta, bool clamp);

  char size = 'S';
  void* int_var = nullptr;
  std::int32_t minimum = INT16_MIN, maximum = INT16_MAX;
  std::int32_t shown_unit = 0;
  std::int32_t unit = 0;

 private:
  INTEDIT(HWND window, char size_letter);
  // The value read without a range check; false when the text does not read.
  bool read(std::int64_t* out);
  std::int32_t load() const;
  void store(std::int32_t v);
};

class FPTEDIT : public EDITBOX {
 public:
  FPTEDIT(FORM* form, HWND window, const char* text, char kind_letter);
  static FPTEDIT* create(HWND parent, DWORD style, int id, char kind_letter);
  int on_command(WPARAM wParam, LPARAM lParam) override;
  bool validate(bool quiet) override;
  void exchange(int direction) override;
  // Reads the control text; returns what follows the maximum (null without a text).
  virtual const char* parse_text(FORM* form, const char* text);
  bool step(double delta, bool clamp);
  bool get_value(double* out);
  void set_value(double value);

  char kind = 'F';
  void* real_var = nullptr;
  double minimum = 0, maximum = 0;
  char format[8] = {};
  int digits = 3;

 private:
  FPTEDIT(HWND window, char kind_letter);
  void set_defaults();
  double load() const;
  void store(double v);
};

// Nothing but blanks and tabs.
bool blanks_only(const char* c);
// The unit of a unit name (ignoring case), "AP" included; false for others.
bool length_unit_by_name(const char* name, std::int32_t* out);
