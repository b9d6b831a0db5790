#pragma once
// Text styles (face, size, effects, colour), following a global entry like
// graphics styles do.
#include <cstdint>

class BYTEBUF;
class RECCURSOR;
class STREAM;
class TSTYLELIST;
struct TSTYLEDEF;

enum : uint32_t {
  TS_VISIBLE = 0x1,
  TS_BOLD = 0x2,
  TS_UNDERLINE = 0x4,
  TS_ITALIC = 0x8,
  TS_STRIKEOUT = 0x10,
  TS_BIND = 0x20,
  TS_STROKE_FONT = 0x1000,
  TS_DEFAULT_FACE = 0x2000,
  TS_FOLLOW_FACE = 0x10000,
  TS_FOLLOW_HEIGHT = 0x20000,
  TS_FOLLOW_WIDTH = 0x40000,
  TS_FOLLOW_BOLD = 0x80000,
  TS_FOLLOW_UNDERLINE = 0x100000,
  TS_FOLLOW_ITALIC = 0x200000,
  TS_FOLLOW_STRIKEOUT = 0x400000,
  TS_FOLLOW_COLOUR = 0x800000,
  TS_FOLLOW_VISIBLE = 0x1000000,
  TS_FOLLOW_ALL = 0x1FF0000,
};

inline constexpr int TSTYLE_FACE_SIZE = 32;
inline constexpr const char* VECTOR_FONT = "Vector Font";
inline constexpr const char* DEFAULT_FONT = "Default Font";
// Fixed part of a text style block: the face, the parent's name (each with
// its NUL) and four zero bytes come on top.
inline constexpr int32_t TSTYLE_BLOCK_FIXED = 20;

// The design's default face, which "Default Font" stands for: the stroke
// font until a design configuration names another.
const char* default_face_name();
void set_default_face_name(const char* face);

struct TSTYLE {
  TSTYLEDEF* parent = nullptr;
  char face[TSTYLE_FACE_SIZE] = {};
  int32_t height = 0;
  int32_t width = 0;
  uint32_t colour = 0;
  uint32_t flags = 0;

  void init(const char* face, int32_t height, int32_t width, int32_t colour, uint32_t flags);
  void from_global(TSTYLEDEF* entry);
  void copy_followed(const TSTYLE& source, uint32_t mask);
  void inherit(TSTYLEDEF* entry);
  void classify_font();
  int set_face(const char* face, int force);
  int set_height(int32_t height, int force);
  int set_width(int32_t width, int force);
  int set_visible(int visible, int force);

  void append_block(BYTEBUF& buffer) const;
  // The block into block_size() zero bytes at block.
  void fill_block(uint8_t* block, int32_t size) const;
  void parse_block(RECCURSOR& cursor, const TSTYLELIST& list);
  int write(STREAM& stream) const;
  void read(STREAM& stream, const TSTYLELIST& list);

  int32_t block_size() const;
  void set_face_text(const char* text);
};
