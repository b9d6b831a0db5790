// BAR: a progress bar of a form, a value between two bounds shown as a filled
// part and a percentage; hooked ('H'), it follows the progress messages.
// Its item is a window of the program's own classes, bound through long 0.
#pragma once

#include <cstdint>

#include "winframe/basectrl.h"

// Start: wParam the new maximum, lParam the format (one integer conversion).
constexpr UINT MSG_PROGRESS_START = 0x514;

class BAR : public BASECTRL {
 public:
  BAR(FORM* form, HWND window, const char* text);
  ~BAR() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Takes a copy of `text` when it has one integer conversion, else "%d%%".
  void set_format(const char* text);

  std::int32_t minimum = 0, maximum = 0, value = 0;
  COLORREF done_colour = 0x800000;
  COLORREF rest_colour = 0;
  COLORREF text_colour = 0xFFFFFF;
  char format[80] = "%d%%";
  WORD hooked = 0;

 private:
  void paint();
};
