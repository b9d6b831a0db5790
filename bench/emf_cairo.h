// The drawing calls of an enhanced metafile, decoded once and drawn through
// cairo: the yardstick the window device's rasteriser is measured against.
// The same pixel conventions as the device context's: hairlines and odd pen
// widths on pixel centres, even widths between pixels, round caps and joins,
// boxes without their right and bottom edges.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace emf_cairo {

// A width of 0 or 1 both draw one pixel wide. An invisible pen drops only the outline, so a
// shape's fill is still painted.
struct PEN {
  bool visible = true;
  int width = 0;
  std::uint32_t colour = 0;
};
struct BRUSH {
  bool visible = true;
  std::uint32_t colour = 0xFFFFFF;
};
struct FONT {
  int height = 12;
  std::string face = "DejaVu Sans";
};

// One drawing call with its own copies of the pen and brush, so objects selected later in the
// record stream don't change it. Polyline points stay in the scene's shared list, and the op holds
// only their range.
struct OP {
  enum KIND { polyline, rectangle, ellipse, arc, text, pixel } kind = polyline;
  PEN pen;
  BRUSH brush;
  int box[4] = {0, 0, 0, 0};         // rectangle, ellipse, arc; text and pixel: x, y
  int ends[4] = {0, 0, 0, 0};        // arc: start and end points
  // Counted in points, not in ints: point k has its x at points[2 * (first + k)].
  std::size_t first = 0, count = 0;  // polyline points
  // An index into SCENE::fonts, set for text only; -1 there means that no font had been selected.
  int font = 0;
  // Also holds the colour of a pixel op.
  std::uint32_t text_colour = 0;
  std::string chars;
};

struct SCENE {
  std::vector<OP> ops;
  std::vector<int> points;  // x, y pairs
  std::vector<FONT> fonts;
};

// Little-endian: the bytes 01 02 00 00 give 0x0201, or 513. The top byte is widened to unsigned
// before its shift, since from 0x80 up it would not fit a signed int.
inline std::uint32_t u32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
inline int s32(const std::uint8_t* p) { return int(u32(p)); }

