// A recorded page as a PDF content stream in the device's pixels (y down):
// one-pixel cosmetic pens on pixel centres with the rasteriser's dashes,
// round caps and joins, 8-pixel hatches, both fill modes, clips, and text in
// the face the screen matched, placed at the recorded advances. Colours,
// widths and dashes are written only when they change.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/pdfdoc.h"
#include "platform/gdi/pdfnum.h"
#include "platform/gdi/printpage.h"

namespace gdi {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double SHEAR = 0x366A / 65536.0;  // the screen's synthetic italic

COLORREF rop_colour(COLORREF c, int rop2)
{
  if (rop2 == R2_BLACK) return 0;
  if (rop2 == R2_WHITE) return 0xFFFFFF;
  if (rop2 == R2_NOTCOPYPEN) return ~c & 0xFFFFFF;
  return c;
}

// What the content stream has set, so that only changes are written, and
// the clip's box: what falls wholly outside it is not written at all.
struct INKSTATE {
  long stroke = 0;         // COLORREF; PDF starts black
  std::string fill = "0";  // a colour's or pattern's key
  double width = 1;
  int dash = PS_SOLID;
  double left = 0, top = 0, right = 0, bottom = 0;
  bool outside(double l, double t, double r, double b) const { return r < left || l > right || b < top || t > bottom; }
};

class PDFPAGE : public EMFSINK {
 public:
  PDFPAGE(PDFDOC& d, std::string& content, double width_px, double height_px) : doc(d), out(content)
  {
    ink.right = width_px;
    ink.bottom = height_px;
  }
  ~PDFPAGE() override
  {
    while (!saved.empty()) restore(1);
  }

  void shape(const SHAPE& shape, const PLAYSTATE& s, bool stroke, bool fill) override
  {
    if (s.rop2 == R2_NOP || shape.empty()) return;
    double l = shape[0].start.x, t = shape[0].start.y, r = l, b = t;
    for (const FIGURE& f : shape) {
      widen(l, t, r, b, f.start);
      for (const FIGSEG& g : f.segs) {
        widen(l, t, r, b, g.to);
        if (g.curve) {  // the curve lies within its control points
          widen(l, t, r, b, g.c1);
          widen(l, t, r, b, g.c2);
        }
      }
    }
    const double reach = stroke && s.pen.visible() ? std::max(1.0, s.pen.width) : 0;
    if (ink.outside(l - reach, t - reach, r + reach, b + reach)) return;
    if (fill && s.brush.visible()) {
      path(shape, 0);
      if (s.brush.style == BS_HATCHED)
        fill_pattern(doc.hatch(s.brush.hatch, s.brush.colour, s.bk_mode == OPAQUE ? long(s.bk_colour) : -1));
      else
        fill_colour(rop_colour(s.brush.colour, s.rop2));
      out += s.fill_mode == WINDING ? "f\n" : "f*\n";
    }
    if (stroke && s.pen.visible()) {
      const bool cosmetic = s.pen.width < 2;
      const double w = cosmetic ? 1.0 : std::round(s.pen.width);
      // Odd widths on pixel centres, even ones between pixels, as the rasteriser draws them.
      path(shape, static_cast<long>(w) % 2 ? 0.5 : 0.0);
      line_width(w);
      dash(cosmetic ? s.pen.style : PS_SOLID);
      stroke_colour(rop_colour(s.pen.colour, s.rop2));
      out += "S\n";
    }
  }

