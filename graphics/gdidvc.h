#pragma once
// The devices that draw through a GDI device context: the common base, the
// printer page, the bitmap export and its BMP writer. The window device and
// the metafile device build on the same base.
#include <cstdint>

#include "graphics/gfxdvc.h"
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

// The editor's paper (drawing-window background) and drag colours.
extern int32_t paper_colour;
extern int32_t drag_colour;
// Texts in XOR mode show as boxes of this colour (paper XOR drag, so that on
// paper they appear in the drag colour).
int32_t xor_highlight_colour();

// Export failures are told to the user here; the default is the frame's
// error message (show_error). Tests catch the messages.
using DEVICE_ERROR_HOOK = void (*)(const char* text);
extern DEVICE_ERROR_HOOK device_error_hook;
void device_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An export device's own copy of its file name (freed with free), or null.
char* copy_file_name(const char* name);

class GDIDVC : public GFXDVC {
 public:
  GDIDVC(HDC dc, int32_t background, int ignored, int32_t resolution);
  ~GDIDVC() override;

  void begin_page(const IBOX& box, const IPOINT& origin) override;
  int16_t is_plotter() override;
  void line(const SEGMENT& segment, const GSTYLE& style, int32_t flags) override;
  void rectangle(const IBOX& box, const GSTYLE& style, int32_t flags) override;
  void ellipse(const ARCRECORD& record, const GSTYLE& style, int32_t flags) override;
  void arc(const ARCRECORD& record, const GSTYLE& style, int32_t flags) override;
  void bezier(const IPOINT points[4], const GSTYLE& style, int32_t flags) override;
  void polyline(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags) override;
  void outline_polygon(const POLYGON& polygon, int32_t colour) override;
  void polygon(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags) override;
  void path(const PATHDATA& path, const GSTYLE& style, int32_t flags) override;
  void fill_rect(const IBOX& box, int32_t colour) override;
  void text_offset(const TSTYLE& style, int32_t text_flags, const char* text, IPOINT& out) override;
  void text(const IPOINT& anchor, int16_t rotation, uint16_t mirror_bits, const char* text, const uint8_t* overbars,
            const TSTYLE& style, int32_t pen_width, int32_t flags) override;
  void blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width, int32_t hole_height,
                    int32_t colour) override;
  void blob_roundrect(const IPOINT& centre, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                      int32_t hole_width, int32_t hole_height, int32_t colour) override;
  void track(const SEGMENT& segment, int32_t width, int32_t height, int32_t colour) override;
  void end_cap(const IPOINT& point, int32_t width, int32_t height, int32_t colour) override;
  void fill_polygon_holes(const POLYGON& polygon, const PTRARRAY& holes, int32_t colour) override;

  // The DC's clip box, empty when nothing can be drawn.
  void clip_box(IBOX& out);
  // Device units; an empty box removes clipping.
  void set_clip_box(const IBOX& box);
  // A text's height and width in design units as the style's face sets it.
  static void measure_text(const char* text, const TSTYLE& style, int32_t& height, int32_t& width);

  HDC dc = nullptr;
  HDC ref_dc = nullptr;
  uint16_t last_justification = 0;

 protected:
  // What select_attributes changed, for restore_attributes.
  struct ATTRS {
    HGDIOBJ old_pen = nullptr;
    HGDIOBJ old_brush = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    COLORREF old_bk = 0;
    int old_mode = 0;
  };
  // Pen (and brush) of a style under the draw flags; returns the pen width.
  int32_t select_attributes(ATTRS& saved, const GSTYLE& style, int32_t flags, bool with_brush);
  void restore_attributes(ATTRS& saved);
  int32_t resolve_colour(int32_t colour) const;

 private:
  void stroke_text(const IPOINT& anchor, int16_t rotation, uint16_t mirror, const char* chars, const uint8_t* overbars,
                   const TSTYLE& style, int32_t pen_width, int32_t colour);
  void font_text(const IPOINT& anchor, int16_t rotation, uint16_t mirror, const char* chars, const uint8_t* overbars,
                 const TSTYLE& style, int32_t colour);
};

// A printer page: the platform's printer DC with its page calls. The real
// back end (queues, print to file) provides one; tests render into memory.
class PRINTER_PAGES {
 public:
  virtual ~PRINTER_PAGES() = default;
  virtual HDC printer_dc() = 0;
  // StartPage and EndPage of the printer DC; > 0 on success.
  virtual int start_page() = 0;
  virtual int end_page() = 0;
};

// The pages of a printer DC: its own StartPage and EndPage.
class DC_PAGES : public PRINTER_PAGES {
 public:
  explicit DC_PAGES(HDC dc) : dc_(dc) {}
  HDC printer_dc() override { return dc_; }
  int start_page() override;
  int end_page() override;

 private:
  HDC dc_;
};

class PRNDVC : public GDIDVC {
 public:
  PRNDVC(PRINTER_PAGES& printer, int32_t resolution);
  void begin_page(const IBOX& box, const IPOINT& origin) override;
  void end_page() override;

  PRINTER_PAGES& printer;
};

class BMPDVC : public GDIDVC {
 public:
  // A null file name sends the bitmap to the clipboard. bits: 1 monochrome;
  // 4, 8 or 24 the written depth; 0 the bitmap's own.
  BMPDVC(const char* file_name, int32_t bits, int32_t background, int32_t resolution, int32_t dots_per_inch);
  ~BMPDVC() override;
  void begin_page(const IBOX& box, const IPOINT& origin) override;
  void end_page() override;
  int16_t is_plotter() override;

  char* file_name = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous_bitmap = nullptr;
  int32_t bits = 0;
};

// Writes a bitmap as a device-independent bitmap. Palettes are not used on
// this platform (every DC is true colour); the argument is kept for callers.
// To a file: 1 on success, 0 on failure.
int write_dib(const char* file_name, HBITMAP bitmap, const void* palette, int32_t bits);
// Without a file: a global block holding the packed DIB, or null.
HGLOBAL write_dib(HBITMAP bitmap, const void* palette, int32_t bits);
int32_t dib_colour_count(const BITMAPINFOHEADER& header);
int32_t dib_palette_size(const BITMAPINFOHEADER& header);
// Largest DIB (header, colours and bits) write_dib produces.
inline constexpr uint64_t DIB_MAX_BYTES = 0x7FFFFFFF;
