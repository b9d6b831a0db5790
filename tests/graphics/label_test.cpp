// Labels and text blocks: keeping labels readable, overbars, hidden text,
// the line order of blocks, and their stream forms.
#include <memory>

#include "foundation/memstream.h"
#include "graphics/gdidvc.h"
#include "graphics/label.h"
#include "tests/graphics/call_device.h"
#include "tests/graphics/gfxobj_fixture.h"
#include "tests/support/stream_bytes.h"

using LABELS = GFXOBJTEST;

namespace {

// The width is eight tenths of the height, so stroke(1000) is 800 wide. In the block tests the
// height is also the distance between lines.
TSTYLE stroke(int32_t height)
{
  TSTYLE t;
  t.init(VECTOR_FONT, height, height * 8 / 10, 0, 0);
  return t;
}

}  // namespace

// Angles count tenths of a degree. On a half turn the label keeps its direction and the
// justification flips instead: the old and new low digit add up to 5 (1 to 4, 4 to 1, 0 to 5),
// while 0x000A stays and the 0x1000 bit is carried through. The last row goes from -900 to 2700,
// the same direction one full turn of 3600 further on. The quarter turn from 0 to 900 changes the
// angle alone.
TEST_F(LABELS, TurnsKeepThemReadable)
{
  struct {
    int16_t rotation;
    uint16_t justification;
    PLACEMENT turn;
    int16_t rotation_after;
    uint16_t justification_after;
  } cases[] = {
      {900, 0x0001, {{0, 0}, 1800, 0}, 900, 0x0004},   {900, 0x000A, {{0, 0}, 1800, 0}, 900, 0x000A},
      {0, 0x0000, {{0, 0}, 900, 0}, 900, 0x0000},      {0, 0x1004, {{0, 0}, 1800, 0}, 0, 0x1001},
      {-900, 0x0000, {{0, 0}, 1800, 0}, 2700, 0x0005},
  };
  for (const auto& c : cases) {
    LABEL label;
    label.placement.rotation = c.rotation;
    label.justification = c.justification;
    label.transform(c.turn, 1);
    EXPECT_EQ(label.placement.rotation, c.rotation_after) << c.rotation << " " << c.justification;
    EXPECT_EQ(label.justification, c.justification_after) << c.rotation << " " << c.justification;
  }
  LABEL plain;
  plain.placement.rotation = 900;
  // With 0 as the second argument the turn is applied as it stands: 900 plus 1800 is 2700, given
  // here as -900.
  plain.transform(PLACEMENT{{0, 0}, 1800, 0}, 0);
  EXPECT_EQ(plain.placement.rotation, -900);
}

