// Round figures row by row from their equations: no outline is flattened,
// no pixel is painted twice, and each row costs a few multiplications.
#include "platform/gdi/rings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi {

namespace {

using I128 = __int128;
constexpr std::int64_t FAR = std::int64_t{1} << 40;  // beyond every surface coordinate
constexpr std::int64_t SMALL = std::int64_t{1} << 15;

// Whole numbers below and above v, held to the pixel range: inline, where
// the library's rounding would be a call per row.
inline double floor_of(double v)
{
  if (!(v > -1e9)) return -1e9;
  if (v > 1e9) return 1e9;
  double i = static_cast<double>(static_cast<std::int64_t>(v));
  return i > v ? i - 1 : i;
}
inline double ceil_of(double v) { return -floor_of(-v); }
inline int ifloor(double v) { return static_cast<int>(floor_of(v)); }
inline int iceil(double v) { return static_cast<int>(ceil_of(v)); }

// A row's few runs [x0, x1), kept inline and left unset until used.
struct ROW {
  static constexpr int MAX = 8;
  struct RUN {
    int first, second;
    bool operator<(const RUN& o) const { return first < o.first || (first == o.first && second < o.second); }
  };
  RUN run[MAX];
  int n = 0;
  ROW() {}  // NOLINT: the runs stay unset
  void add(int x0, int x1)
  {
    if (x0 < x1 && n < MAX) run[n++] = {x0, x1};
  }
  // Sorts and joins runs that meet.
  void merge()
  {
    for (int i = 1; i < n; ++i)
      for (int j = i; j > 0 && run[j] < run[j - 1]; --j) std::swap(run[j], run[j - 1]);
    int k = 0;
    for (int i = 0; i < n; ++i) {
      if (k > 0 && run[i].first <= run[k - 1].second)
        run[k - 1].second = std::max(run[k - 1].second, run[i].second);
      else
        run[k++] = run[i];
    }
    n = k;
  }
};

// [a0, a1) without [b0, b1), into `out`.
void add_minus(ROW& out, int a0, int a1, int b0, int b1)
{
  if (b0 >= b1 || b1 <= a0 || b0 >= a1) {
    out.add(a0, a1);
    return;
  }
  out.add(a0, std::min(a1, b0));
  out.add(std::max(a0, b1), a1);
}

// The runs of `a` that lie inside `b` (both sorted and disjoint).
void intersect(const ROW& a, const ROW& b, ROW& out)
{
  out.n = 0;
  for (int i = 0; i < a.n; ++i)
    for (int j = 0; j < b.n; ++j)
      out.add(std::max(a.run[i].first, b.run[j].first), std::min(a.run[i].second, b.run[j].second));
  out.merge();
}

struct PAINT {
  const DC& dc;
  RECT clip;
  int rop;
  FILLSOURCE pen, brush;
  void runs(int y, const ROW& row, const FILLSOURCE& src) const
  {
    for (int i = 0; i < row.n; ++i) run(y, row.run[i].first, row.run[i].second, src);
  }
  // Short solid runs are the common case: stored here without a call.
  void run(int y, int x0, int x1, const FILLSOURCE& src) const
  {
    if (src.kind != FILLSOURCE::KIND::solid || rop != R2_COPYPEN || x1 - x0 > 64) {
      paint_run(dc, clip, y, x0, x1, src, rop);
      return;
    }
    x0 = std::max<int>(x0, clip.left);
    x1 = std::min<int>(x1, clip.right);
    COLORREF* row = dc.surface->row(y);
    for (int x = x0; x < x1; ++x) row[x] = src.colour;
  }
};

PAINT painter(const DC& dc, const STROKE& stroke, bool with_brush)
{
  PAINT p{dc, clip_rect(dc), dc.state.rop2, solid_source(stroke.colour), FILLSOURCE{}};
  if (with_brush) p.brush = fill_source(dc, dc.state.brush);
  return p;
}

// x where a * x + b >= 0 for whole x, as [lo, hi] (possibly empty): the
// quotient in floating point, then settled by the exact product.
template <class T>
void half_line(T a, double inverse_a, T b, std::int64_t& lo, std::int64_t& hi)
{
  lo = -FAR;
  hi = FAR;
  if (a == 0) {
    if (b < 0) lo = FAR, hi = -FAR;
    return;
  }
  double q = -static_cast<double>(b) * inverse_a;
  if (!(q > -FAR)) q = -FAR;
  if (q > FAR) q = FAR;
  auto x = static_cast<std::int64_t>(q);
  if (static_cast<double>(x) > q) --x;
  auto holds = [&](std::int64_t v) { return a * T{v} + b >= 0; };
  if (a > 0) {  // the least x that holds
    while (x > -FAR && holds(x - 1)) --x;
    while (x < FAR && !holds(x)) ++x;
    lo = x;
  } else {  // the greatest
    while (x < FAR && holds(x + 1)) ++x;
    while (x > -FAR && !holds(x)) --x;
    hi = x;
  }
}

// The rows of a figure's fill, outline and the rest, for the hairline pen:
// the outline is the fill's pixels with a 4-neighbour outside it.
template <class SHAPE>
struct OUTLINE_ROWS {
  const SHAPE& shape;
  int y = 0;
  bool has[3] = {false, false, false};  // rows y - 1, y, y + 1
  int x0[3] = {0, 0, 0}, x1[3] = {0, 0, 0};
  OUTLINE_ROWS(const SHAPE& s, int first) : shape(s) { seek(first); }
  // The next call of next() gives row `first`.
  void seek(int first)
  {
    y = first - 1;
    fetch(1, y);
    fetch(2, y + 1);
  }
  void fetch(int i, int row) { has[i] = shape.row(row, x0[i], x1[i]); }
  // Moves to the next row; the outline and the interior of it.
  void next(ROW& outline, int& in0, int& in1)
  {
    for (int i = 0; i < 2; ++i) has[i] = has[i + 1], x0[i] = x0[i + 1], x1[i] = x1[i + 1];
    ++y;
    fetch(2, y + 1);
    outline.n = 0;
    in0 = in1 = 0;
    if (!has[1]) return;
    if (has[0] && has[2] && x1[1] - x0[1] > 2) {
      in0 = std::max({x0[1] + 1, x0[0], x0[2]});
      in1 = std::min({x1[1] - 1, x1[0], x1[2]});
    }
    if (in0 >= in1) in0 = in1 = 0;
    add_minus(outline, x0[1], x1[1], in0, in1);
  }
};

// The rows a figure may touch that are also rows of the clip.
bool clip_rows(const RECT& clip, std::int64_t top, std::int64_t bottom, int& y0, int& y1)
{
  y0 = static_cast<int>(std::max<std::int64_t>(top, clip.top));
  y1 = static_cast<int>(std::min<std::int64_t>(bottom, clip.bottom));
  return y0 < y1;
}

template <class SHAPE>
void fill_rows(SPANS& spans, const SHAPE& s, int y0, int y1)
{
  if (y0 >= y1) return;
  spans.cover(y0, y1);
  int x0, x1;
  for (int y = y0; y < y1; ++y)
    if (s.row(y, x0, x1)) spans.add(y, x0, x1);
  spans.finish();
}

ELLIPSE2 box_ellipse(const RECT& box)
{
  ELLIPSE2 e;
  e.cx2 = std::int64_t{box.left} + box.right;
  e.cy2 = std::int64_t{box.top} + box.bottom;
  e.w = std::int64_t{box.right} - box.left;
  e.h = std::int64_t{box.bottom} - box.top;
  return e;
}

// The ring a pen of `width` draws round the ellipse of the box, on the
// outline that runs half a pixel inside the box.
void pen_ring(const RECT& box, double width, ELLIPSE2& outer, ELLIPSE2& inner, bool& hole)
{
  auto w = static_cast<std::int64_t>(width);
  outer = box_ellipse(box);
  inner = outer;
  outer.w += w - 1;
  outer.h += w - 1;
  inner.w -= w + 1;
  inner.h -= w + 1;
  inner.open = true;
  hole = inner.w > 0 && inner.h > 0;
}

// One row of a filled figure with a wide pen: the ring in the pen, the
// fill's pixels off the ring in the brush.
template <class FILL, class OUTER, class INNER>
void wide_row(int y, const FILL& fill, const OUTER& outer, const INNER& inner, bool hole, ROW& pen, ROW& rest)
{
  pen.n = rest.n = 0;
  int o0, o1, i0 = 0, i1 = 0, f0, f1;
  bool has_outer = outer.row(y, o0, o1);
  bool has_inner = hole && inner.row(y, i0, i1);
  if (!has_inner) i0 = i1 = 0;
  if (has_outer) add_minus(pen, o0, o1, i0, i1);
  if (!fill.row(y, f0, f1)) return;
  if (!has_outer) {
    rest.add(f0, f1);
    return;
  }
  rest.add(f0, std::min(f1, o0));
  rest.add(std::max(i0, f0), std::min(i1, f1));
  rest.add(std::max(f0, o1), f1);
}

// A figure whose rows mirror about its centre row (doubled: c2) works out
// each pair once: work(y, m) for each row y whose mirror has not come first,
// m the mirror when it is another row of y0 .. y1 - 1, else y itself.
constexpr std::int64_t NO_MIRROR = INT64_MIN / 2;
template <class F>
void mirrored_rows(int y0, int y1, std::int64_t c2, F&& work)
{
  for (int y = y0; y < y1; ++y) {
    std::int64_t m = c2 - 1 - y;
    if (m < y && m >= y0) continue;
    work(y, m > y && m < y1 ? static_cast<int>(m) : y);
  }
}

template <class FILL, class OUTER, class INNER>
void paint_wide(const PAINT& p, const FILL& fill, const OUTER& outer, const INNER& inner, bool hole, std::int64_t top,
                std::int64_t bottom, std::int64_t mirror2 = NO_MIRROR)
{
  int y0, y1;
  if (!clip_rows(p.clip, top, bottom, y0, y1)) return;
  ROW pen, rest;
  bool was_flat = false;
  mirrored_rows(y0, y1, mirror2, [&](int y, int m) {
    // Rows between the corners are all alike: worked out once.
    bool flat = fill.flat(y) && outer.flat(y) && (!hole || inner.flat(y));
    if (!(flat && was_flat)) wide_row(y, fill, outer, inner, hole, pen, rest);
    was_flat = flat;
    for (int row : {y, m}) {
      p.runs(row, rest, p.brush);
      p.runs(row, pen, p.pen);
      if (m == y) break;
    }
  });
}

template <class SHAPE>
void paint_outlined(const PAINT& p, const SHAPE& fill, bool pen, std::int64_t top, std::int64_t bottom,
                    std::int64_t mirror2 = NO_MIRROR)
{
  int y0, y1;
  if (!clip_rows(p.clip, top, bottom, y0, y1)) return;
  if (!pen && p.brush.kind == FILLSOURCE::KIND::none) return;
  OUTLINE_ROWS<SHAPE> rows(fill, y0);
  ROW outline;
  mirrored_rows(y0, y1, mirror2, [&](int y, int m) {
    int in0, in1;
    if (pen) {
      if (y != rows.y + 1) rows.seek(y);
      rows.next(outline, in0, in1);
    } else if (!fill.row(y, in0, in1)) {
      return;
    }
    for (int row : {y, m}) {
      if (in0 < in1) p.run(row, in0, in1, p.brush);
      if (pen) p.runs(row, outline, p.pen);
      if (m == y) break;
    }
  });
}

// A disc of radius r round (cx, cy): the pen's round end.
struct DISC {
  double cx = 0, cy = 0, r = 0;
  bool row(int y, int& x0, int& x1) const
  {
    double d = y + 0.5 - cy;
    if (d * d > r * r) return false;
    double h = std::sqrt(r * r - d * d);
    x0 = iceil(cx - h - 0.5);
    x1 = ifloor(cx + h - 0.5) + 1;
    return x0 < x1;
  }
};

// Where the radial towards (ux, uy) (y upwards) meets the ellipse of
// semi-axes a, b round the origin; on the axes exactly.
DPOINT on_ellipse(double ux, double uy, double a, double b)
{
  if (ux == 0) return DPOINT{0, uy > 0 ? b : uy < 0 ? -b : 0};
  if (uy == 0) return DPOINT{ux > 0 ? a : -a, 0};
  if (a == 0 || b == 0) return DPOINT{0, 0};
  double t = 1 / std::sqrt(ux * ux / (a * a) + uy * uy / (b * b));
  return DPOINT{ux * t, uy * t};
}

bool sector_holds(const SECTOR& s, double ux, double uy)
{
  if (s.full) return true;
  bool a = s.sx * uy - s.sy * ux >= 0, b = ux * s.ey - uy * s.ex >= 0;
  return s.convex ? a && b : a || b;
}

// The rows an arc's pixels can lie on: its ends on the outer and inner
// outlines (or the centre), its caps and the top and bottom of the outer
// outline where the sector takes them in.
void arc_rows(const SECTOR& s, double cy, double outer_a, double outer_b, double inner_a, double inner_b, double margin,
              double& top, double& bottom)
{
  top = 1e300;
  bottom = -1e300;
  auto take = [&](double y) {
    top = std::min(top, y - margin);
    bottom = std::max(bottom, y + margin);
  };
  for (DPOINT u : {DPOINT{double(s.sx), double(s.sy)}, DPOINT{double(s.ex), double(s.ey)}}) {
    take(cy - on_ellipse(u.x, u.y, outer_a, outer_b).y);
    take(cy - on_ellipse(u.x, u.y, inner_a, inner_b).y);
  }
  if (sector_holds(s, 0, 1)) take(cy - outer_b);
  if (sector_holds(s, 0, -1)) take(cy + outer_b);
}

// The sector's pixels of row y as at most two runs.
void sector_row(const SECTOR& s, int y, ROW& out)
{
  out.n = 0;
  if (s.full) {
    out.add(static_cast<int>(-FAR >> 10), static_cast<int>(FAR >> 10));
    return;
  }
  // P = (2x + 1 - cx2, cy2 - 2y - 1); cross(U, P) = Ux Py - Uy Px.
  std::int64_t py = s.cy2 - 2 * std::int64_t{y} - 1, k = 1 - s.cx2;
  std::int64_t a0, a1, b0, b1;
  auto cut = [&](auto v) {
    using T = decltype(v);
    half_line<T>(-2 * T{s.sy}, s.inverse_s, T{s.sx} * py - T{s.sy} * k, a0, a1);  // cross(S, P) >= 0
    half_line<T>(2 * T{s.ey}, s.inverse_e, T{s.ey} * k - T{s.ex} * py, b0, b1);   // cross(P, E) >= 0
  };
  if (s.small && y > -(1 << 29) && y < (1 << 29))
    cut(std::int64_t{0});
  else
    cut(I128{0});
  auto put = [&](std::int64_t lo, std::int64_t hi) {
    lo = std::max(lo, -FAR >> 10);
    hi = std::min(hi, FAR >> 10);
    if (lo <= hi) out.add(static_cast<int>(lo), static_cast<int>(hi + 1));
  };
  if (s.convex) {
    put(std::max(a0, b0), std::min(a1, b1));
  } else {
    put(a0, a1);
    put(b0, b1);
    out.merge();
  }
}

// The runs of `ring` on row y that lie in the sector. A run that neither
// radial crosses lies wholly in or out, which one pixel of it tells.
void cut_row(const SECTOR& s, int y, const ROW& ring, ROW& cut, ROW& out, bool crossed)
{
  out.n = 0;
  if (ring.n == 0) return;
  if (crossed) {
    sector_row(s, y, cut);
    intersect(ring, cut, out);
    return;
  }
  for (int i = 0; i < ring.n; ++i)
    if (s.holds(ring.run[i].first, y)) out.add(ring.run[i].first, ring.run[i].second);
}

}  // namespace

