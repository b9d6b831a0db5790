#pragma once
// The abstract graphics device: one world-to-device transform in front of the
// drawing operations every device overrides or inherits. The base operations
// reduce every shape to three primitive callbacks supplied at construction
// (plot a pixel, draw a thin line, draw a wide line).
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/placement.h"
#include "foundation/polygon.h"
#include "foundation/segment.h"

class GFXDVC;
class PATHDATA;
class PTRARRAY;
struct GSTYLE;
struct TSTYLE;

// Colours are 0x00BBGGRR; -1 stands for "no colour" where an operation says so.
using PIXEL_CALLBACK = void (*)(GFXDVC* device, const IPOINT& point, int32_t colour);
// Both end points are drawn.
using LINE_CALLBACK = void (*)(GFXDVC* device, const SEGMENT& segment, int32_t colour);
using WIDELINE_CALLBACK = void (*)(GFXDVC* device, const SEGMENT& segment, int32_t pen_width, int32_t pen_height,
                                   int32_t colour);

// Draw-flags word.
inline constexpr int32_t DRAW_NOTHING = -1;
inline constexpr int32_t DRAW_ERASE = -2;
inline constexpr int32_t DRAW_PEN_COLOUR = 0x01000000;
inline constexpr int32_t DRAW_BRUSH_FG = 0x02000000;
inline constexpr int32_t DRAW_BRUSH_BG = 0x04000000;
inline constexpr int32_t DRAW_HAIRLINE = 0x08000000;
inline constexpr int32_t DRAW_NO_BRUSH = 0x10000000;
inline constexpr int32_t DRAW_SOLID_PEN = 0x20000000;
inline constexpr int32_t DRAW_HATCHED = 0x40000000;

// Text flags read by the device.
inline constexpr int32_t TEXT_RIGHT = 0x0001;
inline constexpr int32_t TEXT_HCENTRE = 0x0002;
inline constexpr int32_t TEXT_TOP = 0x0004;
inline constexpr int32_t TEXT_VCENTRE = 0x0008;
inline constexpr int32_t TEXT_BIT7_BARS = 0x2000;
inline constexpr int32_t TEXT_DOLLAR_BARS = 0x4000;

// A quarter (or part) of an ellipse in device units. The signs of the radii
// pick the quadrant: rx >= 1 and ry > 0 quadrant 0, rx >= 1 and ry <= 0
// quadrant 3, rx < 1 and ry > 0 quadrant 1, otherwise quadrant 2. The
// ellipse operation reads only the centre and the radii.
struct ARCRECORD {
  IPOINT centre;
  IPOINT start;
  IPOINT end;
  int32_t radius_x = 0;
  int32_t radius_y = 0;

  int quadrant() const;
};

// Scratch for the wide-stroke fills: the ends, the pen, the trims and the
// outline q1..q4 (q1, q2 on one side of the stroke, q3, q4 on the other).
struct STROKESTATE {
  IPOINT p1, p2;
  int32_t width = 0, height = 0;
  int32_t half_width = 0, half_height = 0;
  int32_t start_trim_x = 0, start_trim_y = 0;
  int32_t end_trim_x = 0, end_trim_y = 0;
  IPOINT q1, q2, q3, q4;
};

// Measures a text in a face other than the stroke font (the GDI devices set
// it); null measures every face as the stroke font.
using TEXT_MEASURE_HOOK = void (*)(const TSTYLE& style, const char* text, int32_t length, int32_t& height,
                                   int32_t& width);
extern TEXT_MEASURE_HOOK text_measure_hook;

class GFXDVC {
 public:
  GFXDVC(PIXEL_CALLBACK pixel, LINE_CALLBACK line, WIDELINE_CALLBACK wide_line, int32_t resolution);
  virtual ~GFXDVC() = default;
  GFXDVC(const GFXDVC&) = delete;
  GFXDVC& operator=(const GFXDVC&) = delete;

  // Transform set-up.
  void set_resolution(int32_t res_x, int32_t res_y, int16_t base_rotation, int16_t y_up, int16_t centred);
  void set_scale(int32_t numerator_x, int32_t numerator_y, int32_t denominator, int16_t rotation, int16_t mirror_bits);
  void set_origin(int32_t x, int32_t y);
  void set_device_size(int32_t width, int32_t height);
  void set_aspect(float aspect_x, float aspect_y);
  void zoom_about(int32_t x, int32_t y, double new_divisor, double limit, double* out_divisor);
  void restore_view();
  void pan(IPOINT& out, int32_t dx, int32_t dy);
  void device_to_world(IPOINT& out, int32_t px, int32_t py) const;
  bool is_legible(int ignored, int32_t height, int32_t width);
  void orientation_to_device(int16_t* rotation, uint16_t* mirror) const;
  static void text_box(IBOX& out, const TSTYLE& style, int32_t text_flags, const char* text);

