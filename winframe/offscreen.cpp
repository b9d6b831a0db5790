/*
 * Builds a memory DC and bitmap to match a target DC, copies the painted picture across on
 * request, and releases everything on destruction.
 */
#include "winframe/offscreen.h"

#include <algorithm>

OFFSCREEN::OFFSCREEN(HWND window, AREA area, int width, int height)
    : window_(window), owns_target_(true), width_(width), height_(height)
{
  target_ = area == WHOLE_WINDOW ? GetWindowDC(window) : GetDC(window);
  make_picture();
}

OFFSCREEN::OFFSCREEN(HDC target, int width, int height) : target_(target), width_(width), height_(height)
{
  make_picture();
}

void OFFSCREEN::make_picture()
{
  if (!target_) return;
  memory_ = CreateCompatibleDC(target_);
  bitmap_ = CreateCompatibleBitmap(target_, std::max(width_, 1), std::max(height_, 1));
  old_bitmap_ = SelectObject(memory_, bitmap_);
}

OFFSCREEN::~OFFSCREEN()
{
  if (!target_) return;
  // A bitmap cannot be deleted while selected into a DC, so the original one goes back first.
  SelectObject(memory_, old_bitmap_);
  DeleteObject(bitmap_);
  DeleteDC(memory_);
  if (owns_target_) ReleaseDC(window_, target_);
}

void OFFSCREEN::show_at(int x, int y) const
{
  if (ready()) BitBlt(target_, x, y, width_, height_, memory_, 0, 0, SRCCOPY);
}
