// The colour depth the screen reports, and the fixed table of the 8-bit
// palette screen that tests of palette displays run on.
#include <array>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

namespace {
// Keeps the reported colour depth and a 256-entry colour table, and finds the entry closest to a
// given colour. The table is built on first use and shared by both lookups from then on. The depth
// is a separate setting that neither the table nor the search consults.
int screen_bits = 32;

std::array<COLORREF, 256> make_table()
{
  std::array<COLORREF, 256> t{};
  const COLORREF first[10] = {RGB(0, 0, 0),       RGB(128, 0, 0),    RGB(0, 128, 0),   RGB(128, 128, 0),
                              RGB(0, 0, 128),     RGB(128, 0, 128),  RGB(0, 128, 128), RGB(192, 192, 192),
                              RGB(192, 220, 192), RGB(166, 202, 240)};
  const COLORREF last[10] = {RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),
                             RGB(0, 255, 0),     RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),
                             RGB(0, 255, 255),   RGB(255, 255, 255)};
  // The parts fill the table exactly: 10 + 216 + 20 + 10 = 256.
  int i = 0;
  for (COLORREF c : first) t[i++] = c;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t[i++] = RGB(r * 51, g * 51, b * 51);
  // The greys leave out black and white, which the cube already has. Adding 10 rounds to nearest:
  // k = 1 gives 265 / 21 = 12, k = 20 gives 5110 / 21 = 243.
  for (int k = 1; k <= 20; ++k) {
    int v = (255 * k + 10) / 21;
    t[i++] = RGB(v, v, v);
  }
  for (COLORREF c : last) t[i++] = c;
  return t;
}

const std::array<COLORREF, 256>& table()
{
  static const std::array<COLORREF, 256> t = make_table();
  return t;
}
}  // namespace

void gdi_set_screen_bits(int bits) { screen_bits = bits == 8 ? 8 : 32; }
int gdi_screen_bits() { return screen_bits; }

const COLORREF* screen_palette() { return table().data(); }

COLORREF nearest_palette_colour(COLORREF colour)
{
  COLORREF best = 0;
  std::int64_t best_d = INT64_MAX;
  for (COLORREF c : table()) {
    std::int64_t dr = GetRValue(c) - GetRValue(colour), dg = GetGValue(c) - GetGValue(colour),
                 db = GetBValue(c) - GetBValue(colour);
    std::int64_t d = dr * dr + dg * dg + db * db;
    if (d < best_d) best_d = d, best = c;
  }
  return best;
}