TEST_F(LABELS, DollarsDrawOverbars)
{
  LABEL label;
  // Dollar signs switch the overbar on and off and are not drawn themselves: R gets one, 1 does
  // not.
  label.set_text("$R$1");
  label.style = stroke(1000);
  CALLDVC device;
  label.draw(device, LABEL_DRAW, 10, 0);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].text, "R1");
  // Four values come first, then one per character, so R1 gives six. Bit 0x80 of a character's
  // value marks its overbar.
  ASSERT_EQ(device.calls[0].values.size(), 6u);
  EXPECT_TRUE(device.calls[0].values[4] & 0x80);
  EXPECT_FALSE(device.calls[0].values[5] & 0x80);

  // Drag feedback fills the box in paper XOR drag colour; mode 3 draws nothing.
  device.calls.clear();
  label.draw(device, LABEL_DRAG, 10, 0);
  ASSERT_EQ(device.ops(), std::vector<std::string>{"fill"});
  EXPECT_EQ(device.calls[0].flags, paper_colour ^ drag_colour);
  device.calls.clear();
  label.draw(device, LABEL_OUTLINE, 10, 0);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(LABELS, FifteenCharactersAreKept)
{
  LABEL label;
  label.set_text("0123456789ABCDEF");
  EXPECT_STREQ(label.text, "0123456789ABCDE");
  // A stored label of 255 characters, then a byte the next reader wants.
  MEMSTREAM s;
  LABEL stored;
  stored.write(s);
  BYTES bytes = bytes_of(s);
  // The empty label supplies the frame: its first byte is kept, its length byte is replaced by
  // 255, and what followed the length comes after the characters. This works because an empty
  // label stores no characters.
  BYTES longer(bytes.begin(), bytes.begin() + 1);
  longer.push_back(255);
  longer.insert(longer.end(), 255, 'Q');
  longer.insert(longer.end(), bytes.begin() + 2, bytes.end());
  longer.push_back(0x5A);
  MEMSTREAM in(longer.data(), int32_t(longer.size()));
  LABEL back;
  ASSERT_EQ(ERRTRAP::protect([&] { back.read(in); }), 0) << ERRTRAP::message();
  EXPECT_EQ(std::string(back.text), std::string(15, 'Q'));
  // The marker byte is next in the stream only if the reader passed over the full 255 characters
  // and not just the 15 it kept.
  EXPECT_EQ(in.getc(), 0x5A);

  // An older label: its length byte, the text, height and width, placement, justification.
  RECBUILDER old;
  // Here the length byte comes first. Twenty characters are read and cut to 15, A to O. Height,
  // width, x and y take four bytes each, then come three two-byte fields, the last being the
  // justification. Byte 0x77 is not part of the label and must be left unread.
  old.u8(20).text("ABCDEFGHIJKLMNOPQRST", 20).u32(1000).u32(800).u32(5).u32(6).u16(900).u16(0).u16(0x0002).u8(0x77);
  MEMSTREAM older(old.bytes.data(), int32_t(old.bytes.size()));
  LABEL o;
  ASSERT_EQ(ERRTRAP::protect([&] { o.read(older); }), 0) << ERRTRAP::message();
  EXPECT_STREQ(o.text, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(o.style.height, 1000);
  EXPECT_EQ(o.placement, (PLACEMENT{{5, 6}, 900, 0}));
  EXPECT_EQ(o.justification, 0x0002);
  EXPECT_EQ(older.getc(), 0x77);
}

TEST_F(LABELS, BlocksStoreShortTextsInTheirLabel)
{
  for (int n : {15, 16}) {
    TEXTBLOCK block(std::string(size_t(n), 'k').c_str());
    EXPECT_EQ(block.is_inline(), n <= 15);
    MEMSTREAM s;
    block.write(s);
    BYTES bytes = bytes_of(s);
    MEMSTREAM label_only;
    block.label.write(label_only);
    const size_t label_size = bytes_of(label_only).size();
    // The four-byte length is written in both cases, but the text follows it just for the long
    // one: 15 characters add 4 bytes to the label, 16 add 4 + 16 = 20.
    ASSERT_EQ(bytes.size(), label_size + 4 + (n > 15 ? size_t(n) : 0));
    EXPECT_EQ(get_le32(&bytes[label_size]), uint32_t(n));
    MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
    TEXTBLOCK back;
    ASSERT_EQ(ERRTRAP::protect([&] { back.read(in); }), 0) << ERRTRAP::message();
    EXPECT_STREQ(back.text(), block.text());
  }
  // A length of 0xFFFFFFFF is refused before anything is allocated.
  MEMSTREAM s;
  TEXTBLOCK().label.write(s);
  // The length stands right after the label. Read as a signed number it is -1, which a check for
  // too large a value alone would let through.
  s.putc(0xFF), s.putc(0xFF), s.putc(0xFF), s.putc(0xFF);
  BYTES bytes = bytes_of(s);
  MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
  TEXTBLOCK bad;
  EXPECT_EQ(ERRTRAP::protect([&] { bad.read(in); }), ERR_STREAM_DATA);
}

TEST_F(LABELS, BlocksMoveBetweenInlineAndHeap)
{
  TEXTBLOCK block("short");
  EXPECT_TRUE(block.is_inline());
  block.set_text("a text longer than fifteen");
  EXPECT_FALSE(block.is_inline());
  TEXTBLOCK copy(block);
  EXPECT_NE(copy.text(), block.text());
  EXPECT_STREQ(copy.text(), block.text());
  block.set_value(nullptr, "VALUE", "10k", 0);
  EXPECT_NE(std::string(block.text()).find("VALUE=10k"), std::string::npos);
  TEXTBLOCK small("x");
  copy.assign(small);
  EXPECT_TRUE(copy.is_inline());
  EXPECT_STREQ(copy.text(), "x");
  // Growing moves the short text to the heap and must carry it over. So a block on the heap does
  // not imply a long text, and the stored form has to go by the length instead.
  EXPECT_NE(copy.grow(40), nullptr);
  EXPECT_FALSE(copy.is_inline());
  EXPECT_STREQ(copy.text(), "x");
  // A short text kept on the heap is stored in the label all the same.
  MEMSTREAM s;
  copy.write(s);
  BYTES bytes = bytes_of(s);
  MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
  TEXTBLOCK back;
  ASSERT_EQ(ERRTRAP::protect([&] { back.read(in); }), 0);
  EXPECT_STREQ(back.text(), "x");

  // A byte-for-byte copy of an owner gets storage of its own.
  alignas(TEXTBLOCK) unsigned char raw[sizeof(TEXTBLOCK)];
  std::memcpy(raw, static_cast<void*>(&block), sizeof raw);
  auto* bytewise = reinterpret_cast<TEXTBLOCK*>(raw);
  bytewise->reset_storage();
  EXPECT_NE(bytewise->text(), block.text());
  EXPECT_STREQ(bytewise->text(), block.text());
  // The raw array runs no destructor, so the copy is ended by this explicit call. It must come
  // after reset_storage, since until then the copy shares its pointer with block.
  bytewise->~TEXTBLOCK();
}

TEST_F(LABELS, BlocksDrawTheirLinesInOrder)
{
  // The final newline does not start a third line. With justification 0 the block is drawn from
  // its last line upwards: B at 0, A one height above it at 1000.
  TEXTBLOCK bottom("A\nB\n");
  bottom.label.style = stroke(1000);
  bottom.label.justification = 0;
  CALLDVC device;
  bottom.draw(device, LABEL_DRAW, 0);
  ASSERT_EQ(device.calls.size(), 2u);
  EXPECT_EQ(device.calls[0].text, "B");
  EXPECT_EQ(device.calls[0].values[1], 0);
  EXPECT_EQ(device.calls[1].text, "A");
  EXPECT_EQ(device.calls[1].values[1], 1000);

  // With 0x0004 the order is from the first line down. The empty line draws nothing but keeps its
  // place, so C lies 2 x 1000 below A.
  TEXTBLOCK top("A\n\nC");
  top.label.style = stroke(1000);
  top.label.justification = 0x0004;
  device.calls.clear();
  top.draw(device, LABEL_DRAW, 0);
  ASSERT_EQ(device.calls.size(), 2u);
  EXPECT_EQ(device.calls[0].text, "A");
  EXPECT_EQ(device.calls[1].text, "C");
  EXPECT_EQ(device.calls[1].values[1] - device.calls[0].values[1], -2000);
}

TEST_F(LABELS, TallLinesOfAStoredBlockReachTheCoordinateLimitAndNoFurther)
{
  // A file may give any height: three lines of 1.2e9 units each.
  TEXTBLOCK block("A\nB\nC");
  // Three lines make 3.6e9 units, past the 2147483648 that a 32-bit coordinate can reach
  // downwards. The sum has to stop at INT32_MIN, because a wrapped value could turn the box inside
  // out.
  block.label.style.init(VECTOR_FONT, 1200000000, 1000, 0, 0);
  IBOX box;
  block.bounds(box, 0);
  ASSERT_FALSE(box.is_empty());
  EXPECT_EQ(box.y1, INT32_MIN);
  EXPECT_LT(box.y2, INT32_MAX);
}

TEST_F(LABELS, HiddenTextShowsAsAPlaceholderOnScreen)
{
  TEXTBLOCK two("first {hidden}\nsecond");
  two.label.style = stroke(1000);
  std::vector<TEXTLINE> lines = two.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].visible, "first ");
  EXPECT_TRUE(lines[0].hidden);
  EXPECT_EQ(lines[1].visible, "second");

  TEXTBLOCK hidden("{VALUE=10k}");
  hidden.label.style = stroke(1000);
  CALLDVC device;
  device.screen = 1;
  hidden.draw(device, LABEL_DRAW, 0);
  EXPECT_TRUE(device.calls.empty());
  IBOX box;
  EXPECT_TRUE(hidden.bounds(box, 1).is_empty());

  // From here the same block shows on screen. The setting is shared, so the checks for an empty
  // result have to come before it. The placeholder belongs to the screen: bounds with 0 and a
  // device with screen 0 still give nothing.
  design_config().show_hidden = 1;
  hidden.draw(device, LABEL_DRAW, 0);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].text, "<TEXT>");
  EXPECT_EQ(device.calls[0].flags, design_config().hidden_colour | DRAW_PEN_COLOUR);
  EXPECT_FALSE(hidden.bounds(box, 1).is_empty());
  EXPECT_TRUE(hidden.bounds(box, 0).is_empty());
  device.screen = 0;
  device.calls.clear();
  hidden.draw(device, LABEL_DRAW, 0);
  EXPECT_TRUE(device.calls.empty());
}

