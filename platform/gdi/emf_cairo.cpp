// A recorded page drawn through cairo: one-pixel cosmetic pens on pixel
// centres with the rasteriser's dashes, round caps and joins, 8-pixel hatches,
// both fill modes, clips, and text in the face the screen matched, placed at
// the recorded advances.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/gdi/fonts.h"
#include "platform/gdi/printpage.h"

namespace gdi {

namespace {

void source(cairo_t* cr, COLORREF c)
{
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Only these three modes change the colour; any other mode is drawn as a plain copy. The mask
// after the inversion keeps the byte above the three channels clear.
COLORREF rop_colour(COLORREF c, int rop2)
{
  if (rop2 == R2_BLACK) return 0;
  if (rop2 == R2_WHITE) return 0xFFFFFF;
  if (rop2 == R2_NOTCOPYPEN) return ~c & 0xFFFFFF;
  return c;
}

// Replaces the current path with the outline moved by d on both axes, ready for a fill or a
// stroke. Open figures stay open, so a stroke gives their ends caps instead of joining them.
void add_path(cairo_t* cr, const SHAPE& shape, double d)
{
  cairo_new_path(cr);
  for (const FIGURE& f : shape) {
    cairo_move_to(cr, f.start.x + d, f.start.y + d);
    for (const FIGSEG& s : f.segs) {
      if (s.curve)
        cairo_curve_to(cr, s.c1.x + d, s.c1.y + d, s.c2.x + d, s.c2.y + d, s.to.x + d, s.to.y + d);
      else
        cairo_line_to(cr, s.to.x + d, s.to.y + d);
    }
    if (f.closed) cairo_close_path(cr);
  }
}

// The rasteriser's dash patterns of cosmetic pens, in pixels.
void set_dashes(cairo_t* cr, int style)
{
  static const double dash[] = {18, 6}, dot[] = {3, 3}, dash_dot[] = {9, 6, 3, 6}, dash_dot_dot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH:
      cairo_set_dash(cr, dash, 2, 0);
      break;
    case PS_DOT:
      cairo_set_dash(cr, dot, 2, 0);
      break;
    case PS_DASHDOT:
      cairo_set_dash(cr, dash_dot, 4, 0);
      break;
    case PS_DASHDOTDOT:
      cairo_set_dash(cr, dash_dot_dot, 6, 0);
      break;
    default:
      // Dashes stay set in the cairo context, so a solid pen has to clear what an earlier stroke
      // left.
      cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Paints one 8 by 8 tile that cairo repeats. Gaps take the background colour in OPAQUE mode and
// are otherwise left transparent, so what lies beneath shows through. The caller owns the pattern
// and must destroy it.
cairo_pattern_t* hatch_pattern(const PLAYBRUSH& b, const PLAYSTATE& s)
{
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  // Cairo asks for a flush before its pixels are touched directly, and for the mark_dirty below
  // once they have been changed.
  cairo_surface_flush(img);
  unsigned char* px = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  auto argb = [](COLORREF c) {
    return 0xFF000000u | static_cast<unsigned>(GetRValue(c)) << 16 | static_cast<unsigned>(GetGValue(c)) << 8 |
           GetBValue(c);
  };
  int h = b.hatch >= 0 && b.hatch < 6 ? b.hatch : 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool ink = HATCHES[h][y] & (0x80 >> x);
      // The stride is in bytes, so the row is found on the byte pointer before the cast to pixels.
      // Alpha is either 255 or 0, so the premultiplied format needs no scaling of the colours.
      auto* p = reinterpret_cast<std::uint32_t*>(px + y * stride) + x;
      *p = ink ? argb(b.colour) : s.bk_mode == OPAQUE ? argb(s.bk_colour) : 0;
    }
  cairo_surface_mark_dirty(img);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(img);
  // The pattern holds its own reference to the surface, so this only drops ours.
  cairo_surface_destroy(img);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  // Without this filter cairo could blend neighbouring tile pixels and blur the hatch.
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

// Faces are made once for each file, index and synthesis choice, then kept in the static map. The
// map keeps the reference, so callers must not destroy what they get.
cairo_font_face_t* face_for(const FONTINST& fi)
{
  static std::map<std::tuple<std::string, int, bool, bool>, cairo_font_face_t*> faces;
  auto key = std::make_tuple(fi.file, fi.index, fi.synth_bold, fi.synth_italic);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FILE, reinterpret_cast<const FcChar8*>(fi.file.c_str()));
  FcPatternAddInteger(pat, FC_INDEX, fi.index);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pat);
  FcPatternDestroy(pat);
  unsigned synth = (fi.synth_bold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (fi.synth_italic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
  if (synth) cairo_ft_font_face_set_synthesize(face, synth);
  faces.emplace(key, face);
  return face;
}

// Turns the player's calls into cairo drawing on a context it borrows. It counts the saves it has
// made, so that the recording can neither pop the caller's levels nor leave its own behind.
class CAIROPAGE : public EMFSINK {
 public:
  explicit CAIROPAGE(cairo_t* c) : cr(c)
  {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
  ~CAIROPAGE() override
  {
    while (depth-- > 0) cairo_restore(cr);
  }

  void shape(const SHAPE& shape, const PLAYSTATE& s, bool stroke, bool fill) override
  {
    // R2_NOP leaves the page untouched, so neither fill nor outline is drawn.
    if (s.rop2 == R2_NOP) return;
    if (fill && s.brush.visible()) {
      // The fill goes first and unshifted, so that the outline drawn afterwards lies on top of its
      // edge.
      add_path(cr, shape, 0);
      cairo_set_fill_rule(cr, s.fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      if (s.brush.style == BS_HATCHED) {
        cairo_pattern_t* p = hatch_pattern(s.brush, s);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
      } else {
        source(cr, rop_colour(s.brush.colour, s.rop2));
        cairo_fill(cr);
      }
    }
    if (stroke && s.pen.visible()) {
      bool cosmetic = s.pen.width < 2;
      double w = cosmetic ? 1.0 : std::round(s.pen.width);
      // Odd widths on pixel centres, even ones between pixels, as the rasteriser draws them.
      double d = static_cast<long>(w) % 2 ? 0.5 : 0.0;
      add_path(cr, shape, d);
      cairo_set_line_width(cr, w);
      // Dash styles apply only to pens narrower than 2; wider ones are drawn solid.
      set_dashes(cr, cosmetic ? s.pen.style : PS_SOLID);
      source(cr, rop_colour(s.pen.colour, s.rop2));
      cairo_stroke(cr);
    }
  }

  // Lays the string out from 0,0, shifts it by the alignment, and lets the translation and
  // rotation carry it to the reference point. The opaque rectangle is filled before that, in page
  // coordinates and unrotated, even when there are no characters.
  void text(const PLAYTEXT& t, const PLAYSTATE& s) override
  {
    if (t.has_rect && (t.options & ETO_OPAQUE)) {
      cairo_rectangle(cr, t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top);
      source(cr, s.bk_colour);
      cairo_fill(cr);
    }
    if (t.chars.empty()) return;
    FONTINST* fi = device_font(s.font);
    if (!fi || fi->file.empty()) return;
    cairo_save(cr);
    if (t.has_rect && (t.options & ETO_CLIPPED)) {
      cairo_rectangle(cr, t.rect.left, t.rect.top, t.rect.right - t.rect.left, t.rect.bottom - t.rect.top);
      cairo_clip(cr);
    }
    cairo_set_font_face(cr, face_for(*fi));
    cairo_matrix_t m;
    // Width and height have separate scales, so a font can be stretched or narrowed.
    cairo_matrix_init_scale(&m, fi->em_x, fi->em_y);
    cairo_set_font_matrix(cr, &m);
    std::string utf8;
    for (char c : t.chars) {
      unsigned u = unicode_of(static_cast<unsigned char>(c));
      if (u < 0x80) {
        utf8 += static_cast<char>(u);
      } else if (u < 0x800) {
        utf8 += static_cast<char>(0xC0 | u >> 6);
        utf8 += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        utf8 += static_cast<char>(0xE0 | u >> 12);
        utf8 += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    cairo_glyph_t* glyphs = nullptr;
    int n = 0;
    // This reflects the face and matrix set above, so it must be fetched after them.
    cairo_scaled_font_t* sf = cairo_get_scaled_font(cr);
    if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, utf8.c_str(), -1, &glyphs, &n, nullptr, nullptr, nullptr) !=
        CAIRO_STATUS_SUCCESS) {
      cairo_restore(cr);
      return;
    }
    double total = 0;
    for (double a : t.advances) total += a;
    if (total == 0 && n) total = glyphs[n - 1].x;
    double ox = 0, base = 0;
    // TA_CENTER contains the TA_RIGHT bit, so it is compared whole and tested first; TA_BASELINE
    // and TA_BOTTOM below are related in the same way.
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
    cairo_translate(cr, t.x, t.y);
    // Escapement is in tenths of a degree counter-clockwise, while cairo's positive angles turn
    // clockwise with y pointing down, hence the minus: 900 becomes a quarter turn upwards.
    cairo_rotate(cr, -s.font.lfEscapement * M_PI / 1800.0);
    if (s.bk_mode == OPAQUE && !(t.options & ETO_OPAQUE)) {
      cairo_rectangle(cr, ox, base - fi->ascent, total, fi->ascent + fi->descent);
      source(cr, s.bk_colour);
      cairo_fill(cr);
    }
    // Recorded advances can be used only if there is one for each glyph. Otherwise the glyphs keep
    // cairo's own spacing, shifted by the alignment.
    bool placed = n == static_cast<int>(t.advances.size());
    double x = ox;
    for (int i = 0; i < n; ++i) {
      double own = glyphs[i].x;
      glyphs[i].x = placed ? x : ox + own;
      glyphs[i].y = base;
      if (placed) x += t.advances[static_cast<std::size_t>(i)];
    }
    source(cr, s.text_colour);
    cairo_show_glyphs(cr, glyphs, n);
    cairo_glyph_free(glyphs);
    if (s.font.lfUnderline || s.font.lfStrikeOut) {
      double y = s.font.lfUnderline ? base + fi->underline_pos : base - fi->strike_pos;
      double size = s.font.lfUnderline ? fi->underline_size : fi->strike_size;
      cairo_rectangle(cr, ox, y, total, std::max(1.0, size));
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }

  void pixel(double x, double y, COLORREF colour) override
  {
    cairo_rectangle(cr, x, y, 1, 1);
    source(cr, colour);
    cairo_fill(cr);
  }

  void save() override
  {
    cairo_save(cr);
    ++depth;
  }
  void restore(int levels) override
  {
    // Stops at the levels saved here, so a count that is too large cannot undo the save made by
    // play_into_cairo.
    for (; levels > 0 && depth > 0; --levels, --depth) cairo_restore(cr);
  }
  void clip(double left, double top, double right, double bottom) override
  {
    cairo_new_path(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    // Cairo intersects this with the clip in force, so clips only shrink until a restore brings
    // back an earlier one.
    cairo_clip(cr);
  }

 private:
  cairo_t* cr;
  int depth = 0;
};

}  // namespace

// Realises the font against a screen information context that is created on the first call and
// kept. The result is null if the font cannot be created or the context is not valid, so callers
// must check it.
FONTINST* device_font(const LOGFONT& font)
{
  static HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HFONT h = CreateFontIndirect(&font);
  FONTINST* fi = h && dc_from(ic) ? realise_font(*dc_from(ic), font_from(h)) : nullptr;
  if (h) DeleteObject(reinterpret_cast<HGDIOBJ>(h));
  return fi;
}

bool play_into_cairo(cairo_t* cr, const std::vector<BYTE>& page, PLAY_TICK tick, void* context)
{
  cairo_save(cr);
  bool ok;
  {
    // The inner block makes the sink's destructor undo any unmatched saves before the outer
    // restore, which would otherwise pop one of those instead of the level saved above.
    CAIROPAGE sink(cr);
    ok = play_emf(page.data(), page.size(), sink, tick, context);
  }
  cairo_restore(cr);
  return ok;
}

}  // namespace gdi