// The records a device context writes for lines, boxes, ellipses, arcs,
// pixels and texts, with the objects and colours they are drawn in.
inline SCENE decode(const std::vector<std::uint8_t>& bytes)
{
  enum : std::uint32_t {
    POLYLINE = 4,
    EOF_ = 14,
    SETPIXELV = 15,
    SETTEXTCOLOR = 24,
    MOVETOEX = 27,
    SELECTOBJECT = 37,
    CREATEPEN = 38,
    CREATEBRUSH = 39,
    ELLIPSE = 42,
    RECTANGLE = 43,
    ARC = 45,
    LINETO = 54,
    CREATEFONT = 82,
    EXTTEXTOUTW = 84,
  };
  struct OBJ {
    int kind = 0;  // 1 pen, 2 brush, 3 font
    PEN pen;
    BRUSH brush;
    int font = 0;
  };
  SCENE s;
  // Indexed directly by the handles in the records. An entry of kind 0 is empty, and selecting it
  // changes nothing.
  std::vector<OBJ> slots(1);
  PEN pen;
  BRUSH brush;
  int font = -1;
  std::uint32_t text_colour = 0;
  int at_x = 0, at_y = 0;
  // Growing the table moves its entries, so a returned reference holds only until the next call.
  auto slot = [&](std::uint32_t i) -> OBJ& {
    if (slots.size() <= i) slots.resize(i + 1);
    return slots[i];
  };
  // Stamps the current pen and brush on a new op. The font and text colour are left to the cases
  // that use them, and the reference is good only until the next op is added.
  auto add = [&](OP::KIND kind) -> OP& {
    OP& o = s.ops.emplace_back();
    o.kind = kind;
    o.pen = pen;
    o.brush = brush;
    return o;
  };
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* r = bytes.data() + at;
    std::uint32_t type = u32(r), size = u32(r + 4);
    // The size counts the 8 bytes of type and size too, so a smaller one can't be stepped over; 0
    // would loop forever. Decoding ends at such a record or at one that runs past the data, and
    // keeps the ops gathered so far.
    if (size < 8 || at + size > bytes.size() || type == EOF_) break;
    const std::uint8_t* b = r + 8;
    switch (type) {
      case CREATEPEN: {
        OBJ& o = slot(u32(b));
        o.kind = 1;
        // The width is a point, of which only x at b + 8 is used. Styles other than the null one
        // are drawn as solid lines.
        o.pen = PEN{s32(b + 4) != 5, s32(b + 8), u32(b + 16)};  // PS_NULL is 5
        break;
      }
      case CREATEBRUSH: {
        OBJ& o = slot(u32(b));
        o.kind = 2;
        o.brush = BRUSH{u32(b + 4) != 1, u32(b + 8)};  // BS_NULL is 1
        break;
      }
      case CREATEFONT: {
        OBJ& o = slot(u32(b));
        o.kind = 3;
        FONT f;
        // The sign is dropped, so -12 and 12 both give 12, which FACES takes as the cell height.
        f.height = std::abs(s32(b + 4));
        f.face.clear();
        for (int i = 0; i < 32; ++i) {
          // The name is at most 32 UTF-16 units, of which the low bytes are kept. It ends at a
          // zero, after 32 units or at the end of the record.
          char c = char(b + 32 + 2 * i < r + size ? b[32 + 2 * i] : 0);
          if (!c) break;
          f.face += c;
        }
        s.fonts.push_back(f);
        o.font = int(s.fonts.size()) - 1;
        break;
      }
      case SELECTOBJECT: {
        std::uint32_t i = u32(b);
        // The high bit marks a stock object and the low byte tells which. Those not listed here,
        // such as the grey brushes and stock fonts, leave the selection as it is.
        if (i & 0x80000000u) {  // stock objects
          switch (i & 0xFF) {
            case 0:
              brush = BRUSH{true, 0xFFFFFF};
              break;
            case 4:
              brush = BRUSH{true, 0};
              break;
            case 5:
              brush = BRUSH{false, 0};
              break;
            case 6:
              pen = PEN{true, 0, 0xFFFFFF};
              break;
            case 7:
              pen = PEN{true, 0, 0};
              break;
            case 8:
              pen = PEN{false, 0, 0};
              break;
            default:
              break;
          }
        } else {
          const OBJ& o = slot(i);
          // Copied by value, so a later object created under the same handle doesn't alter the
          // current pen.
          if (o.kind == 1) pen = o.pen;
          if (o.kind == 2) brush = o.brush;
          if (o.kind == 3) font = o.font;
        }
        break;
      }
      case SETTEXTCOLOR:
        text_colour = u32(b);
        break;
      case MOVETOEX:
        at_x = s32(b);
        at_y = s32(b + 4);
        break;
      case LINETO: {
        // A line becomes a polyline of two points, from the current position to the record's
        // point, which then becomes the current position.
        OP& o = add(OP::polyline);
        o.first = s.points.size() / 2;
        o.count = 2;
        s.points.insert(s.points.end(), {at_x, at_y, s32(b), s32(b + 4)});
        at_x = s32(b);
        at_y = s32(b + 4);
        break;
      }
      case POLYLINE: {
        OP& o = add(OP::polyline);
        // Taken before the points are appended, so it is the index of the first new one. The
        // current position isn't moved.
        o.first = s.points.size() / 2;
        o.count = u32(b + 16);
        for (std::size_t k = 0; k < 2 * o.count; ++k) s.points.push_back(s32(b + 20 + 4 * k));
        break;
      }
      case RECTANGLE:
      case ELLIPSE:
      case ARC: {
        OP& o = add(type == RECTANGLE ? OP::rectangle : type == ELLIPSE ? OP::ellipse : OP::arc);
        // The record's box is inclusive: the right and bottom edges are drawn up to.
        for (int k = 0; k < 4; ++k) o.box[k] = s32(b + 4 * k) + (k >= 2 ? 1 : 0);
        if (type == ARC)
          for (int k = 0; k < 4; ++k) o.ends[k] = s32(b + 16 + 4 * k);
        break;
      }
      case SETPIXELV: {
        OP& o = add(OP::pixel);
        o.box[0] = s32(b);
        o.box[1] = s32(b + 4);
        o.text_colour = u32(b + 8);
        break;
      }
      case EXTTEXTOUTW: {
        OP& o = add(OP::text);
        o.box[0] = s32(b + 28);
        o.box[1] = s32(b + 32);
        // The offset counts from the start of the record, not from its body, hence r and not b
        // below. A unit is taken only if both its bytes lie within the record.
        std::uint32_t n = u32(b + 36), off = u32(b + 40);
        for (std::uint32_t k = 0; k < n && off + 2 * k + 1 < size; ++k) o.chars += char(r[off + 2 * k]);
        o.font = font;
        o.text_colour = text_colour;
        break;
      }
      default:
        break;
    }
    // Records of other types are stepped over by their size alone.
    at += size;
  }
  return s;
}

