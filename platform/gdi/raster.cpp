// The pixel end of the rasteriser: raster operations, brush sources, span
// masks and painting spans into a surface.
#include <algorithm>
#include <cwchar>

#include "platform/gdi/internal.h"

namespace gdi {

// 8x8 hatch patterns, one byte per row, bit 7 the leftmost pixel.
const BYTE HATCHES[6][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top-left to bottom-right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

namespace {

// Remainder that is never negative for a positive n, so patterns continue evenly left of and above
// their origin: wrap(-3, 8) is 5, where % alone gives -3.
inline int wrap(int v, int n)
{
  int m = v % n;
  return m < 0 ? m + n : m;
}

}  // namespace

// Writes n pixels, not bytes, and stores c as it is, so callers supply a value whose top byte is
// already right.
void fill_pixels(COLORREF* p, std::size_t n, COLORREF c)
{
#if defined(__x86_64__)
  // A large block goes to the processor's string store, which writes whole
  // cache lines as memset does; the library's 32-bit fill is slower there.
  if (n >= 4096) {
    // The instruction advances the pointer and counts down n, hence the in-out operands. The
    // memory clobber tells the compiler that the pixels have changed.
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(c) : "memory");
    return;
  }
#endif
  // The C library's 32-bit fill stores straight to memory, with the widest
  // stores the processor has, and never reads back what it wrote.
  static_assert(sizeof(wchar_t) == sizeof(COLORREF));
  std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(c), n);
}

FILLSOURCE solid_source(COLORREF colour)
{
  FILLSOURCE s;
  s.kind = FILLSOURCE::KIND::solid;
  s.colour = colour & 0xFFFFFF;
  return s;
}

// Resolves a brush against the DC's present colours and origin, so later changes to the DC do not
// affect the result. A pattern is only pointed to: the brush must live as long as the source is
// used.
FILLSOURCE fill_source(const DC& dc, const BRUSH* brush)
{
  FILLSOURCE s;
  if (!brush) return s;
  // Adding the DC's origin puts the brush origin in surface coordinates, the ones source_pixel is
  // given.
  s.org_x = dc.state.brush_org.x + dc.origin.x;
  s.org_y = dc.state.brush_org.y + dc.origin.y;
  switch (brush->style) {
    case BS_SOLID:
      s.kind = FILLSOURCE::KIND::solid;
      s.colour = device_colour(dc, brush->colour);
      break;
    case BS_HATCHED:
      s.kind = FILLSOURCE::KIND::hatch;
      s.colour = device_colour(dc, brush->colour);
      s.background = device_colour(dc, dc.state.bk_colour);
      s.opaque = dc.state.bk_mode == OPAQUE;
      s.hatch = brush->hatch;
      break;
    case BS_PATTERN:
      s.kind = FILLSOURCE::KIND::pattern;
      s.pattern = &brush->pattern;
      s.pattern_mono = brush->pattern_mono;
      s.pattern_fg = device_colour(dc, dc.state.text_colour);
      s.background = device_colour(dc, dc.state.bk_colour);
      break;
    default:
      break;
  }
  return s;
}

// Returns false when the pixel must be left alone, as in the gaps of a hatch with a transparent
// background. Callers must test the result, because *value may have been written even then.
bool source_pixel(const FILLSOURCE& src, int x, int y, COLORREF* value)
{
  switch (src.kind) {
    case FILLSOURCE::KIND::solid:
      *value = src.colour;
      return true;
    case FILLSOURCE::KIND::hatch: {
      int px = wrap(x - src.org_x, 8), py = wrap(y - src.org_y, 8);
      // Bit 7 is the leftmost pixel: 10 pixels right of the origin px is 2 and the mask 0x20,
      // which hits row 2 of the forward diagonal.
      if (HATCHES[src.hatch][py] & (0x80 >> px)) {
        *value = src.colour;
        return true;
      }
      *value = src.background;
      return src.opaque;
    }
    case FILLSOURCE::KIND::pattern: {
      const SURFACE& p = *src.pattern;
      COLORREF c = p.row(wrap(y - src.org_y, p.height))[wrap(x - src.org_x, p.width)];
      // In a monochrome pattern zero pixels take the text colour and all others the background
      // colour.
      if (src.pattern_mono) c = c ? src.background : src.pattern_fg;
      *value = c & 0xFFFFFF;
      return true;
    }
    default:
      return false;
  }
}

