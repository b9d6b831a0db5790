#pragma once
// The pen and stroke-font text styles the device tests draw with.
#include <cstdint>

#include "graphics/gstyle.h"
#include "graphics/tstyle.h"

inline GSTYLE pen(uint32_t colour = 0x123456, int32_t width = 0)
{
  GSTYLE s;
  s.init(colour, width);
  return s;
}

inline TSTYLE text_style(int32_t height = 1000, int32_t width = 800, uint32_t colour = 0x0000FF)
{
  TSTYLE s;
  s.init(VECTOR_FONT, height, width, int32_t(colour), TS_VISIBLE | TS_STROKE_FONT);
  return s;
}
