// Faces in the PDF: a TrueType face embedded whole as a simple font in
// Windows-1252 codes (the recorder's characters); any other face's glyphs
// become filled outlines in the content.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "platform/gdi/fonts.h"
#include "platform/gdi/pdfdoc.h"
#include "platform/gdi/pdfnum.h"

namespace gdi {

namespace {

// Our own faces, apart from the screen's, so their loaded glyphs and sizes never meet.
FT_Face own_face(const std::string& file, int index)
{
  // Set up once; if that fails, each face asked for later comes back null as well.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  static std::map<std::tuple<std::string, int>, FT_Face> faces;
  auto key = std::make_tuple(file, index);
  auto it = faces.find(key);
  // Failures are stored as null, so a bad file is not opened again. Faces stay open in this map,
  // and callers must not free them.
  if (it != faces.end()) return it->second;
  FT_Face face = nullptr;
  if (!lib || file.empty() || FT_New_Face(lib, file.c_str(), index, &face) != 0) face = nullptr;
  faces.emplace(key, face);
  return face;
}

// A single TrueType font (no collection, glyf outlines) with a Unicode map.
bool plain_truetype(FT_Face face)
{
  // units_per_EM must not be 0, because units divides by it.
  if (!face || !FT_IS_SFNT(face) || face->num_faces != 1 || !face->units_per_EM) return false;
  FT_ULong length = 0;
  // A null buffer with length 0 asks FreeType only for the table's size.
  if (FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length) != 0 || length == 0) return false;
  // Selecting the map also changes the face, and the character lookups in truetype_widths depend
  // on it.
  return FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
}

// Converts font units to thousandths of an em: at 2048 units per em, 1024 becomes 500.
int units(FT_Face face, long v) { return static_cast<int>(std::lround(v * 1000.0 / face->units_per_EM)); }

// State that FreeType hands to each callback through the user pointer. The field at is the last
// point, kept in font units because conic_to computes from it before point applies the matrix;
// open says that a contour still lacks its h.
struct OUTLINE {
  std::string* out;
  const double* m;
  bool open = false;
  FT_Vector at{0, 0};
  void point(double x, double y)
  {
    pdf_number(*out, m[0] * x + m[2] * y + m[4]);
    *out += ' ';
    pdf_number(*out, m[1] * x + m[3] * y + m[5]);
    *out += ' ';
  }
};

int move_to(const FT_Vector* to, void* user)
{
  auto* o = static_cast<OUTLINE*>(user);
  // FreeType signals no end of contour, so the previous one is closed when the next begins;
  // glyph_path closes the last.
  if (o->open) *o->out += "h\n";
  o->point(to->x, to->y);
  *o->out += "m\n";
  o->open = true;
  o->at = *to;
  return 0;
}

int line_to(const FT_Vector* to, void* user)
{
  auto* o = static_cast<OUTLINE*>(user);
  o->point(to->x, to->y);
  *o->out += "l\n";
  o->at = *to;
  return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
  auto* o = static_cast<OUTLINE*>(user);
  o->point(c1->x, c1->y);
  o->point(c2->x, c2->y);
  o->point(to->x, to->y);
  *o->out += "c\n";
  o->at = *to;
  return 0;
}

int conic_to(const FT_Vector* c, const FT_Vector* to, void* user)
{
  auto* o = static_cast<OUTLINE*>(user);
  // The quadratic as the cubic it equals.
  double x0 = o->at.x, y0 = o->at.y;
  // PDF has no quadratic operator. With start 0, control 3 and end 6, the two cubic controls come
  // out as 2 and 4.
  o->point(x0 + 2.0 / 3 * (c->x - x0), y0 + 2.0 / 3 * (c->y - y0));
  o->point(to->x + 2.0 / 3 * (c->x - to->x), to->y + 2.0 / 3 * (c->y - to->y));
  o->point(to->x, to->y);
  *o->out += "c\n";
  o->at = *to;
  return 0;
}

}  // namespace

bool truetype_widths(const std::string& file, int index, int widths[256])
{
  FT_Face face = own_face(file, index);
  if (!plain_truetype(face)) return false;
  for (int c = 0; c < 256; ++c) {
    // A code the face lacks yields glyph 0 and so takes the width of the missing-glyph shape; a
    // failed load leaves 0. Loading unscaled keeps advances in font units, as units expects.
    FT_UInt glyph = FT_Get_Char_Index(face, unicode_of(static_cast<unsigned char>(c)));
    widths[c] = 0;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      widths[c] = units(face, face->glyph->metrics.horiAdvance);
  }
  return true;
}

