// GetDIBits: a bitmap's pixels as a device-independent bitmap of 1, 4, 8, 24
// or 32 bits per pixel, with fixed colour tables and nearest-colour mapping.
#include <cstring>
#include <unordered_map>

#include "platform/gdi/internal.h"

using namespace gdi;

namespace {

// The order matters: GetDIBits copies these entries into the caller's colour table and writes
// their indexes as pixel values, so at 4 bits black is 0 and white is 15.
constexpr COLORREF VGA[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                              RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                              RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                              RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// 256 colours: the 16 above, a 6x6x6 cube, then 24 greys.
std::vector<COLORREF> table_for(int depth)
{
  std::vector<COLORREF> t;
  if (depth == 1) {
    t = {RGB(0, 0, 0), RGB(255, 255, 255)};
  } else if (depth == 4) {
    t.assign(VGA, VGA + 16);
  } else if (depth == 8) {
    t.assign(VGA, VGA + 16);
    // Red varies slowest, so a cube colour sits at 16 + 36r + 6g + b: pure red, with r = 5, is
    // entry 196.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) t.push_back(RGB(r * 51, g * 51, b * 51));
    // Entries 232 to 255, running from grey 8 to grey 238.
    for (int i = 0; i < 24; ++i) t.push_back(RGB(8 + 10 * i, 8 + 10 * i, 8 + 10 * i));
  }
  // Still empty for 24 and 32 bits, so GetDIBits writes no colour table for them.
  return t;
}

// The smallest squared RGB distance wins and a tie keeps the lower index: at 8 bits, grey 128
// equals entries 8 and 244 and gets 8. The memo is keyed by colour alone, so one memo must serve
// only one table.
BYTE nearest(const std::vector<COLORREF>& table, COLORREF c, std::unordered_map<COLORREF, BYTE>& memo)
{
  auto it = memo.find(c);
  if (it != memo.end()) return it->second;
  int best = 0;
  long best_d = -1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    long dr = GetRValue(c) - GetRValue(table[i]), dg = GetGValue(c) - GetGValue(table[i]),
         db = GetBValue(c) - GetBValue(table[i]);
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  memo.emplace(c, static_cast<BYTE>(best));
  return static_cast<BYTE>(best);
}

// Rows are padded to 32 bits. In size_t: the image of a large 32-bit bitmap
// is more bytes than an int holds.
std::size_t dib_stride(int depth, int width)
{
  // Adding 31 rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, 103 / 32 gives 3
  // words, so 12 bytes.
  return (static_cast<std::size_t>(depth) * static_cast<std::size_t>(width) + 31) / 32 * 4;
}

}  // namespace

int GetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
  BITMAPOBJ* bm = bitmap_from(bitmap);
  if (!dc_from(handle) || !bm || !info || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  int width = bm->surface.width, height = bm->surface.height;
  if (h.biBitCount == 0) {
    // Only the description is asked for.
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bm->bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(dib_stride(bm->bits, width) * static_cast<std::size_t>(height));
    h.biClrUsed = 0;
    return 1;
  }
  int depth = h.biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return 0;
  if (h.biCompression != BI_RGB) return 0;
  // Only the sign of the caller's height counts, and it picks the row order; the size itself is
  // replaced by the bitmap's.
  bool top_down = h.biHeight < 0;
  h.biWidth = width;
  h.biHeight = top_down ? -height : height;
  h.biPlanes = 1;
  std::size_t stride = dib_stride(depth, width);
  h.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  std::vector<COLORREF> table = table_for(depth);
  // The colour table starts biSize bytes in, so a longer header is stepped over. The caller must
  // leave room behind it for the full table, 256 entries at 8 bits, even when bits is null.
  auto* colours = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + h.biSize);
  for (std::size_t i = 0; i < table.size(); ++i)
    colours[i] = RGBQUAD{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
  if (!bits) return 1;
  if (start >= static_cast<UINT>(height)) return 0;
  // The check above keeps this subtraction from wrapping. With height 100, start 90 and 20 lines
  // asked for, 10 are written.
  UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - start);
  std::unordered_map<COLORREF, BYTE> memo;
  auto* out = static_cast<BYTE*>(bits);
  for (UINT i = 0; i < count; ++i) {
    int y = top_down ? static_cast<int>(start + i) : height - 1 - static_cast<int>(start + i);
    const COLORREF* row = bm->surface.row(y);
    BYTE* o = out + stride * i;
    // The 1- and 4-bit cases OR pixels into their bytes, so these must begin at zero; it also
    // clears the row's padding.
    std::memset(o, 0, stride);
    for (int x = 0; x < width; ++x) {
      COLORREF c = row[x] & 0xFFFFFF;
      switch (depth) {
        case 1:
          // Index 1 is white, so a set bit is a white pixel. The leftmost pixel is the high bit: x
          // = 10 sets 0x20 in byte 1.
          if (nearest(table, c, memo)) o[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
          break;
        case 4:
          o[x >> 1] |= static_cast<BYTE>(nearest(table, c, memo) << ((x & 1) ? 0 : 4));
          break;
        case 8:
          o[x] = nearest(table, c, memo);
          break;
        case 24:
          o[3 * x] = GetBValue(c);
          o[3 * x + 1] = GetGValue(c);
          o[3 * x + 2] = GetRValue(c);
          break;
        case 32:
          o[4 * x] = GetBValue(c);
          o[4 * x + 1] = GetGValue(c);
          o[4 * x + 2] = GetRValue(c);
          o[4 * x + 3] = 0;
          break;
      }
    }
  }
  return static_cast<int>(count);
}
