// Filled figures: polygons by fill mode, rectangles, ellipses, round
// rectangles and arcs, with the right and bottom edges left out, and the
// rectangle helpers of the window manager's painting.
#include <algorithm>
#include <cmath>

#include "platform/gdi/internal.h"
#include "platform/gdi/record.h"
#include "platform/gdi/rings.h"

namespace gdi {

// Turns logical shapes into pixels on a DC's surface. Figures are mapped to surface coordinates,
// then either added to an open path or painted within the clip box. Round figures with solid, wide
// or invisible pens go straight to the row-by-row painters, while styled pens first need the whole
// outline as a mask so that the pattern can be counted along it. Polygons are filled by testing
// each row of pixel centres against edges sorted by their top. The rectangle helpers at the end
// use neither pen nor path.
void polygon_spans(SPANS& spans, const std::vector<std::vector<DPOINT>>& figures, int fill_mode, const RECT& clip)
{
  struct EDGE {
    double top, bottom, x_top, slope;
    int dir;
  };
  std::vector<EDGE> edges;
  double min_y = 1e300, max_y = -1e300;
  for (const auto& fig : figures) {
    std::size_t n = fig.size();
    if (n < 2) continue;
    for (std::size_t i = 0; i < n; ++i) {
      DPOINT a = fig[i], b = fig[(i + 1) % n];
      // A horizontal edge separates no pixel centres within a row, and its slope below would
      // divide by zero.
      if (a.y == b.y) continue;
      int dir = b.y > a.y ? 1 : -1;
      // Every stored edge runs downwards; dir keeps the original direction for the winding count.
      if (dir < 0) std::swap(a, b);
      edges.push_back(EDGE{a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
      min_y = std::min(min_y, a.y);
      max_y = std::max(max_y, b.y);
    }
  }
  if (edges.empty() || rect_empty(clip)) return;
  std::sort(edges.begin(), edges.end(), [](const EDGE& a, const EDGE& b) { return a.top < b.top; });
  int y0 = std::max<int>(clip.top, pixel_int(std::floor(min_y - 0.5)));
  int y1 = std::min<int>(clip.bottom - 1, pixel_int(std::ceil(max_y)));
  std::vector<const EDGE*> active;
  std::vector<std::pair<double, int>> xs;
  std::size_t next = 0;
  for (int y = y0; y <= y1; ++y) {
    // An edge covers centres from its top up to but not including its bottom. Where two edges meet
    // at y = 2.5, row 2 drops the one ending there and takes the one starting there, so the vertex
    // counts once.
    double yc = y + 0.5;
    while (next < edges.size() && edges[next].top <= yc) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const EDGE* e) { return e->bottom <= yc; }),
                 active.end());
    xs.clear();
    for (const EDGE* e : active)
      if (e->top <= yc) xs.emplace_back(e->x_top + (yc - e->top) * e->slope, e->dir);
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      // In winding mode this sums directions, otherwise it counts crossings. Two nested squares
      // drawn the same way round give 1, 2, 1 and fill the middle; by crossings they give 1, 2, 3
      // and leave it empty.
      wind += fill_mode == WINDING ? xs[i].second : 1;
      bool inside = fill_mode == WINDING ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      // A pixel is taken when its centre is on or right of the left crossing and left of the right
      // one: crossings 2.0 and 5.0 give pixels 2 to 4, crossings 2.5 and 4.5 give 2 and 3.
      // Neighbouring figures therefore share no pixel along a common edge.
      int xa = pixel_int(std::ceil(xs[i].first - 0.5));
      int xb = pixel_int(std::ceil(xs[i + 1].first - 0.5));
      xa = std::max<int>(xa, clip.left);
      xb = std::min<int>(xb, clip.right);
      if (xa < xb) spans.add(y, xa, xb);
    }
  }
  spans.finish();
}

}  // namespace gdi

using namespace gdi;

