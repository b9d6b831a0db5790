// Text output and measurement: TextOut, ExtTextOut, DrawText and extents.
// Rotated text turns counter-clockwise about the reference point; extents are
// always those of the unrotated text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gdi/fonts.h"
#include "platform/gdi/record.h"

namespace gdi {

namespace {

constexpr double PI = 3.14159265358979323846;

// Fills the quad origin + u * along + v * down for u in [u0, u1), v in [v0, v1).
void fill_band(const DC& dc, DPOINT origin, DPOINT along, DPOINT down, double u0, double u1, double v0, double v1,
               COLORREF colour, const RECT& clip)
{
  auto at = [&](double u, double v) {
    return DPOINT{origin.x + u * along.x + v * down.x, origin.y + u * along.y + v * down.y};
  };
  SPANS spans;
  polygon_spans(spans, {{at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)}}, WINDING, clip);
  paint_spans(dc, spans, solid_source(colour), R2_COPYPEN);
}

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Where each upright glyph's origin goes, in 1/PHASES pixel. The pen follows
// the unrounded advances, stretched to end at the rounded width, so rounding
// errors do not gather. Each glyph may then move a little and be drawn fully
// hinted at a whole pixel or lightly hinted at any phase; of all the choices
// for a line the one kept best keeps the blank columns between neighbours to
// what their outlines leave (at least one where there is any gap), keeps the
// ink inside the measured width, and moves and changes glyphs least.
// Whether a lightly hinted glyph keeps the fully hinted one's strokes: at
// some phases a thin bar, such as the cross of a 't', falls between pixels.
bool keeps_shape(const GLYPH& light, const GLYPH& full)
{
  for (int by = 0; by < full.rows; ++by) {
    int row = by - full.top;  // from the baseline down
    int ly = row + light.top;
    int a = 0, b = 0;
    for (int bx = 0; bx < full.width; ++bx) a += full.bits[static_cast<std::size_t>(by * full.width + bx)] != 0;
    if (ly >= 0 && ly < light.rows)
      for (int bx = 0; bx < light.width; ++bx) b += light.bits[static_cast<std::size_t>(ly * light.width + bx)] != 0;
    if (a >= 2 && b < a - a / 4) return false;
  }
  return true;
}

bool light_keeps_shape(FONTINST& fi, unsigned char c, int phase)
{
  if (fi.light_ok.empty()) fi.light_ok.assign(256 * PHASES, 0);
  signed char& known = fi.light_ok[static_cast<std::size_t>(c) * PHASES + static_cast<std::size_t>(phase)];
  if (!known) known = keeps_shape(fi.glyph(c, phase, false), fi.glyph(c, 0, true)) ? 1 : -1;
  return known > 0;
}

// Spacing only needs fitting where a pixel is a large part of a letter.
constexpr double FITTED_EM = 24;

struct PLACE {
  int q = 0;  // the origin, in 1/PHASES pixel
  bool hinted = false;
};

std::vector<PLACE> fitted_origins(FONTINST& fi, const char* text, int length, double start, double width)
{
  struct OPTION {
    PLACE place;
    int left, right;  // ink columns
    int cost;
  };
  struct INKED {
    std::size_t index;
    double x0, x1;  // where the outline's ink lies
    std::vector<OPTION> options;
  };
  auto n = static_cast<std::size_t>(std::max(0, length));
  std::vector<PLACE> at(n);
  long fine = 0;
  for (std::size_t i = 0; i < n; ++i) fine += fi.design(static_cast<unsigned char>(text[i])).advance;
  double stretch = fine > 0 ? width / static_cast<double>(fine) : 1.0 / 64;
  int lo = static_cast<int>(std::lround(start)), hi = static_cast<int>(std::lround(start + width));
  std::vector<INKED> inked;
  long pen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    const DESIGN& d = fi.design(c);
    double origin = start + static_cast<double>(pen) * stretch;
    pen += d.advance;
    int q0 = static_cast<int>(std::lround(origin * PHASES));
    at[i] = PLACE{q0, false};
    if (d.ink_width <= 0) continue;
    INKED g{i, origin + d.ink_left * stretch, origin + (d.ink_left + d.ink_width) * stretch, {}};
    // Mono ink comes out up to a column wider than the outline: no narrower
    // than the outline's whole columns, and no wider than it has to be.
    int target = static_cast<int>(std::floor(g.x1 - g.x0 + 0.25));
    int first_whole = floor_div(q0, PHASES) - 2;
    for (int k = 0; k < 5 + 4 * PHASES; ++k) {
      bool hinted = k < 5;
      int q = hinted ? (first_whole + k) * PHASES : q0 - 2 * PHASES + (k - 5);
      int whole = floor_div(q, PHASES);
      const GLYPH& glyph = fi.glyph(c, q - whole * PHASES, hinted);
      int ink = glyph.ink_right - glyph.ink_left;
      if (ink <= 0 || (!hinted && !light_keeps_shape(fi, c, q - whole * PHASES))) continue;
      OPTION o{PLACE{q, hinted}, whole + glyph.left + glyph.ink_left, 0, 0};
      o.right = o.left + ink;
      o.cost = std::abs(q - q0) + 2 * std::max(0, ink - std::max(1, target)) + (hinted ? 0 : 8);
      if (g.x1 <= start + width && o.right > hi) o.cost += 100 * (o.right - hi);
      if (g.x0 >= start && o.left < lo) o.cost += 100 * (lo - o.left);
      g.options.push_back(o);
    }
    if (!g.options.empty()) inked.push_back(std::move(g));
  }
  if (inked.empty()) return at;
  // Cheapest choices up to each glyph, by its option, and the option before.
  std::vector<std::vector<int>> total(inked.size()), from(inked.size());
  for (std::size_t k = 0; k < inked.size(); ++k) {
    const INKED& g = inked[k];
    total[k].assign(g.options.size(), 0);
    from[k].assign(g.options.size(), 0);
    for (std::size_t b = 0; b < g.options.size(); ++b) {
      const OPTION& o = g.options[b];
      if (k == 0) {
        total[k][b] = o.cost;
        continue;
      }
      const INKED& p = inked[k - 1];
      // Outlines a hair apart may touch.
      bool apart = g.x0 > p.x1 + 0.3;
      int most = std::max(1, static_cast<int>(std::lround(g.x0 - p.x1)));
      int best = 1 << 30;
      for (std::size_t a = 0; a < p.options.size(); ++a) {
        int gap = o.left - p.options[a].right, pair = 0;
        if (apart && gap < 0)
          pair = 1000;
        else if (apart && gap == 0)
          pair = 40;
        else if (apart && gap < most)
          pair = 25 * (most - gap) + (2 * gap < most ? 60 : 0);
        else if (apart && gap > most)
          pair = 20 * (gap - most);
        else if (!apart && o.left < p.options[a].left)
          pair = 1000;
        if (total[k - 1][a] + pair < best) best = total[k - 1][a] + pair, from[k][b] = static_cast<int>(a);
      }
      total[k][b] = best + o.cost;
    }
  }
  std::size_t k = inked.size() - 1;
  auto choice = static_cast<std::size_t>(std::min_element(total[k].begin(), total[k].end()) - total[k].begin());
  while (true) {
    at[inked[k].index] = inked[k].options[choice].place;
    if (k == 0) break;
    choice = static_cast<std::size_t>(from[k][choice]);
    --k;
  }
  return at;
}

