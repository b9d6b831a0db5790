/*
 * Keeps one line of text with its placement, face, size and flags, and measures, hit-tests, draws
 * and stores it. Measuring and drawing both go through text_style(), so they use the same face,
 * height and width. Measuring happens in the text's own frame: boxes are then moved by the
 * placement, while a tested point is moved back by it. The record and text-line readers cut the
 * text to 40 characters and set size to its length plus 100. reach_box() depends on these same
 * fields, so loading, transforming or rescaling ends with keep_reach().
 */
#include "graphics/gfxtext.h"

#include <algorithm>
#include <cstring>

#include "foundation/charclass.h"
#include "foundation/coordio.h"
#include "foundation/reccursor.h"
#include "graphics/designcfg.h"
#include "graphics/gfxdvc.h"
#include "platform/base/lebytes.h"

TEXT_SUBSTITUTE text_substitute = nullptr;

namespace {

// The characters from p up to a NUL or the end, at most 40 of them.
void copy_stored_text(char* to, const uint8_t* p, int64_t available)
{
  // A zero or negative available count leaves n at 0 and gives an empty text. The cap leaves room
  // for the NUL in a target of GFXTEXT_MAX + 1 bytes.
  int64_t n = 0;
  while (n < available && n < GFXTEXT_MAX && p[n]) ++n;
  std::memcpy(to, p, size_t(n));
  to[n] = 0;
}

}  // namespace

GFXTEXT::GFXTEXT() { type = GFX_TEXT; }

GFXTEXT::GFXTEXT(const PLACEMENT& p, GSTYLEDEF* entry, const char* value) : GFXOBJ(entry), placement(p)
{
  type = GFX_TEXT;
  const TEXTDEFAULTS& d = design_config().text;
  justification = d.justification;
  take_defaults();
  if (value) {
    // A nonzero size makes set_text() compute the real one even for an empty string: "" ends with
    // size 100, while a null value skips this and sets no size.
    size = 1;
    set_text(value);
  }
  keep_reach();
}

// Overwrites height and width as well as face and flags, so a reader with its own values must
// store them after this call. Placement, justification and text stay as they are.
void GFXTEXT::take_defaults()
{
  const TEXTDEFAULTS& d = design_config().text;
  style_flags = d.style_flags;
  height = d.height;
  width = d.width;
  std::memcpy(face, d.face, sizeof face);
  face[TSTYLE_FACE_SIZE - 1] = 0;
  keep_reach();
}

void GFXTEXT::set_text(const char* value)
{
  // Clearing all 41 bytes first supplies the NUL that strncpy leaves out when value has 40 or more
  // characters. It also means value must not point into text.
  std::memset(text, 0, sizeof text);
  if (value) std::strncpy(text, value, GFXTEXT_MAX);
  // "AB" gives size 102. An empty text keeps a size of 0, but turns any other size into 100.
  if (size != 0 || text[0]) size = uint32_t(std::strlen(text)) + 100;
  keep_reach();
}

TSTYLE GFXTEXT::text_style() const
{
  TSTYLE s;
  s.init(face, height, width, int32_t(style.pen_colour), style_flags);
  return s;
}

IBOX& GFXTEXT::bounds(IBOX& out) const
{
  GFXDVC::text_box(out, text_style(), justification, text);
  out.transform_by(placement);
  return out;
}

IBOX GFXTEXT::reach_box() const
{
  // WHOLE_PLANE is the answer whenever no dependable box can be given: for a face other than the
  // stroke font, and for a text box, origin or placed box beyond HUGE_LIMIT.
  if (text_compare_nocase(face, VECTOR_FONT) != 0) return WHOLE_PLANE;
  // Far from the coordinate limits the point's unturning rounds by less than
  // a unit, so two more keep every point that could come out inside.
  auto near_limits = [](const IBOX& b) {
    return std::min(b.x1, b.y1) < -HUGE_LIMIT || std::max(b.x2, b.y2) > HUGE_LIMIT;
  };
  IBOX local;
  GFXDVC::text_box(local, text_style(), justification, text);
  if (near_limits(local) || near_limits(IBOX(placement.origin, placement.origin))) return WHOLE_PLANE;
  IPOINT c[4];
  local.corners_by(placement, c);  // local becomes the placed box or empty
  // Two corners can miss part of a box turned by a slanted angle, so all four are taken in.
  IBOX out = span_of(c[0], c[2]);
  out.extend(c[1]);
  out.extend(c[3]);
  if (near_limits(out)) return WHOLE_PLANE;
  out.inflate(2);
  return out;
}

int GFXTEXT::hit_shape(IPOINT point, int32_t& limit) const
{
  // The point is brought into the text's frame, so a turned or mirrored text is tested against a
  // plain upright box. A point inside sets limit to 0 whatever came in; one outside leaves limit
  // untouched.
  point.untransform(placement.origin, placement.rotation, placement.mirror);
  IBOX box;
  GFXDVC::text_box(box, text_style(), justification, text);
  if (farther_than(point, box.x1, box.y1, box.x2, box.y2, 0)) return 0;  // not inside
  limit = 0;
  return 1;
}

int GFXTEXT::origin(PLACEMENT& out) const
{
  out = placement;
  return 1;
}

void GFXTEXT::transform(const PLACEMENT& p)
{
  placement.compose(p);
  keep_reach();
}

void GFXTEXT::draw(const PLACEMENT& given, GFXDVC& device, int32_t flags) const
{
  const char* shown = text;
  // Only the drawn string changes. The stored text keeps its '@' form, and that form is what
  // bounds() and hit_shape() measure.
  if (text[0] == '@' && text_substitute) shown = text_substitute(text);
  device.draw_text(placement.composed(given), justification, shown, text_style(), style.pen_width, flags);
}

