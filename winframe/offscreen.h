#pragma once
// A control's picture drawn off screen and shown in one copy, so a repaint
// never shows half a face. Takes the window's DC (its whole-window DC when
// asked, for controls that draw their own frame) and gives everything back.
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

class OFFSCREEN {
 public:
  enum AREA { CLIENT, WHOLE_WINDOW };

  OFFSCREEN(HWND window, AREA area, int width, int height);
  ~OFFSCREEN();
  OFFSCREEN(const OFFSCREEN&) = delete;
  OFFSCREEN& operator=(const OFFSCREEN&) = delete;

  // False when the window gave no DC: nothing can be drawn.
  bool ready() const { return memory_ != nullptr; }
  HDC dc() const { return memory_; }
  HDC window_dc() const { return target_; }
  // Copies the picture onto the window at its top left corner.
  void show() const;

 private:
  HWND window_;
  HDC target_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  int width_, height_;
};