namespace {

constexpr double PI = 3.14159265358979323846;
// How far beyond the clip, in pixels, a styled round outline is still gathered for counting.
constexpr int STYLE_MARGIN = 4096;

// The corners may be given in either order, and the mapping may swap them, so the box is
// normalised after both are converted.
RECT device_box(const DC& dc, int left, int top, int right, int bottom)
{
  POINT a = surface_point(dc, left, top), b = surface_point(dc, right, bottom);
  return rect_normalised(RECT{a.x, a.y, b.x, b.y});
}

// Points around a rectangle with elliptic corners (an ellipse when the corner
// radii are half the box), in continuous coordinates, for a path.
std::vector<DPOINT> rounded_outline(const RECT& box, double rx, double ry, double from = 0, double sweep = 2 * PI,
                                    bool arc = false)
{
  double l = box.left, t = box.top, r = box.right, b = box.bottom;
  std::vector<DPOINT> out;
  if (arc) {
    double cx = (l + r) / 2, cy = (t + b) / 2, a = (r - l) / 2, bb = (b - t) / 2;
    // Mean radius times sweep approximates the arc's length, so a segment is about one pixel long:
    // a full turn in a 100 x 100 box gives 314 + 2 = 316 segments. The clamp bounds tiny and huge
    // arcs.
    int n = std::clamp(static_cast<int>((a + bb) * sweep / 2) + 2, 8, 4096);
    for (int i = 0; i <= n; ++i) {
      double th = from + sweep * i / n;
      // radial angle to the parametric angle of the ellipse
      double u = std::atan2(std::sin(th) * a, std::cos(th) * bb);
      // Surface y grows downwards, so the sine is subtracted to keep the angles counter-clockwise
      // on screen.
      out.push_back(DPOINT{cx + a * std::cos(u), cy - bb * std::sin(u)});
    }
    return out;
  }
  // Segments per corner follow the mean radius: rx = ry = 20 gives 22.
  int n = std::clamp(static_cast<int>((rx + ry) / 2) + 2, 4, 1024);
  // The corners go counter-clockwise from the right side, each starting a quarter turn after the
  // last, so the straight sides arise from joining one corner's last point to the next one's
  // first.
  struct CORNER {
    double cx, cy, start;
  } corners[4] = {{r - rx, t + ry, 0}, {l + rx, t + ry, PI / 2}, {l + rx, b - ry, PI}, {r - rx, b - ry, 3 * PI / 2}};
  for (const CORNER& c : corners)
    for (int i = 0; i <= n; ++i) {
      double th = c.start + (PI / 2) * i / n;
      out.push_back(DPOINT{c.cx + rx * std::cos(th), c.cy - ry * std::sin(th)});
    }
  return out;
}

double angle_of(double x, double y, double cx, double cy) { return std::atan2(-(y - cy), x - cx); }

// Brings an angle into one positive turn. fmod keeps the sign of its argument, so a negative
// remainder needs a turn added: -PI / 2 becomes 3 * PI / 2.
double wrap_angle(double a)
{
  a = std::fmod(a, 2 * PI);
  return a < 0 ? a + 2 * PI : a;
}

// A styled pen on a round outline: the pixels in counter-clockwise order from
// the angle `from`, taking the pen's pattern one pixel at a time.
void style_ring(const SPANS& ring, double cx, double cy, double from, const STROKE& stroke, SPANS& on, SPANS& gaps)
{
  std::vector<std::pair<double, POINT>> order;
  for (std::size_t i = 0; i < ring.rows.size(); ++i) {
    int y = ring.y0 + static_cast<int>(i);
    for (auto run : ring.rows[i])
      for (int x = run.first; x < run.second; ++x)
        order.emplace_back(wrap_angle(angle_of(x + 0.5, y + 0.5, cx, cy) - from), POINT{x, y});
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The rank in angle order drives the pattern, not the distance, so a diagonal step counts as one
  // pixel just as a straight one does.
  for (std::size_t k = 0; k < order.size(); ++k) {
    POINT p = order[k].second;
    if (style_on(stroke.style, static_cast<int>(k)))
      on.add(p.y, p.x, p.x + 1);
    else if (stroke.paint_gaps)
      gaps.add(p.y, p.x, p.x + 1);
  }
  // Pixels were added in angle order, not from left to right, so the rows have to be finished
  // before they are clipped and painted.
  on.finish();
  gaps.finish();
}

// Common path of Ellipse and RoundRect; an ellipse is the case where the corner radii reach half
// the box. The corner sizes are full logical widths, so they are scaled, halved and capped: a
// width of 20 at scale 2 gives a radius of 20, cut to 15 in a box 30 wide.
BOOL rounded_figure(HDC handle, int left, int top, int right, int bottom, double rx_log, double ry_log, bool ellipse)
{
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  RECT box = device_box(*dc, left, top, right, bottom);
  double w = box.right - box.left, h = box.bottom - box.top;
  double rx = ellipse ? w / 2 : std::min(w / 2, rx_log * scale_x(*dc) / 2);
  double ry = ellipse ? h / 2 : std::min(h / 2, ry_log * scale_y(*dc) / 2);
  // The path is served before the drawing checks, so an empty box still reaches it.
  if (path_open(*dc)) {
    path_figure(*dc, rounded_outline(box, rx, ry), true);
    return TRUE;
  }
  if (!can_draw(*dc) || w <= 0 || h <= 0) return TRUE;
  STROKE stroke = stroke_of(*dc);
  if (!stroke.visible || stroke.wide || stroke.style == PS_SOLID) {
    if (ellipse)
      draw_ellipse(*dc, box, stroke);
    else
      draw_round_rect(*dc, box, rx, ry, stroke);
    return TRUE;
  }
  // A styled pen counts its pattern along the whole outline, from further
  // round than the clip, so that clipping does not move it.
  RECT clip = clip_rect(*dc);
  SPANS fill, on, gaps;
  RECT grown{clip.left - STYLE_MARGIN, clip.top - STYLE_MARGIN, clip.right + STYLE_MARGIN, clip.bottom + STYLE_MARGIN};
  if (ellipse)
    ellipse_spans(fill, box, grown);
  else
    round_box_spans(fill, box, std::max(rx, 1e-9), std::max(ry, 1e-9), grown);
  // The ring is taken from the unclipped fill; clipping first would turn the clip's own edges into
  // outline. Hence the three masks are clipped only after the pattern has been laid.
  SPANS ring = boundary_of(fill);
  style_ring(ring, (box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0, 0, stroke, on, gaps);
  gaps.clip(clip);
  on.clip(clip);
  fill.clip(clip);
  paint_figure(*dc, fill, on, gaps, stroke, dc->state.brush);
  return TRUE;
}

}  // namespace

// Takes one of several routes: recorder, open path, wide pen, or interior and thin border painted
// separately. Right and bottom are exclusive, so a box from 0 to 10 has its last border column at
// 9.
BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->rectangle(left, top, right, bottom);
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  RECT box = device_box(*dc, left, top, right, bottom);
  if (path_open(*dc)) {
    path_figure(*dc,
                {dpoint(POINT{box.left, box.top}), dpoint(POINT{box.right, box.top}),
                 dpoint(POINT{box.right, box.bottom}), dpoint(POINT{box.left, box.bottom})},
                true);
    return TRUE;
  }
  if (!can_draw(*dc) || rect_empty(box)) return TRUE;
  STROKE stroke = stroke_of(*dc);
  if (stroke.wide) {
    draw_wide_rectangle(*dc, box, stroke);
    return TRUE;
  }
  // The interior and a hairline border never share a pixel: paint each directly.
  RECT clip = clip_rect(*dc);
  int rop = dc->state.rop2;
  // A visible thin pen takes one pixel from each side: a box from 0 to 10 is filled from 1 to 9.
  // With an inverting raster operation, a pixel painted by both brush and pen would come out
  // wrong.
  RECT inner = stroke.visible ? RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1} : box;
  RECT r = rect_intersect(inner, clip);
  FILLSOURCE src = fill_source(*dc, dc->state.brush);
  if (src.kind != FILLSOURCE::KIND::none)
    for (int y = r.top; y < r.bottom; ++y) paint_run(*dc, clip, y, r.left, r.right, src, rop);
  if (!stroke.visible) return TRUE;
  if (stroke.style == PS_SOLID) {
    // The border's rows and columns, each pixel once, as the closed polyline has them.
    FILLSOURCE pen = solid_source(stroke.colour);
    int top = std::max(box.top, clip.top), bottom = std::min(box.bottom, clip.bottom);
    for (int y = top; y < bottom; ++y) {
      // The top and bottom rows include the corners and skip the side columns. In a box one row
      // high both tests match the same row, which is still painted once.
      if (y == box.top || y == box.bottom - 1) {
        paint_run(*dc, clip, y, box.left, box.right, pen, rop);
        continue;
      }
      paint_run(*dc, clip, y, box.left, box.left + 1, pen, rop);
      // In a box one pixel wide both sides are the same column, and a second pass would undo an
      // inverting operation.
      if (box.right - 1 > box.left) paint_run(*dc, clip, y, box.right - 1, box.right, pen, rop);
    }
    return TRUE;
  }
  // These points name pixels rather than edges, hence the - 1 on the right and bottom.
  std::vector<POINT> border{POINT{box.left, box.top}, POINT{box.right - 1, box.top},
                            POINT{box.right - 1, box.bottom - 1}, POINT{box.left, box.bottom - 1}};
  // A box one pixel wide or high becomes an open line, since closing it would run back over its
  // own pixels. The line has three points, so the size test below passes false for closed.
  if (box.right - box.left == 1)
    border = {border[0], border[3], POINT{box.left, box.bottom}};
  else if (box.bottom - box.top == 1)
    border = {border[0], border[1], POINT{box.right, box.top}};
  stroke_polyline(*dc, border, border.size() == 4);
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->ellipse(left, top, right, bottom);
  return rounded_figure(handle, left, top, right, bottom, 0, 0, true);
}

