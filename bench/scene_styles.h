/*
 * Gives the drawing benchmarks one shared set of line, fill and text styles, built on the first
 * call to scene_styles and handed out by const reference from then on.
 */
#pragma once
// The styles the drawing benchmarks draw their scenes in, made once.
#include "graphics/gstyle.h"
#include "graphics/tstyle.h"

struct SCENE_STYLES {
  static constexpr int32_t INCH = 2540000;
  GSTYLE thin, wide, filled;
  TSTYLE stroke, truetype;

  SCENE_STYLES()
  {
    thin.init_fill(0, 0x000080, -1);
    // Whole-number division: 2540000 / 60 gives 42333.
    wide.init_fill(INCH / 60, 0x004000, -1);
    filled.init_fill(INCH / 100, 0x800000, 0xAAC8C8);
    stroke.init(VECTOR_FONT, INCH / 10, INCH / 12, 0, TS_VISIBLE | TS_STROKE_FONT);
    truetype.init("DejaVu Sans", INCH / 10, INCH / 12, 0x400000, TS_VISIBLE);
  }
};

inline const SCENE_STYLES& scene_styles()
{
  static const SCENE_STYLES styles;
  return styles;
}
