#include "winframe/offscreen.h"

#include <algorithm>

OFFSCREEN::OFFSCREEN(HWND window, AREA area, int width, int height) : window_(window), width_(width), height_(height)
{
  target_ = area == WHOLE_WINDOW ? GetWindowDC(window) : GetDC(window);
  if (!target_) return;
  memory_ = CreateCompatibleDC(target_);
  bitmap_ = CreateCompatibleBitmap(target_, std::max(width, 1), std::max(height, 1));
  old_bitmap_ = SelectObject(memory_, bitmap_);
}

OFFSCREEN::~OFFSCREEN()
{
  if (!target_) return;
  SelectObject(memory_, old_bitmap_);
  DeleteObject(bitmap_);
  DeleteDC(memory_);
  ReleaseDC(window_, target_);
}

void OFFSCREEN::show() const
{
  if (ready()) BitBlt(target_, 0, 0, width_, height_, memory_, 0, 0, SRCCOPY);
}