  // The device operations.
  virtual void begin_document();
  virtual void begin_page(const IBOX& box, const IPOINT& origin);
  virtual int16_t page_done();
  virtual void end_page();
  virtual void end_document();
  virtual int16_t is_screen();
  virtual int16_t is_plotter();
  virtual void visible_box(IBOX& out);
  virtual void size_to_device(IPOINT& out, int32_t width, int32_t height);
  virtual void point_to_device(IPOINT& out, int32_t x, int32_t y);
  virtual void prepare_stroke(const SEGMENT* segment, int32_t pen_width, int32_t start_trim, int32_t end_trim);
  virtual void line(const SEGMENT& segment, const GSTYLE& style, int32_t flags);
  virtual void rectangle(const IBOX& box, const GSTYLE& style, int32_t flags);
  virtual void ellipse(const ARCRECORD& record, const GSTYLE& style, int32_t flags);
  virtual void arc(const ARCRECORD& record, const GSTYLE& style, int32_t flags);
  virtual void arc_quadrant(const ARCRECORD& record, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx,
                            int32_t ry, int quadrant, const GSTYLE& style, int32_t flags);
  virtual void bezier(const IPOINT points[4], const GSTYLE& style, int32_t flags);
  virtual void polyline(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags);
  virtual void outline_polygon(const POLYGON& polygon, int32_t colour);
  virtual void polygon(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags);
  virtual void path(const PATHDATA& path, const GSTYLE& style, int32_t flags);
  virtual void fill_rect(const IBOX& box, int32_t colour);
  virtual void text_offset(const TSTYLE& style, int32_t text_flags, const char* text, IPOINT& out);
  virtual void justify_offset(int32_t height, int32_t width, int32_t text_flags, IPOINT& out);
  virtual void text(const IPOINT& anchor, int16_t rotation, uint16_t mirror_bits, const char* text,
                    const uint8_t* overbars, const TSTYLE& style, int32_t pen_width, int32_t flags);
  virtual void overbar(const IPOINT& anchor, int16_t rotation, uint16_t mirror_bits, int32_t cell_height,
                       int32_t cell_width, int32_t pen_width, const char* text, const uint8_t* overbars,
                       int32_t colour);
  virtual void select_bitmap(const char* name, const IBOX& box, int32_t hot_x, int32_t hot_y);
  virtual void draw_bitmap(int32_t x, int32_t y, int32_t hole_width, int32_t hole_height, int32_t colour);
  virtual void blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width,
                            int32_t hole_height, int32_t colour);
  virtual void blob_roundrect(const IPOINT& centre, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                              int32_t hole_width, int32_t hole_height, int32_t colour);
  virtual void blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner,
                            int32_t hole_width, int32_t hole_height, int32_t colour);
  virtual void track(const SEGMENT& segment, int32_t width, int32_t height, int32_t colour);
  virtual void wide_arc(const ARCRECORD& record, int32_t width, int32_t height, int32_t colour);
  virtual void end_cap(const IPOINT& point, int32_t width, int32_t height, int32_t colour);
  virtual void fill_track_horizontal(int32_t colour);
  virtual void fill_track_vertical(int32_t colour);
  virtual void fill_track_sloped(int32_t colour);
  virtual void fill_polygon_holes(const POLYGON& polygon, const PTRARRAY& holes, int32_t colour);
  // Axis 0 scans rows, 4 scans columns. Holes are world polygons.
  virtual void scan_fill(const POLYGON& polygon, const PTRARRAY& holes, int axis, int32_t step, int32_t span_width,
                         int32_t span_height, int32_t colour);

  // World-level drawing; every one does nothing for the flags -1.
  void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const GSTYLE& style, int32_t flags);
  void draw_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const GSTYLE& style, int32_t flags);
  void draw_circle(int32_t cx, int32_t cy, int32_t radius, const GSTYLE& style, int32_t flags);
  void draw_arc(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t rx, int32_t ry,
                const GSTYLE& style, int32_t flags);
  void draw_bezier(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                   const GSTYLE& style, int32_t flags);
  void draw_polyline(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags);
  void draw_polygon(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags);
  void draw_path(const PATHDATA& path, const GSTYLE& style, int32_t flags);
  void draw_text(PLACEMENT placement, int32_t text_flags, const char* text, const TSTYLE& style, int32_t pen_width,
                 int32_t flags);
  void fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
  void fill_rotated_box(IBOX box, const PLACEMENT* placement, int32_t colour);
  void erase_box(IBOX box);
  void polygon_to_device(POLYGON& out, const POLYGON& world);

  // Solid shapes and stroke helpers used by the fallbacks.
  void set_stroke(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t height);
  void stroke_outline(double dx, double dy);
  void fill_track(int32_t colour);
  void fill_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t colour);
  void fill_roundrect(const IPOINT& centre, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                      int32_t colour);
  void chamfered_box(POLYGON& out, int32_t cx, int32_t cy, int16_t rotation, int32_t width, int32_t height,
                     int32_t corner);
  void fill_convex_polygon(const POLYGON& polygon, int32_t colour);

  // A colour for a callback: erase (-2) gives the background colour as it
  // is; the flag bit gives the word's low 24 bits; both, and the plain
  // colour, are masked.
  int32_t flag_colour(int32_t colour, int32_t flags, int32_t bit) const;
  int32_t masked(int32_t colour) const { return int32_t(uint32_t(colour) & colour_mask); }

  // Device state, public for the devices built on it.
  STROKESTATE stroke;
  PIXEL_CALLBACK pixel_fn = nullptr;
  LINE_CALLBACK line_fn = nullptr;
  WIDELINE_CALLBACK wide_line_fn = nullptr;
  int16_t rotation = 0;
  int16_t mirror_bits = 0;
  IPOINT origin;
  int32_t pen_size = 0;
  double resolution_x = 0;
  double resolution_y = 0;
  int16_t base_rotation = 0;
  int16_t y_up = 0;
  int16_t centred = 0;
  int16_t origin_dirty = 0;
  IBOX device_area = IBOX_EMPTY;
  IPOINT device_origin;
  int32_t readable_text = 0;
  int32_t line_mode = 0;
  uint32_t colour_mask = 0xFFFFFF;
  int32_t background_colour = -1;
  PLACEMENT view_placement;
  int16_t axes_swapped = 0;
  int16_t aspect_on = 0;
  double scale_x = 0;
  double scale_y = 0;
  double magnitude_x = 0;
  double magnitude_y = 0;
  double divisor = 0;
  float aspect_x = 1;
  float aspect_y = 1;
  int32_t pen_step_x = 1;
  int32_t pen_step_y = 1;
  IPOINT saved_origin;
  double saved_divisor = 0;

 protected:
  // The anchor's offset along one axis of a span of that size for a
  // justification code: 0 at its start, 1 at its end, 2 centred, 3 as it was.
  static void justify_axis(int32_t& out, int32_t size, int32_t code);
  // trunc(magnitude × length / divisor) along device x and y.
  int32_t device_width(int32_t length) const;
  int32_t device_height(int32_t length) const;
  int32_t pen_colour(const GSTYLE& style) const;
  // Flattening tolerance for curves: none when points can be plotted.
  int32_t curve_tolerance() const;
  void glyph_point(IPOINT& out, const IPOINT& anchor, int32_t x, int32_t y, int16_t rotation, uint16_t mirror_bits);

  // What walk_glyphs finds along a text in the stroke font.
  struct GLYPHWALK {
    virtual ~GLYPHWALK() = default;
    // A character cell's anchor, where the text is too small to read.
    virtual void dot(const IPOINT& at) = 0;
    // A point of a glyph; `code` holds its STROKE_PEN_UP and STROKE_LAST bits.
    virtual void point(const IPOINT& at, uint8_t code) = 0;
    // After the last point of a glyph.
    virtual void glyph_done() = 0;
  };
  // The text's cells, cell_width apart from the anchor; codes without a
  // glyph take their cell and give nothing.
  void walk_glyphs(const IPOINT& anchor, int16_t rotation, uint16_t mirror_bits, const char* text, int32_t cell_width,
                   int32_t cell_height, bool dots_only, GLYPHWALK& walk);
};