// The fitted origins depend only on the text, the width and where the line
// starts within a pixel, so a line drawn again at another place reuses them.
std::vector<PLACE> cached_origins(FONTINST& fi, const char* text, int length, double start, double width)
{
  constexpr std::size_t MOST_LINES = 1024;
  double whole = std::floor(start);
  int shift = static_cast<int>(whole) * PHASES;
  std::string key(text, static_cast<std::size_t>(std::max(0, length)));
  key += '\0';
  key += std::to_string(std::lround((start - whole) * 1024)) + ',' + std::to_string(std::lround(width * 1024));
  auto found = fi.fitted.find(key);
  std::vector<PLACE> at;
  if (found == fi.fitted.end()) {
    at = fitted_origins(fi, text, length, start - whole, width);
    if (fi.fitted.size() >= MOST_LINES) fi.fitted.clear();
    std::vector<int> packed;
    packed.reserve(at.size());
    for (const PLACE& p : at) packed.push_back(p.q * 2 + (p.hinted ? 1 : 0));
    fi.fitted.emplace(std::move(key), std::move(packed));
  } else {
    for (int v : found->second) at.push_back(PLACE{floor_div(v, 2), (v & 1) != 0});
  }
  for (PLACE& p : at) p.q += shift;
  return at;
}

}  // namespace