bool SECTOR::crosses(int y, double x0, double x1) const
{
  if (full) return false;
  double cx = cx2 / 2.0, cy = cy2 / 2.0, yc = y + 0.5;
  for (int k = 0; k < 2; ++k) {
    double ux = static_cast<double>(k ? ex : sx), uy = static_cast<double>(k ? ey : sy);
    if (uy == 0) {
      if (std::abs(yc - cy) < 1) return true;
      continue;
    }
    double t = (cy - yc) * (k ? inverse_ey : inverse_sy);  // the radial is (cx + t ux, cy - t uy), t >= 0
    if (t < -std::abs(k ? inverse_ey : inverse_sy)) continue;
    double x = cx + t * ux;
    if (x >= x0 && x <= x1) return true;
  }
  return false;
}

bool ELLIPSE2::inside(std::int64_t x, std::int64_t y) const
{
  std::int64_t qx = 2 * x + 1 - cx2, qy = 2 * y + 1 - cy2;
  if (qx < 0) qx = -qx;
  if (qy < 0) qy = -qy;
  if (qx > w || qy > h) return false;
  if (w < SMALL && h < SMALL) {  // every product fits 64 bits
    std::int64_t w2 = w * w, h2 = h * h, lhs = qx * qx * h2 + qy * qy * w2, rhs = w2 * h2;
    return open ? lhs < rhs : lhs <= rhs;
  }
  I128 w2 = I128{w} * w, h2 = I128{h} * h;
  I128 lhs = I128{qx} * qx * h2 + I128{qy} * qy * w2, rhs = w2 * h2;
  return open ? lhs < rhs : lhs <= rhs;
}