void paint_span(const DC& dc, int y, int x0, int x1, const FILLSOURCE& src, int rop)
{
  if (src.kind == FILLSOURCE::KIND::none || rop == R2_NOP) return;
  paint_run(dc, clip_rect(dc), y, x0, x1, src, rop);
}

// Paints x0 up to but not including x1. The caller passes the clip rectangle so that many runs can
// share one lookup. Only that rectangle bounds the writes, so it must lie within the surface.
void paint_run(const DC& dc, const RECT& c, int y, int x0, int x1, const FILLSOURCE& src, int rop)
{
  if (src.kind == FILLSOURCE::KIND::none || rop == R2_NOP) return;
  if (y < c.top || y >= c.bottom) return;
  x0 = std::max<int>(x0, c.left);
  x1 = std::min<int>(x1, c.right);
  // Clipping can turn a run inside out: 0 to 5 against a left edge of 10 becomes 10 to 5, and must
  // stop here.
  if (x0 >= x1) return;
  COLORREF* row = dc.surface->row(y);
  if (src.kind == FILLSOURCE::KIND::solid) {
    COLORREF p = src.colour;
    switch (rop) {
      case R2_COPYPEN:
        // Short runs avoid the cost of the library call; with a clip of 10 to 100, a run from 0 to
        // 50 shrinks to 40 pixels and takes the plain fill.
        if (x1 - x0 >= 64)
          fill_pixels(row + x0, static_cast<std::size_t>(x1 - x0), p);
        else
          std::fill(row + x0, row + x1, p);
        return;
      case R2_BLACK:
        std::fill(row + x0, row + x1, device_colour(dc, 0));
        return;
      case R2_WHITE:
        std::fill(row + x0, row + x1, 0xFFFFFFu);
        return;
      case R2_XORPEN:
        for (int x = x0; x < x1; ++x) row[x] = (row[x] ^ p) & 0xFFFFFF;
        return;
      default:
        for (int x = x0; x < x1; ++x) row[x] = apply_rop2(rop, p, row[x]);
        return;
    }
  }
  COLORREF v;
  for (int x = x0; x < x1; ++x)
    if (source_pixel(src, x, y, &v)) row[x] = apply_rop2(rop, v, row[x]);
}

// Spans should have been through finish(): where runs overlap, a pixel is painted twice, and an
// XOR would then undo itself.
void paint_spans(const DC& dc, const SPANS& spans, const FILLSOURCE& src, int rop)
{
  if (src.kind == FILLSOURCE::KIND::none || rop == R2_NOP) return;
  RECT c = clip_rect(dc);
  for (std::size_t i = 0; i < spans.rows.size(); ++i)
    for (const auto& run : spans.rows[i])
      paint_run(dc, c, spans.y0 + static_cast<int>(i), run.first, run.second, src, rop);
}

void plot_pixel(const DC& dc, int x, int y, COLORREF colour, int rop)
{
  RECT c = clip_rect(dc);
  // The test must precede the row access below, since x and y come straight from the caller.
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
  COLORREF& d = dc.surface->row(y)[x];
  d = apply_rop2(rop, colour, d);
}

// ---- span masks
void SPANS::cover(int top, int bottom)
{
  if (bottom <= top) return;
  if (rows.empty()) {
    y0 = top;
    rows.resize(static_cast<std::size_t>(bottom - top));
    return;
  }
  int cur_bottom = y0 + static_cast<int>(rows.size());
  // Growing upwards shifts all existing rows, so covering the full height beforehand is cheaper
  // than adding rows from the bottom up.
  if (top < y0) {
    rows.insert(rows.begin(), static_cast<std::size_t>(y0 - top), {});
    y0 = top;
  }
  if (bottom > cur_bottom) rows.resize(static_cast<std::size_t>(bottom - y0));
}

// Appends without sorting or merging, so finish() has to follow before the spans are combined with
// others. A row far outside the present range also creates the empty rows between.
void SPANS::add(int y, int x0, int x1)
{
  if (x1 <= x0) return;
  if (rows.empty() || y < y0 || y >= y0 + static_cast<int>(rows.size())) cover(y, y + 1);
  rows[static_cast<std::size_t>(y - y0)].emplace_back(x0, x1);
}

