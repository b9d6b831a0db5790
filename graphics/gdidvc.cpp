// The GDI device base: styled drawing through a device context's pens,
// brushes, paths and fonts.
#include "graphics/gdidvc.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/coord.h"
#include "foundation/ptrarray.h"
#include "foundation/valarray.h"
#include "graphics/bezierpts.h"
#include "graphics/gstyle.h"
#include "graphics/pathdata.h"
#include "graphics/strokefont.h"
#include "graphics/tstyle.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"

// A COLORREF keeps red in the low byte, so this is red E0, green E0, blue D0.
int32_t paper_colour = 0xD0E0E0;
int32_t drag_colour = 0xFF00FF;

// With the defaults this is 0x2FE01F. XORed onto paper 0xD0E0E0 it shows 0xFF00FF, and drawing it
// a second time brings the paper back.
int32_t xor_highlight_colour() { return (paper_colour ^ drag_colour) & 0xFFFFFF; }

// The caller owns the copy and must release it with free. The result is null for a null name or
// when memory runs out.
char* copy_file_name(const char* name)
{
  if (!name) return nullptr;
  auto* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
  if (copy) std::strcpy(copy, name);
  return copy;
}

namespace {

// The text goes through "%s" so that a percent sign in it is not taken as a format.
void default_device_error(const char* text) { show_error("%s", text); }

// Valid because the GDIDVC constructor is what installs the routines below.
GDIDVC* gdi(GFXDVC* device) { return static_cast<GDIDVC*>(device); }

void on_pixel(GFXDVC* device, const IPOINT& p, int32_t colour)
{
  SetPixel(gdi(device)->dc, p.x, p.y, COLORREF(colour));
}

void on_line(GFXDVC* device, const SEGMENT& s, int32_t colour)
{
  HDC dc = gdi(device)->dc;
  HPEN pen = CreatePen(PS_SOLID, 1, COLORREF(colour));
  HGDIOBJ old = SelectObject(dc, pen);
  // The third point makes the last pixel show.
  POINT pts[3] = {{s.a.x, s.a.y}, {s.b.x, s.b.y}, {s.b.x + 1, s.b.y}};
  Polyline(dc, pts, 3);
  // The old pen goes back first: a GDI object must not be deleted while it is selected into a DC.
  // The same order is kept throughout.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void on_wide_line(GFXDVC* device, const SEGMENT& s, int32_t width, int32_t, int32_t colour)
{
  HDC dc = gdi(device)->dc;
  HPEN pen = CreatePen(PS_SOLID, width, COLORREF(colour));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, s.a.x, s.a.y, nullptr);
  LineTo(dc, s.b.x, s.b.y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void measure_hook(const TSTYLE& style, const char* text, int32_t length, int32_t& height, int32_t& width)
{
  // Takes exactly length characters and terminates them, as measure_text relies on strlen. Null
  // text or a negative length measures as an empty string.
  std::string s(text, text ? size_t(length < 0 ? 0 : length) : 0);
  GDIDVC::measure_text(s.c_str(), style, height, width);
}

// The LOGFONT of a text style at a cell height.
HFONT style_font(const TSTYLE& style, int32_t height, int32_t escapement)
{
  const char* face = (style.flags & TS_DEFAULT_FACE) ? default_face_name() : style.face;
  // A positive height asks for a cell height, and width 0 lets GDI keep the face's own
  // proportions. The escapement is passed twice so that the characters turn with their baseline.
  // The caller deletes the font.
  return CreateFont(height, 0, escapement, escapement, (style.flags & TS_BOLD) ? 900 : 400,
                    (style.flags & TS_ITALIC) ? 1 : 0, (style.flags & TS_UNDERLINE) ? 1 : 0,
                    (style.flags & TS_STRIKEOUT) ? 1 : 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

POINT pt(const IPOINT& p) { return POINT{p.x, p.y}; }

std::vector<POINT> pts(const IPOINT* p, int32_t n)
{
  std::vector<POINT> out(size_t(n > 0 ? n : 0));
  for (int32_t i = 0; i < n; ++i) out[size_t(i)] = pt(p[i]);
  return out;
}

// A blob's hole (hw by hh about c) in the background colour; `brush`, the
// blob's, is selected again after.
void punch_hole(HDC dc, const IPOINT& c, int32_t hw, int32_t hh, int32_t colour, HBRUSH brush)
{
  // One positive dimension is enough to go on; the hole is skipped only when neither is above 0.
  if (hw <= 0 && hh <= 0) return;
  HBRUSH hole = CreateSolidBrush(COLORREF(colour));
  SelectObject(dc, hole);
  // GDI leaves out the right and bottom edges, hence the + 1: hw = 10 about x = 50 passes 45 and
  // 56.
  Ellipse(dc, c.x - hw / 2, c.y - hh / 2, c.x + hw / 2 + 1, c.y + hh / 2 + 1);
  SelectObject(dc, brush);
  DeleteObject(hole);
}

}  // namespace

DEVICE_ERROR_HOOK device_error_hook = &default_device_error;

void device_error(const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 1023 characters and are still terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A null hook silences device errors.
  if (device_error_hook) device_error_hook(text);
}

// ---- construction ----

GDIDVC::GDIDVC(HDC device_context, int32_t background, int, int32_t resolution)
    : GFXDVC(&on_pixel, &on_line, &on_wide_line, resolution)
{
  line_mode = 2;
  background_colour = background;
  // Both start as the same DC. font_text measures through ref_dc and draws on dc, so the two may
  // later differ.
  dc = ref_dc = device_context;
  if (dc) SetPolyFillMode(dc, WINDING);
  text_measure_hook = &measure_hook;
}

// Neither dc nor ref_dc is released here.
GDIDVC::~GDIDVC() = default;

// ---- attributes ----

int32_t GDIDVC::resolve_colour(int32_t colour) const
{
  // The background colour is used as it stands, without passing through masked.
  return colour == DRAW_ERASE ? background_colour : masked(colour);
}

// Builds the pen, and the brush if asked for, selects them and records in saved what they replace.
// Each call must be paired with restore_attributes, or the objects leak and the DC keeps the
// changed state. The result is the pen width in device units, from which line chooses how to draw.
int32_t GDIDVC::select_attributes(ATTRS& saved, const GSTYLE& style, int32_t flags, bool with_brush)
{
  int pen_style = (flags & DRAW_SOLID_PEN) ? PS_SOLID : style.pen_style;
  // The magnitude: a mirrored view keeps its pen widths.
  int32_t width = 0;
  // Only a solid pen gets a width, because CreatePen makes broken styles solid above one pixel.
  // The others stay at 0, which GDI draws one pixel wide. Magnitude 2, pen width 30 and divisor 10
  // give 6.
  if (!(flags & DRAW_HAIRLINE) && pen_style == PS_SOLID)
    width = coord::truncate(magnitude_x * style.pen_width / divisor);
  // With DRAW_PEN_COLOUR the flags word itself is handed on as the colour. The brush overrides
  // below read the same word, so one call cannot carry different override colours.
  int32_t pen_colour = (flags & DRAW_PEN_COLOUR) ? flags : int32_t(style.pen_colour);
  saved.pen = CreatePen(pen_style, width, COLORREF(resolve_colour(pen_colour)));
  saved.old_pen = SelectObject(dc, saved.pen);
  saved.old_bk = SetBkColor(dc, COLORREF(background_colour));
  saved.old_mode = SetBkMode(dc, OPAQUE);
  if (with_brush) {
    int32_t bg = (flags & DRAW_BRUSH_BG) ? flags : int32_t(style.brush_bg);
    int32_t fg = (flags & DRAW_BRUSH_FG) ? flags : int32_t(style.brush_fg);
    LOGBRUSH lb{};
    bool opaque = false;
    // No brush wins over DRAW_HATCHED, which wins over the style's own brush.
    if ((flags & DRAW_NO_BRUSH) || (style.brush_style & 0x0F) == GBRUSH_NONE) {
      lb.lbStyle = BS_NULL;
    } else if (flags & DRAW_HATCHED) {
      lb.lbStyle = BS_HATCHED;
      lb.lbHatch = 2;
    } else {
      // The low four bits are the brush style and the next four the hatch: 0x32 gives style 2 with
      // hatch 3.
      lb.lbStyle = style.brush_style & 0x0F;
      lb.lbHatch = (style.brush_style >> 4) & 0x0F;
      opaque = (style.flags & GS_OPAQUE) != 0;
    }
    lb.lbColor = COLORREF(resolve_colour(fg));
    saved.brush = CreateBrushIndirect(&lb);
    saved.old_brush = SelectObject(dc, saved.brush);
    // The former background colour and mode were saved above, so the results of these two calls
    // are dropped.
    SetBkColor(dc, COLORREF(resolve_colour(bg)));
    // The background colour fills the gaps only of a hatched brush from an opaque style; otherwise
    // what lies beneath shows through.
    SetBkMode(dc, (opaque && lb.lbStyle == BS_HATCHED) ? OPAQUE : TRANSPARENT);
  }
  return width;
}

void GDIDVC::restore_attributes(ATTRS& saved)
{
  // The tests rely on ATTRS starting with null handles: without a brush, both brush fields are
  // still null here.
  if (saved.old_pen) SelectObject(dc, saved.old_pen);
  if (saved.old_brush) SelectObject(dc, saved.old_brush);
  if (saved.pen) DeleteObject(saved.pen);
  if (saved.brush) DeleteObject(saved.brush);
  SetBkColor(dc, saved.old_bk);
  SetBkMode(dc, saved.old_mode);
  saved = ATTRS{};
}

// ---- page and clipping ----

void GDIDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  if (!box.is_empty()) {
    IPOINT c = box.centre();
    // The origin must be set before the corners are converted, since their device positions depend
    // on it.
    set_origin(c.x, c.y);
    IPOINT a, b;
    point_to_device(a, box.x1, box.y1);
    point_to_device(b, box.x2, box.y2);
    set_clip_box(IBOX(a, b));
  } else {
    set_origin(world_origin.x, world_origin.y);
    // An empty box leaves the page unclipped.
    if (dc) SelectClipRgn(dc, nullptr);
  }
}

int16_t GDIDVC::is_plotter() { return dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_PLOTTER ? 1 : 0; }

void GDIDVC::clip_box(IBOX& out)
{
  RECT r{};
  if (!dc || GetClipBox(dc, &r) == NULLREGION || GetClipBox(dc, &r) == ERROR) {
    out = IBOX_EMPTY;
    return;
  }
  // GDI's right and bottom lie just outside the region, while an IBOX includes its last pixel: a
  // region from 0 to 100 gives x2 = 99. set_clip_box adds the 1 back.
  out = IBOX::raw(r.left, r.top, r.right - 1, r.bottom - 1);
}

void GDIDVC::set_clip_box(const IBOX& box)
{
  if (!dc) return;
  // An empty box removes the clipping; it does not clip everything away.
  if (box.is_empty()) {
    SelectClipRgn(dc, nullptr);
    return;
  }
  HRGN region = CreateRectRgn(box.x1, box.y1, coord::add(box.x2, 1), coord::add(box.y2, 1));
  SelectClipRgn(dc, region);
  // SelectClipRgn works on a copy, so the region can go at once.
  DeleteObject(region);
}

// ---- shapes ----

void GDIDVC::line(const SEGMENT& s, const GSTYLE& style, int32_t flags)
{
  ATTRS saved;
  int32_t width = select_attributes(saved, style, flags, false);
  // A thin line stops short of its end pixel and needs the extra point to the right. A wider pen
  // has round ends that cover it.
  if (width < 2) {
    POINT p[3] = {pt(s.a), pt(s.b), {s.b.x + 1, s.b.y}};
    Polyline(dc, p, 3);
  } else {
    MoveToEx(dc, s.a.x, s.a.y, nullptr);
    LineTo(dc, s.b.x, s.b.y);
  }
  restore_attributes(saved);
}

void GDIDVC::rectangle(const IBOX& b, const GSTYLE& style, int32_t flags)
{
  ATTRS saved;
  select_attributes(saved, style, flags, true);
  // The + 1 brings the box's last column and row into the figure.
  Rectangle(dc, b.x1, b.y1, coord::add(b.x2, 1), coord::add(b.y2, 1));
  restore_attributes(saved);
}

void GDIDVC::ellipse(const ARCRECORD& r, const GSTYLE& style, int32_t flags)
{
  ATTRS saved;
  select_attributes(saved, style, flags, true);
  const IPOINT c = r.centre;
  // Centre 100 with radius 20 passes 80 and 121. Widening to 64 bits keeps the radius plus 1 from
  // overflowing.
  Ellipse(dc, coord::sub(c.x, r.radius_x), coord::sub(c.y, r.radius_y), coord::add(c.x, int64_t(r.radius_x) + 1),
          coord::add(c.y, int64_t(r.radius_y) + 1));
  restore_attributes(saved);
}

void GDIDVC::arc(const ARCRECORD& r, const GSTYLE& style, int32_t flags)
{
  ATTRS saved;
  select_attributes(saved, style, flags, false);
  // Widened before the sign is dropped, since the lowest 32-bit value has no positive counterpart.
  const int64_t rx = std::llabs(int64_t(r.radius_x)), ry = std::llabs(int64_t(r.radius_y));
  IPOINT s = r.start, e = r.end;
  // Arc runs from its start to its end in one fixed direction, so exchanging the two draws the
  // other part of the ellipse. With radius_y = 20, a start at x = 120 and an end at x = 100 are
  // exchanged; a radius_y of 0 never exchanges them.
  bool keep = (r.radius_y <= 0 && s.x >= e.x) || (r.radius_y >= 0 && s.x <= e.x);
  if (!keep) std::swap(s, e);
  Arc(dc, coord::sub(r.centre.x, rx), coord::sub(r.centre.y, ry), coord::add(r.centre.x, rx + 1),
      coord::add(r.centre.y, ry + 1), s.x, s.y, e.x, e.y);
  restore_attributes(saved);
}

void GDIDVC::bezier(const IPOINT points[4], const GSTYLE& style, int32_t flags)
{
  ATTRS saved;
  select_attributes(saved, style, flags, false);
  POINT p[4] = {pt(points[0]), pt(points[1]), pt(points[2]), pt(points[3])};
  if (!PolyBezier(dc, p, 4)) {
    // A DC without curves (a Windows metafile) gets the chords.
    BEZIERPTS curve;
    curve.init(points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y, points[3].x, points[3].y);
    VALARRAY<IPOINT> flat;
    flat.grow_step = 20;
    curve.flatten_into(flat, 0);
    std::vector<POINT> q = pts(flat.items, flat.count);
    Polyline(dc, q.data(), int(q.size()));
  }
  restore_attributes(saved);
}

void GDIDVC::polyline(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags)
{
  ATTRS saved;
  select_attributes(saved, style, flags, false);
  std::vector<POINT> q = pts(points, n);
  Polyline(dc, q.data(), n);
  restore_attributes(saved);
}

void GDIDVC::outline_polygon(const POLYGON& poly, int32_t colour)
{
  HPEN pen = CreatePen(PS_SOLID, 0, COLORREF(colour));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  // The null brush leaves the interior untouched.
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetPolyFillMode(dc, WINDING);
  std::vector<POINT> q = pts(poly.vertices(), poly.count());
  Polygon(dc, q.data(), poly.count());
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

void GDIDVC::polygon(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags)
{
  ATTRS saved;
  select_attributes(saved, style, flags, true);
  std::vector<POINT> q = pts(points, n);
  Polygon(dc, q.data(), n);
  restore_attributes(saved);
}

// Builds a GDI path from the runs of lines and curves, then strokes and fills it as one figure.
// Any failing call leaves drawn false, and the flattened outline is drawn by polygon instead.
void GDIDVC::path(const PATHDATA& data, const GSTYLE& style, int32_t flags)
{
  const int32_t n = data.count();
  if (n <= 0) return;
  // Flat figures go through polygon, which a device may adapt (a Windows
  // metafile cuts them to its coordinate range).
  if (data.state == 0) {
    polygon(data.points.items, n, style, flags);
    return;
  }
  ATTRS saved;
  select_attributes(saved, style, flags, true);
  bool drawn = false;
  if (BeginPath(dc)) {
    // Point 0 only sets the starting position, so the runs begin at index 1.
    bool ok = MoveToEx(dc, data.points[0].x, data.points[0].y, nullptr) != 0;
    int32_t i = 1;
    while (ok && i < n) {
      const PATHENTRY& e = data.entries[i];
      // A run below 1 counts as 1 so that the loop moves on, and one that reaches past the last
      // point is cut. With n = 8, a run of 3 at i = 1 takes points 1 to 3, and a run of 9 at i = 4
      // is cut to 4.
      int32_t run = e.run > 0 ? e.run : 1;
      if (run > n - i) run = n - i;
      std::vector<POINT> q = pts(&data.points[i], run);
      if (e.kind != PATH_LINE)
        ok = PolyBezierTo(dc, q.data(), DWORD(run)) != 0;
      else if (run == 1)
        ok = LineTo(dc, q[0].x, q[0].y) != 0;
      else
        ok = PolylineTo(dc, q.data(), DWORD(run)) != 0;
      i += run;
    }
    // The path must be ended before it can be painted, and the pen and brush must still be
    // selected. StrokeAndFillPath also closes open figures.
    if (ok && EndPath(dc) && StrokeAndFillPath(dc)) {
      drawn = true;
    } else {
      // Discards the path, so that later drawing goes to the device again and is not collected.
      AbortPath(dc);
    }
  }
  // Comes before the fallback, as polygon selects attributes of its own.
  restore_attributes(saved);
  if (!drawn) {
    // A DC without paths (a Windows metafile) gets the flattened outline, so
    // that a closed path is never lost.
    VALARRAY<IPOINT> flat;
    flat.grow_step = 100;
    data.flatten(flat, 0);
    polygon(flat.items, flat.count, style, flags);
  }
}

// Paints in the DC's current raster mode; font_text depends on this for its XOR boxes.
void GDIDVC::fill_rect(const IBOX& b, int32_t colour)
{
  HBRUSH brush = CreateSolidBrush(COLORREF(colour));
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, b.x1, b.y1, coord::add(b.x2, 1), coord::add(b.y2, 1));
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(brush);
}

void GDIDVC::blob_ellipse(const IPOINT& c, int32_t w, int32_t h, int32_t hw, int32_t hh, int32_t colour)
{
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH brush = CreateSolidBrush(COLORREF(colour));
  HGDIOBJ old_brush = SelectObject(dc, brush);
  Ellipse(dc, c.x - w / 2, c.y - h / 2, c.x + w / 2 + 1, c.y + h / 2 + 1);
  // The hole is painted over the blob in the background colour, so it covers whatever was drawn
  // there before.
  punch_hole(dc, c, hw, hh, background_colour, brush);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
}

void GDIDVC::blob_roundrect(const IPOINT& c, int32_t w, int32_t h, int32_t corner_x, int32_t corner_y, int32_t hw,
                            int32_t hh, int32_t colour)
{
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH brush = CreateSolidBrush(COLORREF(colour));
  HGDIOBJ old_brush = SelectObject(dc, brush);
  // RoundRect takes the full width and height of the corner ellipse, so the corner radii are
  // doubled.
  RoundRect(dc, c.x - w / 2, c.y - h / 2, c.x + w / 2 + 1, c.y + h / 2 + 1, 2 * corner_x, 2 * corner_y);
  punch_hole(dc, c, hw, hh, background_colour, brush);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
}

void GDIDVC::track(const SEGMENT& s, int32_t width, int32_t, int32_t colour)
{
  HPEN pen = CreatePen(PS_SOLID, width, COLORREF(colour));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, s.a.x, s.a.y, nullptr);
  LineTo(dc, s.b.x, s.b.y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Nothing to draw: the wide pen used by track already rounds its ends.
void GDIDVC::end_cap(const IPOINT&, int32_t, int32_t, int32_t) {}

// The outline arrives in device coordinates and the holes in design coordinates. Holes are
// therefore tested against the visible box as they are, and converted one at a time.
void GDIDVC::fill_polygon_holes(const POLYGON& poly, const PTRARRAY& holes, int32_t colour)
{
  HPEN pen = CreatePen(PS_SOLID, 0, COLORREF(colour));
  HBRUSH brush = CreateSolidBrush(COLORREF(colour));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  int old_mode = GetPolyFillMode(dc);
  std::vector<POINT> outer = pts(poly.vertices(), poly.count());
  bool done = false;
  if (holes.count == 0) {
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, outer.data(), poly.count());
    done = true;
  } else if (BeginPath(dc)) {
    // Inside the path bracket Polygon adds a figure and paints nothing.
    bool ok = Polygon(dc, outer.data(), poly.count()) != 0;
    IBOX visible;
    visible_box(visible);
    for (int32_t i = 0; ok && i < holes.count; ++i) {
      const POLYGON* hole = static_cast<const POLYGON*>(holes.items[i]);
      // A hole outside the visible box changes nothing on the device, so its conversion is spared.
      if (!hole || !hole->bounds().overlaps(visible)) continue;
      POLYGON device;
      polygon_to_device(device, *hole);
      std::vector<POINT> q = pts(device.vertices(), device.count());
      ok = Polygon(dc, q.data(), device.count()) != 0;
    }
    if (ok && EndPath(dc)) {
      // Under the alternate rule a point inside the outline alone is filled, and one that also
      // lies inside a hole is left open. This holds as long as holes do not overlap each other.
      SetPolyFillMode(dc, ALTERNATE);
      done = FillPath(dc) != 0;
    } else {
      AbortPath(dc);
    }
  }
  // Put back on every route, because other polygons on this DC are filled with the mode found at
  // entry.
  SetPolyFillMode(dc, old_mode);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
  // A DC without paths (a Windows metafile) gets scan lines.
  if (!done) scan_fill(poly, holes, 0, pen_step_y, 0, 0, colour);
}

// ---- text ----

void GDIDVC::measure_text(const char* text, const TSTYLE& style, int32_t& height, int32_t& width)
{
  const int64_t n = text ? int64_t(std::strlen(text)) : 0;
  // Stroke font characters all have the same width: 5 characters of width 60 measure 300.
  if (style.flags & TS_STROKE_FONT) {
    height = style.height;
    width = coord::clamp(n * style.width);
    return;
  }
  HWND frame = appln_data.frame_window;
  HDC measure = GetDC(frame);
  // Without a DC to measure with, the fixed-width estimate stands in.
  if (!measure) {
    height = style.height;
    width = coord::clamp(n * style.width);
    return;
  }
  SetMapMode(measure, MM_TEXT);
  // The text is measured at a cell height of 100 and scaled afterwards: style height 250 and an
  // extent of 180 give a width of 450. The product is formed in 64 bits.
  HFONT font = style_font(style, 100, 0);
  HGDIOBJ old = SelectObject(measure, font);
  SIZE size{};
  GetTextExtentPoint(measure, text ? text : "", int(n), &size);
  SelectObject(measure, old);
  DeleteObject(font);
  ReleaseDC(frame, measure);
  height = coord::clamp(int64_t(style.height) * size.cy / 100);
  width = coord::clamp(int64_t(style.height) * size.cx / 100);
}

// A real font gets no offset here, because font_text places the text from its measured size. It
// reads the flags stored in last_justification, so this must be called before the text they apply
// to.
void GDIDVC::text_offset(const TSTYLE& style, int32_t text_flags, const char* chars, IPOINT& out)
{
  if (style.flags & TS_STROKE_FONT)
    GFXDVC::text_offset(style, text_flags, chars, out);
  else
    out = {0, 0};
  last_justification = uint16_t(text_flags);
}

void GDIDVC::text(const IPOINT& anchor, int16_t rot, uint16_t mirror, const char* chars, const uint8_t* overbars,
                  const TSTYLE& style, int32_t pen_width, int32_t flags)
{
  if (!chars || !dc) return;
  const int32_t colour = flag_colour(int32_t(style.colour), flags, DRAW_PEN_COLOUR);
  if (style.flags & TS_STROKE_FONT)
    stroke_text(anchor, rot, mirror, chars, overbars, style, pen_width, colour);
  else
    font_text(anchor, rot, mirror, chars, overbars, style, colour);
}

void GDIDVC::stroke_text(const IPOINT& anchor, int16_t rot, uint16_t mirror, const char* chars, const uint8_t* overbars,
                         const TSTYLE& style, int32_t pen_width, int32_t colour)
{
  const int32_t width = device_width(pen_width);
  const int32_t W = style.width, H = style.height;
  // When the text is too small to be legible, walk_glyphs is told to give dots in place of
  // strokes.
  const bool dots_only = !is_legible(rot, H, W);
  HPEN pen = CreatePen(PS_SOLID, width, COLORREF(colour));
  HGDIOBJ old = SelectObject(dc, pen);
  // Each stroke one polyline of up to 17 points; a hairline or a lone
  // point reaches one pixel further, so that its end shows.
  struct STROKES : GLYPHWALK {
    HDC dc;
    int32_t width, colour;
    // Room for 17 points and the one that draw may add.
    POINT stroke[18];
    int count = 0;
    STROKES(HDC d, int32_t w, int32_t c) : dc(d), width(w), colour(c) {}
    void draw()
    {
      if (count == 0) return;
      // A lone point at (10, 10) becomes a line from there to (11, 10).
      if (width < 2 || count == 1) {
        stroke[count] = {stroke[count - 1].x + 1, stroke[count - 1].y};
        ++count;
      }
      if (count == 2) {
        MoveToEx(dc, stroke[0].x, stroke[0].y, nullptr);
        LineTo(dc, stroke[1].x, stroke[1].y);
      } else {
        Polyline(dc, stroke, count);
      }
      count = 0;
    }
    void dot(const IPOINT& at) override { SetPixel(dc, at.x, at.y, COLORREF(colour)); }
    void point(const IPOINT& q, uint8_t b) override
    {
      // The limit keeps the last slot free for draw; the pen bits are looked at even when a point
      // is not stored.
      if (count < 17) stroke[count++] = pt(q);
      if (b & (STROKE_PEN_UP | STROKE_LAST)) draw();
    }
    // Flushes a stroke whose last point carried no end bit, so that it does not run on into the
    // next glyph.
    void glyph_done() override { draw(); }
  } strokes(dc, width, colour);
  walk_glyphs(anchor, rot, mirror, chars, W, H, dots_only, strokes);
  SelectObject(dc, old);
  DeleteObject(pen);
  if (overbars) overbar(anchor, rot, mirror, H, W, pen_width, chars, overbars, colour);
}

void GDIDVC::font_text(const IPOINT& anchor, int16_t rot, uint16_t mirror, const char* chars, const uint8_t* overbars,
                       const TSTYLE& style, int32_t colour)
{
  // Changes the local rot and mirror from design to device orientation; everything below uses the
  // device values.
  orientation_to_device(&rot, &mirror);
  // Upright or upside-down text has its height along y and takes that scale; at any other angle
  // the x scale is used.
  const double m = (rot % 1800 != 0) ? magnitude_x : magnitude_y;
  const int32_t h = coord::truncate(m * style.height / divisor);
  // Text under 4 pixels high is reduced to a single dot at the anchor.
  if (h < 4) {
    SetPixel(dc, anchor.x, anchor.y, COLORREF(colour));
    return;
  }
  int32_t e = -rot;
  // Mirroring on both axes equals half a turn: rot 900 gives -900, then 900. A mirror on one axis
  // alone does not alter the font.
  if ((mirror & 3) == 3) e = (e + 1800) % 3600;
  HFONT font = style_font(style, h, e);
  HGDIOBJ old = SelectObject(dc, font);
  HGDIOBJ old_ref = nullptr;
  // Skipped when both are the same DC, where the second call would return this new font as the old
  // one.
  if (ref_dc && ref_dc != dc) old_ref = SelectObject(ref_dc, font);
  HDC measure = ref_dc ? ref_dc : dc;
  const int n = int(std::strlen(chars));
  SIZE size{};
  GetTextExtentPoint(measure, chars, n, &size);
  IPOINT offset{0, 0};
  // The offset leads from the anchor to the text's upper left corner. The low two bits centre the
  // text (2) or end it at the anchor (1); of the next two, 8 centres it and 0 puts its bottom on
  // the anchor. A size of 80 by 20 with 2 and 8 gives (-40, -10).
  switch (last_justification & 3) {
    case 2:
      offset.x = (-size.cx) / 2;
      break;
    case 1:
      offset.x = -size.cx;
      break;
    default:
      break;
  }
  switch (last_justification & 12) {
    case 8:
      offset.y = (-size.cy) / 2;
      break;
    case 0:
      offset.y = -size.cy;
      break;
    default:
      break;
  }
  // GDI turns the text about its reference corner, so the offset has to turn by the same angle.
  offset.rotate(rot);
  IPOINT pos{coord::add(anchor.x, offset.x), coord::add(anchor.y, offset.y)};
  if (is_screen() && GetROP2(dc) == R2_XORPEN) {
    // Rubber-band drags show texts as boxes.
    IPOINT extent{size.cx, size.cy};
    extent.rotate(rot);
    fill_rect(IBOX(pos, IPOINT{coord::add(pos.x, extent.x), coord::add(pos.y, extent.y)}), xor_highlight_colour());
  } else {
    // TA_LEFT is 0 and so also selects top alignment, which makes pos the upper left corner.
    UINT old_align = SetTextAlign(dc, TA_LEFT);
    COLORREF old_colour = SetTextColor(dc, COLORREF(colour));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    TextOut(dc, pos.x, pos.y, chars, n);
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_colour);
    SetTextAlign(dc, old_align);
  }
  if (overbars) {
    // The bar is 5 percent of the text height: 2 pixels at a height of 40.
    const int32_t w = (h * 5) / 100;
    HPEN pen = CreatePen(PS_SOLID, w, COLORREF(colour));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // The width of the first k characters is the position where character k begins.
    auto extent_of = [&](int k) {
      SIZE s{};
      GetTextExtentPoint(measure, chars, k, &s);
      return s.cx;
    };
    int start = -1;
    // Runs one step past the last character so that a bar reaching the end is still drawn. With
    // characters 2 and 3 barred, start becomes 2 and at i = 4 one line joins extent_of(2) to
    // extent_of(4).
    for (int i = 0; i <= n; ++i) {
      const bool barred = i < n && (overbars[i] & 0x80);
      if (barred && start < 0) {
        start = i;
      } else if (!barred && start >= 0) {
        // Half the thickness below the top edge, so that the bar stays inside the cell.
        IPOINT a{extent_of(start), w / 2}, b{extent_of(i), w / 2};
        a.rotate(rot);
        b.rotate(rot);
        MoveToEx(dc, pos.x + a.x, pos.y + a.y, nullptr);
        LineTo(dc, pos.x + b.x, pos.y + b.y);
        start = -1;
      }
    }
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  // The font must be out of both DCs before it is deleted.
  if (old_ref) SelectObject(ref_dc, old_ref);
  SelectObject(dc, old);
  DeleteObject(font);
}