bool ELLIPSE2::row(int y, int& x0, int& x1) const
{
  if (w < 0 || h < 0) return false;
  std::int64_t qy = 2 * std::int64_t{y} + 1 - cy2;
  if (qy < 0) qy = -qy;
  if (qy > h) return false;
  // The estimate from the equation, then settled by the exact test. The row
  // is symmetric about the centre: pixel x mirrors to cx2 - 1 - x.
  // Down the sides the edge moves a pixel or two a row: the last row's edge
  // is the better start there.
  bool next = y == last_y + 1;
  std::int64_t lo = last_lo;
  if (!(next && last_step >= -4 && last_step <= 4)) {
    double f = h > 0 ? static_cast<double>(qy) / static_cast<double>(h) : 0;
    double m = static_cast<double>(w) * std::sqrt(std::max(0.0, 1 - f * f));
    lo = static_cast<std::int64_t>(ceil_of((static_cast<double>(cx2) - 1 - m) / 2));
  }
  while (inside(lo - 1, y)) --lo;
  while (2 * lo <= cx2 - 1 && !inside(lo, y)) ++lo;
  std::int64_t hi = cx2 - 1 - lo;  // inclusive
  last_step = next ? lo - last_lo : 99;
  last_y = lo > hi ? -FAR : y;
  last_lo = lo;
  if (lo > hi) return false;
  x0 = static_cast<int>(std::max<std::int64_t>(lo, -FAR >> 10));
  x1 = static_cast<int>(std::min<std::int64_t>(hi + 1, FAR >> 10));
  return true;
}

