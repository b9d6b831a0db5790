// A recorded page as HP-GL/2 pen moves: absolute PU/PD, circles as CI,
// other outlines flattened, texts as LB labels. A plotter never fills: a
// shape without a pen is outlined with its brush's colour.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gdi/fonts.h"
#include "platform/gdi/printpage.h"

namespace gdi {

namespace {

// Bezier curves become lines of about this many plotter units.
constexpr double FLAT_STEP = 10;

DPOINT bezier_at(DPOINT p0, const FIGSEG& s, double t)
{
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return DPOINT{a * p0.x + b * s.c1.x + c * s.c2.x + d * s.to.x, a * p0.y + b * s.c1.y + c * s.c2.y + d * s.to.y};
}

double distance(DPOINT a, DPOINT b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

int HPGLPLOT::nearest_pen(COLORREF c)
{
  static const COLORREF pens[7] = {RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),  RGB(0, 0, 255),
                                   RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0)};
  int best = 1;
  long best_d = -1;
  for (int i = 0; i < 7; ++i) {
    long dr = GetRValue(c) - GetRValue(pens[i]), dg = GetGValue(c) - GetGValue(pens[i]),
         db = GetBValue(c) - GetBValue(pens[i]);
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i + 1;
    }
  }
  return best;
}

std::string HPGLPLOT::take()
{
  std::string s;
  s.swap(out);
  return s;
}

bool HPGLPLOT::page(const std::vector<BYTE>& records, PLAY_TICK tick, void* context)
{
  pen = 0;
  pen_down = false;
  at_valid = false;
  bool ok = play_emf(records.data(), records.size(), *this, tick, context);
  // The pen goes back before the page is given out: what follows PG is the next page.
  out += "PU;SP0;PG;";
  return ok;
}

long HPGLPLOT::hx(double x) const { return std::lround(x); }
long HPGLPLOT::hy(double y) const { return std::lround(height - y); }

bool HPGLPLOT::select(const PLAYSTATE& s, bool stroke, bool fill)
{
  if (s.rop2 == R2_NOP) return false;
  COLORREF c;
  if (stroke && s.pen.visible())
    c = s.pen.colour;
  else if (fill && s.brush.visible())
    c = s.brush.colour;
  else
    return false;
  int p = nearest_pen(c);
  if (p != pen) {
    char b[16];
    std::snprintf(b, sizeof b, "SP%d;", p);
    out += b;
    pen = p;
  }
  return true;
}

void HPGLPLOT::move(DPOINT p) { pen_to(p, false); }

void HPGLPLOT::draw_to(DPOINT p) { pen_to(p, true); }

// A move to where the pen already is, raised, is left out.
void HPGLPLOT::pen_to(DPOINT p, bool down)
{
  long x = hx(p.x), y = hy(p.y);
  if (!down && at_valid && x == at_x && y == at_y) return;
  char b[48];
  std::snprintf(b, sizeof b, "%s%ld,%ld;", down ? "PD" : "PU", x, y);
  out += b;
  pen_down = down;
  at_valid = true;
  at_x = x;
  at_y = y;
}

void HPGLPLOT::shape(const SHAPE& shape, const PLAYSTATE& s, bool stroke, bool fill)
{
  if (!select(s, stroke, fill)) return;
  for (const FIGURE& f : shape) {
    move(f.start);
    DPOINT at = f.start;
    if (f.segs.empty()) draw_to(f.start);  // a dot
    for (const FIGSEG& seg : f.segs) {
      if (seg.curve) {
        double length = distance(at, seg.c1) + distance(seg.c1, seg.c2) + distance(seg.c2, seg.to);
        int n = std::clamp(static_cast<int>(length / FLAT_STEP), 2, 256);
        for (int i = 1; i <= n; ++i) draw_to(bezier_at(at, seg, static_cast<double>(i) / n));
      } else {
        draw_to(seg.to);
      }
      at = seg.to;
    }
    if (f.closed) draw_to(f.start);
  }
}

void HPGLPLOT::ellipse(double cx, double cy, double rx, double ry, const PLAYSTATE& s, bool stroke, bool fill)
{
  if (std::fabs(rx - ry) >= 0.5) {
    EMFSINK::ellipse(cx, cy, rx, ry, s, stroke, fill);
    return;
  }
  if (!select(s, stroke, fill)) return;
  // The box reaches one past its last pixel: the circle runs through pixel centres.
  move(DPOINT{cx - 0.5, cy - 0.5});
  char b[32];
  std::snprintf(b, sizeof b, "CI%ld;", std::lround(rx - 0.5));
  out += b;
}

void HPGLPLOT::text(const PLAYTEXT& t, const PLAYSTATE& s)
{
  if (t.chars.empty()) return;
  FONTINST* fi = device_font(s.font);
  double ascent = fi ? fi->ascent : std::abs(s.font.lfHeight) * 0.8;
  double descent = fi ? fi->descent : std::abs(s.font.lfHeight) * 0.2;
  double em = fi ? fi->em_y : std::abs(s.font.lfHeight);
  double total = 0;
  for (double a : t.advances) total += a;
  if (total <= 0) total = em * 0.6 * static_cast<double>(t.chars.size());
  double ox = 0, oy = 0;  // along the line and down from the reference point to the baseline's start
  if ((s.text_align & TA_CENTER) == TA_CENTER)
    ox = -total / 2;
  else if (s.text_align & TA_RIGHT)
    ox = -total;
  if ((s.text_align & TA_BASELINE) != TA_BASELINE) oy = (s.text_align & TA_BOTTOM) ? -descent : ascent;
  double a = s.font.lfEscapement * M_PI / 1800.0;
  double c = std::cos(a), sn = std::sin(a);
  DPOINT start{t.x + ox * c + oy * sn, t.y - ox * sn + oy * c};
  PLAYSTATE pen_state = s;
  pen_state.pen = PLAYPEN{PS_SOLID, 0, s.text_colour};
  if (!select(pen_state, true, false)) return;
  // Letters in centimetres: capitals of about 0.7 em, cells the recorded advance wide.
  double per_cm = dpi / 2.54;
  double height = 0.7 * em / per_cm;
  double width = total / static_cast<double>(t.chars.size()) / 1.5 / per_cm;
  char b[96];
  std::snprintf(b, sizeof b, "DI%.4f,%.4f;SI%.3f,%.3f;", c, sn, width, height);
  out += b;
  move(start);
  out += "LB";
  for (char ch : t.chars) {
    auto u = static_cast<unsigned char>(ch);
    out += u < 0x20 || u >= 0x7F ? ' ' : ch;
  }
  out += '\x03';
  out += ';';
  at_valid = false;  // the label moved the pen
}

void HPGLPLOT::pixel(double x, double y, COLORREF colour)
{
  PLAYSTATE s;
  s.pen = PLAYPEN{PS_SOLID, 0, colour};
  if (!select(s, true, false)) return;
  move(DPOINT{x, y});
  draw_to(DPOINT{x, y});
}

}  // namespace gdi