// Corner sizes count by magnitude, so a negative width or height rounds the corners like a
// positive one.
BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int width, int height)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->round_rect(left, top, right, bottom, width, height);
  return rounded_figure(handle, left, top, right, bottom, std::abs(width), std::abs(height), false);
}

// Draws only the pen's line and never uses the brush. The start and end points need not lie on the
// ellipse; they only give the directions of the radials from the centre of the box.
BOOL Arc(HDC handle, int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle))
    return r->arc(left, top, right, bottom, x_start, y_start, x_end, y_end);
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  RECT box = device_box(*dc, left, top, right, bottom);
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  POINT s = surface_point(*dc, x_start, y_start), e = surface_point(*dc, x_end, y_end);
  double w = box.right - box.left, h = box.bottom - box.top;
  if (path_open(*dc)) {
    double from = wrap_angle(angle_of(s.x, s.y, cx, cy));
    double sweep = wrap_angle(angle_of(e.x, e.y, cx, cy) - from);
    // Radials in the same direction mean the whole ellipse, not an empty arc.
    if (sweep == 0) sweep = 2 * PI;
    std::vector<DPOINT> pts = rounded_outline(box, w / 2, h / 2, from, sweep, true);
    // Added as a move and a chain of lines, without closing, so the arc stays open.
    path_move(*dc, pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i) path_line(*dc, pts[i]);
    return TRUE;
  }
  if (!can_draw(*dc) || w <= 0 || h <= 0) return TRUE;
  STROKE stroke = stroke_of(*dc);
  if (!stroke.visible) return TRUE;
  if (stroke.wide || stroke.style == PS_SOLID) {
    draw_arc(*dc, box, s, e, stroke);
    return TRUE;
  }
  // A styled pen: the ellipse's outline pixels in the sector, counted round from the start radial.
  RECT clip = clip_rect(*dc);
  SPANS fill, on, gaps;
  RECT all{clip.left - STYLE_MARGIN, clip.top - STYLE_MARGIN, clip.right + STYLE_MARGIN, clip.bottom + STYLE_MARGIN};
  ellipse_spans(fill, box, all);
  SPANS ring = boundary_of(fill);
  // The sector is cut from the finished ring; cutting the fill first would make the radials part
  // of the outline.
  sector_spans(ring, box, s, e);
  style_ring(ring, cx, cy, wrap_angle(angle_of(s.x, s.y, cx, cy)), stroke, on, gaps);
  gaps.clip(clip);
  on.clip(clip);
  paint_spans(*dc, on, solid_source(stroke.colour), dc->state.rop2);
  if (stroke.paint_gaps) paint_spans(*dc, gaps, solid_source(stroke.gap_colour), dc->state.rop2);
  return TRUE;
}