namespace {
// The extra of the next break character of a justified line; a line's
// pieces drawn one after another share its extra out exactly.
int justification_step(DCATTRS& a)
{
  if (a.break_count <= 0 || a.break_extra == 0) return 0;
  if (a.breaks_left <= 0) {
    a.extra_left = a.break_extra;
    a.breaks_left = a.break_count;
  }
  int step = a.extra_left / a.breaks_left;
  a.extra_left -= step;
  --a.breaks_left;
  return step;
}
}  // namespace

SIZE text_extent(DC& dc, const char* text, int length)
{
  FONTINST* fi = realise_font(dc, dc.state.font);
  int w = 0;
  DCATTRS justified = dc.state;  // measuring uses none of the line's extra up
  for (int i = 0; i < length; ++i) {
    w += fi->advance(static_cast<unsigned char>(text[i]));
    if (text[i] == ' ') w += static_cast<int>(std::lround(justification_step(justified) * scale_x(dc)));
  }
  return SIZE{w, fi->height};
}

void text_out(DC& dc, int x, int y, const char* text, int length, const int* dx, UINT options, const RECT* rect)
{
  FONTINST* fi = realise_font(dc, dc.state.font);
  const LOGFONT lf = dc.state.font ? dc.state.font->log : LOGFONT{};
  UINT align = dc.state.text_align;
  POINT lp = (align & TA_UPDATECP) ? dc.state.position : POINT{x, y};
  POINT ref = surface_point(dc, lp.x, lp.y);
  double angle = (lf.lfEscapement % 3600) / 10.0 * PI / 180.0;
  double cs = std::cos(angle), sn = std::sin(angle);
  if (lf.lfEscapement % 3600 == 0) cs = 1, sn = 0;
  DPOINT along{cs, -sn}, down{sn, cs};

  std::vector<double> adv(static_cast<std::size_t>(std::max(0, length)));
  double width = 0;
  for (int i = 0; i < length; ++i) {
    adv[static_cast<std::size_t>(i)] = dx ? dx[i] * scale_x(dc) : fi->advance(static_cast<unsigned char>(text[i]));
    if (!dx && text[i] == ' ') adv[static_cast<std::size_t>(i)] += justification_step(dc.state) * scale_x(dc);
    width += adv[static_cast<std::size_t>(i)];
  }
  double u = 0, v = 0;
  if ((align & TA_CENTER) == TA_CENTER)
    u = -width / 2;
  else if (align & TA_RIGHT)
    u = -width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    v = -fi->ascent;
  else if (align & TA_BOTTOM)
    v = -fi->height;
  DPOINT origin{ref.x + u * along.x + v * down.x, ref.y + u * along.y + v * down.y};

  if (dc.surface) {
    RECT clip = clip_rect(dc);
    RECT box{0, 0, 0, 0};
    if (rect) {
      POINT a = surface_point(dc, rect->left, rect->top), b = surface_point(dc, rect->right, rect->bottom);
      box = rect_normalised(RECT{a.x, a.y, b.x, b.y});
    }
    if ((options & ETO_OPAQUE) && rect) {
      RECT r = rect_intersect(box, clip);
      FILLSOURCE bk = solid_source(device_colour(dc, dc.state.bk_colour));
      for (int yy = r.top; yy < r.bottom; ++yy) paint_span(dc, yy, r.left, r.right, bk, R2_COPYPEN);
    }
    if ((options & ETO_CLIPPED) && rect) clip = rect_intersect(clip, box);
    if (!rect_empty(clip)) {
      COLORREF colour = device_colour(dc, dc.state.text_colour);
      if (dc.state.bk_mode == OPAQUE && !(options & ETO_OPAQUE))
        fill_band(dc, origin, along, down, 0, width, 0, fi->height, device_colour(dc, dc.state.bk_colour), clip);
      DPOINT base{origin.x + fi->ascent * down.x, origin.y + fi->ascent * down.y};
      bool upright = angle == 0 && fi->em_y <= 128;
      bool fitted = upright && !dx && !fi->synth_italic && fi->em_y <= FITTED_EM;
      std::vector<PLACE> origins = fitted ? cached_origins(*fi, text, length, base.x, width) : std::vector<PLACE>{};
      double pen = 0;
      SURFACE& s = *dc.surface;
      for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        int px = pixel_int(std::round(base.x + pen * along.x));
        int py = pixel_int(std::round(base.y + pen * along.y));
        int phase = 0;
        bool hinted = true;
        if (upright) {
          PLACE at{pixel_int(std::round((base.x + pen) * PHASES)), false};
          if (fitted) at = origins[static_cast<std::size_t>(i)];
          px = floor_div(at.q, PHASES);
          phase = at.q - px * PHASES;
          // Given offsets at whole pixels draw the fully hinted glyphs as they are.
          hinted = fitted ? at.hinted : phase == 0;
        }
        // Large glyphs are not kept: a zoomed-in view would fill memory with them.
        GLYPH rotated;
        const GLYPH& g = upright ? fi->glyph(c, phase, hinted) : (rotated = fi->render(c, angle, 0));
        for (int by = 0; by < g.rows; ++by) {
          int yy = py - g.top + by;
          if (yy < clip.top || yy >= clip.bottom) continue;
          COLORREF* row = s.row(yy);
          const BYTE* bits = g.bits.data() + static_cast<std::size_t>(by) * static_cast<std::size_t>(g.width);
          for (int bx = 0; bx < g.width; ++bx) {
            int xx = px + g.left + bx;
            if (bits[bx] && xx >= clip.left && xx < clip.right) row[xx] = colour;
          }
        }
        pen += adv[static_cast<std::size_t>(i)];
      }
      if (lf.lfUnderline)
        fill_band(dc, base, along, down, 0, width, fi->underline_pos, fi->underline_pos + fi->underline_size, colour,
                  clip);
      if (lf.lfStrikeOut)
        fill_band(dc, base, along, down, 0, width, -fi->strike_pos, -fi->strike_pos + fi->strike_size, colour, clip);
    }
  }
  if (align & TA_UPDATECP) dc.state.position.x = lp.x + static_cast<LONG>(std::lround(width * cs / scale_x(dc)));
}

}  // namespace gdi

