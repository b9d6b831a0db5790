/*
 * Turns the bytes of a dialog template into a header record with a list of items, and builds such
 * bytes in the other direction. The reader moves one cursor through the fields in layout order, so
 * a field's place depends on those before it, and tests for overrun after the header and after
 * each item. The writer appends to one byte vector: the constructor lays down the header, then
 * each item call adds an item and updates the count stored there.
 */
#include "platform/res/dlgtemplate.h"

#include <cstdio>

#include "platform/base/lebytes.h"
#include "platform/res/resread.h"

namespace {
bool fail(std::string& error, const char* what, std::size_t offset)
{
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s at offset %zu", what, offset);
  error = buf;
  return false;
}
}  // namespace

bool read_dialog_template(const BYTE* data, std::size_t size, DLGTEMPLATE_INFO& out, std::string& error)
{
  out = DLGTEMPLATE_INFO{};
  RESREAD r(data, size);
  // In a plain template these two words are the halves of the style, so a style of 0xFFFF0001 is
  // what marks the extended form.
  if (size >= 4 && get_le16(data) == 1 && get_le16(data + 2) == 0xFFFF) {
    error = "extended dialog template";
    return false;
  }
  out.style = r.dword();
  out.ex_style = r.dword();
  WORD count = r.word();
  out.x = r.sword();
  out.y = r.sword();
  out.cx = r.sword();
  out.cy = r.sword();
  r.id(&out.menu_ordinal, &out.menu);
  r.id(&out.class_ordinal, &out.class_name);
  out.caption = r.text(&out.caption_units);
  if (out.style & DS_SETFONT_BIT) {
    out.points = r.word();
    out.face = r.text();
  }
  if (!r.ok()) return fail(error, "dialog header runs past the end", 0);
  for (WORD i = 0; i < count; ++i) {
    r.align(4);
    DLGITEM_INFO it;
    // Taken after the alignment, so an error names the item's first field and not the padding.
    it.offset = r.pos();
    it.style = r.dword();
    it.ex_style = r.dword();
    it.x = r.sword();
    it.y = r.sword();
    it.cx = r.sword();
    it.cy = r.sword();
    it.id = r.word();
    r.id(&it.class_ordinal, &it.class_name);
    r.id(&it.title_ordinal, &it.title, &it.title_units);
    WORD extra = r.word();
    r.skip(extra);
    // On failure the items read before this one stay in `out`.
    if (!r.ok()) return fail(error, "dialog item runs past the end", it.offset);
    out.items.push_back(std::move(it));
  }
  return true;
}

std::string item_class_name(const DLGITEM_INFO& item)
{
  static const char* const stock[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  // 0x82, for example, picks stock[2], "STATIC".
  if (item.class_ordinal >= 0x80 && item.class_ordinal <= 0x85) return stock[item.class_ordinal - 0x80];
  return item.class_name;
}

DLGTEMPLATE_WRITER::DLGTEMPLATE_WRITER(DWORD style, DWORD ex_style, short x, short y, short cx, short cy,
                                       const char* caption, WORD points, const char* face)
{
  // The reader looks for the point size and face only when this bit is set, so it must agree with
  // what is written below.
  if (face) style |= DS_SETFONT_BIT;
  u32(style);
  u32(ex_style);
  u16(0);  // item count, filled in as items come
  u16(static_cast<WORD>(x));
  u16(static_cast<WORD>(y));
  u16(static_cast<WORD>(cx));
  u16(static_cast<WORD>(cy));
  u16(0);  // no menu
  u16(0);  // the dialog class
  text(caption);
  if (face) {
    u16(points);
    text(face);
  }
}

void DLGTEMPLATE_WRITER::item(DWORD style, DWORD ex_style, short x, short y, short cx, short cy, WORD id,
                              WORD class_ordinal, const char* class_name, const char* title, WORD title_ordinal)
{
  while (out_.size() % 4) out_.push_back(0);
  u32(style);
  u32(ex_style);
  u16(static_cast<WORD>(x));
  u16(static_cast<WORD>(y));
  u16(static_cast<WORD>(cx));
  u16(static_cast<WORD>(cy));
  u16(id);
  if (class_ordinal) {
    // 0xFFFF in place of a first character says that an ordinal follows instead of a text.
    u16(0xFFFF);
    u16(class_ordinal);
  } else {
    text(class_name);
  }
  if (!title) {
    u16(0xFFFF);
    u16(title_ordinal);
  } else {
    text(title);
  }
  u16(0);  // no creation data
  // The count sits at byte 8, after the two 4-byte styles, and is correct after every call.
  put_le16(out_.data() + 8, ++count_);
}

const std::vector<BYTE>& DLGTEMPLATE_WRITER::bytes() { return out_; }

void DLGTEMPLATE_WRITER::u16(unsigned v)
{
  out_.push_back(static_cast<BYTE>(v & 0xFF));
  out_.push_back(static_cast<BYTE>(v >> 8 & 0xFF));
}

void DLGTEMPLATE_WRITER::u32(DWORD v)
{
  u16(v & 0xFFFF);
  u16(v >> 16);
}

void DLGTEMPLATE_WRITER::text(const char* t)
{
  // The unsigned cast stops sign extension: byte 0xE9 becomes E9 00, not E9 FF. A null text is
  // written as an empty one.
  for (const char* p = t ? t : ""; *p; ++p) u16(static_cast<unsigned char>(*p));
  u16(0);
}