  void text(const PLAYTEXT& t, const PLAYSTATE& s) override
  {
    if (t.has_rect && (t.options & ETO_OPAQUE)) {
      fill_colour(s.bk_colour);
      rect(t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top);
      out += "f\n";
    }
    if (t.chars.empty()) return;
    FONTINST* fi = device_font(s.font);
    if (!fi || fi->file.empty()) return;
    const bool clipped = t.has_rect && (t.options & ETO_CLIPPED);
    if (clipped) {
      save();
      rect(t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top);
      out += "W n\n";
    }
    const std::size_t n = t.chars.size();
    std::vector<double> adv(t.advances.begin(), t.advances.end());
    adv.resize(n, 0);
    double total = 0;
    for (double a : adv) total += a;
    if (total == 0)  // no advances recorded: the face's own
      for (std::size_t i = 0; i < n; ++i)
        total += adv[i] = fi->design(static_cast<unsigned char>(t.chars[i])).advance / 64.0;
    double ox = 0, base = 0;
    if ((s.text_align & TA_CENTER) == TA_CENTER)
      ox = -total / 2;
    else if (s.text_align & TA_RIGHT)
      ox = -total;
    if ((s.text_align & TA_BASELINE) == TA_BASELINE)
      base = 0;
    else if (s.text_align & TA_BOTTOM)
      base = -fi->descent;
    else
      base = fi->ascent;
    const double angle = -s.font.lfEscapement * PI / 1800.0;
    frame = FRAME{t.x, t.y, std::cos(angle), std::sin(angle)};
    // The line's box with an em to spare for ink beyond the cell (italics, accents).
    const double reach = std::hypot(std::fabs(ox) + std::fabs(total), std::fabs(base) + fi->ascent + fi->descent) +
                         std::max(fi->em_x, fi->em_y);
    if (ink.outside(t.x - reach, t.y - reach, t.x + reach, t.y + reach)) {
      if (clipped) restore(1);
      return;
    }
    if (s.bk_mode == OPAQUE && !(t.options & ETO_OPAQUE)) {
      fill_colour(s.bk_colour);
      frame_rect(ox, base - fi->ascent, total, fi->ascent + fi->descent);
      out += "f\n";
    }
    fill_colour(s.text_colour);
    const bool bold = fi->synth_bold;
    if (bold) {  // emboldened as the screen does it: the outline widened by a stroke
      save();
      stroke_colour(s.text_colour);
      line_width(fi->em_y / 24);
    }
    const PDFDOC::FONTRES* res = doc.font(*fi);
    double m[6];
    glyph_matrix(m, *fi, ox, base);
    if (res) {
      out += "BT /" + res->name + " 1 Tf ";
      if (bold) out += "2 Tr ";
      matrix(m, 4);
      out += "Tm [(";
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(t.chars[i]);
        if (c == '(' || c == ')' || c == '\\') {
          out += '\\';
          out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
          out += '\\';
          out += static_cast<char>('0' + (c >> 6));
          out += static_cast<char>('0' + (c >> 3 & 7));
          out += static_cast<char>('0' + (c & 7));
        } else {
          out += static_cast<char>(c);
        }
        // The face's width less the recorded advance, in thousandths of the em.
        const double kern = res->widths[c] - 1000.0 * adv[i] / fi->em_x;
        if (i + 1 < n && std::fabs(kern) >= 0.05) {
          out += ')';
          pdf_number(out, kern, 1);
          out += '(';
        }
      }
      out += ")] TJ ET\n";
    } else {
      double x = ox;
      for (std::size_t i = 0; i < n; ++i) {
        glyph_matrix(m, *fi, x, base);
        if (glyph_path(out, *fi, static_cast<unsigned char>(t.chars[i]), m)) out += bold ? "B\n" : "f\n";
        x += adv[i];
      }
    }
    if (bold) restore(1);
    if (s.font.lfUnderline || s.font.lfStrikeOut) {
      const double y = s.font.lfUnderline ? base + fi->underline_pos : base - fi->strike_pos;
      const double size = s.font.lfUnderline ? fi->underline_size : fi->strike_size;
      frame_rect(ox, y, total, std::max(1.0, size));
      out += "f\n";
    }
    if (clipped) restore(1);
  }

  void pixel(double x, double y, COLORREF colour) override
  {
    if (ink.outside(x, y, x + 1, y + 1)) return;
    fill_colour(colour);
    rect(x, y, 1, 1);
    out += "f\n";
  }

  void save() override
  {
    out += "q\n";
    saved.push_back(ink);
  }
  void restore(int levels) override
  {
    for (; levels > 0 && !saved.empty(); --levels) {
      out += "Q\n";
      ink = saved.back();
      saved.pop_back();
    }
  }
  void clip(double left, double top, double right, double bottom) override
  {
    ink.left = std::max(ink.left, left);
    ink.top = std::max(ink.top, top);
    ink.right = std::min(ink.right, right);
    ink.bottom = std::min(ink.bottom, bottom);
    rect(left, top, right - left, bottom - top);
    out += "W n\n";
  }

 private:
  // The text line's frame: its reference point and direction on the page.
  struct FRAME {
    double x = 0, y = 0, cos = 1, sin = 0;
  };

  static void widen(double& l, double& t, double& r, double& b, DPOINT p)
  {
    l = std::min(l, p.x);
    t = std::min(t, p.y);
    r = std::max(r, p.x);
    b = std::max(b, p.y);
  }

  void num(double v)
  {
    pdf_number(out, v, 2);
    out += ' ';
  }
  void point(double x, double y)
  {
    num(x);
    num(y);
  }
  void matrix(const double m[6], int decimals)
  {
    for (int i = 0; i < 6; ++i) {
      pdf_number(out, m[i], decimals);
      out += ' ';
    }
  }