bool ROUNDBOX::row(int y, int& x0, int& x1) const
{
  double yc = y + 0.5;
  if (open ? !(yc > t && yc < b) : !(yc >= t && yc <= b)) return false;
  double lo = l, hi = r;
  double d = 0;  // how far into a corner's rows
  if (bb > 0 && yc < t + bb)
    d = t + bb - yc;
  else if (bb > 0 && yc > b - bb)
    d = yc - (b - bb);
  if (d > 0) {
    if (open ? d >= bb : d > bb) return false;
    // Round corners the way a disc's rows go, so that pixels on the edge
    // come out as exactly as the pen's round ends do.
    double inset = a == bb ? a - std::sqrt(bb * bb - d * d) : a - a * std::sqrt(1 - (d / bb) * (d / bb));
    lo += inset;
    hi -= inset;
  }
  if (open) {
    x0 = ifloor(lo - 0.5) + 1;
    x1 = iceil(hi - 0.5);
  } else {
    x0 = iceil(lo - 0.5);
    x1 = ifloor(hi - 0.5) + 1;
  }
  return x0 < x1;
}

bool SECTOR::holds(std::int64_t x, std::int64_t y) const
{
  if (full) return true;
  bool a, b;
  if (small && x > -(std::int64_t{1} << 29) && x < (std::int64_t{1} << 29) && y > -(std::int64_t{1} << 29) &&
      y < (std::int64_t{1} << 29)) {
    std::int64_t px = 2 * x + 1 - cx2, py = cy2 - 2 * y - 1;
    a = sx * py - sy * px >= 0;
    b = px * ey - py * ex >= 0;
  } else {
    I128 px = 2 * x + 1 - cx2, py = cy2 - 2 * y - 1;
    a = I128{sx} * py - I128{sy} * px >= 0;
    b = px * ey - py * ex >= 0;
  }
  return convex ? a && b : a || b;
}

