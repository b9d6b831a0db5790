// The pixels a device context draws into: a top-level window's backing image,
// a bitmap, or a printer page. Pixels hold COLORREF values (0x00BBGGRR), so a
// raster operation on a pixel is the same operation on its RGB value.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/types.h"

struct SURFACE {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row-major, width * height

  void resize(int w, int h, COLORREF fill = 0)
  {
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  }
  COLORREF* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
  const COLORREF* row(int y) const
  {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
};

// Device contexts over a window's part of a surface, used by the window manager
// for GetDC, GetWindowDC, BeginPaint and the persistent DCs of CS_OWNDC classes.
// `origin` is where the window's (0, 0) lies in the surface; `clip` (surface
// coordinates, right/bottom exclusive) bounds every pixel the DC may touch.
HDC gdi_open_surface_dc(SURFACE* surface, POINT origin, RECT clip);
// Moves an open DC when its window moves or its visible area changes; the rest
// of the DC's state (objects, colours, mapping, the application's own clip) stays.
void gdi_set_surface_dc_area(HDC dc, SURFACE* surface, POINT origin, RECT clip);
void gdi_close_surface_dc(HDC dc);

// The screen's size in pixels, reported by GetDeviceCaps(HORZRES/VERTRES) and
// the sizes in millimetres; the display backend sets it (1280 x 1024 until then).
void gdi_set_screen_size(int width, int height);
