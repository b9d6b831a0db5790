// Playing an enhanced metafile of the recorder's records into a sink: the
// player keeps the objects, the mapping, the position and the path, and
// hands the sink every drawing in device units. Unknown records are skipped.
// Not for use outside platform/gdi.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi {

// One figure of a shape: a start, then lines and cubic curves.
struct FIGSEG {
  bool curve = false;
  DPOINT c1{0, 0}, c2{0, 0}, to{0, 0};
};
struct FIGURE {
  DPOINT start{0, 0};
  std::vector<FIGSEG> segs;
  bool closed = false;
};
using SHAPE = std::vector<FIGURE>;

struct PLAYPEN {
  int style = PS_SOLID;
  double width = 0;  // device units; below 2 a cosmetic one-pixel pen
  COLORREF colour = 0;
  bool visible() const { return style != PS_NULL; }
};
struct PLAYBRUSH {
  UINT style = BS_SOLID;
  COLORREF colour = 0xFFFFFF;
  int hatch = 0;
  bool visible() const { return style != BS_NULL; }
};

struct PLAYSTATE {
  PLAYPEN pen;
  PLAYBRUSH brush;
  LOGFONT font{};  // lfHeight in device units
  COLORREF text_colour = 0;
  COLORREF bk_colour = 0xFFFFFF;
  int bk_mode = OPAQUE;
  int fill_mode = ALTERNATE;
  int rop2 = R2_COPYPEN;
  UINT text_align = 0;
};

// A text run: the reference point, the characters (Windows-1252) and each
// one's advance along the line, in device units.
struct PLAYTEXT {
  double x = 0, y = 0;
  std::string chars;
  std::vector<double> advances;
  UINT options = 0;
  bool has_rect = false;
  RECT rect{0, 0, 0, 0};  // device units
};

class EMFSINK {
 public:
  virtual ~EMFSINK() = default;
  virtual void shape(const SHAPE& shape, const PLAYSTATE& state, bool stroke, bool fill) = 0;
  // An ellipse in its box; by default the curves of its outline.
  virtual void ellipse(double cx, double cy, double rx, double ry, const PLAYSTATE& state, bool stroke, bool fill);
  virtual void text(const PLAYTEXT& text, const PLAYSTATE& state) = 0;
  virtual void pixel(double x, double y, COLORREF colour) = 0;
  virtual void save() {}
  virtual void restore(int levels) { (void)levels; }
  virtual void clip(double left, double top, double right, double bottom)
  {
    (void)left, (void)top, (void)right, (void)bottom;
  }
};

// The four curves of an ellipse about (cx, cy), clockwise on the page from its right end.
FIGURE ellipse_figure(double cx, double cy, double rx, double ry);
// The curves of an arc from angle a0 to a1 (radians, y down; a1 < a0 runs counter-clockwise on the page).
void arc_segments(FIGURE& figure, double cx, double cy, double rx, double ry, double a0, double a1, bool start);

// Plays the records; `tick` (when given) is asked every 500 records and a
// false answer stops the playing, which then answers false.
using PLAY_TICK = bool (*)(void* context);
bool play_emf(const BYTE* bytes, std::size_t size, EMFSINK& sink, PLAY_TICK tick = nullptr, void* context = nullptr);

}  // namespace gdi
