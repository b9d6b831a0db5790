// Paths: figures recorded between BeginPath and EndPath, then filled by the
// fill mode, stroked with the pen, or both.
#include <cmath>

#include "platform/gdi/internal.h"
#include "platform/gdi/record.h"

namespace gdi {

// Collects figures on the DC while a path is recording, then paints them together. BeginPath comes
// first, the path functions append points, EndPath marks the path complete, and only then do the
// painting calls work, each using the path up. Points and closed flags sit in two parallel lists
// that must grow together. A handle with a recorder sends the public calls there instead of
// touching the DC's path.
bool path_open(const DC& dc) { return dc.path.recording; }

void path_move(DC& dc, DPOINT p)
{
  dc.path.figures.push_back({p});
  dc.path.closed.push_back(false);
}

void path_line(DC& dc, DPOINT p)
{
  // With no figure yet, or after a closed one, the line has no start, so a new figure begins at
  // the DC's current position.
  if (dc.path.figures.empty() || dc.path.closed.back()) {
    POINT cur = surface_point(dc, dc.state.position.x, dc.state.position.y);
    path_move(dc, dpoint(cur));
  }
  dc.path.figures.back().push_back(p);
}

void path_figure(DC& dc, const std::vector<DPOINT>& points, bool closed)
{
  dc.path.figures.push_back(points);
  dc.path.closed.push_back(closed);
}

}  // namespace gdi

using namespace gdi;

namespace {

// Fills and/or strokes the finished path, then discards it.
BOOL render_path(HDC handle, bool fill, bool stroke)
{
  DC* dc = dc_from(handle);
  if (!dc || !dc->path.complete) return FALSE;
  PATH path = std::move(dc->path);
  // Moving leaves plain flags such as complete as they were, so without this reset a second
  // painting call would pass the test above.
  dc->path = PATH{};
  if (!can_draw(*dc)) return TRUE;
  RECT clip = clip_rect(*dc);
  SPANS area, on, gaps;
  if (fill) polygon_spans(area, path.figures, dc->state.fill_mode, clip);
  STROKE st = stroke ? stroke_of(*dc) : STROKE{};
  if (st.visible) {
    for (std::size_t i = 0; i < path.figures.size(); ++i) {
      std::vector<POINT> pts;
      for (DPOINT p : path.figures[i])
        pts.push_back(POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
      // Each figure's spans are merged into on and gaps before one common paint. Rows count from
      // y0, so y0 of 5 and r of 2 mean row 7.
      SPANS o, g;
      stroke_mask(*dc, st, pts, path.closed[i], o, g);
      on.cover(o.y0, o.y0 + static_cast<int>(o.rows.size()));
      gaps.cover(g.y0, g.y0 + static_cast<int>(g.rows.size()));
      for (std::size_t r = 0; r < o.rows.size(); ++r)
        for (auto run : o.rows[r]) on.add(o.y0 + static_cast<int>(r), run.first, run.second);
      for (std::size_t r = 0; r < g.rows.size(); ++r)
        for (auto run : g.rows[r]) gaps.add(g.y0 + static_cast<int>(r), run.first, run.second);
    }
    on.finish();
    gaps.finish();
  }
  paint_figure(*dc, area, on, gaps, st, fill ? dc->state.brush : nullptr);
  return TRUE;
}

}  // namespace

BOOL BeginPath(HDC handle)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->path(gdi::PATHOP::begin);
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  dc->path = PATH{};
  dc->path.recording = true;
  return TRUE;
}

BOOL EndPath(HDC handle)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->path(gdi::PATHOP::end);
  DC* dc = dc_from(handle);
  if (!dc || !dc->path.recording) return FALSE;
  dc->path.recording = false;
  dc->path.complete = true;
  return TRUE;
}

// Succeeds even when there is no path, and drops a finished one too.
BOOL AbortPath(HDC handle)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->path(gdi::PATHOP::abort);
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  dc->path = PATH{};
  return TRUE;
}

BOOL CloseFigure(HDC handle)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->path(gdi::PATHOP::close_figure);
  DC* dc = dc_from(handle);
  if (!dc || !dc->path.recording || dc->path.figures.empty()) return FALSE;
  // Marks the figure without adding a point; the next path_line then starts a new one.
  dc->path.closed.back() = true;
  return TRUE;
}

BOOL StrokePath(HDC handle)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->path(gdi::PATHOP::stroke);
  return render_path(handle, false, true);
}
BOOL FillPath(HDC handle)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->path(gdi::PATHOP::fill);
  return render_path(handle, true, false);
}
// Both in one call, because StrokePath alone discards the path and a following FillPath would
// return FALSE.
BOOL StrokeAndFillPath(HDC handle)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->path(gdi::PATHOP::stroke_and_fill);
  return render_path(handle, true, true);
}
