/*
 * Keeps text styles that can take their properties from a named global entry, and moves them to
 * and from binary blocks. Each property has a follow bit in flags; inherit and parse_block hand
 * those bits to copy_followed, which copies just the followed values from the parent's style.
 * Giving a property its own value through a setter can clear its bit, so later inheritance leaves
 * it alone. The stroke-font and default-face bits are derived from the face text, so classify_font
 * has to run after the face changes.
 */
#include "graphics/tstyle.h"

#include <cstring>

#include "foundation/bytebuf.h"
#include "foundation/charclass.h"
#include "foundation/reccursor.h"
#include "graphics/styleblock.h"
#include "graphics/stylelist.h"

using namespace styleblock;

namespace {

char default_face[TSTYLE_FACE_SIZE] = "Vector Font";

// Replaces one flag bit with the source's and leaves the others untouched.
void copy_bit(uint32_t& flags, uint32_t source, uint32_t bit) { flags = (flags & ~bit) | (source & bit); }

}  // namespace

const char* default_face_name() { return default_face; }

void set_default_face_name(const char* face)
{
  copy_bounded(default_face, sizeof default_face, face ? face : "", int32_t(std::strlen(face ? face : "")));
}

void TSTYLE::set_face_text(const char* text)
{
  if (!text) text = "";
  copy_bounded(face, sizeof face, text, int32_t(std::strlen(text)));
}

void TSTYLE::init(const char* f, int32_t h, int32_t w, int32_t c, uint32_t fl)
{
  parent = nullptr;
  set_face_text(f);
  height = h;
  width = w;
  colour = uint32_t(c);
  // A colour of -1 makes the text invisible. The caller supplies just the low 16 bits, so a new
  // style starts out following every property.
  flags = (c != -1 ? uint32_t(TS_VISIBLE) : 0u) | (fl & 0xFFFFu) | TS_FOLLOW_ALL;
  classify_font();
}

void TSTYLE::from_global(TSTYLEDEF* entry)
{
  if (!entry) {
    *this = TSTYLE{};
    return;
  }
  *this = entry->style;
  // An unnamed entry cannot be found again by name when a block is read, so it does not become the
  // parent.
  if (entry->name[0]) parent = entry;
  classify_font();
}

void TSTYLE::copy_followed(const TSTYLE& s, uint32_t mask)
{
  // The mask is passed by value, so callers can hand over this style's own flags while the copies
  // below change them.
  if (mask & TS_FOLLOW_FACE) {
    std::memcpy(face, s.face, sizeof face);
    face[sizeof face - 1] = 0;
    classify_font();
  }
  if (mask & TS_FOLLOW_HEIGHT) height = s.height;
  if (mask & TS_FOLLOW_WIDTH) width = s.width;
  if (mask & TS_FOLLOW_COLOUR) colour = s.colour;
  if (mask & TS_FOLLOW_BOLD) copy_bit(flags, s.flags, TS_BOLD);
  if (mask & TS_FOLLOW_ITALIC) copy_bit(flags, s.flags, TS_ITALIC);
  if (mask & TS_FOLLOW_UNDERLINE) copy_bit(flags, s.flags, TS_UNDERLINE);
  if (mask & TS_FOLLOW_STRIKEOUT) copy_bit(flags, s.flags, TS_STRIKEOUT);
  if (mask & TS_FOLLOW_VISIBLE) copy_bit(flags, s.flags, TS_VISIBLE);
}

void TSTYLE::inherit(TSTYLEDEF* entry)
{
  // Binding is a one-time request: the bit is cleared and the entry replaces whatever parent was
  // there. Otherwise a live parent is kept, and the entry steps in just when there is none or it
  // was deleted. With neither, the present values stay.
  if ((flags & TS_BIND) && entry) {
    flags &= ~TS_BIND;
    parent = entry;
    copy_followed(entry->style, flags);
  } else {
    if (!parent || (parent->flags & STYLEDEF_DELETED)) parent = entry;
    if (parent) copy_followed(parent->style, flags);
  }
  classify_font();
}

void TSTYLE::classify_font()
{
  flags &= ~(TS_STROKE_FONT | TS_DEFAULT_FACE);
  if (text_compare_nocase(face, DEFAULT_FONT) == 0) {
    flags |= TS_DEFAULT_FACE;
    if (text_compare_nocase(default_face_name(), VECTOR_FONT) == 0) flags |= TS_STROKE_FONT;
  } else if (text_compare_nocase(face, VECTOR_FONT) == 0) {
    flags |= TS_STROKE_FONT;
  }
}

