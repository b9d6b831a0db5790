// What the drawing layer's files share: the objects behind the handles, the
// device context and its state, and the span masks that the rasteriser paints.
// Not for use outside platform/gdi.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/dcattrs.h"
#include "platform/gdi/gdi.h"

namespace gdi {

// ---- objects
struct OBJECT {
  UINT kind = 0;         // OBJ_PEN, OBJ_BRUSH, ...
  bool stock = false;    // never deleted
  int uses = 0;          // selections in DCs and their saved states
  bool deleted = false;  // DeleteObject came while still in use
  virtual ~OBJECT() = default;
};

struct PEN : OBJECT {
  int style = PS_SOLID;
  int width = 0;  // logical units; 0 and 1 are hairlines
  COLORREF colour = 0;
};

struct BITMAPOBJ;

struct BRUSH : OBJECT {
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  SURFACE pattern;  // BS_PATTERN: a copy of the bitmap's pixels
  bool pattern_mono = false;
};

struct DC;

struct BITMAPOBJ : OBJECT {
  int bits = 32;  // 1 or 32; a 1-bit bitmap holds only 0x000000 and 0xFFFFFF
  SURFACE surface;
  DC* selected_in = nullptr;
};

struct REGION : OBJECT {
  RECT rect{0, 0, 0, 0};  // normalised; an empty rectangle is the empty region
};

struct FONTFACE;

struct FONT : OBJECT {
  LOGFONT log{};
};

OBJECT* object_from(HGDIOBJ handle);
HGDIOBJ handle_of(OBJECT* object);
template <class T>
T* object_as(HGDIOBJ handle, UINT kind)
{
  OBJECT* o = object_from(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
inline PEN* pen_from(HPEN h) { return object_as<PEN>(reinterpret_cast<HGDIOBJ>(h), OBJ_PEN); }
inline BRUSH* brush_from(HBRUSH h) { return object_as<BRUSH>(reinterpret_cast<HGDIOBJ>(h), OBJ_BRUSH); }
inline FONT* font_from(HFONT h) { return object_as<FONT>(reinterpret_cast<HGDIOBJ>(h), OBJ_FONT); }
inline BITMAPOBJ* bitmap_from(HBITMAP h) { return object_as<BITMAPOBJ>(reinterpret_cast<HGDIOBJ>(h), OBJ_BITMAP); }
inline REGION* region_from(HRGN h) { return object_as<REGION>(reinterpret_cast<HGDIOBJ>(h), OBJ_REGION); }
HGDIOBJ register_object(std::unique_ptr<OBJECT> object);
void use_object(OBJECT* object);
void unuse_object(OBJECT* object);  // frees an object deleted while in use
BITMAPOBJ* default_bitmap();        // the 1x1 monochrome bitmap of a new memory DC
PEN* stock_pen(int index);
BRUSH* stock_brush(int index);
FONT* stock_font(int index);

// The 8x8 hatch brushes' rows, bit 7 the leftmost pixel, by HS_ style.
extern const BYTE HATCHES[6][8];

// ---- device contexts
enum class DCKIND { surface, memory, info };

struct DPOINT {
  double x;
  double y;
};

struct DCSTATE : DCATTRS {
  PEN* pen = nullptr;
  BRUSH* brush = nullptr;
  FONT* font = nullptr;
  BITMAPOBJ* bitmap = nullptr;  // memory DCs
  POINT brush_org{0, 0};
  bool has_clip = false;
  RECT clip{0, 0, 0, 0};  // device coordinates of the DC
};

struct PATH {
  std::vector<std::vector<DPOINT>> figures;  // device coordinates
  std::vector<bool> closed;
  bool recording = false;
  bool complete = false;
};

struct PRINTERDC;

struct DC {
  DCKIND kind = DCKIND::info;
  PRINTERDC* printer = nullptr;  // a printer's DC or IC: its page and document
  SURFACE* surface = nullptr;
  POINT origin{0, 0};     // where the DC's device (0, 0) is in the surface
  RECT area{0, 0, 0, 0};  // surface coordinates the DC may touch
  DCSTATE state;
  std::vector<DCSTATE> saved;
  PATH path;
};

DC* dc_from(HDC handle);
// A printer's DC or IC on the destination named `device` (platform/gdi/printer.cpp);
// false with the last error set when there is no such destination or the mode is not its.
bool attach_printer(DC& dc, const char* device, const void* mode, bool ic);
void drop_printer(DC& dc);
int printer_caps(const PRINTERDC& printer, int index);
RECT printer_page(const PRINTERDC& printer);
void select_bitmap_surface(DC& dc, BITMAPOBJ* bitmap);
// Takes a hold on every object of `state` (for copies kept in the saved stack).
void use_state(const DCSTATE& state);
void unuse_state(const DCSTATE& state);

// ---- coordinates
POINT to_device(const DC& dc, int x, int y);  // logical to DC device coordinates
POINT to_logical(const DC& dc, int x, int y);
double scale_x(const DC& dc);  // device units per logical unit
double scale_y(const DC& dc);
RECT clip_rect(const DC& dc);  // surface coordinates, possibly empty
bool can_draw(const DC& dc);
bool is_mono(const DC& dc);
bool palette_screen(const DC& dc);  // a colour DC of the 8-bit screen
COLORREF device_colour(const DC& dc, COLORREF colour);

// Doubles to pixel coordinates without overflow; far-away values stay far away.
inline int pixel_int(double v)
{
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);
}

// ---- rectangles
inline bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_normalised(const RECT& r);

// ---- span masks: per row, sorted disjoint half-open runs [x0, x1)

// The runs of one row. Most rows of a figure hold one or two runs, which are
// kept inline so that a mask of a thousand rows is not a thousand allocations.
class RUNS {
 public:
  using RUN = std::pair<int, int>;
  RUNS() = default;
  RUNS(std::initializer_list<RUN> runs)
  {
    for (RUN r : runs) push_back(r);
  }
  RUN* begin() { return n <= INLINE ? small : big.data(); }
  RUN* end() { return begin() + n; }
  const RUN* begin() const { return n <= INLINE ? small : big.data(); }
  const RUN* end() const { return begin() + n; }
  std::size_t size() const { return n; }
  bool empty() const { return n == 0; }
  RUN& operator[](std::size_t i) { return begin()[i]; }
  const RUN& operator[](std::size_t i) const { return begin()[i]; }
  RUN& back() { return begin()[n - 1]; }
  void clear()
  {
    n = 0;
    big.clear();
  }
  void push_back(RUN r)
  {
    if (n < INLINE) {
      small[n++] = r;
      return;
    }
    if (n == INLINE) big.assign(small, small + INLINE);
    big.push_back(r);
    ++n;
  }
  void emplace_back(int x0, int x1) { push_back(RUN{x0, x1}); }
  void shrink_to(std::size_t k)  // k <= size()
  {
    if (n > INLINE && k <= INLINE) {
      std::copy(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(k), small);
      big.clear();
    } else if (n > INLINE) {
      big.resize(k);
    }
    n = k;
  }

 private:
  static constexpr std::size_t INLINE = 2;
  RUN small[INLINE]{};
  std::vector<RUN> big;
  std::size_t n = 0;
};

struct SPANS {
  int y0 = 0;
  std::vector<RUNS> rows;

  void cover(int top, int bottom);  // make room for rows top..bottom-1
  void add(int y, int x0, int x1);  // unordered; call finish() before reading
  void finish();
  void subtract(const SPANS& other);
  void clip(const RECT& r);
  bool empty() const;
};

// Boundary pixels of a filled mask: those with a 4-neighbour outside it.
SPANS boundary_of(const SPANS& fill);

// ---- painting (surface coordinates, clipped to the DC)
inline COLORREF apply_rop2(int rop, COLORREF p, COLORREF d)
{
  COLORREF r;
  switch (rop) {
    case R2_BLACK:
      r = 0;
      break;
    case R2_NOTMERGEPEN:
      r = ~(p | d);
      break;
    case R2_MASKNOTPEN:
      r = ~p & d;
      break;
    case R2_NOTCOPYPEN:
      r = ~p;
      break;
    case R2_MASKPENNOT:
      r = p & ~d;
      break;
    case R2_NOT:
      r = ~d;
      break;
    case R2_XORPEN:
      r = p ^ d;
      break;
    case R2_NOTMASKPEN:
      r = ~(p & d);
      break;
    case R2_MASKPEN:
      r = p & d;
      break;
    case R2_NOTXORPEN:
      r = ~(p ^ d);
      break;
    case R2_NOP:
      r = d;
      break;
    case R2_MERGENOTPEN:
      r = ~p | d;
      break;
    case R2_COPYPEN:
      r = p;
      break;
    case R2_MERGEPENNOT:
      r = p | ~d;
      break;
    case R2_MERGEPEN:
      r = p | d;
      break;
    case R2_WHITE:
      r = 0xFFFFFF;
      break;
    default:
      r = d;
      break;
  }
  return r & 0xFFFFFF;
}

// What a fill paints: nothing, one colour, or a brush pattern.
struct FILLSOURCE {
  enum class KIND { none, solid, hatch, pattern } kind = KIND::none;
  COLORREF colour = 0;      // solid and hatch foreground
  COLORREF background = 0;  // hatch gaps and mono pattern 1 bits
  bool opaque = false;      // hatch gaps painted
  int hatch = 0;
  const SURFACE* pattern = nullptr;
  bool pattern_mono = false;
  COLORREF pattern_fg = 0;  // mono pattern 0 bits
  int org_x = 0;            // brush origin, surface coordinates
  int org_y = 0;
};

FILLSOURCE fill_source(const DC& dc, const BRUSH* brush);
FILLSOURCE solid_source(COLORREF colour);
// One row of the source: pixel x gets a value and whether it is painted.
bool source_pixel(const FILLSOURCE& src, int x, int y, COLORREF* value);

void fill_pixels(COLORREF* pixels, std::size_t count, COLORREF colour);
void paint_span(const DC& dc, int y, int x0, int x1, const FILLSOURCE& src, int rop);
void paint_spans(const DC& dc, const SPANS& spans, const FILLSOURCE& src, int rop);
// paint_span with the DC's clip_rect already at hand.
void paint_run(const DC& dc, const RECT& clip, int y, int x0, int x1, const FILLSOURCE& src, int rop);
void plot_pixel(const DC& dc, int x, int y, COLORREF colour, int rop);

// ---- strokes
// Hairline from a to b (surface coordinates), the last pixel left out. `phase`
// carries a styled pen's position from one segment to the next.
struct HAIRLINE_STYLE {
  int style = PS_SOLID;
  int phase = 0;
};
// Pixels are reported as (x, y, on): on for the pen's dashes, off for gaps.
template <class PLOT>
void hairline(POINT a, POINT b, const RECT& clip, HAIRLINE_STYLE& style, PLOT&& plot);
bool style_on(int style, int phase);

// The pen as it strokes: hairline or wide (device width), colours, style.
struct STROKE {
  bool visible = false;
  bool wide = false;
  double width = 1;
  int style = PS_SOLID;
  COLORREF colour = 0;
  bool paint_gaps = false;
  COLORREF gap_colour = 0;
};
STROKE stroke_of(const DC& dc);

// Wide strokes are the pixels within width/2 of the polyline (round caps and
// joins), points in continuous surface coordinates.
// The rows of one round-capped segment: emit(y, x0, x1) with x1 exclusive, once per row.
void capsule_rows(DPOINT a, DPOINT b, double r, const RECT& clip, void (*emit)(void*, int, int, int), void* data);
// Continuous point for a device pixel point, for a pen of this width.
DPOINT stroke_point(POINT p, double width);

// Strokes a polyline of surface points with the DC's pen.
void stroke_polyline(const DC& dc, const std::vector<POINT>& points, bool closed);
// Collects the pen's pixels of a polyline into masks (on, and gaps when painted).
void stroke_mask(const DC& dc, const STROKE& stroke, const std::vector<POINT>& points, bool closed, SPANS& on,
                 SPANS& gaps);
// Paints a filled figure with its outline: fill minus outline in the brush,
// outline in the pen (gaps in the background colour when opaque).
void paint_figure(const DC& dc, SPANS& fill, SPANS& on, SPANS& gaps, const STROKE& stroke, const BRUSH* brush);

// ---- fills
void polygon_spans(SPANS& spans, const std::vector<std::vector<DPOINT>>& figures, int fill_mode, const RECT& clip);
std::vector<DPOINT> flatten_bezier(DPOINT p0, DPOINT p1, DPOINT p2, DPOINT p3);

// ---- paths: while a path is open, the figures go into it (surface coordinates)
bool path_open(const DC& dc);
void path_move(DC& dc, DPOINT p);
void path_line(DC& dc, DPOINT p);
void path_figure(DC& dc, const std::vector<DPOINT>& points, bool closed);
inline DPOINT dpoint(POINT p) { return DPOINT{static_cast<double>(p.x), static_cast<double>(p.y)}; }
POINT surface_point(const DC& dc, int x, int y);  // logical to surface coordinates

// ---- text
void text_out(DC& dc, int x, int y, const char* text, int length, const int* dx, UINT options, const RECT* rect);
SIZE text_extent(DC& dc, const char* text, int length);  // device units, unrotated

template <class PLOT>
void hairline(POINT a, POINT b, const RECT& clip, HAIRLINE_STYLE& style, PLOT&& plot)
{
  std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
  std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
  std::int64_t adx = dx < 0 ? -dx : dx;
  std::int64_t ady = dy < 0 ? -dy : dy;
  std::int64_t n = adx > ady ? adx : ady;  // pixels drawn: the end point is left out
  if (n == 0) return;
  int sx = dx < 0 ? -1 : 1;
  int sy = dy < 0 ? -1 : 1;
  bool x_major = adx >= ady;
  std::int64_t major = x_major ? adx : ady;
  std::int64_t minor = x_major ? ady : adx;
  // Only the steps whose major coordinate lies inside the clip are walked.
  std::int64_t lo = 0, hi = n - 1;
  {
    std::int64_t m0 = x_major ? a.x : a.y;
    int s = x_major ? sx : sy;
    std::int64_t cmin = x_major ? clip.left : clip.top;
    std::int64_t cmax = (x_major ? clip.right : clip.bottom) - 1;
    if (cmax < cmin) {
      style.phase = static_cast<int>((style.phase + n) % 24);
      return;
    }
    std::int64_t i0 = s > 0 ? cmin - m0 : m0 - cmax;
    std::int64_t i1 = s > 0 ? cmax - m0 : m0 - cmin;
    if (i0 > lo) lo = i0;
    if (i1 < hi) hi = i1;
  }
  // Every pen pattern repeats within 24 pixels.
  int phase0 = style.phase;
  style.phase = static_cast<int>((style.phase + n) % 24);
  if (lo > hi) return;
  // The minor offset of step i is i * minor / major rounded; kept as a quotient and remainder.
  std::int64_t den = 2 * major;
  std::int64_t num = 2 * lo * minor + major;
  std::int64_t off = num / den, rem = num % den;
  bool solid = style.style == PS_SOLID;
  for (std::int64_t i = lo; i <= hi; ++i) {
    std::int64_t x = x_major ? a.x + sx * i : a.x + sx * off;
    std::int64_t y = x_major ? a.y + sy * off : a.y + sy * i;
    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
      plot(static_cast<int>(x), static_cast<int>(y),
           solid || style_on(style.style, static_cast<int>((phase0 + i) % 24)));
    rem += 2 * minor;
    if (rem >= den) {
      rem -= den;
      ++off;
    }
  }
}

}  // namespace gdi