SECTOR::SECTOR(std::int64_t cx, std::int64_t cy, POINT start, POINT end) : cx2(cx), cy2(cy)
{
  sx = 2 * std::int64_t{start.x} - cx2;
  sy = cy2 - 2 * std::int64_t{start.y};
  ex = 2 * std::int64_t{end.x} - cx2;
  ey = cy2 - 2 * std::int64_t{end.y};
  // A radial through the centre points east.
  if (sx == 0 && sy == 0) sx = 1;
  if (ex == 0 && ey == 0) ex = 1;
  I128 cross = I128{sx} * ey - I128{sy} * ex, dot = I128{sx} * ex + I128{sy} * ey;
  full = cross == 0 && dot > 0;
  inverse_sy = sy ? 1 / static_cast<double>(sy) : 0;
  inverse_ey = ey ? 1 / static_cast<double>(ey) : 0;
  inverse_s = sy ? 1 / (-2.0 * static_cast<double>(sy)) : 0;
  inverse_e = ey ? 1 / (2.0 * static_cast<double>(ey)) : 0;
  constexpr std::int64_t LIMIT = std::int64_t{1} << 28;
  small = true;
  for (std::int64_t v : {sx, sy, ex, ey, cx2, cy2}) small = small && v > -LIMIT && v < LIMIT;
  convex = cross > 0 || (cross == 0 && dot < 0);
}