// Leaves each row sorted, with no runs that overlap or touch, which the run operations below
// depend on.
void SPANS::finish()
{
  for (auto& row : rows) {
    if (row.size() < 2) continue;
    std::sort(row.begin(), row.end());
    std::size_t out = 0;
    for (std::size_t i = 1; i < row.size(); ++i) {
      // Equality merges runs that merely touch: {5,9}, {1,3}, {3,4} becomes {1,4}, {5,9}.
      if (row[i].first <= row[out].second) {
        row[out].second = std::max(row[out].second, row[i].second);
      } else {
        // out never passes i, so the merged runs can overwrite the same row.
        row[++out] = row[i];
      }
    }
    row.shrink_to(out + 1);
  }
}

namespace {

// Both lists must be sorted and free of overlaps. {0,10} less {2,4} and {6,12} leaves {0,2} and
// {4,6}.
RUNS runs_subtract(const RUNS& a, const RUNS& b)
{
  RUNS out;
  std::size_t j = 0;
  for (auto run : a) {
    int x = run.first;
    while (j < b.size() && b[j].second <= x) ++j;
    // k looks ahead while j stays, because one run of b can cut into several runs of a.
    std::size_t k = j;
    while (k < b.size() && b[k].first < run.second) {
      if (b[k].first > x) out.emplace_back(x, b[k].first);
      x = std::max(x, b[k].second);
      ++k;
    }
    if (x < run.second) out.emplace_back(x, run.second);
  }
  return out;
}

// Walks both sorted lists together: {0,5}, {8,12} with {3,10} gives {3,5} and {8,10}.
RUNS runs_intersect(const RUNS& a, const RUNS& b)
{
  RUNS out;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    int lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
    if (lo < hi) out.emplace_back(lo, hi);
    // The run that ends first cannot meet anything further in the other list, so that side moves
    // on.
    if (a[i].second < b[j].second)
      ++i;
    else
      ++j;
  }
  return out;
}

}  // namespace

void SPANS::subtract(const SPANS& other)
{
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int y = y0 + static_cast<int>(i);
    // The two masks may start at different heights, so the row is looked up by its y; rows the
    // other mask lacks are kept whole.
    int k = y - other.y0;
    if (k < 0 || k >= static_cast<int>(other.rows.size())) continue;
    const RUNS& b = other.rows[static_cast<std::size_t>(k)];
    if (!b.empty() && !rows[i].empty()) rows[i] = runs_subtract(rows[i], b);
  }
}

// Rows outside the rectangle are emptied, not removed, so y0 and the row numbering still hold.
void SPANS::clip(const RECT& r)
{
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int y = y0 + static_cast<int>(i);
    if (y < r.top || y >= r.bottom) {
      rows[i].clear();
      continue;
    }
    rows[i] = runs_intersect(rows[i], RUNS{{r.left, r.right}});
  }
}

// Rows may exist without any runs, after cover() or clip() for instance, so the runs themselves
// have to be checked.
bool SPANS::empty() const
{
  for (const auto& r : rows)
    if (!r.empty()) return false;
  return true;
}

// Keeps the pixels of a finished mask that lack a filled neighbour to the left, right, above or
// below; diagonal neighbours do not count. In a 3 by 3 square, only the centre pixel goes.
SPANS boundary_of(const SPANS& fill)
{
  SPANS out;
  out.y0 = fill.y0;
  out.rows.resize(fill.rows.size());
  static const RUNS none;
  for (std::size_t i = 0; i < fill.rows.size(); ++i) {
    const RUNS& row = fill.rows[i];
    // Outside the mask counts as unfilled, so the first and last rows are boundary throughout.
    const RUNS& above = i > 0 ? fill.rows[i - 1] : none;
    const RUNS& below = i + 1 < fill.rows.size() ? fill.rows[i + 1] : none;
    // Shrinking a run by one at each end leaves the pixels with both side neighbours: {3,8}
    // becomes {4,7}. Runs of one or two pixels have none.
    RUNS inner;
    for (auto r : row)
      if (r.second - r.first > 2) inner.emplace_back(r.first + 1, r.second - 1);
    inner = runs_intersect(runs_intersect(inner, above), below);
    out.rows[i] = runs_subtract(row, inner);
  }
  return out;
}

}  // namespace gdi