  void path(const SHAPE& shape, double d)
  {
    for (const FIGURE& f : shape) {
      point(f.start.x + d, f.start.y + d);
      out += "m\n";
      for (const FIGSEG& s : f.segs) {
        if (s.curve) {
          point(s.c1.x + d, s.c1.y + d);
          point(s.c2.x + d, s.c2.y + d);
          point(s.to.x + d, s.to.y + d);
          out += "c\n";
        } else {
          point(s.to.x + d, s.to.y + d);
          out += "l\n";
        }
      }
      if (f.closed) out += "h\n";
    }
  }

  void rect(double x, double y, double w, double h)
  {
    point(x, y);
    point(w, h);
    out += "re\n";
  }

  // A rectangle of the text's frame, x along the line and y down from it.
  void frame_rect(double x, double y, double w, double h)
  {
    auto at = [&](double gx, double gy) {
      point(frame.x + frame.cos * gx - frame.sin * gy, frame.y + frame.sin * gx + frame.cos * gy);
    };
    at(x, y);
    out += "m\n";
    at(x + w, y);
    out += "l\n";
    at(x + w, y + h);
    out += "l\n";
    at(x, y + h);
    out += "l h\n";
  }

  // From a glyph's ems (y up) at pen position x on the line to the page.
  void glyph_matrix(double m[6], const FONTINST& fi, double x, double base) const
  {
    const double sh = fi.synth_italic ? SHEAR : 0;
    m[0] = frame.cos * fi.em_x;
    m[1] = frame.sin * fi.em_x;
    m[2] = frame.cos * fi.em_x * sh + frame.sin * fi.em_y;
    m[3] = frame.sin * fi.em_x * sh - frame.cos * fi.em_y;
    m[4] = frame.x + frame.cos * x - frame.sin * base;
    m[5] = frame.y + frame.sin * x + frame.cos * base;
  }

  void stroke_colour(COLORREF c)
  {
    if (ink.stroke == static_cast<long>(c)) return;
    ink.stroke = static_cast<long>(c);
    pdf_rgb(out, c);
    out += " RG\n";
  }
  void fill_colour(COLORREF c)
  {
    std::string key = std::to_string(c);
    if (ink.fill == key) return;
    ink.fill = key;
    pdf_rgb(out, c);
    out += " rg\n";
  }
  void fill_pattern(const std::string& name)
  {
    if (ink.fill == name) return;
    ink.fill = name;
    out += "/Pattern cs /" + name + " scn\n";
  }
  void line_width(double w)
  {
    if (ink.width == w) return;
    ink.width = w;
    pdf_number(out, w, 2);
    out += " w\n";
  }
  // The rasteriser's dash patterns of cosmetic pens, in pixels.
  void dash(int style)
  {
    if (style < PS_DASH || style > PS_DASHDOTDOT) style = PS_SOLID;
    if (ink.dash == style) return;
    ink.dash = style;
    static const char* const PATTERNS[] = {"[] 0 d\n", "[18 6] 0 d\n", "[3 3] 0 d\n", "[9 6 3 6] 0 d\n",
                                           "[9 3 3 3 3 3] 0 d\n"};
    out += PATTERNS[style];
  }

  PDFDOC& doc;
  std::string& out;
  INKSTATE ink;
  std::vector<INKSTATE> saved;
  FRAME frame;
};

}  // namespace

FONTINST* device_font(const LOGFONT& font)
{
  static HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HFONT h = CreateFontIndirect(&font);
  FONTINST* fi = h && dc_from(ic) ? realise_font(*dc_from(ic), font_from(h)) : nullptr;
  if (h) DeleteObject(reinterpret_cast<HGDIOBJ>(h));
  return fi;
}

bool play_into_pdf(PDFDOC& doc, const std::vector<BYTE>& page, double width_pt, double height_pt, int dpi,
                   PLAY_TICK tick, void* context)
{
  std::string content;
  content.reserve(page.size() * 3 / 2);
  const double k = 72.0 / (dpi > 0 ? dpi : 600);
  doc.page_geometry(height_pt, dpi);
  content += "q " + doc.page_matrix() + " cm 1 J 1 j\n";
  bool ok;
  {
    PDFPAGE sink(doc, content, width_pt / k, height_pt / k);
    ok = play_emf(page.data(), page.size(), sink, tick, context);
  }
  content += "Q\n";
  if (ok) doc.end_page(width_pt, height_pt, content);
  return ok;
}

}  // namespace gdi