void draw_ellipse(const DC& dc, const RECT& box, const STROKE& stroke)
{
  PAINT p = painter(dc, stroke, true);
  ELLIPSE2 fill = box_ellipse(box);
  if (!stroke.wide) {
    paint_outlined(p, fill, stroke.visible, box.top, box.bottom, fill.cy2);
    return;
  }
  ELLIPSE2 outer, inner;
  bool hole;
  pen_ring(box, stroke.width, outer, inner, hole);
  auto reach = static_cast<std::int64_t>(stroke.width) / 2 + 1;
  paint_wide(p, fill, outer, inner, hole, box.top - reach, std::int64_t{box.bottom} + reach, fill.cy2);
}

void draw_round_rect(const DC& dc, const RECT& box, double rx, double ry, const STROKE& stroke)
{
  PAINT p = painter(dc, stroke, true);
  ROUNDBOX fill{double(box.left),   double(box.top),    double(box.right),
                double(box.bottom), std::max(rx, 1e-9), std::max(ry, 1e-9)};
  if (!stroke.wide) {
    paint_outlined(p, fill, stroke.visible, box.top, box.bottom);
    return;
  }
  // The pen runs along the outline half a pixel inside the box.
  double r = stroke.width / 2, a = std::max(0.0, rx - 0.5), b = std::max(0.0, ry - 0.5);
  double l = box.left + 0.5, t = box.top + 0.5, rr = box.right - 0.5, bt = box.bottom - 0.5;
  ROUNDBOX outer{l - r, t - r, rr + r, bt + r, a + r, b + r};
  bool sharp = a <= r || b <= r;
  ROUNDBOX inner{l + r, t + r, rr - r, bt - r, sharp ? 0 : a - r, sharp ? 0 : b - r, true};
  bool hole = inner.r > inner.l && inner.b > inner.t;
  auto reach = static_cast<std::int64_t>(r) + 1;
  paint_wide(p, fill, outer, inner, hole, box.top - reach, std::int64_t{box.bottom} + reach);
}

