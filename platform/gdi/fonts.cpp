// Fonts through fontconfig and FreeType: face matching with metric-compatible
// stand-ins for the Windows faces, cell and character heights, synthesised
// bold and italic, metrics and glyphs. Sizes are in pixels at a fixed 96 DPI;
// advances come from unhinted outlines so measurements never vary.
#include "platform/gdi/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <strings.h>
#include <tuple>

namespace gdi {

namespace {

// The handle is made on the first call and shared afterwards. A failed start leaves it null for
// good, which open_face checks before opening a file.
FT_Library library()
{
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

std::string lower(const char* s)
{
  std::string out(s ? s : "");
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which plain
  // char can give for bytes from 0x80 up.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Windows faces and the installed families that keep their metrics.
const char* alias_of(const std::string& name)
{
  // Keys must be in lower case, because match_face looks names up after passing them through
  // lower().
  static const std::map<std::string, const char*> aliases = {
      {"", "Liberation Sans"},
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"helv", "Liberation Sans"},
      {"ms sans serif", "Liberation Sans"},
      {"ms shell dlg", "Liberation Sans"},
      {"system", "Liberation Sans"},
      {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},
      {"fixedsys", "Liberation Mono"},
      {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"ms serif", "Liberation Serif"},
      {"tms rmn", "Liberation Serif"},
  };
  auto it = aliases.find(name);
  return it == aliases.end() ? nullptr : it->second;
}

bool fontconfig_ready()
{
  static bool ready = [] {
    if (!FcInit()) return false;
    std::atexit(FcFini);
    return true;
  }();
  return ready;
}

// An empty file means nothing was found. match_face leaves both synth flags false; realise_font
// sets them on its own copy, so the cached match does not change.
struct MATCH {
  std::string file;
  int index = 0;
  std::string family;
  bool synth_bold = false;
  bool synth_italic = false;
};

// Results are remembered by lower-case name, weight and slant, failures included, so a font
// installed after a lookup is not noticed for that key.
MATCH match_face(const char* face, bool bold, bool italic)
{
  static std::map<std::tuple<std::string, bool, bool>, MATCH> cache;
  std::string key = lower(face);
  auto k = std::make_tuple(key, bold, italic);
  auto it = cache.find(k);
  if (it != cache.end()) return it->second;
  MATCH m;
  const char* family = alias_of(key);
  if (!family) family = face;
  if (fontconfig_ready()) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitution steps must come before FcFontMatch: they apply the configured rules and
    // fill in the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    // This gives the nearest font, not necessarily one with the wanted weight or slant, which is
    // why realise_font checks the style of the opened face.
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    if (found) {
      FcChar8* file = nullptr;
      FcChar8* fam = nullptr;
      int index = 0;
      // The strings belong to the found pattern, so they are copied into m before FcPatternDestroy
      // frees them.
      if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.file = reinterpret_cast<char*>(file);
      if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) m.index = index;
      if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch) m.family = reinterpret_cast<char*>(fam);
      FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
  }
  cache.emplace(k, m);
  return m;
}

// One FT_Face per file and index is kept open and shared by the FONTINSTs that use it. Failures
// are stored as null, so a bad file is not tried again.
FT_Face open_face(const std::string& file, int index)
{
  static std::map<std::pair<std::string, int>, FT_Face> faces;
  auto key = std::make_pair(file, index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FT_Face face = nullptr;
  if (!library() || file.empty() || FT_New_Face(library(), file.c_str(), index, &face) != 0) face = nullptr;
  // A bitmap-only face has no outlines to scale, embolden or turn, so it counts as a failure.
  if (face && !FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  faces.emplace(key, face);
  return face;
}

constexpr FT_Int32 METRIC_LOAD = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
// Glyphs come fully hinted, at whole pixels, and hinted mostly vertically, at
// each phase. Full hinting gives the clearest shapes but moves stems and side
// bearings away from where the unhinted advances leave room for them; where
// it would make letters touch, the lighter hinting at a fitting phase is used.
constexpr FT_Int32 RENDER_LOAD = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
constexpr FT_Int32 HINTED_LOAD = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;

}  // namespace

// The code points 0x80 to 0x9F differ from Latin-1 and go through the table: 0x85 is entry 5,
// U+2026. The five codes without a character there, such as 0x81, map to themselves, as do the
// bytes outside that range.
unsigned unicode_of(unsigned char c)
{
  static const unsigned high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  if (c >= 0x80 && c < 0xA0) return high[c - 0x80];
  return c;
}

// Measures a character on first use and stores both its whole-pixel advance and its DESIGN. An
// entry of -1, set by realise_font, means not measured yet.
int FONTINST::advance(unsigned char c)
{
  if (advances[c] >= 0) return advances[c];
  // Half an em stands in when there is no face or the glyph fails to load: em_x 16 gives 8 pixels,
  // and 16 * 32 = 512 is the same width in 1/64 pixel.
  int adv = static_cast<int>(std::lround(em_x / 2));
  DESIGN d;
  d.advance = static_cast<int>(std::lround(em_x * 32));
  if (face) {
    auto* f = static_cast<FT_Face>(face);
    // Other instances may share this face at another size, so this one's size has to be made
    // current before loading.
    FT_Activate_Size(static_cast<FT_Size>(size));
    if (FT_Load_Char(f, unicode_of(c), METRIC_LOAD) == 0) {
      FT_GlyphSlot slot = f->glyph;
      // Adding 32 before the shift rounds 1/64 units to the nearest pixel: 569 becomes 601 >> 6 =
      // 9, while the DESIGN keeps 569.
      adv = static_cast<int>((slot->advance.x + 32) >> 6);
      d.advance = static_cast<int>(slot->advance.x);
      if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        d.ink_left = static_cast<int>(box.xMin);
        d.ink_width = static_cast<int>(box.xMax - box.xMin);
      }
    }
  }
  // The extra pixel matches the 64 units by which render widens the outline. A blank character
  // gets the wider advance but keeps an ink width of 0.
  if (synth_bold) {
    ++adv;
    d.advance += 64;
    if (d.ink_width > 0) d.ink_width += 64;
  }
  advances[c] = adv;
  designs[c] = d;
  return adv;
}

const DESIGN& FONTINST::design(unsigned char c)
{
  // Called for its side effect: it fills designs[c] if the character has not been measured.
  advance(c);
  return designs[c];
}

// Loads the outline, applies bold, slant, rotation and phase in that order, then rasterises it to
// one bit per pixel and unpacks that to bytes. A failure along the way returns an empty GLYPH.
GLYPH FONTINST::render(unsigned char c, double angle, int phase, bool hinted) const
{
  GLYPH g;
  if (!face) return g;
  auto* f = static_cast<FT_Face>(face);
  FT_Activate_Size(static_cast<FT_Size>(size));
  // Hinting fits stems to an upright pixel grid, which slanting or turning would undo, so those
  // glyphs are loaded unhinted whatever the hinted argument says.
  FT_Int32 flags = angle != 0 || synth_italic ? (RENDER_LOAD | FT_LOAD_NO_HINTING) : hinted ? HINTED_LOAD : RENDER_LOAD;
  if (FT_Load_Char(f, unicode_of(c), flags) != 0) return g;
  FT_GlyphSlot slot = f->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return g;
  if (synth_bold) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
  if (synth_italic) {
    // In 16.16 fixed point 0x366A is about 0.2126, a slant of some 12 degrees: a point 10 pixels
    // above the baseline moves 2.1 pixels right and the baseline stays put. Shearing before the
    // rotation keeps the slant relative to the line of text.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  if (angle != 0) {
    double cs = std::cos(angle), sn = std::sin(angle);
    FT_Matrix rot{static_cast<FT_Fixed>(cs * 65536), static_cast<FT_Fixed>(-sn * 65536),
                  static_cast<FT_Fixed>(sn * 65536), static_cast<FT_Fixed>(cs * 65536)};
    FT_Outline_Transform(&slot->outline, &rot);
  }
  // The shift is in 1/64 pixel and must precede rasterising, since a finished bitmap can move by
  // whole pixels only. With 4 phases, phase 3 shifts by 48, three quarters of a pixel.
  if (phase != 0 && !hinted) FT_Outline_Translate(&slot->outline, phase * 64 / PHASES, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.bits.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows), 0);
  for (int y = 0; y < g.rows; ++y) {
    // Rows are stepped by pitch, not width, because the bitmap's rows are packed and may be
    // padded.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      // Packed pixels start at the high bit: x = 10 is byte 1, mask 0x20. In other pixel modes a
      // value from 128 up counts as ink.
      bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0 : row[x] >= 128;
      g.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(x)] = ink;
      // An ink_right of 0 means no ink has been seen, as any ink makes it at least 1. Ink at
      // column 5 and later at column 3 gives the range [3, 6).
      if (ink && g.ink_right == 0) g.ink_left = x, g.ink_right = x + 1;
      if (ink) g.ink_left = std::min(g.ink_left, x), g.ink_right = std::max(g.ink_right, x + 1);
    }
  }
  return g;
}