int TSTYLE::set_face(const char* f, int force)
{
  int stopped = 0;
  if (force || (parent && text_compare_nocase(parent->style.face, f ? f : "") != 0)) {
    flags &= ~TS_FOLLOW_FACE;
    stopped = 1;
  }
  set_face_text(f);
  classify_font();
  return stopped;
}

int TSTYLE::set_height(int32_t h, int force)
{
  int stopped = 0;
  // A height equal to the parent's keeps following it unless forced. With a parent height of 100,
  // setting 100 returns 0, while setting 120 clears the bit and returns 1.
  if (force || (parent && parent->style.height != h)) {
    flags &= ~TS_FOLLOW_HEIGHT;
    stopped = 1;
  }
  height = h;
  return stopped;
}

int TSTYLE::set_width(int32_t w, int force)
{
  if (force || (parent && parent->style.width != w)) flags &= ~TS_FOLLOW_WIDTH;
  width = w;
  return 0;
}

int TSTYLE::set_visible(int visible, int force)
{
  int stopped = 0;
  if (force || (parent && ((parent->style.flags ^ flags) & TS_VISIBLE))) {
    flags &= ~TS_FOLLOW_VISIBLE;
    stopped = 1;
  }
  if (visible)
    flags |= TS_VISIBLE;
  else
    flags &= ~TS_VISIBLE;
  return stopped;
}

int32_t TSTYLE::block_size() const
{
  int32_t f = int32_t(strnlen(face, sizeof face - 1));
  int32_t n = int32_t(parent ? std::strlen(parent->name) : 0);
  // Both strings carry a NUL. The face "Vector Font" with no parent takes 20 + 11 + 1 + 0 + 1 + 4
  // = 37 bytes.
  return TSTYLE_BLOCK_FIXED + f + 1 + n + 1 + 4;
}

void TSTYLE::append_block(BYTEBUF& buffer) const
{
  const int32_t size = block_size();
  fill_block(buffer.append(size), size);
}

void TSTYLE::fill_block(uint8_t* p, int32_t size) const
{
  const char* name = parent ? parent->name : "";
  int32_t f = int32_t(strnlen(face, sizeof face - 1));
  int32_t n = int32_t(std::strlen(name));
  put_le32(p, uint32_t(size));
  put_le32(p + 4, uint32_t(height));
  put_le32(p + 8, uint32_t(width));
  put_le32(p + 12, colour);
  put_le32(p + 16, flags);
  std::memcpy(p + 20, face, size_t(f));
  p[20 + f] = 0;
  std::memcpy(p + 21 + f, name, size_t(n) + 1);
  // The four trailing bytes stay zero, as the block was given.
}

void TSTYLE::parse_block(RECCURSOR& cursor, const TSTYLELIST& list)
{
  int32_t size = 0;
  // The minimum leaves room for two empty strings with their NULs and the four trailing bytes; the
  // limit of size - 4 below keeps the strings out of those bytes.
  const uint8_t* b = take_block(cursor, TSTYLE_BLOCK_FIXED + 2 + 4, size);
  int32_t f = text_at(b, TSTYLE_BLOCK_FIXED, size - 4, "face");
  int32_t n = text_at(b, TSTYLE_BLOCK_FIXED + f + 1, size - 4, "parent name");
  height = int32_t(get_le32(b + 4));
  width = int32_t(get_le32(b + 8));
  colour = get_le32(b + 12);
  flags = get_le32(b + 16);
  copy_bounded(face, sizeof face, reinterpret_cast<const char*>(b + TSTYLE_BLOCK_FIXED), f);
  char name[STYLEDEF_NAME_SIZE];
  copy_bounded(name, sizeof name, reinterpret_cast<const char*>(b + TSTYLE_BLOCK_FIXED + f + 1), n);
  parent = name[0] ? list.find(name) : nullptr;
  // A followed face is classified once it is copied.
  if (!parent || !(flags & TS_FOLLOW_FACE)) classify_font();
  // Followed properties take the parent's present values over the stored ones, which remain in use
  // when the name is not found in the list.
  if (parent) copy_followed(parent->style, flags);
}

int TSTYLE::write(STREAM& stream) const { return write_block(*this, stream); }

void TSTYLE::read(STREAM& stream, const TSTYLELIST& list) { read_block(*this, stream, list); }
