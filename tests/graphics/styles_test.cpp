/*
 * Checks the graphics and text styles, the binary blocks they are stored as, and the named lists
 * that hold their global entries. A style may point to a global entry as its parent and carries
 * follow bits saying which attributes it takes from there; the tests drive that link through
 * inherit, copy_followed, the setters and reading back from a stream. Expected sizes, offsets and
 * flag words are written out as numbers, so a change to the stored format or the built-in tables
 * shows up here. Damaged blocks are parsed under ERRTRAP::protect, where a nonzero code means
 * refusal. The default face name is shared state that outlives a test, so the code that changes it
 * sets the vector font again before going on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"
#include "graphics/builtin_styles.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"
#include "tests/support/stream_bytes.h"

namespace {

// Serves both graphics and text styles, since either has a write that takes a stream. The stream
// starts empty, so offsets in the returned bytes count from the block's own length word.
template <class STYLE>
std::vector<uint8_t> block_of(const STYLE& style)
{
  MEMSTREAM s;
  style.write(s);
  return bytes_of(s);
}

// Returned by value, so a test may change its entry without touching another's. A style that takes
// its address as parent needs the entry to outlive it.
GSTYLEDEF wire_entry()
{
  GSTYLE s;
  s.init_fill(40640, 0x004000, -1);
  return GSTYLEDEF("WIRE", s, STYLEDEF_BUILTIN);
}

}  // namespace

// A colour of -1 means none: the pen or brush style becomes NONE and the colour fields hold
// 0xFFFFFF. The flags are the same 0x7F02 as for a style that has both colours.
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
  // 24 fixed bytes and the NUL of an empty parent name make 25.
  ASSERT_EQ(alone.size(), 25u);
  EXPECT_EQ(alone[0], 25);
  EXPECT_EQ(alone[24], 0);
  EXPECT_EQ(alone[4], GPEN_SOLID);
  // Values are stored low byte first: 40640 is 0x9EC0, so byte 5 is 0xC0, byte 6 is 0x9E and byte
  // 7 is 0. Likewise the pen colour 0x123456 begins with 0x56 at offset 9.
  EXPECT_EQ(alone[5] | alone[6] << 8 | alone[7] << 16, 40640);
  EXPECT_EQ(alone[9], 0x56);
  EXPECT_EQ(alone[22] | alone[23] << 8, 0x7F02);

  GSTYLEDEF wire = wire_entry();
  s.parent = &wire;
  std::vector<uint8_t> with_parent = block_of(s);
  ASSERT_EQ(with_parent.size(), 29u);
  // The parent goes in by name, not by pointer, right after the 24 fixed bytes. Comparing five
  // bytes takes in the NUL, and 24 + 4 + 1 gives the 29 above.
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
  // A text block is 26 bytes plus the two names: 4 of length, 16 of fields, two NULs and four
  // closing zeros. With no parent the remaining 11 are the face name.
  ASSERT_EQ(b.size(), 37u);
  EXPECT_EQ(b[0], 37);
  for (size_t i = b.size() - 4; i < b.size(); ++i) EXPECT_EQ(b[i], 0);
  EXPECT_TRUE(t.flags & TS_STROKE_FONT);
  EXPECT_TRUE(t.flags & TS_VISIBLE);
  EXPECT_EQ(t.flags & TS_FOLLOW_ALL, TS_FOLLOW_ALL);
}

// The class bits of a style with the default font depend on which face that name currently stands
// for. Changing the face name does not reach existing styles; classify_font has to be called again
// to bring their bits up to date.
TEST(TStyle, DefaultFontFollowsTheDesignFace)
{
  set_default_face_name(VECTOR_FONT);
  TSTYLE t;
  t.init(DEFAULT_FONT, 1, 1, 0, 0);
  // With the vector font as default face the style is both a default-face and a stroke-font style;
  // with Arial, below, the stroke bit goes and the default-face bit stays.
  EXPECT_EQ(t.flags & (TS_DEFAULT_FACE | TS_STROKE_FONT), TS_DEFAULT_FACE | TS_STROKE_FONT);
  set_default_face_name("Arial");
  t.classify_font();
  EXPECT_EQ(t.flags & (TS_DEFAULT_FACE | TS_STROKE_FONT), TS_DEFAULT_FACE);
  // The face name is global, so the vector font is put back before anything else is initialised.
  set_default_face_name(VECTOR_FONT);
  TSTYLE invisible;
  // For text a colour of -1 makes the style invisible and is stored in full as 0xFFFFFFFF, unlike
  // the 0xFFFFFF that a graphics style stores for no colour.
  invisible.init("Arial", 1, 1, -1, 0);
  EXPECT_FALSE(invisible.flags & TS_VISIBLE);
  EXPECT_EQ(invisible.colour, 0xFFFFFFFFu);
}

// What inherit does with the entry it is offered depends on the parent so far. A deleted parent is
// replaced by it; a style with no parent differs by kind: the graphics style stays on its own, the
// text style takes the entry.
TEST(Styles, InheritFromDeletedOrMissingParent)
{
  GSTYLEDEF gone = wire_entry();
  gone.flags |= STYLEDEF_DELETED;
  GSTYLEDEF next = wire_entry();
  // Both entries come from the same helper, so the colour is changed to tell whose value was
  // taken.
  next.style.pen_colour = 0x0000FF;

  GSTYLE g;
  g.from_global(&gone);
  g.inherit(&next);
  EXPECT_EQ(g.parent, &next);
  EXPECT_EQ(g.pen_colour, 0x0000FFu);

  GSTYLE orphan;
  orphan.init(0x111111, 5);
  // With neither a parent nor the bind bit the graphics style ignores the entry and keeps its pen
  // colour, although it follows every attribute.
  orphan.inherit(&next);
  EXPECT_EQ(orphan.parent, nullptr);
  EXPECT_EQ(orphan.pen_colour, 0x111111u);

  TSTYLE t1;
  t1.init("Arial", 10, 10, 0, 0);
  TSTYLEDEF text_entry("WIRE LABEL", t1, 0);
  // Makes the entry differ from the style below, which starts at height 10, so a height of 99
  // proves the value was inherited.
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
  // Replaces the whole flag word: the bind bit makes inherit accept an entry although there is no
  // parent yet, and the pen width is the one attribute followed. The width goes from 5 to 40640
  // while the colour stays 0x111111.
  g.flags = GS_BIND | GS_FOLLOW_PEN_WIDTH;
  g.inherit(&parent);
  EXPECT_EQ(g.parent, &parent);
  // The bind bit is used up by the binding, so a later inherit does not switch parents again on
  // its account.
  EXPECT_EQ(g.flags & GS_BIND, 0);
  EXPECT_EQ(g.pen_width, 40640);
  EXPECT_EQ(g.pen_colour, 0x111111u);  // not followed

  // The opaque bit is copied alone from the flags.
  GSTYLE a, b;
  // The source lacks both of these bits. Copying its flag word whole would lose them, so their
  // survival shows that a single bit was transferred.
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
  // Lookup ignores case: the lower-case name finds the entry called WIRE.
  s.parent = list.find("wire");
  ASSERT_NE(s.parent, nullptr);
  MEMSTREAM m;
  s.write(m);
  // Writing leaves the stream at its end; without the rewind the read would find no block.
  m.rewind();
  GSTYLE back;
  // Reading resolves the parent's name in the list given, then refreshes the followed attributes
  // from that entry. The stored pen colour 0x999999 therefore comes back as WIRE's 0x004000.
  back.read(m, list);
  EXPECT_EQ(back.parent, list.find("WIRE"));
  EXPECT_EQ(back.pen_colour, 0x004000u);  // the global value replaces the stored one
}

namespace {
// Parses one graphics or text style block from a record of exactly its bytes,
// so that a read past them is caught, its length prefix 32-bit when `wide`,
// else 16-bit; the error code, 0 when the block is taken.
int32_t parse_style_block(const std::vector<uint8_t>& block, int32_t wide, bool text)
{
  // The lists stay empty, so a parent name in a block finds no entry; the outcome depends on the
  // block's bytes alone.
  GSTYLELIST glist;
  TSTYLELIST tlist;
  return ERRTRAP::protect([&] {
    // The cursor is made inside the protected call, so an error raised while setting it up is also
    // returned as a code.
    RECCURSOR cursor(block.data(), wide, int64_t(block.size()));
    if (text) {
      TSTYLE t;
      t.parse_block(cursor, tlist);
    } else {
      GSTYLE g;
      g.parse_block(cursor, glist);
    }
  });
}
}  // namespace

TEST(Styles, CorruptBlocksAreRefused)
{
  struct CASE {
    const char* name;
    std::vector<uint8_t> block;
    bool text;
  };
  // The length of 25 is right, but the last byte, where the parent name's NUL belongs, is a
  // letter.
  std::vector<uint8_t> no_nul(25, 'A');
  no_nul[0] = 25;
  no_nul[1] = no_nul[2] = no_nul[3] = 0;
  // The length agrees with the data, yet 8 bytes leave just four after the length word, far short
  // of the 24 fixed bytes.
  std::vector<uint8_t> tiny = {8, 0, 0, 0, 0, 0, 0, 0};
  // After the length word and 16 bytes of fields come ten letters of face name with no NUL before
  // the block ends.
  std::vector<uint8_t> text_no_end(30, 'B');
  text_no_end[0] = 30;
  text_no_end[1] = text_no_end[2] = text_no_end[3] = 0;
  const CASE cases[] = {
      {"graphics name without NUL", no_nul, false},
      {"graphics block too small", tiny, false},
      {"text face without NUL", text_no_end, true},
  };
  for (const CASE& c : cases) EXPECT_NE(parse_style_block(c.block, 1, c.text), 0) << c.name;
}

// Built-in entries keep their table order in the first 14 places. Entries defined later follow
// them, sorted by name without regard to case, so the order of definition does not matter.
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
  // define returns 1 when it adds an entry and 0 when the name, in any case, is already there.
  EXPECT_EQ(list.define("zebra", extra), 1);
  EXPECT_EQ(list.define("Alpha", extra), 1);
  EXPECT_EQ(list.define("ALPHA", extra), 0);
  // The entry keeps the spelling it was first given, although it was defined again as ALPHA, and
  // it precedes zebra, which was defined earlier.
  EXPECT_STREQ(list.at(14)->name, "Alpha");
  EXPECT_STREQ(list.at(15)->name, "zebra");
}

// rename returns 0 and changes nothing when the entry is built in, the new name is taken or the
// old name is unknown.
TEST(StyleList, RenameRules)
{
  GSTYLELIST list;
  list.load_table(builtin_gstyles(), -1);
  GSTYLE s;
  s.init(0, 1);
  list.define("Mine", s);
  list.define("Other", s);
  EXPECT_EQ(list.rename("WIRE", "CABLE"), 0);  // built-in
  EXPECT_EQ(list.rename("Mine", "other"), 0);  // taken, in another case
  EXPECT_EQ(list.rename("Nobody", "X"), 0);
  EXPECT_EQ(list.rename("Mine", "Aardvark"), 1);
  // Index 14 is the first place after the built-ins; the renamed entry sorts before Other.
  EXPECT_STREQ(list.at(14)->name, "Aardvark");
  EXPECT_NE(list.find("aardvark"), nullptr);
}

// Reading a saved list into one that already has the built-ins merges by name: a saved WIRE
// replaces the built-in's style in place, and an unknown name is added.
TEST(StyleList, ReadReplacesBuiltinStyleAndKeepsItsPlace)
{
  GSTYLELIST saved;
  GSTYLE s;
  s.init_fill(1, 0x0000FF, -1);
  saved.define("WIRE", s);
  saved.define("Custom", s);
  // Entry 0 is Custom, not WIRE: this list has no built-ins, so both entries are sorted by name.
  saved.at(0)->flags = STYLEDEF_STATIC | STYLEDEF_IN_USE;
  MEMSTREAM m;
  saved.write(m);
  std::vector<uint8_t> bytes = bytes_of(m);
  // Count, then "Custom": pstring, flags with the static bit cleared.
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 6);
  // Two bytes of count, one of name length and six letters put the flags at offset 9.
  EXPECT_EQ(bytes[9], STYLEDEF_IN_USE);

  GSTYLELIST list;
  list.load_table(builtin_gstyles(), -1);
  m.rewind();
  list.read(m);
  GSTYLEDEF* wire = list.find("WIRE");
  ASSERT_NE(wire, nullptr);
  // WIRE stays at its table position and, below, keeps its built-in flag; only its style comes
  // from the stream.
  EXPECT_EQ(list.find_index("WIRE"), 12);
  EXPECT_EQ(wire->style.pen_colour, 0x0000FFu);
  EXPECT_EQ(wire->flags, STYLEDEF_BUILTIN);
  EXPECT_EQ(list.fixed_count, 14);
  GSTYLEDEF* custom = list.find("Custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->flags & STYLEDEF_STATIC, 0);
  // Takes back the flags set by hand above before the list goes out of scope.
  saved.at(0)->flags = 0;
}

// mark_used sets the in-use bit on the entries in the array. purge_deleted removes entries flagged
// as deleted and also clears the in-use bits, so marks must be read before the purge.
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
  // The pointer in the array is an entry of the list, so the array is made to forget it before
  // both are destroyed.
  used.count = 0;
}

TEST(StyleList, BuiltinTablesInFull)
{
  // The expected rows are spelled out here rather than taken from the product's table, and they
  // are in table order because the loop compares by position.
  struct GROW {
    const char* name;
    int32_t width;
    uint32_t pen;
    int32_t fill;  // -1: none
  };
  const GROW graphics[] = {
      {"COMPONENT", 40640, 0x000080, 0xAAC8C8},
      {"PIN", 40640, 0x000080, -1},
      {"PORT", 40640, 0x004000, -1},
      {"MARKER", 20320, 0x400000, -1},
      {"VPROBE", 20320, 0xC00000, -1},
      {"IPROBE", 20320, 0xC00000, -1},
      {"TAPE", 20320, 0xC00000, -1},
      {"GENERATOR", 20320, 0xC00000, -1},
      {"TERMINAL", 40640, 0x004000, -1},
      {"SUBCIRCUIT", 81280, 0x800000, 0xAAC8C8},
      {"2D GRAPHIC", 40640, 0x000000, -1},
      {"WIRE DOT", 40640, 0x004000, 0x004000},
      {"WIRE", 40640, 0x004000, -1},
      {"BUS WIRE", 152400, 0xC00000, -1},
  };
  const GSTYLEDEF* g = builtin_gstyles();
  int i = 0;
  for (const GROW& row : graphics) {
    // The index lives outside the loop so that it ends just past the last row, at the table's
    // closing entry, which is checked afterwards.
    const GSTYLEDEF& e = g[i++];
    EXPECT_STREQ(e.name, row.name);
    EXPECT_EQ(e.flags, STYLEDEF_BUILTIN) << row.name;
    EXPECT_EQ(e.style.parent, nullptr) << row.name;
    EXPECT_EQ(e.style.pen_width, row.width) << row.name;
    EXPECT_EQ(e.style.pen_colour, row.pen) << row.name;
    EXPECT_EQ(e.style.pen_style, GPEN_SOLID) << row.name;
    EXPECT_EQ(e.style.brush_style, row.fill == -1 ? GBRUSH_NONE : GBRUSH_SOLID) << row.name;
    // Without a fill both brush colours hold 0xFFFFFF, the same result init_fill gives for -1.
    const uint32_t fill = row.fill == -1 ? 0xFFFFFFu : uint32_t(row.fill);
    EXPECT_EQ(e.style.brush_fg, fill) << row.name;
    EXPECT_EQ(e.style.brush_bg, fill) << row.name;
    EXPECT_EQ(e.style.flags, 0x7F02) << row.name;
  }
  // An entry with an empty name ends the table. Its style fields are checked as well, since they
  // differ from those of an ordinary row: flags 0x7F80 rather than 0x7F02.
  EXPECT_EQ(g[i].name[0], 0);
  EXPECT_EQ(g[i].style.flags, 0x7F80);
  EXPECT_EQ(g[i].style.pen_width, 0);
  EXPECT_EQ(g[i].style.pen_colour, 0u);

  struct TROW {
    const char* name;
    int32_t height;
    uint32_t colour;
  };
  const TROW texts[] = {
      {"COMPONENT ID", 381000, 0},
      {"COMPONENT VALUE", 254000, 0},
      {"PROPERTIES", 254000, 0},
      {"TERMINAL LABEL", 254000, 0},
      {"WIRE LABEL", 254000, 0},
      {"SUBCKT ID", 381000, 0},
      {"SUBCKT NAME", 254000, 0},
      {"SCRIPT", 254000, 0},
      {"PIN NAME", 254000, 0},
      {"PIN NUMBER", 254000, 0},
      {"VPROBE LABEL", 254000, 0xC00000},
      {"IPROBE LABEL", 254000, 0xC00000},
      {"GENERATOR LABEL", 254000, 0xC00000},
      {"TAPE LABEL", 254000, 0xC00000},
  };
  const TSTYLEDEF* t = builtin_tstyles();
  i = 0;
  for (const TROW& row : texts) {
    const TSTYLEDEF& e = t[i++];
    EXPECT_STREQ(e.name, row.name);
    EXPECT_EQ(e.flags, STYLEDEF_BUILTIN) << row.name;
    EXPECT_STREQ(e.style.face, DEFAULT_FONT) << row.name;
    EXPECT_EQ(e.style.height, row.height) << row.name;
    EXPECT_EQ(e.style.width, 203200) << row.name;
    EXPECT_EQ(e.style.colour, row.colour) << row.name;
    // The font class bits are masked out because the stroke bit depends on the current default
    // face, not on the table. The default-face bit must be set in either case and is checked by
    // itself.
    EXPECT_EQ(e.style.flags & ~(TS_STROKE_FONT | TS_DEFAULT_FACE), TS_FOLLOW_ALL | TS_VISIBLE) << row.name;
    EXPECT_TRUE(e.style.flags & TS_DEFAULT_FACE) << row.name;
  }
  EXPECT_EQ(t[i].name[0], 0);
  EXPECT_EQ(t[i].style.flags, 0x1FF0020u);
  EXPECT_EQ(t[i].style.face[0], 0);
}

// Runs copy_followed with one follow bit at a time, from a source that differs from the base in
// the attribute concerned, and checks that this attribute arrives.
TEST(TStyle, CopyFollowedTakesOnlyTheMaskedAttributes)
{
  TSTYLE source;
  source.init("Arial", 500, 400, 0x0000FF, TS_BOLD | TS_UNDERLINE | TS_ITALIC | TS_STRIKEOUT);
  TSTYLE base;
  base.init(VECTOR_FONT, 100, 80, 0x00FF00, 0);
  // The source is visible, so the base is made invisible; otherwise copying the visible bit would
  // change nothing.
  base.flags &= ~TS_VISIBLE;
  struct CASE {
    const char* name;
    uint32_t mask;
    // A plain function pointer is enough because the lambdas capture nothing; the untouched base
    // is passed in for comparing whole flag words.
    void (*check)(const TSTYLE& got, const TSTYLE& base);
  };
  const CASE cases[] = {
      {"face, classified again", TS_FOLLOW_FACE,
       [](const TSTYLE& g, const TSTYLE&) {
         EXPECT_STREQ(g.face, "Arial");
         EXPECT_FALSE(g.flags & TS_STROKE_FONT);
       }},
      {"height", TS_FOLLOW_HEIGHT, [](const TSTYLE& g, const TSTYLE&) { EXPECT_EQ(g.height, 500); }},
      {"width", TS_FOLLOW_WIDTH, [](const TSTYLE& g, const TSTYLE&) { EXPECT_EQ(g.width, 400); }},
      {"colour", TS_FOLLOW_COLOUR, [](const TSTYLE& g, const TSTYLE&) { EXPECT_EQ(g.colour, 0x0000FFu); }},
      {"bold", TS_FOLLOW_BOLD, [](const TSTYLE& g, const TSTYLE& b) { EXPECT_EQ(g.flags, b.flags | TS_BOLD); }},
      {"underline", TS_FOLLOW_UNDERLINE,
       [](const TSTYLE& g, const TSTYLE& b) { EXPECT_EQ(g.flags, b.flags | TS_UNDERLINE); }},
      {"italic", TS_FOLLOW_ITALIC, [](const TSTYLE& g, const TSTYLE& b) { EXPECT_EQ(g.flags, b.flags | TS_ITALIC); }},
      {"strikeout", TS_FOLLOW_STRIKEOUT,
       [](const TSTYLE& g, const TSTYLE& b) { EXPECT_EQ(g.flags, b.flags | TS_STRIKEOUT); }},
      {"visible", TS_FOLLOW_VISIBLE,
       [](const TSTYLE& g, const TSTYLE& b) { EXPECT_EQ(g.flags, b.flags | TS_VISIBLE); }},
  };
  for (const CASE& c : cases) {
    // Starts from the base again, so that one case's copy cannot hide a failure in the next.
    TSTYLE got = base;
    got.copy_followed(source, c.mask);
    c.check(got, base);
    // Nothing outside the mask moves.
    if (c.mask != TS_FOLLOW_FACE) {
      EXPECT_STREQ(got.face, base.face) << c.name;
    }
    if (c.mask != TS_FOLLOW_HEIGHT) {
      EXPECT_EQ(got.height, base.height) << c.name;
    }
    if (c.mask != TS_FOLLOW_WIDTH) {
      EXPECT_EQ(got.width, base.width) << c.name;
    }
    if (c.mask != TS_FOLLOW_COLOUR) {
      EXPECT_EQ(got.colour, base.colour) << c.name;
    }
  }
  // A clear bit in the source is copied as clear.
  TSTYLE bold = base;
  bold.flags |= TS_BOLD;
  TSTYLE plain = base;
  bold.copy_followed(plain, TS_FOLLOW_BOLD);
  EXPECT_FALSE(bold.flags & TS_BOLD);
}

// A setter compares with the parent: a differing value clears the attribute's follow bit and
// returns 1, an equal one leaves the bit and returns 0. With force set the bit is cleared and 1
// returned even for an equal value.
TEST(TStyle, SettersStopFollowingWhenTheyDiffer)
{
  TSTYLE parent_style;
  parent_style.init("Arial", 500, 400, 0, 0);
  TSTYLEDEF parent("LABEL", parent_style, 0);
  struct CASE {
    const char* name;
    int (*set)(TSTYLE& t, int force);
    uint32_t follow_bit;
    int result;  // 1: the bit is cleared and reported
  };
  const CASE cases[] = {
      {"face equal but for case", [](TSTYLE& t, int f) { return t.set_face("ARIAL", f); }, TS_FOLLOW_FACE, 0},
      {"face differs", [](TSTYLE& t, int f) { return t.set_face(VECTOR_FONT, f); }, TS_FOLLOW_FACE, 1},
      {"height equal", [](TSTYLE& t, int f) { return t.set_height(500, f); }, TS_FOLLOW_HEIGHT, 0},
      {"height differs", [](TSTYLE& t, int f) { return t.set_height(501, f); }, TS_FOLLOW_HEIGHT, 1},
      {"visibility as the parent's", [](TSTYLE& t, int f) { return t.set_visible(0, f); }, TS_FOLLOW_VISIBLE, 0},
  };
  for (const CASE& c : cases) {
    for (int force : {0, 1}) {
      TSTYLE t;
      // Starts each run as a copy of the entry with its follow bits set; a previous setter call
      // would have left one cleared.
      t.from_global(&parent);
      ASSERT_EQ(t.parent, &parent);
      const int want = force ? 1 : c.result;
      EXPECT_EQ(c.set(t, force), want) << c.name << " force " << force;
      // The return value and the follow bit must agree: cleared exactly when 1 is expected.
      EXPECT_EQ((t.flags & c.follow_bit) == 0, want == 1) << c.name << " force " << force;
    }
  }
  // The width setter reports nothing but stops following all the same.
  TSTYLE t;
  t.from_global(&parent);
  EXPECT_EQ(t.set_width(401, 0), 0);
  EXPECT_FALSE(t.flags & TS_FOLLOW_WIDTH);
  EXPECT_EQ(t.width, 401);
  t.from_global(&parent);
  // 400 is the parent's own width, so the follow bit stays. The return value is 0 here as well as
  // for 401, so a caller has to look at the bit to tell the two apart.
  EXPECT_EQ(t.set_width(400, 0), 0);
  EXPECT_TRUE(t.flags & TS_FOLLOW_WIDTH);
  // The face is stored and classified whatever the outcome.
  t.set_face(VECTOR_FONT, 0);
  EXPECT_STREQ(t.face, VECTOR_FONT);
  EXPECT_TRUE(t.flags & TS_STROKE_FONT);
  // The visible bit compared is the one before the call.
  t.from_global(&parent);
  EXPECT_EQ(t.set_visible(1, 0), 0);
  // The style is still visible when this call compares, matching the parent, so it returns 0
  // although it makes the style invisible. The mismatch is reported by the next call, the one that
  // makes it visible again.
  EXPECT_EQ(t.set_visible(0, 0), 0);
  EXPECT_FALSE(t.flags & TS_VISIBLE);
  EXPECT_EQ(t.set_visible(1, 0), 1);  // the style was invisible, the parent visible
}

TEST(TStyle, BindTakesTheGivenEntry)
{
  TSTYLE first_style, second_style;
  first_style.init("Arial", 500, 400, 0, 0);
  second_style.init(VECTOR_FONT, 900, 700, 0x123456, TS_BOLD);
  TSTYLEDEF first("FIRST", first_style, 0), second("SECOND", second_style, 0);
  TSTYLE t;
  t.from_global(&first);
  // Leaves height as the one followed attribute and asks for a new parent, so inherit moves from
  // FIRST to SECOND even though FIRST is not deleted.
  t.flags = (t.flags & ~TS_FOLLOW_ALL) | TS_BIND | TS_FOLLOW_HEIGHT;
  t.inherit(&second);
  EXPECT_EQ(t.parent, &second);
  EXPECT_FALSE(t.flags & TS_BIND);
  EXPECT_EQ(t.height, 900);
  EXPECT_STREQ(t.face, "Arial");  // not followed
  // Without the bind bit a living parent stays.
  t.inherit(&first);
  EXPECT_EQ(t.parent, &second);
  // Null clears everything; an entry without a name is no parent.
  t.from_global(nullptr);
  EXPECT_EQ(t.parent, nullptr);
  EXPECT_EQ(t.flags, 0u);
  TSTYLEDEF unnamed("", second_style, 0);
  // The style values are still copied, as the height of 900 shows; it is just the parent link that
  // is left null.
  t.from_global(&unnamed);
  EXPECT_EQ(t.parent, nullptr);
  EXPECT_EQ(t.height, 900);
}

TEST(TStyle, BlockWithParentLayout)
{
  TSTYLE face;
  face.init("Arial", 254000, 203200, 0x00C000, TS_ITALIC);
  TSTYLEDEF parent("WIRE LABEL", face, 0);
  TSTYLE t;
  t.from_global(&parent);
  std::vector<uint8_t> b = block_of(t);
  // 26 + 5 ("Arial") + 10 ("WIRE LABEL").
  ASSERT_EQ(b.size(), 41u);
  EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, 41);
  EXPECT_EQ(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24, 254000);
  EXPECT_EQ(b[8] | b[9] << 8 | b[10] << 16 | b[11] << 24, 203200);
  // Colour 0x00C000 starts at offset 12 low byte first, which puts 0xC0 in the second byte.
  EXPECT_EQ(b[13], 0xC0);
  EXPECT_EQ(uint32_t(b[16] | b[17] << 8 | b[18] << 16 | b[19] << 24), t.flags);
  EXPECT_EQ(std::memcmp(b.data() + 20, "Arial", 6), 0);
  // The face takes 20 to 25 with its NUL, so the parent name starts at 26. Its ten letters and NUL
  // end at 36, leaving 37 to 40 for the four zeros.
  EXPECT_EQ(std::memcmp(b.data() + 26, "WIRE LABEL", 11), 0);
  for (size_t i = 37; i < 41; ++i) EXPECT_EQ(b[i], 0);

  // Read back against a list holding the parent: the parent is bound again.
  TSTYLELIST list;
  // The list makes an entry of its own under this name; the style read back must point to that
  // one, not to the local entry it was written with.
  list.define("WIRE LABEL", face);
  MEMSTREAM m;
  t.write(m);
  m.rewind();
  TSTYLE back;
  back.read(m, list);
  EXPECT_EQ(back.parent, list.find("wire label"));
  EXPECT_EQ(back.height, 254000);
  EXPECT_TRUE(back.flags & TS_ITALIC);
}

// Two styles with the same attributes are equal even under different parents. Each case changes
// one field of a copy, so a field left out of the comparison fails under its own name.
TEST(GStyle, EqualsComparesEverythingButTheParent)
{
  GSTYLE a;
  a.init_fill(100, 0x010203, 0x040506);
  GSTYLEDEF entry = wire_entry();
  struct CASE {
    const char* name;
    void (*change)(GSTYLE& s);
    bool equal;
  };
  // Static so that a lambda without captures can use it, as the table holds plain function
  // pointers.
  static GSTYLEDEF* parent_of_b = nullptr;
  parent_of_b = &entry;
  const CASE cases[] = {
      {"parent", [](GSTYLE& s) { s.parent = parent_of_b; }, true},
      {"pen colour", [](GSTYLE& s) { s.pen_colour ^= 1; }, false},
      {"brush foreground", [](GSTYLE& s) { s.brush_fg ^= 1; }, false},
      {"brush background", [](GSTYLE& s) { s.brush_bg ^= 1; }, false},
      {"pen width", [](GSTYLE& s) { s.pen_width += 1; }, false},
      {"pen style", [](GSTYLE& s) { s.pen_style = GPEN_DASH; }, false},
      {"brush style", [](GSTYLE& s) { s.brush_style = GBRUSH_HATCHED; }, false},
      {"flags", [](GSTYLE& s) { s.flags ^= 0x0001; }, false},
  };
  for (const CASE& c : cases) {
    GSTYLE b = a;
    c.change(b);
    EXPECT_EQ(a.equals(b), c.equal) << c.name;
  }
  // from_global copies the whole style and names the entry as parent.
  GSTYLE g;
  g.from_global(&entry);
  EXPECT_EQ(g.parent, &entry);
  EXPECT_TRUE(g.equals(entry.style));
  // A null entry clears the style, values as well as parent.
  g.from_global(nullptr);
  EXPECT_EQ(g.parent, nullptr);
  EXPECT_EQ(g.flags, 0);
  EXPECT_EQ(g.pen_width, 0);
}

TEST(Styles, TextBlocksWithoutTheirEndsAreRefused)
{
  TSTYLELIST list;
  // A block: length, 16 bytes of fields, the face, the parent, four zeros.
  auto block = [](const std::string& face, const std::string& parent, int zeros, bool nul_after_parent) {
    std::vector<uint8_t> b(20, 0);
    b.insert(b.end(), face.begin(), face.end());
    b.push_back(0);
    b.insert(b.end(), parent.begin(), parent.end());
    if (nul_after_parent) b.push_back(0);
    b.insert(b.end(), size_t(zeros), 0);
    b[0] = uint8_t(b.size());
    return b;
  };
  struct CASE {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  const CASE cases[] = {
      {"whole block", block("Arial", "X", 4, true), true},
      {"parent without its NUL", block("Arial", "XYZW", 4, false), false},
      {"no trailing zeros", block("Arial", "X", 0, true), false},
      {"face longer than its field is cut", block(std::string(40, 'F'), "", 4, true), true},
  };
  for (const CASE& c : cases) {
    TSTYLE t;
    const int32_t code = ERRTRAP::protect([&] {
      RECCURSOR cursor(c.bytes.data(), 1, int64_t(c.bytes.size()));
      t.parse_block(cursor, list);
    });
    EXPECT_EQ(code == 0, c.ok) << c.name;
    // Holds for refused blocks too: even after an error the face must be terminated within its
    // field.
    EXPECT_LT(std::strlen(t.face), size_t(TSTYLE_FACE_SIZE)) << c.name;
  }
  // A block claiming more bytes than the record holds.
  std::vector<uint8_t> long_claim = block("Arial", "", 4, true);
  // The block really has 20 + 5 + 1 + 1 + 4 = 31 bytes, so a length of 200 reaches far past the
  // record.
  long_claim[0] = 200;
  TSTYLE t;
  EXPECT_NE(ERRTRAP::protect([&] {
              RECCURSOR cursor(long_claim.data(), 1, int64_t(long_claim.size()));
              t.parse_block(cursor, list);
            }),
            0);
}

TEST(StyleList, StreamNamesAreBoundedAndShortStreamsRefused)
{
  // One entry whose name is 30 characters: it is cut to the 20 of the field.
  MEMSTREAM m;
  // The entry count is two bytes, low byte first.
  m.putc(1);
  m.putc(0);
  const std::string long_name(30, 'N');
  write_pstring(long_name.c_str(), m);
  // The static bit is put into the stream on purpose, to show that reading drops it while the
  // in-use bit comes through.
  m.putc(STYLEDEF_STATIC | STYLEDEF_IN_USE);
  GSTYLE s;
  s.init(0x0000FF, 7);
  s.write(m);
  std::vector<uint8_t> whole = bytes_of(m);

  GSTYLELIST list;
  m.rewind();
  list.read(m);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(std::strlen(list.at(0)->name), 20u);
  EXPECT_EQ(list.at(0)->flags, STYLEDEF_IN_USE);  // the static bit never comes in
  EXPECT_EQ(list.at(0)->style.pen_width, 7);

  // Every cut of the stream is an error, never a read past its end.
  for (size_t cut : {size_t(1), size_t(2), size_t(10), size_t(33), size_t(34), whole.size() - 1}) {
    std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
    MEMSTREAM in(part.data(), int32_t(part.size()));
    GSTYLELIST l;
    EXPECT_NE(ERRTRAP::protect([&] { l.read(in); }), 0) << cut;
  }
}

TEST(Styles, BlocksInShortRecordsKeepToTheirRecordLength)
{
  // A record with a 16-bit prefix reads only the low half of a block's
  // 32-bit length; a block whose full length says more, or whose record
  // leaves it too short for its length word, is refused rather than read on.
  struct CASE {
    const char* name;
    std::vector<uint8_t> block;
    bool text;
    bool ok;
  };
  // The low half of the length, 25, matches the record, so just the full 32-bit value shows the
  // disagreement.
  std::vector<uint8_t> g(25, 'A');  // parent name without its NUL inside the block
  g[0] = 25;
  g[1] = 0;
  g[2] = 0x10;  // full length 0x100019
  g[3] = 0;
  // All zero apart from the length: the last byte serves as the NUL of an empty parent name, which
  // makes this the smallest whole block.
  std::vector<uint8_t> g_good(25, 0);
  g_good[0] = 25;
  std::vector<uint8_t> t(30, 'B');
  t[0] = 30;
  t[1] = 0;
  // Makes the full length 0x1001E, while its low half is still the true 30.
  t[2] = 0x01;
  t[3] = 0;
  std::vector<uint8_t> two = {2, 0};  // a sub-record of just its 16-bit prefix
  const CASE cases[] = {
      {"graphics length disagrees with the record", g, false, false},
      {"graphics block whole", g_good, false, true},
      {"text length disagrees with the record", t, true, false},
      {"record too short for the length word", two, false, false},
  };
  for (const CASE& c : cases) EXPECT_EQ(parse_style_block(c.block, 0, c.text) == 0, c.ok) << c.name;
}

TEST(StyleList, DefineWithANameLongerThanItsField)
{
  // The second define must find the entry the first one stored under the
  // shortened name, not store a second one over it.
  GSTYLELIST list;
  GSTYLE a, b;
  a.init(0x000001, 1);
  b.init(0x000002, 2);
  const char* long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_EQ(list.define(long_name, a), 1);
  EXPECT_EQ(list.define(long_name, b), 0);
  ASSERT_EQ(list.count, 1);
  EXPECT_STREQ(list.at(0)->name, "ABCDEFGHIJKLMNOPQRST");
  // The second define replaced the style of the shortened entry, whose width was 1 before.
  EXPECT_EQ(list.at(0)->style.pen_width, 2);
  EXPECT_EQ(list.define("abcdefghijklmnopqrst", a), 0);  // the same entry, any case
  EXPECT_EQ(list.count, 1);
}

// A copied entry carries name, flags and style, including the in-use and deleted bits. The
// constructor cuts a long name to 20 characters, so the copy has the cut name.
TEST(StyleList, EntryCopyIsMemberWise)
{
  GSTYLEDEF g = wire_entry();
  g.flags |= STYLEDEF_IN_USE;
  GSTYLEDEF gc;
  gc.copy(g);
  EXPECT_STREQ(gc.name, "WIRE");
  EXPECT_EQ(gc.flags, g.flags);
  EXPECT_TRUE(gc.style.equals(g.style));
  TSTYLE t;
  t.init("Arial", 5, 4, 0x123, TS_BOLD);
  TSTYLEDEF te("A NAME LONGER THAN TWENTY", t, STYLEDEF_DELETED);
  EXPECT_STREQ(te.name, "A NAME LONGER THAN T");
  TSTYLEDEF tc;
  tc.copy(te);
  EXPECT_STREQ(tc.name, te.name);
  EXPECT_EQ(tc.flags, STYLEDEF_DELETED);
  EXPECT_STREQ(tc.style.face, "Arial");
  EXPECT_EQ(tc.style.flags, te.style.flags);
}

// A stream that is not a memory stream, over bytes of its own.
class BYTESTREAM : public STREAM {
 public:
  explicit BYTESTREAM(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // At the end it returns -1 and the position stays put, so tell still gives the size.
  int getc() override { return at_ < bytes_.size() ? bytes_[at_++] : -1; }
  int putc(int) override { return -1; }
  // Counts from the start for 0, from the current position for 1 and from the end otherwise. The
  // position just past the last byte is allowed; a target outside the data returns -1 and leaves
  // the position alone.
  int seek(int64_t offset, int whence) override
  {
    const int64_t to = whence == 0 ? offset : whence == 1 ? int64_t(at_) + offset : int64_t(bytes_.size()) + offset;
    if (to < 0 || to > int64_t(bytes_.size())) return -1;
    at_ = size_t(to);
    return 0;
  }
  int64_t tell() override { return int64_t(at_); }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// The same bytes go through a memory stream and through BYTESTREAM, and both must give the same
// error code and message. For an accepted block the end position, the attributes and the parent
// must agree as well.
TEST(Styles, BlocksReadTheSameFromMemoryAsFromOtherStreams)
{
  TSTYLELIST tlist;
  tlist.load_table(builtin_tstyles(), -1);
  GSTYLELIST glist;
  glist.load_table(builtin_gstyles(), -1);
  TSTYLE text;
  text.init("Arial", 120, 60, 0x123456, 0);
  text.parent = tlist.at(0);
  GSTYLE graphic;
  graphic.init(0x654321, 1);
  graphic.parent = glist.find("WIRE");
  MEMSTREAM t, g;
  text.write(t);
  graphic.write(g);
  // Takes the block by value, so the good blocks stay as they were while a copy gets a false
  // length.
  auto with_length = [](std::vector<uint8_t> b, uint32_t length) {
    put_le32(b.data(), length);
    return b;
  };
  const std::vector<uint8_t> tb = bytes_of(t), gb = bytes_of(g);
  std::vector<uint8_t> followed = tb;
  // Three extra bytes after the block. The position check compares where the two streams stop, so
  // one reading further ahead than the other is caught.
  followed.insert(followed.end(), {7, 7, 7});
  struct CASE {
    const char* name;
    std::vector<uint8_t> bytes;
    bool text;
    bool ok;
  };
  const CASE cases[] = {
      {"text block", tb, true, true},
      {"text block and more data", followed, true, true},
      {"graphics block", gb, false, true},
      {"no length", {}, true, false},
      {"length of zero", with_length(tb, 0), true, false},
      {"length shorter than itself", with_length(tb, 3), false, false},
      {"length past the data", with_length(gb, uint32_t(gb.size() + 1)), false, false},
      {"block too short for its fields", with_length(gb, 8), false, false},
  };
  struct RESULT {
    int32_t code = 0;
    std::string message;
    int64_t at = 0;
    std::vector<uint8_t> written;
    const void* parent = nullptr;
  };
  auto read = [&](const CASE& c, STREAM& in) {
    RESULT r;
    TSTYLE ts;
    GSTYLE gs;
    r.code = ERRTRAP::protect([&] { c.text ? ts.read(in, tlist) : gs.read(in, glist); });
    if (r.code) r.message = ERRTRAP::message();
    // Taken right after the read, before anything else could move the stream.
    r.at = in.tell();
    // Writing the style out again lets one comparison of bytes cover its stored fields; the parent
    // pointer is kept separately, because the block has just its name.
    MEMSTREAM out;
    c.text ? ts.write(out) : gs.write(out);
    r.written = bytes_of(out);
    r.parent = c.text ? static_cast<const void*>(ts.parent) : static_cast<const void*>(gs.parent);
    return r;
  };
  for (const CASE& c : cases) {
    // The memory stream's constructor wants a mutable pointer; the case's bytes are merely read
    // through it.
    MEMSTREAM memory(const_cast<uint8_t*>(c.bytes.data()), int32_t(c.bytes.size()));
    BYTESTREAM other(c.bytes);
    const RESULT a = read(c, memory), b = read(c, other);
    EXPECT_EQ(a.code == 0, c.ok) << c.name << ": " << a.message;
    EXPECT_EQ(a.code, b.code) << c.name;
    EXPECT_EQ(a.message, b.message) << c.name;
    // After a refusal just the code and message are compared, not the position or a partly read
    // style.
    if (a.code) continue;
    EXPECT_EQ(a.at, b.at) << c.name;
    EXPECT_EQ(a.written, b.written) << c.name;
    EXPECT_EQ(a.parent, b.parent) << c.name;
  }
}

// A read style's font class is always that of the face it ends with: its
// own, or its parent's when it follows the face.
TEST(Styles, ReadTextStylesClassifyTheFaceTheyEndWith)
{
  struct ROW {
    const char* name;
    const char* stored_face;
    const char* parent_face;  // null: the parent is not in the list
    uint32_t follow;
  };
  const ROW rows[] = {
      {"own stroke face, followed parent's other", VECTOR_FONT, "Arial", TS_FOLLOW_ALL},
      {"own face, followed parent's stroke face", "Arial", VECTOR_FONT, TS_FOLLOW_ALL},
      {"followed parent's default face", VECTOR_FONT, DEFAULT_FONT, TS_FOLLOW_FACE},
      {"own stroke face, parent's not followed", VECTOR_FONT, "Arial", TS_FOLLOW_ALL & ~TS_FOLLOW_FACE},
      {"own default face, parent's not followed", DEFAULT_FONT, VECTOR_FONT, TS_FOLLOW_HEIGHT},
      {"own stroke face, parent missing", VECTOR_FONT, nullptr, TS_FOLLOW_ALL},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    TSTYLELIST list;
    TSTYLE parent_style;
    // A parent is needed for writing even when the row wants it missing, so Arial stands in until
    // the list is cleared.
    parent_style.init(r.parent_face ? r.parent_face : "Arial", 100, 100, 0, 0);
    list.define("PARENT", parent_style);
    TSTYLE stored;
    stored.init(r.stored_face, 200, 200, 0, 0);
    stored.flags = (stored.flags & ~TS_FOLLOW_ALL) | r.follow;
    // Stored class bits wrong on purpose: reading works them out from the face.
    stored.flags ^= TS_STROKE_FONT | TS_DEFAULT_FACE;
    stored.parent = list.find("PARENT");
    MEMSTREAM m;
    stored.write(m);
    m.rewind();
    // Has to come after the write, which takes the parent's name from the entry. The block then
    // names a parent that the list no longer has, and the style must keep its own face.
    if (!r.parent_face) list.clear();
    TSTYLE back;
    back.read(m, list);
    TSTYLE fresh;
    // A style newly initialised with the resulting face supplies the expected class bits, so the
    // check holds whatever the default face is at the moment.
    fresh.init(back.face, 0, 0, 0, 0);
    // The parent's face is expected only if the parent is in the list and the face is followed; in
    // the other rows the stored face must survive.
    EXPECT_STREQ(back.face, (r.parent_face && (r.follow & TS_FOLLOW_FACE)) ? r.parent_face : r.stored_face);
    EXPECT_EQ(back.flags & (TS_STROKE_FONT | TS_DEFAULT_FACE), fresh.flags & (TS_STROKE_FONT | TS_DEFAULT_FACE));
  }
}