// Renders an upright glyph on first request and keeps it. The reference points into this instance,
// so it must not outlive it.
const GLYPH& FONTINST::glyph(unsigned char c, int phase, bool hinted)
{
  constexpr std::size_t kinds = PHASES + 1;
  if (glyphs.empty()) {
    glyphs.resize(256 * kinds);
    have_glyph.assign(256 * kinds, false);
  }
  // Each character has five slots, phases 0 to 3 and then the hinted form: for character 65, phase
  // 2 is slot 327 and hinted is 329. A phase outside 0 to 3 would land in another slot.
  std::size_t k = static_cast<std::size_t>(c) * kinds + static_cast<std::size_t>(hinted ? PHASES : phase);
  // A separate flag is needed because an empty GLYPH is also a valid result, for a blank or a
  // failed character.
  if (!have_glyph[k]) {
    glyphs[k] = render(c, 0, phase, hinted);
    have_glyph[k] = true;
  }
  return glyphs[k];
}

// Matches the face, works out the em in device pixels, then returns a cached instance or builds
// one. The result is not null even when no face opens: default proportions then give usable
// metrics. The cache owns the instance, and a later call may evict it.
FONTINST* realise_font(const DC& dc, const FONT* font)
{
  static std::map<std::tuple<std::string, int, long, long, long, bool, bool>, std::unique_ptr<FONTINST>> cache;
  // A counter of uses rather than a time, so the smallest last_use is the instance unused for
  // longest.
  static std::uint64_t clock = 0;
  LOGFONT lf = font ? font->log : LOGFONT{};
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  // The extra zero byte ends the name even when all 32 characters of lfFaceName are in use.
  char face_name[LF_FACESIZE + 1] = {};
  std::memcpy(face_name, lf.lfFaceName, LF_FACESIZE);
  MATCH m = match_face(face_name, bold, italic);
  FT_Face face = open_face(m.file, m.index);
  if (face) {
    // The face's own style says what has to be synthesised.
    auto* os2_style = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Either sign of boldness will do, so a face already heavy by its OS/2 weight is not thickened
    // a second time.
    bool face_bold = (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2_style && os2_style->usWeightClass >= 600);
    m.synth_bold = bold && !face_bold;
    m.synth_italic = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  }

  double h = lf.lfHeight * scale_y(dc);
  // Height 0 asks for the default, a 16-pixel cell whatever the DC's scale.
  if (lf.lfHeight == 0) h = 16;
  // Glyphs past this size would cost more memory than any screen shows.
  h = std::clamp(h, -2048.0, 2048.0);
  double upem = 2048, win_a = 1854, win_d = 434, line_gap = 67, hhea_a = 1854, hhea_d = 434;  // sans defaults
  double avg_units = 1176;
  TT_OS2* os2 = nullptr;
  if (face) {
    upem = face->units_per_EM;
    os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    hhea_a = face->ascender;
    // FreeType gives the descender as negative below the baseline; the sign is turned so both
    // parts can be added.
    hhea_d = -face->descender;
    line_gap = hhea ? hhea->Line_Gap : 0;
    // The sum divides the cell height below, so a table with both values zero must fall back to
    // the face's own ascent and descent.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      win_a = os2->usWinAscent;
      win_d = os2->usWinDescent;
      avg_units = os2->xAvgCharWidth;
    } else {
      win_a = hhea_a;
      win_d = hhea_d;
      avg_units = face->max_advance_width / 2.0;
    }
  }
  // A positive height is the cell (ascent + descent), a negative one the em.
  double em = h > 0 ? h * upem / (win_a + win_d) : -h;
  // With the default proportions a height of 16 gives an em of 16 * 2048 / 2288 = 14.32, while -16
  // gives 16. The lower limit keeps the later scales above zero.
  em = std::clamp(em, 1.0, 2048.0);
  double em_x = em;
  // A width asks for an average character width and stretches the horizontal em alone. At em 16
  // the default average is 9.19 pixels, so a width of 5 at scale 1 gives em_x 8.71. Zero or a
  // negative width keeps the natural shape.
  if (lf.lfWidth > 0) {
    double natural = avg_units * em / upem;
    if (natural > 0) em_x = std::clamp(em * (lf.lfWidth * scale_x(dc)) / natural, 1.0, 4096.0);
  }
  // Sizes are rounded to 1/64 pixel, the unit FT_Set_Char_Size takes, so nearly equal requests
  // share an instance. The em is read back from these keys so metrics and glyphs agree.
  long key_y = std::lround(em * 64), key_x = std::lround(em_x * 64);
  // The rounded height is part of the key because a cell height and an em height can reach the
  // same em yet differ in descent. Underline, strike-out and escapement are absent, so fonts
  // differing only in those share an instance.
  auto key = std::make_tuple(m.file, m.index, key_x, key_y, std::lround(h), m.synth_bold, m.synth_italic);
  auto it = cache.find(key);
  if (it != cache.end()) {
    it->second->last_use = ++clock;
    return it->second.get();
  }
  if (cache.size() >= 96) {
    // Zooming makes a new size at every step: the size used longest ago goes.
    auto oldest = cache.begin();
    for (auto i = cache.begin(); i != cache.end(); ++i)
      if (i->second->last_use < oldest->second->last_use) oldest = i;
    // FONTINST holds the size as a plain pointer and does not free it, so it is released before
    // the entry goes. The face stays open in open_face's cache.
    if (oldest->second->size) FT_Done_Size(static_cast<FT_Size>(oldest->second->size));
    cache.erase(oldest);
  }

  auto fi = std::make_unique<FONTINST>();
  std::fill(std::begin(fi->advances), std::end(fi->advances), -1);
  fi->family = m.family;
  fi->file = m.file;
  fi->index = m.index;
  fi->synth_bold = m.synth_bold;
  fi->synth_italic = m.synth_italic;
  fi->em_x = key_x / 64.0;
  fi->em_y = key_y / 64.0;
  double scale = fi->em_y / upem;
  fi->ascent = static_cast<int>(std::lround(win_a * scale));
  // For a cell height the descent is what the ascent leaves, so the two add up to the rounded
  // height. At h = 14.4 with the default proportions the ascent is 12 and the descent 2; rounding
  // it separately would give 3 and a cell of 15.
  fi->descent = h > 0 ? static_cast<int>(std::lround(h)) - fi->ascent : static_cast<int>(std::lround(win_d * scale));
  fi->height = fi->ascent + fi->descent;
  fi->internal_leading = std::max(0, fi->height - static_cast<int>(std::lround(fi->em_y)));
  // The line gap counts from the hhea ascent and descent, so whatever the Windows cell adds beyond
  // those is taken off first. A gap of 67 units with equal cells gives 1 pixel at em 32.
  fi->external_leading =
      std::max(0, static_cast<int>(std::lround((line_gap - ((win_a + win_d) - (hhea_a + hhea_d))) * scale)));
  fi->avg_width = static_cast<int>(std::lround(avg_units * fi->em_x / upem));
  if (face) {
    FT_Size size = nullptr;
    // A size object of its own lets many instances share one face. If it cannot be made, face
    // stays null here, and advance and render use their fallbacks.
    if (FT_New_Size(face, &size) == 0) {
      FT_Activate_Size(size);
      // At 72 DPI a point equals a pixel, so the keys pass as pixel sizes.
      FT_Set_Char_Size(face, key_x, key_y, 72, 72);
      fi->face = face;
      fi->size = size;
    }
    fi->max_width = static_cast<int>(std::lround(face->max_advance_width * fi->em_x / upem));
    fi->fixed_pitch = FT_IS_FIXED_WIDTH(face);
    // FreeType places the underline at a negative height, turned here to pixels below the
    // baseline. The minimum of 1 keeps position and thickness from rounding to nothing.
    fi->underline_pos = std::max(1, static_cast<int>(std::lround(-face->underline_position * scale)));
    fi->underline_size = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
    if (os2) {
      fi->strike_pos = static_cast<int>(std::lround(os2->yStrikeoutPosition * scale));
      fi->strike_size = std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * scale)));
    } else {
      fi->strike_pos = fi->ascent / 3;
      fi->strike_size = fi->underline_size;
    }
  } else {
    fi->max_width = fi->avg_width * 2;
    fi->underline_pos = 1;
    fi->strike_pos = fi->ascent / 3;
  }
  if (fi->synth_bold) {
    fi->avg_width += 1;
    fi->max_width += 1;
  }
  fi->last_use = ++clock;
  // The plain pointer is taken before the move empties fi; the instance itself does not move.
  FONTINST* raw = fi.get();
  cache.emplace(key, std::move(fi));
  return raw;
}

}  // namespace gdi