using namespace gdi;

BOOL TextOut(HDC handle, int x, int y, LPCSTR text, int length)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->text_out(x, y, text, length);
  DC* dc = dc_from(handle);
  if (!dc || (!text && length > 0) || length < 0) return FALSE;
  text_out(*dc, x, y, text, length, nullptr, 0, nullptr);
  return TRUE;
}

BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int* dx)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->ext_text_out(x, y, options, rect, text, length, dx);
  DC* dc = dc_from(handle);
  if (!dc || (!text && length > 0)) return FALSE;
  text_out(*dc, x, y, text ? text : "", static_cast<int>(length), dx, options, rect);
  return TRUE;
}

BOOL SetTextJustification(HDC handle, int extra, int count)
{
  if (gdi::recorder_of(handle)) return TRUE;
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  dc->state.break_extra = count > 0 ? extra : 0;
  dc->state.break_count = std::max(count, 0);
  dc->state.extra_left = 0;
  dc->state.breaks_left = 0;
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC handle, LPCSTR text, int length, SIZE* size)
{
  DC* dc = dc_from(handle);
  if (!dc || !size || length < 0 || (!text && length > 0)) return FALSE;
  SIZE s = text_extent(*dc, text, length);
  size->cx = static_cast<LONG>(std::lround(s.cx / scale_x(*dc)));
  size->cy = static_cast<LONG>(std::lround(s.cy / scale_y(*dc)));
  return TRUE;
}

BOOL GetCharWidth32(HDC handle, UINT first, UINT last, int* widths)
{
  DC* dc = dc_from(handle);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  FONTINST* fi = realise_font(*dc, dc->state.font);
  for (UINT c = first; c <= last; ++c)
    widths[c - first] = static_cast<int>(std::lround(fi->advance(static_cast<unsigned char>(c)) / scale_x(*dc)));
  return TRUE;
}

BOOL GetTextExtentPoint(HDC handle, LPCSTR text, int length, SIZE* size)
{
  return GetTextExtentPoint32(handle, text, length, size);
}