// Asks for the recorder itself instead of leaving that to PolyPolygon, so the call is recorded as
// a single polygon.
BOOL Polygon(HDC handle, const POINT* points, int count)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->polygon(points, count);
  return PolyPolygon(handle, points, &count, 1);
}

// The figures' points lie end to end in one array: counts of 3 and 4 use points 0 to 2 and 3 to 6.
// A count below 2 fails the call before anything reaches the path or the surface.
BOOL PolyPolygon(HDC handle, const POINT* points, const int* counts, int polygons)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->poly_polygon(points, counts, polygons);
  DC* dc = dc_from(handle);
  if (!dc || !points || !counts || polygons <= 0) return FALSE;
  std::vector<std::vector<POINT>> figs;
  std::size_t k = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    std::vector<POINT> f;
    for (int j = 0; j < counts[i]; ++j, ++k) f.push_back(surface_point(*dc, points[k].x, points[k].y));
    figs.push_back(std::move(f));
  }
  std::vector<std::vector<DPOINT>> dfigs;
  for (const auto& f : figs) {
    std::vector<DPOINT> d;
    for (POINT p : f) d.push_back(dpoint(p));
    dfigs.push_back(std::move(d));
  }
  if (path_open(*dc)) {
    for (const auto& d : dfigs) path_figure(*dc, d, true);
    return TRUE;
  }
  if (!can_draw(*dc)) return TRUE;
  RECT clip = clip_rect(*dc);
  SPANS fill, on, gaps;
  // All figures are filled in one pass, so the fill mode also decides what happens where they
  // overlap.
  if (dc->state.brush && dc->state.brush->style != BS_NULL) polygon_spans(fill, dfigs, dc->state.fill_mode, clip);
  STROKE stroke = stroke_of(*dc);
  for (const auto& f : figs) {
    SPANS o, g;
    stroke_mask(*dc, stroke, f, true, o, g);
    // Each outline has its own range of rows, so the shared masks are widened to it before its
    // runs are added. Gathering all outlines first lets them be painted in one step with the fill.
    on.cover(o.y0, o.y0 + static_cast<int>(o.rows.size()));
    gaps.cover(g.y0, g.y0 + static_cast<int>(g.rows.size()));
    for (std::size_t i = 0; i < o.rows.size(); ++i)
      for (auto r : o.rows[i]) on.add(o.y0 + static_cast<int>(i), r.first, r.second);
    for (std::size_t i = 0; i < g.rows.size(); ++i)
      for (auto r : g.rows[i]) gaps.add(g.y0 + static_cast<int>(i), r.first, r.second);
  }
  on.finish();
  gaps.finish();
  paint_figure(*dc, fill, on, gaps, stroke, dc->state.brush);
  return TRUE;
}

