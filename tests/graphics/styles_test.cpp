#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"
#include "graphics/builtin_styles.h"
#include "graphics/stylelist.h"

namespace {

std::vector<uint8_t> bytes_of(const MEMSTREAM& s) { return {s.buffer(), s.buffer() + s.size()}; }

template <class STYLE>
std::vector<uint8_t> block_of(const STYLE& style)
{
  MEMSTREAM s;
  style.write(s);
  return bytes_of(s);
}

GSTYLEDEF wire_entry()
{
  GSTYLE s;
  s.init_fill(40640, 0x004000, -1);
  return GSTYLEDEF("WIRE", s, STYLEDEF_BUILTIN);
}

}  // namespace

TEST(GStyle, InitFillWithoutPenOrFill)
{
  GSTYLE s;
  s.init_fill(100, -1, -1);
  EXPECT_EQ(s.pen_style, GPEN_NONE);
  EXPECT_EQ(s.brush_style, GBRUSH_NONE);
  EXPECT_EQ(s.pen_colour, 0xFFFFFFu);
  EXPECT_EQ(s.brush_fg, 0xFFFFFFu);
  EXPECT_EQ(s.brush_bg, 0xFFFFFFu);
  EXPECT_EQ(s.flags, 0x7F02);
}

TEST(GStyle, BlockSizesAndLayout)
{
  GSTYLE s;
  s.init_fill(40640, 0x123456, 0xABCDEF);
  std::vector<uint8_t> alone = block_of(s);
  ASSERT_EQ(alone.size(), 25u);
  EXPECT_EQ(alone[0], 25);
  EXPECT_EQ(alone[24], 0);
  EXPECT_EQ(alone[4], GPEN_SOLID);
  EXPECT_EQ(alone[5] | alone[6] << 8 | alone[7] << 16, 40640);
  EXPECT_EQ(alone[9], 0x56);
  EXPECT_EQ(alone[22] | alone[23] << 8, 0x7F02);

  GSTYLEDEF wire = wire_entry();
  s.parent = &wire;
  std::vector<uint8_t> with_parent = block_of(s);
  ASSERT_EQ(with_parent.size(), 29u);
  EXPECT_EQ(std::memcmp(with_parent.data() + 24, "WIRE", 5), 0);

  // Appended into a record the bytes are the same.
  BYTEBUF buf(16, 1);
  s.append_block(buf);
  EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.end()), with_parent);
}

TEST(TStyle, VectorFontBlockEndsInFourZeros)
{
  TSTYLE t;
  t.init(VECTOR_FONT, 254000, 203200, 0, 0);
  std::vector<uint8_t> b = block_of(t);
  ASSERT_EQ(b.size(), 37u);
  EXPECT_EQ(b[0], 37);
  for (size_t i = b.size() - 4; i < b.size(); ++i) EXPECT_EQ(b[i], 0);
  EXPECT_TRUE(t.flags & TS_STROKE_FONT);
  EXPECT_TRUE(t.flags & TS_VISIBLE);
  EXPECT_EQ(t.flags & TS_FOLLOW_ALL, TS_FOLLOW_ALL);
}

TEST(TStyle, DefaultFontFollowsTheDesignFace)
{
  set_default_face_name(VECTOR_FONT);
  TSTYLE t;
  t.init(DEFAULT_FONT, 1, 1, 0, 0);
  EXPECT_EQ(t.flags & (TS_DEFAULT_FACE | TS_STROKE_FONT), TS_DEFAULT_FACE | TS_STROKE_FONT);
  set_default_face_name("Arial");
  t.classify_font();
  EXPECT_EQ(t.flags & (TS_DEFAULT_FACE | TS_STROKE_FONT), TS_DEFAULT_FACE);
  set_default_face_name(VECTOR_FONT);
  TSTYLE invisible;
  invisible.init("Arial", 1, 1, -1, 0);
  EXPECT_FALSE(invisible.flags & TS_VISIBLE);
  EXPECT_EQ(invisible.colour, 0xFFFFFFFFu);
}

