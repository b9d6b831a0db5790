// STATICWIN: the program's static control. It draws texts, numbers, formatted
// values, shortened paths, coloured text, aligned lines, bitmaps, icons and
// bevel boxes, or lets the parent paint it, and frames itself by frame type.
#pragma once

#include <cstddef>
#include <string>

#include "winframe/basectrl.h"

class STATICWIN : public BASECTRL {
 public:
  STATICWIN(FORM* form, HWND window, const char* text);
  // Wraps a static item of a system dialog.
  explicit STATICWIN(HWND window);
  ~STATICWIN() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;

  void style_defaults();
  void show_text(const char* text);
  void set_icon(HICON icon);

  char paint_type = '0';
  char frame_type = '0';
  std::string format;  // paint type V
  void* var = nullptr;
  WORD justification = 0;             // 0 left, 1 centre, 2 right
  COLORREF text_colour = 0xFFFFFFFF;  // -1: the system window-text colour
  HICON icon = nullptr;

 private:
  bool paint();
  void paint_text(HDC dc, const RECT& r);
  void paint_colour_line(HDC dc, const RECT& r, const char* line);
  void paint_lines(HDC dc, const RECT& r);
  void paint_bitmap(HDC dc, const RECT& r);
  bool paint_frame();
  void show_formatted(const void* values);
  COLORREF colour() const;
};

// printf-style formatting of `values`, laid out as a C structure holding one
// field per conversion (%s a text pointer, the integer conversions an int, %ld
// a long), into `size` bytes; unknown conversions are copied as they stand.
void format_values(char* out, std::size_t size, const char* format, const void* values);
