/*
 * Keeps the per-mode table of colours and flags that drawing looks up, and guards index access to
 * the global graphics styles.
 */
#include "design/drawpass.h"

#include "graphics/gfxdvc.h"
#include "graphics/stylelist.h"

SHEET_DRAWING sheet_drawing;

namespace {

void set_colour(int index, int32_t colour)
{
  int32_t& entry = sheet_drawing.pass_colours[index];
  entry = int32_t((uint32_t(entry) & 0xFF000000u) | (uint32_t(colour) & 0xFFFFFFu));
}

}  // namespace

void refresh_pass_colours(int32_t paper, int32_t drag, int32_t highlight)
{
  set_colour(1, paper);
  set_colour(2, paper ^ drag);
  // The mean of the three channels decides: paper 0xD0E0E0 gives (224 + 224 + 208) / 3 = 218, so
  // contrast is black.
  int32_t average = ((paper & 0xFF) + ((paper >> 8) & 0xFF) + ((paper >> 16) & 0xFF)) / 3;
  set_colour(3, average > 127 ? 0 : 0xC0C0C0);
  set_colour(5, highlight);
}

int32_t pass_flags(int mode)
{
  if (mode < 0 || mode >= 8) return DRAW_NOTHING;
  return sheet_drawing.pass_colours[mode];
}

GSTYLEDEF* global_gstyle_entry(int index)
{
  GSTYLELIST& list = global_gstyles();
  return index >= 0 && index < list.count ? list.at(index) : nullptr;
}