void draw_wide_rectangle(const DC& dc, const RECT& box, const STROKE& stroke)
{
  PAINT p = painter(dc, stroke, true);
  // The pen's centre line: the border pixels' corners, or one line for a box
  // one pixel across.
  POINT c0{box.left, box.top}, c1{box.right - 1, box.bottom - 1};
  if (box.right - box.left == 1)
    c1 = POINT{box.left, box.bottom};
  else if (box.bottom - box.top == 1)
    c1 = POINT{box.right, box.top};
  DPOINT a = stroke_point(c0, stroke.width), b = stroke_point(c1, stroke.width);
  double r = stroke.width / 2;
  ROUNDBOX fill{double(box.left), double(box.top), double(box.right), double(box.bottom), 0, 0};
  ROUNDBOX outer{a.x - r, a.y - r, b.x + r, b.y + r, r, r};
  ROUNDBOX inner{a.x + r, a.y + r, b.x - r, b.y - r, 0, 0, true};
  bool hole = inner.r > inner.l && inner.b > inner.t;
  auto reach = static_cast<std::int64_t>(r) + 1;
  paint_wide(p, fill, outer, inner, hole, box.top - reach, std::int64_t{box.bottom} + reach);
}

void draw_arc(const DC& dc, const RECT& box, POINT start, POINT end, const STROKE& stroke)
{
  PAINT p = painter(dc, stroke, false);
  ELLIPSE2 e = box_ellipse(box);
  SECTOR sector(e.cx2, e.cy2, start, end);
  int y0, y1;
  ROW cut, ring, out;
  double cx = e.cx2 / 2.0, cy = e.cy2 / 2.0, top, bottom;
  if (!stroke.wide) {
    arc_rows(sector, cy, e.w / 2.0, e.h / 2.0, e.w / 2.0, e.h / 2.0, 2, top, bottom);
    if (!clip_rows(p.clip, std::max<std::int64_t>(box.top, pixel_int(top)),
                   std::min<std::int64_t>(box.bottom, pixel_int(bottom)), y0, y1))
      return;
    OUTLINE_ROWS<ELLIPSE2> rows(e, y0);
    int in0, in1;
    mirrored_rows(y0, y1, e.cy2, [&](int y, int m) {
      if (y != rows.y + 1) rows.seek(y);
      rows.next(ring, in0, in1);
      for (int row : {y, m}) {
        bool crossed = false;
        for (int i = 0; i < ring.n && !crossed; ++i)
          crossed = sector.crosses(row, ring.run[i].first - 1.0, ring.run[i].second + 1.0);
        cut_row(sector, row, ring, cut, out, crossed);
        p.runs(row, out, p.pen);
        if (m == y) break;
      }
    });
    return;
  }
  ELLIPSE2 outer, inner;
  bool hole;
  pen_ring(box, stroke.width, outer, inner, hole);
  // The round ends: discs on the outline where the radials cross it.
  double r = stroke.width / 2, a = (e.w - 1) / 2.0, b = (e.h - 1) / 2.0;
  DPOINT qs = on_ellipse(double(sector.sx), double(sector.sy), a, b);
  DPOINT qe = on_ellipse(double(sector.ex), double(sector.ey), a, b);
  DISC caps[2] = {{cx + qs.x, cy - qs.y, r}, {cx + qe.x, cy - qe.y, r}};
  arc_rows(sector, cy, outer.w / 2.0, outer.h / 2.0, hole ? inner.w / 2.0 : 0, hole ? inner.h / 2.0 : 0, r + 2, top,
           bottom);
  auto reach = static_cast<std::int64_t>(r) + 1;
  if (!clip_rows(p.clip, std::max<std::int64_t>(box.top - reach, pixel_int(top)),
                 std::min<std::int64_t>(std::int64_t{box.bottom} + reach, pixel_int(bottom)), y0, y1))
    return;
  // A radial crosses the ring only between its points on the inner and the
  // outer outline (each outline meets a ray from the centre once): on the
  // rows between those alone does the sector cut a run.
  double cross_top[2], cross_bottom[2];
  for (int k = 0; k < 2; ++k) {
    double ux = double(k ? sector.ex : sector.sx), uy = double(k ? sector.ey : sector.sy);
    double y_out = cy - on_ellipse(ux, uy, outer.w / 2.0, outer.h / 2.0).y;
    double y_in = hole ? cy - on_ellipse(ux, uy, inner.w / 2.0, inner.h / 2.0).y : cy;
    cross_top[k] = std::min(y_out, y_in) - 1.5;
    cross_bottom[k] = std::max(y_out, y_in) + 1.5;
  }
  auto crossed = [&](int y) {
    double yc = y + 0.5;
    return !sector.full &&
           ((yc >= cross_top[0] && yc <= cross_bottom[0]) || (yc >= cross_top[1] && yc <= cross_bottom[1]));
  };
  auto finish_row = [&](int y, ROW& row) {
    int x0, x1;
    for (const DISC& d : caps)
      if (d.row(y, x0, x1)) row.add(x0, x1);
    row.merge();
    p.runs(y, row, p.pen);
  };
  mirrored_rows(y0, y1, e.cy2, [&](int y, int m) {
    ring.n = 0;
    int o0, o1, i0 = 0, i1 = 0;
    if (outer.row(y, o0, o1)) {
      if (!(hole && inner.row(y, i0, i1))) i0 = i1 = 0;
      add_minus(ring, o0, o1, i0, i1);
    }
    for (int row : {y, m}) {
      cut_row(sector, row, ring, cut, out, crossed(row));
      finish_row(row, out);
      if (m == y) break;
    }
  });
}

