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
// The screen's colour depth as device contexts report it: 32 bits, or 8 bits
// for a palette screen of the fixed 256-colour table (any other value gives
// 32). Drawing keeps full colour either way; GetDeviceCaps and
// GetNearestColor answer as such a screen would.
void gdi_set_screen_bits(int bits);
int gdi_screen_bits();
// The 8-bit screen's fixed table: the 20 static colours (the first ten at
// 0-9, the last ten at 246-255), a 6 x 6 x 6 colour cube and 20 greys.
const COLORREF* screen_palette();
// The entry of the table nearest a colour (least squared RGB distance, the
// lower index on a tie).
COLORREF nearest_palette_colour(COLORREF colour);