TEST(Styles, InheritFromDeletedOrMissingParent)
{
  GSTYLEDEF gone = wire_entry();
  gone.flags |= STYLEDEF_DELETED;
  GSTYLEDEF next = wire_entry();
  next.style.pen_colour = 0x0000FF;

  GSTYLE g;
  g.from_global(&gone);
  g.inherit(&next);
  EXPECT_EQ(g.parent, &next);
  EXPECT_EQ(g.pen_colour, 0x0000FFu);

  GSTYLE orphan;
  orphan.init(0x111111, 5);
  orphan.inherit(&next);
  EXPECT_EQ(orphan.parent, nullptr);
  EXPECT_EQ(orphan.pen_colour, 0x111111u);

  TSTYLE t1;
  t1.init("Arial", 10, 10, 0, 0);
  TSTYLEDEF text_entry("WIRE LABEL", t1, 0);
  text_entry.style.height = 99;
  TSTYLE t;
  t.init("Arial", 10, 10, 0, 0);
  t.inherit(&text_entry);
  EXPECT_EQ(t.parent, &text_entry);
  EXPECT_EQ(t.height, 99);
}

TEST(Styles, BindAndPartialFollow)
{
  GSTYLEDEF parent = wire_entry();
  GSTYLE g;
  g.init(0x111111, 5);
  g.flags = GS_BIND | GS_FOLLOW_PEN_WIDTH;
  g.inherit(&parent);
  EXPECT_EQ(g.parent, &parent);
  EXPECT_EQ(g.flags & GS_BIND, 0);
  EXPECT_EQ(g.pen_width, 40640);
  EXPECT_EQ(g.pen_colour, 0x111111u);  // not followed

  // The opaque bit is copied alone from the flags.
  GSTYLE a, b;
  a.flags = GS_FOLLOW_OPAQUE | 0x0001;
  b.flags = GS_OPAQUE;
  a.copy_followed(b, a.flags);
  EXPECT_EQ(a.flags, GS_FOLLOW_OPAQUE | 0x0001 | GS_OPAQUE);
}

TEST(Styles, ParseTakesFollowedValuesFromTheList)
{
  GSTYLELIST list;
  list.load_table(builtin_gstyles(), -1);
  GSTYLE s;
  s.init(0x999999, 1);  // follows everything
  s.parent = list.find("wire");
  ASSERT_NE(s.parent, nullptr);
  MEMSTREAM m;
  s.write(m);
  m.rewind();
  GSTYLE back;
  back.read(m, list);
  EXPECT_EQ(back.parent, list.find("WIRE"));
  EXPECT_EQ(back.pen_colour, 0x004000u);  // the global value replaces the stored one
}