bool embed_truetype(PDFDOC& doc, int object, const std::string& file, int index)
{
  FT_Face face = own_face(file, index);
  int widths[256];
  // Repeats the face checks, null included, before face is used below. Each false return in this
  // function comes before the first reserve, which finish relies on for its fallback.
  if (!truetype_widths(file, index, widths)) return false;
  // The bytes come from disk, not from the cached face, so this can fail for a face that measured
  // well earlier.
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return false;
  if (bytes.empty()) return false;
  std::string name;
  // Spaces, delimiters and # cannot stand plainly in a PDF name, so they are dropped; if nothing
  // is left, object 7 is called Font7.
  if (const char* ps = FT_Get_Postscript_Name(face))
    for (const char* p = ps; *p; ++p)
      if (*p > ' ' && *p < 0x7F && !std::strchr("()<>[]{}/%#", *p)) name += *p;
  if (name.empty()) name = "Font" + std::to_string(object);

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // The angle is 16.16 fixed point: -786432 / 65536 = -12 degrees.
  const double italic = post ? post->italicAngle / 65536.0 : 0;
  int flags = 32;  // nonsymbolic: the codes are standard Latin text
  // The value 1 marks fixed pitch and 64 italic, so a slanted fixed-width face gets 32 + 1 + 64 =
  // 97.
  if (FT_IS_FIXED_WIDTH(face)) flags |= 1;
  if (italic != 0 || (face->style_flags & FT_STYLE_FLAG_ITALIC)) flags |= 64;
  // The OS/2 table has sCapHeight only from version 2 on; without it the ascender is used.
  const int cap =
      os2 && os2->version >= 2 && os2->sCapHeight ? units(face, os2->sCapHeight) : units(face, face->ascender);

  const int descriptor = doc.reserve(), font_file = doc.reserve();
  std::string w;
  for (int c = 0; c < 256; ++c) w += std::to_string(widths[c]) + (c % 16 == 15 ? "\n" : " ");
  doc.object(object, "<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /FirstChar 0 /LastChar 255 /Widths [" +
                         w + "] /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R >>");
  std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) + " /FontBBox [" +
                  std::to_string(units(face, face->bbox.xMin)) + ' ' + std::to_string(units(face, face->bbox.yMin)) +
                  ' ' + std::to_string(units(face, face->bbox.xMax)) + ' ' +
                  std::to_string(units(face, face->bbox.yMax)) + "] /ItalicAngle ";
  pdf_number(d, italic, 2);
  d += " /Ascent " + std::to_string(units(face, face->ascender)) + " /Descent " +
       std::to_string(units(face, face->descender)) + " /CapHeight " + std::to_string(cap) + " /StemV 80 /FontFile2 " +
       std::to_string(font_file) + " 0 R >>";
  doc.object(descriptor, d);
  // /Length1 is the size before deflating; stream adds /Length for the packed size.
  doc.stream(font_file, "/Length1 " + std::to_string(bytes.size()), bytes);
  return true;
}

bool glyph_path(std::string& out, const FONTINST& fi, unsigned char c, const double m[6])
{
  FT_Face face = own_face(fi.file, fi.index);
  if (!face || !face->units_per_EM) return false;
  if (FT_Load_Char(face, unicode_of(c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  // A glyph without contours, such as a space, returns false with nothing appended.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours == 0) return false;
  const double k = 1.0 / face->units_per_EM;
  // Only the first four entries are divided by the em size, as the offsets are already in target
  // units: with 2048 units per em and m[0] of 12, x 1024 adds 6 to m[4].
  const double scaled[6] = {m[0] * k, m[1] * k, m[2] * k, m[3] * k, m[4], m[5]};
  OUTLINE o{&out, scaled};
  // The two zeros are shift and delta, so coordinates reach the callbacks unchanged.
  FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
  if (FT_Outline_Decompose(&slot->outline, &funcs, &o) != 0) return false;
  if (o.open) out += "h\n";
  return true;
}

}  // namespace gdi
