/*
 * Fills graphics styles, keeps them in step with their parent entry and converts them to and from
 * byte blocks. The follow bits in flags choose which attributes copy_followed() takes from the
 * parent; the others stay the style's own. A block holds the parent's name beside a full set of
 * values, so parse_block() can look the parent up again and still has usable values when the list
 * lacks it.
 */
#include "graphics/gstyle.h"

#include <cstring>

#include "foundation/bytebuf.h"
#include "foundation/reccursor.h"
#include "graphics/styleblock.h"
#include "graphics/stylelist.h"

using namespace styleblock;

void GSTYLE::init(uint32_t colour, int32_t width)
{
  parent = nullptr;
  pen_colour = colour;
  pen_width = width;
  pen_style = GPEN_SOLID;
  brush_style = GBRUSH_NONE;
  flags = GS_FOLLOW_ALL;
}

void GSTYLE::init_fill(int32_t width, int32_t colour, int32_t fill)
{
  parent = nullptr;
  pen_width = width;
  if (colour == -1) {
    pen_style = GPEN_NONE;
    pen_colour = 0xFFFFFF;
  } else {
    pen_style = GPEN_SOLID;
    pen_colour = uint32_t(colour);
  }
  if (fill == -1) {
    brush_style = GBRUSH_NONE;
    brush_fg = brush_bg = 0xFFFFFF;
  } else {
    brush_style = GBRUSH_SOLID;
    brush_fg = brush_bg = uint32_t(fill);
  }
  flags = GS_FOLLOW_ALL | GS_OPAQUE;
}

// Takes over the entry's whole style, flags included. A named entry becomes the parent; an unnamed
// one leaves the parent its own style had. A null entry resets everything to zero.
void GSTYLE::from_global(GSTYLEDEF* entry)
{
  if (!entry) {
    *this = GSTYLE{};
    return;
  }
  *this = entry->style;
  if (entry->name[0]) parent = entry;
}

namespace {

// Stores only a value that differs: restyling a big sheet where little
// changes then leaves its memory clean instead of writing every object back.
template <typename T>
void follow(T& field, T value)
{
  if (field != value) field = value;
}

}  // namespace

void GSTYLE::copy_followed(const GSTYLE& s, uint16_t mask)
{
  if (mask & GS_FOLLOW_PEN_STYLE) follow(pen_style, s.pen_style);
  if (mask & GS_FOLLOW_PEN_WIDTH) follow(pen_width, s.pen_width);
  if (mask & GS_FOLLOW_PEN_COLOUR) follow(pen_colour, s.pen_colour);
  if (mask & GS_FOLLOW_BRUSH_STYLE) follow(brush_style, s.brush_style);
  if (mask & GS_FOLLOW_BRUSH_FG) follow(brush_fg, s.brush_fg);
  if (mask & GS_FOLLOW_BRUSH_BG) follow(brush_bg, s.brush_bg);
  // Only the opaque bit is replaced, so the follow bits survive: flags 0x7F00 with a source of
  // 0x0002 become 0x7F02.
  if (mask & GS_FOLLOW_OPAQUE) follow(flags, uint16_t((flags & ~GS_OPAQUE) | (s.flags & GS_OPAQUE)));
}

void GSTYLE::inherit(GSTYLEDEF* entry)
{
  // A style marked GS_BIND adopts the entry once and drops the mark. With a null entry the mark
  // stays for a later call.
  if ((flags & GS_BIND) && entry) {
    flags = uint16_t(flags & ~GS_BIND);
    parent = entry;
    copy_followed(entry->style, flags);
    return;
  }
  // The entry matters here only as a replacement for a deleted parent; a live parent is kept and
  // its values copied again. The flag is read through the old pointer, so a deleted entry must
  // stay in memory until its styles have passed here. If the replacement is null, the style keeps
  // its current values.
  if (parent && (parent->flags & STYLEDEF_DELETED)) parent = entry;
  if (parent) copy_followed(parent->style, flags);
}

// The parent is not compared, so styles that follow different entries can be equal.
bool GSTYLE::equals(const GSTYLE& o) const
{
  return flags == o.flags && pen_colour == o.pen_colour && brush_fg == o.brush_fg && brush_bg == o.brush_bg &&
         pen_width == o.pen_width && pen_style == o.pen_style && brush_style == o.brush_style;
}

// The last byte is the name's NUL: 25 bytes without a parent, 28 with one named "Bus".
int32_t GSTYLE::block_size() const { return GSTYLE_BLOCK_FIXED + int32_t(parent ? std::strlen(parent->name) : 0) + 1; }

void GSTYLE::append_block(BYTEBUF& buffer) const
{
  const int32_t size = block_size();
  fill_block(buffer.append(size), size);
}

void GSTYLE::fill_block(uint8_t* p, int32_t size) const
{
  const char* name = parent ? parent->name : "";
  int32_t n = int32_t(std::strlen(name));
  put_le32(p, uint32_t(size));
  p[4] = pen_style;
  put_le32(p + 5, uint32_t(pen_width));
  put_le32(p + 9, pen_colour);
  p[13] = brush_style;
  put_le32(p + 14, brush_fg);
  put_le32(p + 18, brush_bg);
  put_le16(p + 22, flags);
  // Copies the NUL as well, so size must come from block_size() with the same parent.
  std::memcpy(p + 24, name, size_t(n) + 1);
}

void GSTYLE::parse_block(RECCURSOR& cursor, const GSTYLELIST& list)
{
  int32_t size = 0;
  const uint8_t* b = take_block(cursor, GSTYLE_BLOCK_FIXED + 1, size);
  int32_t n = text_at(b, GSTYLE_BLOCK_FIXED, size, "parent name");
  pen_style = b[4];
  pen_width = int32_t(get_le32(b + 5));
  pen_colour = get_le32(b + 9);
  brush_style = b[13];
  brush_fg = get_le32(b + 14);
  brush_bg = get_le32(b + 18);
  flags = uint16_t(get_le16(b + 22));
  char name[STYLEDEF_NAME_SIZE];
  copy_bounded(name, sizeof name, reinterpret_cast<const char*>(b + GSTYLE_BLOCK_FIXED), n);
  parent = name[0] ? list.find(name) : nullptr;
  // Followed attributes take the list entry's present values over the stored ones. With flags
  // 0x0200 only the pen width is replaced.
  if (parent) copy_followed(parent->style, flags);
}

int GSTYLE::write(STREAM& stream) const { return write_block(*this, stream); }

void GSTYLE::read(STREAM& stream, const GSTYLELIST& list) { read_block(*this, stream, list); }
