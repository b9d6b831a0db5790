#pragma once
// Graphics styles (pen and brush). A style names a global entry as its parent
// and follows it attribute by attribute, as the high byte of its flags says.
#include <cstdint>

class BYTEBUF;
class RECCURSOR;
class STREAM;
class GSTYLELIST;
struct GSTYLEDEF;

// Pen styles, the system's numbers.
enum : uint8_t {
  GPEN_SOLID = 0,
  GPEN_DASH = 1,
  GPEN_DOT = 2,
  GPEN_DASHDOT = 3,
  GPEN_DASHDOTDOT = 4,
  GPEN_NONE = 5,
};

// Brush styles: the low four bits; the hatch pattern sits in the high four.
enum : uint8_t {
  GBRUSH_SOLID = 0,
  GBRUSH_NONE = 1,
  GBRUSH_HATCHED = 2,
};

enum : uint16_t {
  GS_OPAQUE = 0x0002,
  GS_BIND = 0x0080,
  GS_FOLLOW_PEN_STYLE = 0x0100,
  GS_FOLLOW_PEN_WIDTH = 0x0200,
  GS_FOLLOW_PEN_COLOUR = 0x0400,
  GS_FOLLOW_BRUSH_STYLE = 0x0800,
  GS_FOLLOW_BRUSH_FG = 0x1000,
  GS_FOLLOW_BRUSH_BG = 0x2000,
  GS_FOLLOW_OPAQUE = 0x4000,
  GS_FOLLOW_ALL = 0x7F00,
};

// Fixed part of a graphics style block; the parent's name and NUL follow.
inline constexpr int32_t GSTYLE_BLOCK_FIXED = 24;

struct GSTYLE {
  GSTYLEDEF* parent = nullptr;
  uint32_t pen_colour = 0;
  uint32_t brush_fg = 0;
  uint32_t brush_bg = 0;
  int32_t pen_width = 0;
  uint8_t pen_style = 0;
  uint8_t brush_style = 0;
  uint16_t flags = 0;

  void init(uint32_t pen_colour, int32_t pen_width);
  // A colour of -1 means none: no pen, or no fill.
  void init_fill(int32_t pen_width, int32_t pen_colour, int32_t fill_colour);
  void from_global(GSTYLEDEF* entry);
  void copy_followed(const GSTYLE& source, uint16_t mask);
  void inherit(GSTYLEDEF* entry);
  bool equals(const GSTYLE& other) const;
  // The style's dialog against the list ("sm_edit_gsa" with fill, else
  // "sm_edit_gsp"); the style changes only when the form is accepted.
  static void edit(GSTYLE& style, const char* title, GSTYLELIST& list, int with_fill);

  void append_block(BYTEBUF& buffer) const;
  // The block into block_size() zero bytes at block.
  void fill_block(uint8_t* block, int32_t size) const;
  // Takes one sub-record; a block cut short or without its name's NUL raises
  // ERR_STREAM_DATA.
  void parse_block(RECCURSOR& cursor, const GSTYLELIST& list);
  int write(STREAM& stream) const;
  void read(STREAM& stream, const GSTYLELIST& list);

  int32_t block_size() const;
};
