// The base text operations: the stroke font, justification and overbars.
#include <cstdlib>

#include "foundation/coord.h"
#include "graphics/gfxdvc.h"
#include "graphics/strokefont.h"
#include "graphics/tstyle.h"

// Code 0 leaves the text at the anchor, 1 moves it back by its whole size and 2 by half: a size of
// 100 gives 0, -100 or -50. Another code leaves out as the caller set it.
void GFXDVC::justify_axis(int32_t& out, int32_t size, int32_t code)
{
  switch (code) {
    case 0:
      out = 0;
      break;
    case 2:
      out = coord::neg(size) / 2;
      break;
    case 1:
      out = coord::neg(size);
      break;
    default:
      break;
  }
}

void GFXDVC::justify_offset(int32_t height, int32_t width, int32_t text_flags, IPOINT& out)
{
  // The lowest two bits of the flags hold the horizontal code and the next two the vertical one.
  // Flags of 9 give codes 1 and 2: back by the full width and half the height.
  justify_axis(out.x, width, text_flags & 3);
  justify_axis(out.y, height, (text_flags >> 2) & 3);
}

void GFXDVC::text_offset(const TSTYLE& style, int32_t text_flags, const char* text, IPOINT& out)
{
  int64_t n = 0;
  // A null text counts as empty. The product with the character width is formed in 64 bits and
  // clamped afterwards.
  for (const char* p = text; p && *p; ++p) ++n;
  justify_offset(style.height, coord::clamp(n * style.width), text_flags, out);
}

// A point of the text's own frame, in design units relative to the anchor,
// taken through the text's orientation and the view's scales.
void GFXDVC::glyph_point(IPOINT& out, const IPOINT& anchor, int32_t x, int32_t y, int16_t rot, uint16_t mirror)
{
  IPOINT p{x, y};
  // Mirroring must come before the rotation, as swapping the two changes the result for a quarter
  // turn.
  p.mirror(mirror);
  p.rotate(rot);
  IPOINT d;
  size_to_device(d, p.x, p.y);
  out = {coord::add(anchor.x, d.x), coord::add(anchor.y, d.y)};
}

void GFXDVC::walk_glyphs(const IPOINT& anchor, int16_t rot, uint16_t mirror, const char* chars, int32_t W, int32_t H,
                         bool dots_only, GLYPHWALK& walk)
{
  // The advance is kept in 64 bits and clamped where it is used, so a very long text cannot
  // overflow it.
  int64_t cx = 0;
  for (const char* p = chars; *p; ++p) {
    IPOINT a;
    glyph_point(a, anchor, coord::clamp(cx), 0, rot, mirror);
    cx += W;
    if (dots_only) {
      walk.dot(a);
      continue;
    }
    const uint8_t* glyph = stroke_glyph(uint8_t(*p));
    // A character without strokes is skipped, but its width has already been added, so the
    // following ones keep their places.
    if (!glyph || glyph[0] == 0xFF) continue;
    for (int i = 0; i < STROKE_GLYPH_BYTES; ++i) {
      const uint8_t b = glyph[i];
      const int col = b & 7, row = (b >> 4) & 7;
      IPOINT pt;
      // Columns are eighths of the width, and rows count downward in tenths of the height. With W
      // 80 and H 100, column 4 of row 2 lies at (40, 60).
      glyph_point(pt, a, coord::clamp(int64_t(W) * col / 8), coord::clamp(int64_t(8 - row) * H / 10), rot, mirror);
      walk.point(pt, b);
      if (b & STROKE_LAST) break;
    }
    walk.glyph_done();
  }
}

void GFXDVC::text(const IPOINT& anchor, int16_t rot, uint16_t mirror, const char* chars, const uint8_t* overbars,
                  const TSTYLE& style, int32_t pen_width, int32_t flags)
{
  if (!chars) return;
  const int32_t colour = flag_colour(int32_t(style.colour), flags, DRAW_PEN_COLOUR);
  const int32_t W = style.width, H = style.height;
  // Each stroke a wide line from point to point; a lone point a dot.
  struct STROKES : GLYPHWALK {
    GFXDVC* device;
    int32_t wx, wy, colour;
    bool down = false;
    IPOINT start;
    STROKES(GFXDVC* d, int32_t x, int32_t y, int32_t c) : device(d), wx(x), wy(y), colour(c) {}
    void dot(const IPOINT& at) override { device->pixel_fn(device, at, colour); }
    void point(const IPOINT& pt, uint8_t b) override
    {
      if (!down) {
        start = pt;
        // A pen-up on the first point means a lone dot, drawn as a line of no length with the full
        // pen width.
        if (b & STROKE_PEN_UP)
          device->wide_line_fn(device, SEGMENT{start, start}, wx, wy, colour);
        else
          down = true;
      } else {
        device->wide_line_fn(device, SEGMENT{start, pt}, wx, wy, colour);
        start = pt;
        if (b & STROKE_PEN_UP) down = false;
      }
    }
    // Lifting the pen after every glyph keeps the next one from being joined to it.
    void glyph_done() override { down = false; }
  } strokes(this, device_width(pen_width), device_height(pen_width), colour);
  // On a pixel device, text too small to read is reduced to one dot per character.
  walk_glyphs(anchor, rot, mirror, chars, W, H, pixel_fn && !is_legible(rot, H, W), strokes);
  if (overbars) overbar(anchor, rot, mirror, H, W, pen_width, chars, overbars, colour);
}

void GFXDVC::overbar(const IPOINT& anchor, int16_t rot, uint16_t mirror, int32_t H, int32_t W, int32_t pen_width,
                     const char* chars, const uint8_t* overbars, int32_t colour)
{
  if (!chars || !overbars) return;
  const int32_t wx = device_width(pen_width), wy = device_height(pen_width);
  colour = masked(colour);
  // The bars are as long as the text; its NUL closes a bar still open.
  int64_t n = 0;
  while (chars[n]) ++n;
  bool open = false;
  int64_t start = 0;
  // The loop runs one place past the text so that a bar reaching the last character is closed too;
  // overbars is not read at that place.
  for (int64_t i = 0; i <= n; ++i) {
    const bool barred = i < n && (overbars[i] & 0x80);
    if (!open && barred) {
      open = true;
      start = i;
    } else if (open && !barred) {
      open = false;
      SEGMENT s;
      glyph_point(s.a, anchor, coord::clamp(int64_t(W) * start), H, rot, mirror);
      // The bar stops one unit before the cell that follows it. With W 50 and characters 1 and 2
      // barred, it runs from 50 to 149.
      glyph_point(s.b, anchor, coord::clamp(int64_t(W) * i - 1), H, rot, mirror);
      wide_line_fn(this, s, wx, wy, colour);
    }
  }
}
