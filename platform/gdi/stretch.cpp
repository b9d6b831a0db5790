// StretchBlt: the source scaled to the destination box by nearest pixels into
// a block of the source's kind, then combined as BitBlt combines.
#include <cstdlib>

#include "platform/gdi/internal.h"

using namespace gdi;

// Scales the source into a temporary bitmap of the destination's size, then leaves clipping and
// the raster operation to BitBlt. Equal sizes skip the scaling altogether. Mirroring happens while
// the block is filled, so the final copy uses positive sizes.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int source_width,
                int source_height, DWORD rop)
{
  if (width == source_width && height == source_height) return BitBlt(dest, x, y, width, height, source, sx, sy, rop);
  DC* s = dc_from(source);
  if (!dc_from(dest) || !s) return FALSE;
  if (width == 0 || height == 0 || source_width == 0 || source_height == 0 || !s->surface) return TRUE;
  int w = std::abs(width), h = std::abs(height);
  bool mono = is_mono(*s);
  HBITMAP block = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, block);
  DC* m = dc_from(mem);
  RECT have = rect_intersect(s->area, RECT{0, 0, s->surface->width, s->surface->height});
  int sw = std::abs(source_width), sh = std::abs(source_height);
  // A negative size extends back from the given point: sx = 20 with width -10 reads columns 10 to
  // 19.
  int sx0 = source_width > 0 ? sx : sx + source_width, sy0 = source_height > 0 ? sy : sy + source_height;
  // Mirroring on both sides cancels out.
  bool flip_x = (width < 0) != (source_width < 0), flip_y = (height < 0) != (source_height < 0);
  if (m && m->surface) {
    for (int j = 0; j < h; ++j) {
      // Each destination pixel takes the source pixel under its centre.
      int k = flip_y ? h - 1 - j : j;
      // Doubling keeps the centre rule in whole numbers: 2 rows stretched to 4 read 0, 0, 1, 1,
      // and 4 shrunk to 2 read 1, 3.
      int src_y = sy0 + static_cast<int>((2LL * k + 1) * sh / (2LL * h));
      POINT mp = surface_point(*m, 0, j);
      COLORREF* out = m->surface->row(mp.y) + mp.x;
      for (int i = 0; i < w; ++i) {
        int q = flip_x ? w - 1 - i : i;
        int src_x = sx0 + static_cast<int>((2LL * q + 1) * sw / (2LL * w));
        POINT p = surface_point(*s, src_x, src_y);
        if (p.x >= have.left && p.x < have.right && p.y >= have.top && p.y < have.bottom)
          out[i] = s->surface->row(p.y)[p.x];
      }
    }
    m->state.bk_colour = s->state.bk_colour;
  }
  BOOL ok = BitBlt(dest, width > 0 ? x : x + width, height > 0 ? y : y + height, w, h, mem, 0, 0, rop);
  // The block must leave the DC before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(block);
  return ok;
}