// read_new gives what init then read give, in both stored forms, for a label
// and a text block, with an entry or none.
TEST_F(LABELS, ReadingIntoAFreshLabelMatchesInitThenRead)
{
  global_tstyles().clear();
  TSTYLE entry_style;
  entry_style.init("Arial", 300, 200, 0x123456, TS_BOLD);
  global_tstyles().define("LABELSTY", entry_style);
  TSTYLEDEF* entry = global_tstyles().find("LABELSTY");
  ASSERT_TRUE(entry);

  LABEL written;
  written.init("R12", entry);
  written.placement = PLACEMENT{{40, -7}, 900, 1};
  MEMSTREAM long_form;
  written.write(long_form);
  RECBUILDER short_form;
  short_form.u8(4).text("ABCD", 4).u32(1000).u32(800).u32(5).u32(6).u16(900).u16(0).u16(0x0002);
  TEXTBLOCK block_written(nullptr, entry);
  block_written.set_text("a text block past fifteen characters");
  MEMSTREAM block_long;
  block_written.write(block_long);
  RECBUILDER block_short(short_form);
  // A block in the short form is the short label followed by a four-byte text length, here 0.
  block_short.u32(0);

  auto same_label = [](const LABEL& a, const LABEL& b) {
    EXPECT_STREQ(a.text, b.text);
    EXPECT_EQ(a.placement, b.placement);
    EXPECT_EQ(a.justification, b.justification);
    EXPECT_EQ(a.style.parent, b.style.parent);
    EXPECT_STREQ(a.style.face, b.style.face);
    EXPECT_EQ(a.style.height, b.style.height);
    EXPECT_EQ(a.style.width, b.style.width);
    EXPECT_EQ(a.style.colour, b.style.colour);
    EXPECT_EQ(a.style.flags, b.style.flags);
  };
  struct ROW {
    const char* name;
    BYTES bytes;
    bool block;
  };
  ROW rows[] = {{"label, stored style", bytes_of(long_form), false},
                {"label, short form", short_form.bytes, false},
                {"block, stored style", bytes_of(block_long), true},
                {"block, short form", block_short.bytes, true}};
  // Four stored forms, with and without an entry, make eight runs. Both ways read through a stream
  // of their own over the same bytes, so the end positions can be checked as well: a reader that
  // stops early or late would upset whatever follows it in a file.
  for (ROW& r : rows)
    for (TSTYLEDEF* e : {entry, static_cast<TSTYLEDEF*>(nullptr)}) {
      SCOPED_TRACE(std::string(r.name) + (e ? ", entry" : ", no entry"));
      MEMSTREAM a(r.bytes.data(), int32_t(r.bytes.size())), b(r.bytes.data(), int32_t(r.bytes.size()));
      if (r.block) {
        TEXTBLOCK old_way(nullptr, e), new_way;
        ASSERT_EQ(ERRTRAP::protect([&] { old_way.read(a); }), 0) << ERRTRAP::message();
        ASSERT_EQ(ERRTRAP::protect([&] { new_way.read_new(b, e); }), 0) << ERRTRAP::message();
        EXPECT_STREQ(new_way.text(), old_way.text());
        EXPECT_EQ(new_way.is_inline(), old_way.is_inline());
        same_label(new_way.label, old_way.label);
      } else {
        LABEL old_way, new_way;
        old_way.init(nullptr, e);
        ASSERT_EQ(ERRTRAP::protect([&] { old_way.read(a); }), 0) << ERRTRAP::message();
        ASSERT_EQ(ERRTRAP::protect([&] { new_way.read_new(b, e); }), 0) << ERRTRAP::message();
        same_label(new_way, old_way);
      }
      EXPECT_EQ(a.tell(), int64_t(r.bytes.size()));
      EXPECT_EQ(b.tell(), int64_t(r.bytes.size()));
    }
  global_tstyles().clear();
}