TEST(Styles, CorruptBlocksAreRefused)
{
  GSTYLELIST glist;
  TSTYLELIST tlist;
  struct CASE {
    const char* name;
    std::vector<uint8_t> block;
    bool text;
  };
  std::vector<uint8_t> no_nul(25, 'A');
  no_nul[0] = 25;
  no_nul[1] = no_nul[2] = no_nul[3] = 0;
  std::vector<uint8_t> tiny = {8, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> text_no_end(30, 'B');
  text_no_end[0] = 30;
  text_no_end[1] = text_no_end[2] = text_no_end[3] = 0;
  const CASE cases[] = {
      {"graphics name without NUL", no_nul, false},
      {"graphics block too small", tiny, false},
      {"text face without NUL", text_no_end, true},
  };
  for (const CASE& c : cases) {
    int32_t code = ERRTRAP::protect([&] {
      RECCURSOR cursor(c.block.data(), 1, int64_t(c.block.size()));
      if (c.text) {
        TSTYLE t;
        t.parse_block(cursor, tlist);
      } else {
        GSTYLE g;
        g.parse_block(cursor, glist);
      }
    });
    EXPECT_NE(code, 0) << c.name;
  }
}

TEST(StyleList, BuiltinsKeepTheirOrderAndFlags)
{
  GSTYLELIST list;
  int n = list.load_table(builtin_gstyles(), -1);
  EXPECT_EQ(n, 14);
  EXPECT_EQ(list.fixed_count, 14);
  EXPECT_STREQ(list.at(0)->name, "COMPONENT");
  EXPECT_STREQ(list.at(13)->name, "BUS WIRE");
  EXPECT_EQ(list.at(0)->style.brush_fg, 0xAAC8C8u);
  for (int i = 0; i < n; ++i) EXPECT_EQ(list.at(i)->flags & STYLEDEF_BUILTIN, STYLEDEF_BUILTIN);

  TSTYLELIST texts;
  EXPECT_EQ(texts.load_table(builtin_tstyles(), -1), 14);
  EXPECT_STREQ(texts.at(0)->name, "COMPONENT ID");
  EXPECT_EQ(texts.at(0)->style.height, 381000);
  EXPECT_EQ(texts.at(13)->style.colour, 0xC00000u);

  GSTYLE extra;
  extra.init(0, 1);
  EXPECT_EQ(list.define("zebra", extra), 1);
  EXPECT_EQ(list.define("Alpha", extra), 1);
  EXPECT_EQ(list.define("ALPHA", extra), 0);
  EXPECT_STREQ(list.at(14)->name, "Alpha");
  EXPECT_STREQ(list.at(15)->name, "zebra");
}

TEST(StyleList, RenameRules)
{
  GSTYLELIST list;
  list.load_table(builtin_gstyles(), -1);
  GSTYLE s;
  s.init(0, 1);
  list.define("Mine", s);
  list.define("Other", s);
  EXPECT_EQ(list.rename("WIRE", "CABLE"), 0);   // built-in
  EXPECT_EQ(list.rename("Mine", "other"), 0);   // taken, in another case
  EXPECT_EQ(list.rename("Nobody", "X"), 0);
  EXPECT_EQ(list.rename("Mine", "Aardvark"), 1);
  EXPECT_STREQ(list.at(14)->name, "Aardvark");
  EXPECT_NE(list.find("aardvark"), nullptr);
}

TEST(StyleList, ReadReplacesBuiltinStyleAndKeepsItsPlace)
{
  GSTYLELIST saved;
  GSTYLE s;
  s.init_fill(1, 0x0000FF, -1);
  saved.define("WIRE", s);
  saved.define("Custom", s);
  saved.at(0)->flags = STYLEDEF_STATIC | STYLEDEF_IN_USE;
  MEMSTREAM m;
  saved.write(m);
  std::vector<uint8_t> bytes = bytes_of(m);
  // Count, then "Custom": pstring, flags with the static bit cleared.
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 6);
  EXPECT_EQ(bytes[9], STYLEDEF_IN_USE);

  GSTYLELIST list;
  list.load_table(builtin_gstyles(), -1);
  m.rewind();
  list.read(m);
  GSTYLEDEF* wire = list.find("WIRE");
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(list.find_index("WIRE"), 12);
  EXPECT_EQ(wire->style.pen_colour, 0x0000FFu);
  EXPECT_EQ(wire->flags, STYLEDEF_BUILTIN);
  EXPECT_EQ(list.fixed_count, 14);
  GSTYLEDEF* custom = list.find("Custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->flags & STYLEDEF_STATIC, 0);
  saved.at(0)->flags = 0;
}

TEST(StyleList, MarkAndPurge)
{
  GSTYLELIST list;
  list.load_table(builtin_gstyles(), -1);
  GSTYLE s;
  s.init(0, 1);
  list.define("Temp", s);
  PTRARRAY used;
  used.insert(list.find("PIN"));
  list.mark_used(used);
  EXPECT_TRUE(list.find("PIN")->flags & STYLEDEF_IN_USE);
  list.find("Temp")->flags |= STYLEDEF_DELETED;
  list.purge_deleted();
  EXPECT_EQ(list.find("Temp"), nullptr);
  EXPECT_FALSE(list.find("PIN")->flags & STYLEDEF_IN_USE);
  EXPECT_EQ(list.count, 14);
  used.count = 0;
}