inline void source(cairo_t* cr, std::uint32_t colour)
{
  // Red is in the low byte: 0x0000FF gives (1, 0, 0).
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour >> 16 & 0xFF) / 255.0);
}

// Where a pen of this width centres its strokes: odd widths on the pixel
// centre, even ones on the pixel corner.
inline double pen_offset(const PEN& p) { return p.width < 2 || p.width % 2 ? 0.5 : 0.0; }
// The threshold must match pen_offset's. A vertical line at x = 10 then covers whole pixels: width
// 3 is centred on 10.5 and spans 9 to 12, width 2 is centred on 10 and spans 9 to 11.
inline double pen_width(const PEN& p) { return p.width < 2 ? 1.0 : p.width; }

inline void stroke(cairo_t* cr, const PEN& p)
{
  source(cr, p.colour);
  cairo_set_line_width(cr, pen_width(p));
  cairo_stroke(cr);
}

inline void ellipse_path(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1, bool reverse)
{
  // Showing text leaves a current point behind, and an arc would be joined to it by a line.
  cairo_new_path(cr);
  if (rx == ry) {
    (reverse ? cairo_arc_negative : cairo_arc)(cr, cx, cy, rx, a0, a1);
    return;
  }
  // Draws a unit circle in a scaled space. The scale is undone before the caller strokes, or the
  // pen would be stretched along with the ellipse. A scale of zero can't be inverted and would put
  // the context in an error state, hence the tiny minimum.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx > 0 ? rx : 1e-3, ry > 0 ? ry : 1e-3);
  (reverse ? cairo_arc_negative : cairo_arc)(cr, 0, 0, 1, a0, a1);
  cairo_restore(cr);
}