namespace {

struct LINE {
  std::string text;
  int prefix = -1;  // index of the character to underline
};

LONG width_of(HDC dc, const std::string& s)
{
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

}  // namespace

int DrawText(HDC handle, LPCSTR text, int length, RECT* rect, UINT format)
{
  DC* dc = dc_from(handle);
  if (!dc || !rect || !text) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  TEXTMETRIC tm;
  GetTextMetrics(handle, &tm);
  LONG line_height = tm.tmHeight;

  // Split into lines, taking out the '&' prefixes.
  std::vector<LINE> lines(1);
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    if (!(format & DT_SINGLELINE) && (c == '\r' || c == '\n')) {
      if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    if (c == '&' && !(format & DT_NOPREFIX)) {
      if (i + 1 < length && text[i + 1] == '&') {
        lines.back().text += '&';
        ++i;
      } else if (i + 1 < length) {
        lines.back().prefix = static_cast<int>(lines.back().text.size());
      }
      continue;
    }
    if (c == '\t' && (format & DT_EXPANDTABS)) {
      std::size_t n = 8 - lines.back().text.size() % 8;
      lines.back().text.append(n, ' ');
      continue;
    }
    lines.back().text += c;
  }
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    LONG limit = rect->right - rect->left;
    std::vector<LINE> broken;
    for (LINE& l : lines) {
      std::string rest = l.text;
      int prefix = l.prefix;
      while (true) {
        if (width_of(handle, rest) <= limit || rest.find(' ') == std::string::npos) {
          broken.push_back(LINE{rest, prefix});
          break;
        }
        std::size_t cut = std::string::npos;
        for (std::size_t p = rest.find(' '); p != std::string::npos; p = rest.find(' ', p + 1)) {
          if (width_of(handle, rest.substr(0, p)) > limit) break;
          cut = p;
        }
        if (cut == std::string::npos) cut = rest.find(' ');
        LINE head{rest.substr(0, cut), prefix >= 0 && prefix < static_cast<int>(cut) ? prefix : -1};
        broken.push_back(head);
        std::size_t next = rest.find_first_not_of(' ', cut);
        if (next == std::string::npos) break;
        prefix = prefix >= static_cast<int>(next) ? prefix - static_cast<int>(next) : -1;
        rest = rest.substr(next);
      }
    }
    lines = std::move(broken);
  }
  LONG widest = 0;
  for (const LINE& l : lines) widest = std::max(widest, width_of(handle, l.text));
  LONG total = line_height * static_cast<LONG>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  LONG top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (format & DT_BOTTOM)
      top = rect->bottom - line_height;
  }
  DCSTATE saved = dc->state;
  if (!(format & DT_NOCLIP)) IntersectClipRect(handle, rect->left, rect->top, rect->right, rect->bottom);
  dc->state.text_align = TA_LEFT | TA_TOP;
  LONG y = top;
  for (const LINE& l : lines) {
    LONG w = width_of(handle, l.text);
    LONG x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (rect->right - rect->left - w) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - w;
    text_out(*dc, x, y, l.text.data(), static_cast<int>(l.text.size()), nullptr, 0, nullptr);
    if (l.prefix >= 0 && l.prefix < static_cast<int>(l.text.size())) {
      LONG a = width_of(handle, l.text.substr(0, static_cast<std::size_t>(l.prefix)));
      LONG b = width_of(handle, l.text.substr(0, static_cast<std::size_t>(l.prefix) + 1));
      POINT p0 = surface_point(*dc, x + a, y + tm.tmAscent + 1), p1 = surface_point(*dc, x + b, y + tm.tmAscent + 2);
      RECT r = rect_intersect(rect_normalised(RECT{p0.x, p0.y, p1.x, p1.y}), clip_rect(*dc));
      for (int yy = r.top; yy < r.bottom; ++yy)
        paint_span(*dc, yy, r.left, r.right, solid_source(device_colour(*dc, dc->state.text_colour)), R2_COPYPEN);
    }
    y += line_height;
  }
  // Only the clip and alignment were changed here; put them back.
  dc->state.has_clip = saved.has_clip;
  dc->state.clip = saved.clip;
  dc->state.text_align = saved.text_align;
  return (top - rect->top) + total;
}