using namespace gdi;

// Stores a copy of the description only. Matching waits for realise_font, since the pixel size
// depends on the DC.
HFONT CreateFontIndirect(const LOGFONT* font)
{
  if (!font) return nullptr;
  auto f = std::make_unique<FONT>();
  f->kind = OBJ_FONT;
  f->log = *font;
  // Forces an end to the name, which GetTextFace measures with strlen.
  f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  return reinterpret_cast<HFONT>(register_object(std::move(f)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                 DWORD pitch_and_family, LPCSTR face)
{
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Comparing with 0 first keeps a value such as 256 true; a bare cast to BYTE would make it 0.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out != 0);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // At most 31 characters are copied into the zeroed structure, so the name stays terminated.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace {

// Realises the font in device pixels and divides by the DC's scales to report logical units. A
// null font is accepted and described with default style values.
TEXTMETRIC metrics_of(const DC& dc, const FONT* font)
{
  FONTINST* fi = realise_font(dc, font);
  double sy = scale_y(dc), sx = scale_x(dc);
  auto ly = [&](int v) { return static_cast<LONG>(std::lround(v / sy)); };
  auto lx = [&](int v) { return static_cast<LONG>(std::lround(v / sx)); };
  TEXTMETRIC tm{};
  tm.tmHeight = ly(fi->height);
  tm.tmAscent = ly(fi->ascent);
  // Taken as a difference so the parts add up after rounding: 16 and 13 pixels at scale 2 give 8
  // and 7, hence 1, where rounding 3 / 2 separately would give 2.
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmInternalLeading = ly(fi->internal_leading);
  tm.tmExternalLeading = ly(fi->external_leading);
  tm.tmAveCharWidth = lx(fi->avg_width);
  tm.tmMaxCharWidth = lx(fi->max_width);
  tm.tmWeight = font && font->log.lfWeight ? font->log.lfWeight : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font ? font->log.lfItalic : 0;
  tm.tmUnderlined = font ? font->log.lfUnderline : 0;
  tm.tmStruckOut = font ? font->log.lfStrikeOut : 0;
  // The fixed-pitch bit is set for variable-pitch fonts.
  tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (fi->fixed_pitch ? 0 : TMPF_FIXED_PITCH) |
                                          (fi->fixed_pitch ? FF_MODERN : FF_SWISS));
  tm.tmCharSet = ANSI_CHARSET;
  return tm;
}

}  // namespace

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metric)
{
  DC* dc = dc_from(handle);
  if (!dc || !metric) return FALSE;
  *metric = metrics_of(*dc, dc->state.font);
  return TRUE;
}

