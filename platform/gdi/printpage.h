// What a printer DC makes of a recorded page: a page of a PDF document (a
// raster printer's), or HP-GL/2 text for a pen plotter.
// Not for use outside platform/gdi.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdi/emf_play.h"

namespace gdi {

// Adds the page's records to the document as a page of w by h points
// drawn at `dpi` pixels to the inch; nothing when the playing was stopped.
class PDFDOC;
bool play_into_pdf(PDFDOC& doc, const std::vector<BYTE>& page, double width_pt, double height_pt, int dpi,
                   PLAY_TICK tick, void* context);

// The font the screen realises for a LOGFONT whose height is in device units.
struct FONTINST;
FONTINST* device_font(const LOGFONT& font);

// HP-GL/2 of a plotter's pages. Device units are plotter units; y runs up
// from the page's lower left corner.
class HPGLPLOT : public EMFSINK {
 public:
  HPGLPLOT(double page_height, int dots_per_inch) : height(page_height), dpi(dots_per_inch) {}
  // The pen (1-7) whose colour is nearest: 1 black, 2 red, 3 green, 4 blue,
  // 5 cyan, 6 magenta, 7 yellow.
  static int nearest_pen(COLORREF colour);

  void begin_document() { out += "IN;"; }
  bool page(const std::vector<BYTE>& records, PLAY_TICK tick, void* context);
  // What was written since the last take.
  std::string take();

  void shape(const SHAPE& shape, const PLAYSTATE& state, bool stroke, bool fill) override;
  void ellipse(double cx, double cy, double rx, double ry, const PLAYSTATE& state, bool stroke, bool fill) override;
  void text(const PLAYTEXT& text, const PLAYSTATE& state) override;
  void pixel(double x, double y, COLORREF colour) override;

 private:
  bool select(const PLAYSTATE& state, bool stroke, bool fill);
  void move(DPOINT p);
  void draw_to(DPOINT p);
  void pen_to(DPOINT p, bool down);
  long hx(double x) const;
  long hy(double y) const;

  std::string out;
  double height;
  int dpi;
  int pen = 0;
  bool pen_down = false;
  bool at_valid = false;
  long at_x = 0, at_y = 0;
};

}  // namespace gdi