void GFXTEXT::rescale(int32_t a, int32_t b)
{
  placement.rescale(a, b);
  height = rescaled(height, a, b);
  width = rescaled(width, a, b);
  keep_reach();
}

void GFXTEXT::put_fields(uint8_t* out) const
{
  const int32_t n = int32_t(std::strlen(text));
  // Clearing first gives the unused bytes, the NUL and the three spare bytes their zeros, so out
  // must have room for field_bytes(). "ABC" takes 67 bytes: the text at 60 to 62, its NUL at 63
  // and the spares at 64 to 66.
  std::memset(out, 0, size_t(GFXTEXT_FIXED + n + 4));
  put_le32(out, uint32_t(placement.origin.x));
  put_le32(out + 4, uint32_t(placement.origin.y));
  put_le16(out + 8, uint16_t(placement.rotation));
  put_le16(out + 10, placement.mirror);
  put_le16(out + 12, justification);
  put_le32(out + 16, uint32_t(height));
  put_le32(out + 20, uint32_t(width));
  std::memcpy(out + 24, face, TSTYLE_FACE_SIZE);
  put_le16(out + 58, style_flags);
  std::memcpy(out + GFXTEXT_FIXED, text, size_t(n));
}

int GFXTEXT::get_fields(const uint8_t* in, int32_t n)
{
  // A block under 64 bytes is refused before anything is changed, so the object keeps its former
  // state.
  if (!fits(n)) return 0;
  placement.origin = IPOINT{int32_t(get_le32(in)), int32_t(get_le32(in + 4))};
  placement.rotation = int16_t(get_le16(in + 8));
  placement.mirror = uint16_t(get_le16(in + 10));
  justification = uint16_t(get_le16(in + 12));
  height = int32_t(get_le32(in + 16));
  width = int32_t(get_le32(in + 20));
  std::memcpy(face, in + 24, TSTYLE_FACE_SIZE);
  face[TSTYLE_FACE_SIZE - 1] = 0;
  style_flags = uint16_t(get_le16(in + 58));
  copy_stored_text(text, in + GFXTEXT_FIXED, n - GFXTEXT_FIXED);
  size = uint32_t(std::strlen(text)) + 100;
  keep_reach();
  return 1;
}

int GFXTEXT::get_old_fields(const uint8_t* r, int64_t length, int)
{
  // The text begins at byte 40. A shorter record is refused with the object unchanged, and one of
  // exactly 40 bytes gives an empty text.
  if (length < 40) return 0;
  placement.origin = IPOINT{int32_t(get_le32(r + 16)), int32_t(get_le32(r + 20))};
  placement.rotation = int16_t(get_le16(r + 24));
  placement.mirror = uint16_t(get_le16(r + 26));
  justification = uint16_t(get_le16(r + 28));
  height = int32_t(get_le32(r + 32));
  width = int32_t(get_le32(r + 36));
  take_defaults();
  copy_stored_text(text, r + 40, length - 40);
  size = uint32_t(std::strlen(text)) + 100;
  keep_reach();
  return 1;
}

void GFXTEXT::load_narrow_record(RECCURSOR& cursor)
{
  const uint8_t* r = cursor.take(-1);
  const int64_t length = cursor.position() - r;
  if (length < 24) corrupt_record(NARROW_TEXT, 0, length, length);
  placement = scale_legacy_placement(r + 10);
  justification = uint16_t(get_le16(r + 18) | 0x1000);
  const int32_t h = int16_t(get_le16(r + 20)) * legacy_x_factor;
  const int32_t w = int16_t(get_le16(r + 22)) * legacy_y_factor;
  // The defaults come before height and width because they set those too; the record's own values
  // then replace them. Face and style flags stay at the defaults.
  take_defaults();
  height = h < 0 ? -h : h;
  width = w < 0 ? -w : w;
  copy_stored_text(text, r + 24, length - 24);
  size = uint32_t(std::strlen(text)) + 100;
  keep_reach();
}

void GFXTEXT::write_text(FILE* file) const
{
  std::fprintf(file, "TEXT %d %d %d %d %d %d %d \"%s\"\n", placement.origin.x, placement.origin.y, placement.rotation,
               placement.mirror, height, width, justification, text);
}

int GFXTEXT::read_text(FILE* file)
{
  const int read = read_fields_text(file);
  // Needed after a failed read too: by then the text has been cleared and the defaults taken, so
  // the old reach no longer fits.
  keep_reach();
  return read;
}

int GFXTEXT::read_fields_text(FILE* file)
{
  std::memset(text, 0, sizeof text);
  take_defaults();
  int x = 0, y = 0, h = 0, w = 0;
  short rotation = 0, mirror = 0, just = 0;
  if (std::fscanf(file, " %d %d %hd %hd %d %d", &x, &y, &rotation, &mirror, &h, &w) != 6) return 0;
  // Lines of a format before 210 carry no justification, so just stays 0 for them.
  if (text_format_version >= 210 && std::fscanf(file, " %hd", &just) != 1) return 0;
  char quote = 0;
  if (std::fscanf(file, " %c", &quote) != 1 || quote != '"') return 0;
  // Up to the closing quote; characters past the 40th are read and dropped.
  int n = 0;
  for (;;) {
    const int c = std::fgetc(file);
    if (c == EOF) return 0;
    if (c == '"') break;
    if (n < GFXTEXT_MAX) text[n++] = char(c);
  }
  text[n] = 0;
  placement = PLACEMENT{IPOINT{x, y}, rotation, uint16_t(mirror)};
  height = h;
  width = w;
  justification = uint16_t(just);
  size = uint32_t(std::strlen(text)) + 100;
  return 1;
}
