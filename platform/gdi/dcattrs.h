// The attributes a device context holds besides its objects and clip, with
// their defaults: the DC's state and the metafile recorder's picture of the
// player's state are both made of them, so a new DC and a new player agree.
#pragma once

#include "platform/gdi/gdi.h"

namespace gdi {

struct DCATTRS {
  COLORREF text_colour = 0x000000;
  COLORREF bk_colour = 0xFFFFFF;
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fill_mode = ALTERNATE;
  UINT text_align = TA_LEFT | TA_TOP;
  int map_mode = MM_TEXT;
  POINT window_org{0, 0};
  SIZE window_ext{1, 1};
  POINT viewport_org{0, 0};
  SIZE viewport_ext{1, 1};
  POINT position{0, 0};  // logical
  // SetTextJustification: extra pixels spread over the break characters of a
  // line, and what of them the line's earlier pieces have not used yet.
  int break_extra = 0;
  int break_count = 0;
  int extra_left = 0;
  int breaks_left = 0;
};

}  // namespace gdi