// Returns the colour after conversion for the device, which may differ from the one asked for, or
// 0xFFFFFFFF when the pixel is outside the clip or the DC cannot draw.
COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->set_pixel(x, y, colour);
  DC* dc = dc_from(handle);
  if (!dc || !can_draw(*dc)) return 0xFFFFFFFF;
  POINT p = surface_point(*dc, x, y);
  RECT c = clip_rect(*dc);
  if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) return 0xFFFFFFFF;
  COLORREF v = device_colour(*dc, colour);
  plot_pixel(*dc, p.x, p.y, v, dc->state.rop2);
  return v;
}

COLORREF GetPixel(HDC handle, int x, int y)
{
  DC* dc = dc_from(handle);
  if (!dc || !dc->surface) return 0xFFFFFFFF;
  POINT p = surface_point(*dc, x, y);
  RECT c = clip_rect(*dc);
  if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) return 0xFFFFFFFF;
  // The mask clears the top byte, so no pixel's colour can equal the 0xFFFFFFFF that reports
  // failure.
  return dc->surface->row(p.y)[p.x] & 0xFFFFFF;
}

namespace {

// A brush handle may also be a system colour index plus one.
BRUSH* brush_or_sys_colour(HBRUSH brush)
{
  if (BRUSH* b = brush_from(brush)) return b;
  auto v = reinterpret_cast<std::uintptr_t>(brush);
  // The value is one above the index, which keeps index 0 apart from a null handle: 1 means colour
  // 0 and 31 means colour 30.
  if (v >= 1 && v <= 31) return brush_from(GetSysColorBrush(static_cast<int>(v - 1)));
  return nullptr;
}

void fill_box(const DC& dc, const RECT& box, const FILLSOURCE& src, int rop)
{
  RECT r = rect_intersect(box, clip_rect(dc));
  if (rect_empty(r)) return;
  // The single fill overwrites without reading, so it suits only a solid colour with R2_COPYPEN.
  // It also needs the full surface width, as a narrower box would have other pixels between its
  // rows.
  if (src.kind == FILLSOURCE::KIND::solid && rop == R2_COPYPEN && r.left == 0 && r.right == dc.surface->width) {
    // Whole rows lie end to end: one fill for the lot.
    fill_pixels(dc.surface->row(r.top),
                static_cast<std::size_t>(dc.surface->width) * static_cast<std::size_t>(r.bottom - r.top), src.colour);
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) paint_span(dc, y, r.left, r.right, src, rop);
}

}  // namespace

