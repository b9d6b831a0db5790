#pragma once
// The pen-plotter device: everything becomes pen moves on the plotter's DC.
// Strokes, circles, and fills made of strokes about half a pen width apart,
// so that a plotter with one pen draws thick tracks, filled pads and areas.
// It never fills with brushes.
#include <cstdint>

#include "graphics/gfxdvc.h"
#include "platform/base/types.h"

class PLTDVC : public GFXDVC {
 public:
  // pen_width in design units; step 0 leaves circles to the DC's Ellipse.
  PLTDVC(HDC dc, int32_t pen_width, int32_t step, int32_t resolution);
  ~PLTDVC() override;

  void begin_page(const IBOX& box, const IPOINT& origin) override;
  int16_t page_done() override;
  void end_page() override;
  int16_t is_plotter() override;
  void ellipse(const ARCRECORD& record, const GSTYLE& style, int32_t flags) override;
  void blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width, int32_t hole_height,
                    int32_t colour) override;
  void blob_roundrect(const IPOINT& centre, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                      int32_t hole_width, int32_t hole_height, int32_t colour) override;
  void blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner, int32_t hole_width,
                    int32_t hole_height, int32_t colour) override;
  void wide_arc(const ARCRECORD& record, int32_t width, int32_t height, int32_t colour) override;
  void end_cap(const IPOINT& point, int32_t width, int32_t height, int32_t colour) override;
  void fill_track_horizontal(int32_t colour) override;
  void fill_track_vertical(int32_t colour) override;
  void fill_track_sloped(int32_t colour) override;

  // The pen primitives, in the driver's order: set-up, begin and end of
  // page, (nothing), pen colour, move, line, stroke, circle. The pen
  // colour, move, line and circle reach the DC only through these.
  void setup();
  void page_start();
  void page_end();
  virtual void select_colour(int32_t colour);
  virtual void move_to(int32_t x, int32_t y);
  virtual void line_to(int32_t x, int32_t y);
  void stroke_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void device_circle(int32_t x, int32_t y, int32_t r);
  // A circle traced as chords when the step factor is set, else the DC's.
  void circle(int32_t cx, int32_t cy, int32_t r);

  HDC dc;  // not owned
  int32_t dots_per_inch = 0;
  int16_t plot_centred = 0;
  int32_t pen_dots = 1;  // w
  int32_t step_factor = 0;
  IPOINT last;
  bool last_valid = false;
  HPEN pen = nullptr;
  IBOX page_box = IBOX_EMPTY;

 private:
  void fill_track_straight(bool vertical, int32_t colour);
  int32_t spacing() const { return pen_dots > 1 ? pen_dots / 2 : 1; }  // s
};