void ellipse_spans(SPANS& spans, const RECT& box, const RECT& rows)
{
  fill_rows(spans, box_ellipse(box), std::max(box.top, rows.top), std::min(box.bottom, rows.bottom));
}

void round_box_spans(SPANS& spans, const RECT& box, double rx, double ry, const RECT& rows)
{
  ROUNDBOX s{double(box.left), double(box.top), double(box.right), double(box.bottom), rx, ry};
  fill_rows(spans, s, std::max(box.top, rows.top), std::min(box.bottom, rows.bottom));
}

void sector_spans(SPANS& spans, const RECT& box, POINT start, POINT end)
{
  ELLIPSE2 e = box_ellipse(box);
  SECTOR sector(e.cx2, e.cy2, start, end);
  ROW cut;
  for (std::size_t i = 0; i < spans.rows.size(); ++i) {
    RUNS& row = spans.rows[i];
    if (row.empty()) continue;
    sector_row(sector, spans.y0 + static_cast<int>(i), cut);
    RUNS kept;
    for (auto run : row)
      for (int k = 0; k < cut.n; ++k) {
        int x0 = std::max(run.first, cut.run[k].first), x1 = std::min(run.second, cut.run[k].second);
        if (x0 < x1) kept.emplace_back(x0, x1);
      }
    row = kept;
  }
}

}  // namespace gdi
