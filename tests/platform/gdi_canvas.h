// A small memory DC over a 32-bit bitmap for pixel tests, and a picture of
// its pixels as text so that a failing test shows what was drawn.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "platform/gdi/gdi.h"

struct CANVAS {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width, height;

  CANVAS(int w, int h, COLORREF fill = RGB(255, 255, 255), int bits = 32) : width(w), height(h)
  {
    dc = CreateCompatibleDC(nullptr);
    bitmap = bits == 1 ? CreateBitmap(w, h, 1, 1, nullptr) : CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
    clear(fill);
  }
  ~CANVAS()
  {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  CANVAS(const CANVAS&) = delete;
  CANVAS& operator=(const CANVAS&) = delete;

  void clear(COLORREF c)
  {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The bitmap's own pixel, whatever mapping and clip the DC has now.
  COLORREF at(int x, int y) const
  {
    SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    COLORREF c = GetPixel(dc, x, y);
    RestoreDC(dc, -1);
    return c;
  }

  // One character per pixel: '.' for the background colour, '#' for `ink`,
  // '?' for anything else, rows joined by '\n'.
  std::string picture(COLORREF ink, COLORREF background = RGB(255, 255, 255), int x0 = 0, int y0 = 0, int w = -1,
                      int h = -1) const
  {
    if (w < 0) w = width - x0;
    if (h < 0) h = height - y0;
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        COLORREF c = at(x, y);
        s += c == ink ? '#' : c == background ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }
  int count(COLORREF c) const
  {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) == c;
    return n;
  }
};

// The smallest rectangle holding every pixel that is not `background`;
// {width, height, -1, -1} when there is none.
inline RECT ink_bounds(const CANVAS& cv, COLORREF background = RGB(255, 255, 255))
{
  RECT r{cv.width, cv.height, -1, -1};
  for (int y = 0; y < cv.height; ++y)
    for (int x = 0; x < cv.width; ++x)
      if (cv.at(x, y) != background) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r;
}

// Selects a pen (and optionally a brush) for a scope and deletes them after.
struct TOOLS {
  HDC dc;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HGDIOBJ old_pen = nullptr, old_brush = nullptr;
  TOOLS(HDC d, HPEN p, HBRUSH b = nullptr) : dc(d), pen(p), brush(b)
  {
    if (pen) old_pen = SelectObject(dc, pen);
    old_brush = SelectObject(dc, brush ? brush : reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  }
  ~TOOLS()
  {
    if (pen) {
      SelectObject(dc, old_pen);
      DeleteObject(pen);
    }
    SelectObject(dc, old_brush);
    if (brush) DeleteObject(brush);
  }
};