// Cairo's font faces, one per font of the scene.
struct FACES {
  // In the order of the scene's fonts, so OP::font indexes all three lists. The references are
  // held until destruction.
  std::vector<cairo_font_face_t*> faces;
  std::vector<double> size, ascent;
  FACES(cairo_t* cr, const SCENE& s)
  {
    for (const FONT& f : s.fonts) {
      cairo_font_face_t* face =
          cairo_toy_font_face_create(f.face.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_face(cr, face);
      // Measures at size 100 and scales to the wanted height. With ascent 93 and descent 24, a
      // height of 12 gives k = 12 / 117, a size of about 10.26 and an ascent of about 9.54.
      cairo_set_font_size(cr, 100);
      cairo_font_extents_t e;
      cairo_font_extents(cr, &e);
      // A cell height: ascent and descent together.
      double k = f.height / (e.ascent + e.descent);
      faces.push_back(face);
      size.push_back(100 * k);
      ascent.push_back(e.ascent * k);
    }
  }
  ~FACES()
  {
    for (cairo_font_face_t* f : faces) cairo_font_face_destroy(f);
  }
};

// Paints the ops in order, later ones over earlier ones. The faces must have been built from this
// same scene.
inline void draw(cairo_t* cr, const SCENE& s, const FACES& faces)
{
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  constexpr double PI = 3.14159265358979323846;
  for (const OP& o : s.ops) {
    const int* b = o.box;
    switch (o.kind) {
      case OP::polyline: {
        if (!o.pen.visible || o.count < 2) break;
        double d = pen_offset(o.pen);
        const int* p = s.points.data() + 2 * o.first;
        cairo_move_to(cr, p[0] + d, p[1] + d);
        for (std::size_t k = 1; k < o.count; ++k) cairo_line_to(cr, p[2 * k] + d, p[2 * k + 1] + d);
        stroke(cr, o.pen);
        break;
      }
      case OP::rectangle:
        // The fill comes first, so that the outline lies on top of its rim.
        if (o.brush.visible) {
          cairo_rectangle(cr, b[0], b[1], b[2] - b[0], b[3] - b[1]);
          source(cr, o.brush.colour);
          cairo_fill(cr);
        }
        if (o.pen.visible) {
          double d = pen_offset(o.pen);
          // One less than the box in each direction: a box from 10 to 20 with a hairline runs from
          // 10.5 to 19.5, so the stroke covers pixels 10 and 19 and stays inside.
          cairo_rectangle(cr, b[0] + d, b[1] + d, b[2] - b[0] - 1, b[3] - b[1] - 1);
          stroke(cr, o.pen);
        }
        break;
      case OP::ellipse: {
        double cx = (b[0] + b[2]) / 2.0, cy = (b[1] + b[3]) / 2.0;
        if (o.brush.visible) {
          ellipse_path(cr, cx, cy, (b[2] - b[0]) / 2.0, (b[3] - b[1]) / 2.0, 0, 2 * PI, false);
          source(cr, o.brush.colour);
          cairo_fill(cr);
        }
        if (o.pen.visible) {
          // No pen offset is needed: a box from 10 to 20 has its centre at 15 and a radius of 4.5,
          // so a hairline's outer edge just touches 10 and 20.
          ellipse_path(cr, cx, cy, (b[2] - b[0] - 1) / 2.0, (b[3] - b[1] - 1) / 2.0, 0, 2 * PI, false);
          stroke(cr, o.pen);
        }
        break;
      }
      case OP::arc: {
        if (!o.pen.visible) break;
        double cx = (b[0] + b[2]) / 2.0, cy = (b[1] + b[3]) / 2.0;
        double rx = (b[2] - b[0] - 1) / 2.0, ry = (b[3] - b[1] - 1) / 2.0;
        auto angle = [&](int x, int y) {
          // Dividing by the radii gives the angle on the unit circle that ellipse_path scales, so
          // the end points need only give directions and needn't lie on the curve. A flat box
          // divides by 1 instead of 0.
          return std::atan2((y - cy) / (ry > 0 ? ry : 1), (x - cx) / (rx > 0 ? rx : 1));
        };
        double a0 = angle(o.ends[0], o.ends[1]), a1 = angle(o.ends[2], o.ends[3]);
        // With y downwards, angles grow clockwise, so the sweep must fall. From the right (0) to
        // the bottom (PI/2), the end becomes -3 PI/2 and the arc passes over the top. Equal ends
        // give the whole ellipse.
        if (a1 >= a0) a1 -= 2 * PI;  // counter-clockwise on the screen
        ellipse_path(cr, cx, cy, rx, ry, a0, a1, true);
        stroke(cr, o.pen);
        break;
      }
      case OP::pixel:
        cairo_rectangle(cr, b[0], b[1], 1, 1);
        source(cr, o.text_colour);
        cairo_fill(cr);
        break;
      case OP::text: {
        if (o.font < 0) break;
        std::size_t f = std::size_t(o.font);
        cairo_set_font_face(cr, faces.faces[f]);
        cairo_set_font_size(cr, faces.size[f]);
        source(cr, o.text_colour);
        // The op holds the top of the text, while cairo places the baseline.
        cairo_move_to(cr, b[0], b[1] + faces.ascent[f]);
        cairo_show_text(cr, o.chars.c_str());
        break;
      }
    }
  }
}

}  // namespace emf_cairo
