// Bitmaps (1 and 32 bits per pixel), BitBlt and PatBlt with ternary raster
// operations, and the monochrome/colour conversions between DCs.
#include <algorithm>
#include <cstring>

#include "platform/gdi/internal.h"

using namespace gdi;

namespace {

// Bitwise ternary operation: bit i of the code is the result for
// pattern = bit 2 of i, source = bit 1, destination = bit 0.
inline COLORREF rop3(BYTE code, COLORREF p, COLORREF s, COLORREF d)
{
  // The common codes are answered directly, which spares the eight-step loop below for each pixel.
  switch (code) {
    case 0xCC:
      return s;
    case 0xF0:
      return p;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x66:
      return s ^ d;
    case 0x5A:
      return (p ^ d) & 0xFFFFFF;
    case 0x55:
      return ~d & 0xFFFFFF;
    case 0x00:
      return 0;
    case 0xFF:
      return 0xFFFFFF;
    default:
      break;
  }
  COLORREF r = 0;
  // Each set bit of the code adds one combination of inputs. Code 0x88 has bits 3 and 7 set: bit 3
  // gives ~p & s & d, bit 7 gives p & s & d, and together they make s & d.
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

// Compares each result bit with the one two places up, where only the source differs. For 0xCC the
// shifted code is 0x33 and the XOR is 0xFF, so the source matters; for 0xF0 the XOR is 0xCC, which
// the mask clears.
bool uses_source(BYTE code) { return (((code >> 2) ^ code) & 0x33) != 0; }
// The same test for the pattern, whose partner bits lie four places apart: 0x5A leaves 0x0F and
// uses it, 0xCC leaves 0.
bool uses_pattern(BYTE code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

BITMAPOBJ* new_bitmap(int width, int height, int bits)
{
  auto b = std::make_unique<BITMAPOBJ>();
  b->kind = OBJ_BITMAP;
  b->bits = bits;
  b->surface.resize(width, height, 0);
  // The pointer is taken before the move, since b is empty once ownership has passed on.
  BITMAPOBJ* raw = b.get();
  register_object(std::move(b));
  return raw;
}

// Logical rectangle of a DC in surface coordinates, normalised.
RECT blit_box(const DC& dc, int x, int y, int w, int h)
{
  // Both corners are mapped, not corner plus size, so scaling applies to the size too. Negative
  // sizes and modes with y pointing up swap the corners, which the normalising undoes.
  POINT a = surface_point(dc, x, y), b = surface_point(dc, x + w, y + h);
  return rect_normalised(RECT{a.x, a.y, b.x, b.y});
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits)
{
  if (width < 0 || height < 0 || planes > 1 || width > 32767 || height > 32767) return nullptr;
  // A zero size is not an error but gives a 1 by 1 monochrome bitmap.
  if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(handle_of(new_bitmap(1, 1, 1)));
  // Depths above 1 are stored as 32 bits, but initial pixels are read just for depths 1 and 32;
  // other depths ignore bits.
  int depth = bits_per_pixel <= 1 ? 1 : 32;
  BITMAPOBJ* bm = new_bitmap(width, height, depth);
  if (bits) {
    const auto* src = static_cast<const BYTE*>(bits);
    if (bits_per_pixel == 1) {
      // A width of 17 needs two 16-bit words, so the stride is 4 bytes.
      std::size_t stride = static_cast<std::size_t>((width + 15) / 16) * 2;  // rows are word-aligned
      for (int y = 0; y < height; ++y) {
        const BYTE* row = src + stride * static_cast<std::size_t>(y);
        COLORREF* out = bm->surface.row(y);
        // The highest bit of a byte is the leftmost pixel: x = 10 reads byte 1 with mask 0x20.
        for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
      }
    } else if (bits_per_pixel == 32) {
      for (int y = 0; y < height; ++y) {
        const BYTE* row = src + static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(y);
        COLORREF* out = bm->surface.row(y);
        // The input bytes run blue, green, red, unused, while a COLORREF keeps red in its low
        // byte, so the order is reversed.
        for (int x = 0; x < width; ++x) out[x] = RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
      }
    }
  }
  return reinterpret_cast<HBITMAP>(handle_of(bm));
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height)
{
  DC* dc = dc_from(handle);
  if (!dc || width < 0 || height < 0 || width > 32767 || height > 32767) return nullptr;
  if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(handle_of(new_bitmap(1, 1, 1)));
  // The depth follows the bitmap selected in the DC: a memory DC holding a monochrome bitmap gives
  // another monochrome one.
  return reinterpret_cast<HBITMAP>(handle_of(new_bitmap(width, height, is_mono(*dc) ? 1 : 32)));
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  // The ternary code sits in bits 16 to 23: PATCOPY, 0x00F00021, gives 0xF0.
  BYTE code = static_cast<BYTE>(rop >> 16);
  if (uses_source(code)) return FALSE;
  // Having nothing visible to paint counts as success, here and in BitBlt.
  if (!can_draw(*dc)) return TRUE;
  RECT box = rect_intersect(blit_box(*dc, x, y, width, height), clip_rect(*dc));
  if (rect_empty(box)) return TRUE;
  FILLSOURCE pat = fill_source(*dc, dc->state.brush);
  if (uses_pattern(code) && pat.kind == FILLSOURCE::KIND::none) return TRUE;  // null brush paints nothing
  if (code == 0xF0 && pat.kind == FILLSOURCE::KIND::solid) {
    for (int r = box.top; r < box.bottom; ++r) paint_span(*dc, r, box.left, box.right, pat, R2_COPYPEN);
    return TRUE;
  }
  for (int r = box.top; r < box.bottom; ++r) {
    COLORREF* row = dc->surface->row(r);
    for (int c = box.left; c < box.right; ++c) {
      // p stays 0 for a null brush, which gets this far only with codes that ignore the pattern.
      COLORREF p = 0;
      if (pat.kind != FILLSOURCE::KIND::none) source_pixel(pat, c, r, &p);
      row[c] = device_colour(*dc, rop3(code, p, 0, row[c]));
    }
  }
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
  DC* d = dc_from(dest);
  if (!d) return FALSE;
  BYTE code = static_cast<BYTE>(rop >> 16);
  // Codes that ignore the source go to PatBlt before the source handle is looked up, so that
  // handle may be null for them.
  if (!uses_source(code)) return PatBlt(dest, x, y, width, height, rop);
  DC* s = dc_from(source);
  if (!s) return FALSE;
  if (!can_draw(*d) || !s->surface) return TRUE;
  RECT dbox = blit_box(*d, x, y, width, height);
  POINT sorg = surface_point(*s, sx, sy);
  RECT sarea = rect_intersect(s->area, RECT{0, 0, s->surface->width, s->surface->height});
  // Clip the destination by its clip and by where the source has pixels.
  RECT box = rect_intersect(dbox, clip_rect(*d));
  // The source area is moved into destination coordinates. With source pixels 0 to 50, a source
  // start of 10 and a destination start of 100, pixels exist for 90 to 140.
  RECT from_source{sarea.left - sorg.x + dbox.left, sarea.top - sorg.y + dbox.top, sarea.right - sorg.x + dbox.left,
                   sarea.bottom - sorg.y + dbox.top};
  box = rect_intersect(box, from_source);
  if (rect_empty(box)) return TRUE;
  int w = box.right - box.left, h = box.bottom - box.top;
  // Whatever clipping cut off at the left or top is skipped in the source as well, which keeps the
  // two aligned.
  int src_x0 = sorg.x + (box.left - dbox.left), src_y0 = sorg.y + (box.top - dbox.top);

  // Copy the source block first: source and destination may be the same surface.
  std::vector<COLORREF> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  bool s_mono = is_mono(*s), d_mono = is_mono(*d);
  // The text and background colours come from the destination DC, but the colour that turns into 1
  // in a monochrome copy comes from the source DC.
  COLORREF text = device_colour(*d, d->state.text_colour), back = device_colour(*d, d->state.bk_colour);
  COLORREF s_back = s->state.bk_colour & 0xFFFFFF;
  for (int r = 0; r < h; ++r) {
    const COLORREF* in = s->surface->row(src_y0 + r) + src_x0;
    COLORREF* out = block.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
    if (s_mono == d_mono) {
      std::copy(in, in + w, out);
    } else if (s_mono) {
      // monochrome to colour: 0 bits take the text colour, 1 bits the background colour
      for (int c = 0; c < w; ++c) out[c] = in[c] ? back : text;
    } else {
      // colour to monochrome: the source's background colour becomes 1, all else 0
      for (int c = 0; c < w; ++c) out[c] = (in[c] & 0xFFFFFF) == s_back ? 0xFFFFFF : 0;
    }
  }
  FILLSOURCE pat = uses_pattern(code) ? fill_source(*d, d->state.brush) : FILLSOURCE{};
  for (int r = 0; r < h; ++r) {
    COLORREF* row = d->surface->row(box.top + r) + box.left;
    const COLORREF* in = block.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
    if (code == 0xCC) {
      std::copy(in, in + w, row);
      continue;
    }
    for (int c = 0; c < w; ++c) {
      COLORREF p = 0;
      // The pattern is sampled by surface position, as in PatBlt, so tiles from neighbouring calls
      // line up.
      if (pat.kind != FILLSOURCE::KIND::none) source_pixel(pat, box.left + c, box.top + r, &p);
      row[c] = rop3(code, p, in[c], row[c]);
    }
  }
  return TRUE;
}
