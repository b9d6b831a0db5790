// SCROLLBAR: a dialog's scroll-bar item bound to a 16-bit (S) or 32-bit (L)
// integer with a range and line and page steps; the form hands it the bar's
// scroll requests. GROUPBOX: a captioned etched frame, the caption centred.
#pragma once

#include <cstdint>

#include "winframe/basectrl.h"

class SCROLLBAR : public BASECTRL {
 public:
  SCROLLBAR(FORM* form, HWND window, const char* text);
  ~SCROLLBAR() override;

  // The bar's WM_HSCROLL or WM_VSCROLL: moves by the request; true.
  int on_scroll(WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;
  void parse(FORM* form, const char* text);

  char argtype = 'S';
  void* var = nullptr;
  std::int32_t position = 0;
  std::int32_t minval = 0, maxval = 100;
  std::int32_t line = 1, page = 10;

 private:
  // Keeps a position within the range and, for S, within 16 bits.
  std::int32_t fit(std::int64_t p) const;
};

class GROUPBOX : public BASECTRL {
 public:
  GROUPBOX(FORM* form, HWND window, const char* text);
  explicit GROUPBOX(HWND window);
  ~GROUPBOX() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void paint();
};