// Reports the name the font was created with, not the matched family. For Arial a null buffer
// returns 6, counting the terminator; a buffer of 4 receives Ari and returns 3, not counting it.
int GetTextFace(HDC handle, int size, LPSTR face)
{
  DC* dc = dc_from(handle);
  if (!dc || !dc->state.font) return 0;
  const char* name = dc->state.font->log.lfFaceName;
  int n = static_cast<int>(std::strlen(name));
  if (!face) return n + 1;
  if (size <= 0) return 0;
  int k = std::min(n, size - 1);
  std::memcpy(face, name, static_cast<std::size_t>(k));
  face[k] = '\0';
  return k;
}

// Gathers the family names, then measures and reports them in order. Returns the last callback
// result, 1 if no family qualified, or 0 without a DC or callback.
int EnumFontFamilies(HDC handle, LPCSTR family, FONTENUMPROC proc, LPARAM data)
{
  DC* dc = dc_from(handle);
  if (!dc || !proc) return 0;
  std::set<std::string, bool (*)(const std::string&, const std::string&)> names(
      [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  if (fontconfig_ready()) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    if (fs) {
      for (int i = 0; i < fs->nfont; ++i) {
        FcChar8* fam = nullptr;
        if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch)
          names.insert(reinterpret_cast<char*>(fam));
      }
      FcFontSetDestroy(fs);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  // The Windows faces whose stand-ins are installed are offered by their own names.
  for (const char* win : {"Arial", "Courier New", "Times New Roman"}) {
    const char* target = alias_of(lower(win));
    if (target && names.count(target)) names.insert(win);
  }
  int result = 1;
  for (const std::string& name : names) {
    if (family && *family && strcasecmp(family, name.c_str()) != 0) continue;
    // A name of 32 characters or more would not fit lfFaceName with its terminator and could not
    // be asked for again.
    if (name.size() >= LF_FACESIZE) continue;
    FONT probe;
    probe.log.lfHeight = 16;
    probe.log.lfWeight = FW_NORMAL;
    std::strncpy(probe.log.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    // Measuring goes through realise_font's shared cache, so a long list can evict instances
    // obtained earlier.
    TEXTMETRIC tm = metrics_of(*dc, &probe);
    // The mask keeps the family bits and drops the pitch and technology flags: 0x27 becomes 0x20,
    // FF_SWISS.
    probe.log.lfPitchAndFamily = static_cast<BYTE>(tm.tmPitchAndFamily & 0xF0);
    probe.log.lfCharSet = ANSI_CHARSET;
    // Both pointers refer to locals of this pass, so the callback must copy what it wants to keep.
    // Returning 0 ends the listing.
    result = proc(&probe.log, &tm, TRUETYPE_FONTTYPE, data);
    if (result == 0) break;
  }
  return result;
}
