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
  // Over a DC the caller keeps (an owner-drawn item's).
  OFFSCREEN(HDC target, int width, int height);
  ~OFFSCREEN();
  OFFSCREEN(const OFFSCREEN&) = delete;
  OFFSCREEN& operator=(const OFFSCREEN&) = delete;

  // False when the window gave no DC: nothing can be drawn.
  bool ready() const { return memory_ != nullptr; }
  HDC dc() const { return memory_; }
  HDC window_dc() const { return target_; }
  // Copies the picture onto the window at its top left corner.
  void show() const { show_at(0, 0); }
  void show_at(int x, int y) const;

 private:
  void make_picture();

  HWND window_ = nullptr;
  bool owns_target_ = false;
  HDC target_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  int width_, height_;
};
