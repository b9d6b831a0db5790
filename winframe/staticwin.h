// STATICWIN: the program's static control. This first form draws paint types
// 0 (nothing), T (a text, or a text from the arguments), t (the text a
// variable points to) and I (an icon); frames are left to the system.
#pragma once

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
  void* var = nullptr;
  WORD justification = 0;             // 0 left, 1 centre, 2 right
  COLORREF text_colour = 0xFFFFFFFF;  // -1: the system window-text colour
  HICON icon = nullptr;

 private:
  void paint_text();
  void paint_icon();
};