int FillRect(HDC handle, const RECT* rect, HBRUSH brush)
{
  DC* dc = dc_from(handle);
  BRUSH* b = brush_or_sys_colour(brush);
  if (!dc || !rect || !b) return 0;
  if (!can_draw(*dc)) return 1;
  fill_box(*dc, device_box(*dc, rect->left, rect->top, rect->right, rect->bottom), fill_source(*dc, b), R2_COPYPEN);
  return 1;
}

// Frames the box with strips one pixel thick, painted by the brush and lying inside the box. The
// side strips start below the top row and stop above the bottom one, leaving the corners to the
// horizontal strips.
int FrameRect(HDC handle, const RECT* rect, HBRUSH brush)
{
  DC* dc = dc_from(handle);
  BRUSH* b = brush_or_sys_colour(brush);
  if (!dc || !rect || !b) return 0;
  if (!can_draw(*dc)) return 1;
  RECT r = device_box(*dc, rect->left, rect->top, rect->right, rect->bottom);
  if (rect_empty(r)) return 1;
  FILLSOURCE src = fill_source(*dc, b);
  fill_box(*dc, RECT{r.left, r.top, r.right, r.top + 1}, src, R2_COPYPEN);
  if (r.bottom - r.top > 1) fill_box(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, src, R2_COPYPEN);
  fill_box(*dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, src, R2_COPYPEN);
  if (r.right - r.left > 1) fill_box(*dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, src, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect)
{
  DC* dc = dc_from(handle);
  if (!dc || !rect) return FALSE;
  if (!can_draw(*dc)) return TRUE;
  // R2_NOT depends only on the pixel already there, so the source colour 0 has no effect.
  fill_box(*dc, device_box(*dc, rect->left, rect->top, rect->right, rect->bottom), solid_source(0), R2_NOT);
  return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect)
{
  DC* dc = dc_from(handle);
  if (!dc || !rect) return FALSE;
  if (!can_draw(*dc)) return TRUE;
  RECT r = device_box(*dc, rect->left, rect->top, rect->right, rect->bottom);
  if (rect_empty(r)) return TRUE;
  // Every other pixel of the border, inverted, so a second call takes it away.
  RECT c = clip_rect(*dc);
  auto dot = [&](int x, int y) {
    // Parity comes from surface coordinates, not from the box's corner, so (3, 5) is toggled and
    // (4, 5) is not wherever the box begins.
    if (((x + y) & 1) == 0 && x >= c.left && x < c.right && y >= c.top && y < c.bottom)
      dc->surface->row(y)[x] ^= 0xFFFFFF;
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    // In a box one row high this would be the top row again, and toggling its dots twice would
    // erase them.
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}
