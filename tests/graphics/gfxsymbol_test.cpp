// Symbol definitions and references: markers, missing symbols, explode with
// and without keep lists, cycles, the definition record and its versions.
#include <memory>

#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/pathdata.h"
#include "tests/graphics/call_device.h"
#include "tests/graphics/gfxobj_fixture.h"

using SYMBOLS = GFXOBJTEST;

namespace {

// Members go in before the definition enters the cache, and the pointer stays usable afterwards.
// The cycle test relies on that: it adds references to definitions that are already cached, which
// is how one comes to contain itself.
SYMBOLDEF* cached(const char* name, std::initializer_list<GFXOBJ*> members)
{
  auto* d = new SYMBOLDEF(name);
  for (GFXOBJ* m : members) d->add(m);
  memory_symbol_cache().insert(d);
  return d;
}

GFXLINE* line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  return new GFXLINE(SEGMENT{{x1, y1}, {x2, y2}}, nullptr);
}

// Stores behind four filler bytes and strips them again, so a record whose length was counted from
// the start of the buffer instead of its own start would show in the comparisons.
BYTES definition_bytes(const SYMBOLDEF& d)
{
  BYTEBUF buffer(64, 1);
  buffer.append(4);
  d.store(buffer);
  return BYTES(buffer.begin() + 4, buffer.end());
}

// Gives 0 on success or the code of the raised error, so a test can compare it with
// ERR_STREAM_DATA. With wide 0 the bytes are taken as the narrow form, whose header is made of
// 16-bit words.
int32_t load_into(SYMBOLDEF& d, const BYTES& bytes, int wide)
{
  return ERRTRAP::protect([&] {
    HELD held(bytes, wide);
    d.load(held.cursor);
  });
}

}  // namespace

TEST_F(SYMBOLS, MarkersAreFoundNotDrawn)
{
  SYMBOLDEF* origin = cached("$MKRORIGIN", {});
  SYMBOLDEF* gate = cached("GATE", {line(0, 0, 100, 0)});
  gate->add(new GFXSYMBOL(PLACEMENT{{40, 50}, 900, 0}, origin));
  EXPECT_EQ(gate->member(1)->type, GFX_MARKER);
  PLACEMENT at;
  ASSERT_TRUE(gate->find_marker("$MKRORIGIN", at));
  EXPECT_EQ(at, (PLACEMENT{{40, 50}, 900, 0}));
  EXPECT_FALSE(gate->find_marker("$MKRVALUE", at));
  CALLDVC device;
  GFXSYMBOL placed(PLACEMENT{{1000, 0}, 0, 0}, gate);
  placed.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_EQ(device.ops(), std::vector<std::string>{"line"});
  IBOX box;
  // The line from 0 to 100 moves by 1000. The marker at height 50 would raise the top of the box
  // to 50 if it counted, so y staying at 0 shows that markers are left out.
  EXPECT_EQ(placed.bounds(box), IBOX(1000, 0, 1100, 0));
  SYMBOLDEF* only_markers = cached("MARKS", {new GFXSYMBOL(PLACEMENT{}, origin)});
  EXPECT_TRUE(only_markers->bounds(box).is_empty());
}

// The fields add up to the 48 in the first word: 4+4+1+1+6+4+4+2+2+20 bytes. A change to the
// layout has to change that word too.
BYTES reference_record(const char* name, int version)
{
  return RECBUILDER()
      .u32(48)
      .u32(52)
      .u8(GFX_SYMBOL)
      .u8(uint32_t(version))
      .zeros(6)
      .u32(7)
      .u32(8)
      .u16(0)
      .u16(0)
      .text(name, 20)
      .done();
}

TEST_F(SYMBOLS, MissingSymbolsAlertOnce)
{
  std::unique_ptr<GFXOBJ> a(read_record(reference_record("LOST", 2), 1));
  std::unique_ptr<GFXOBJ> b(read_record(reference_record("LOST", 2), 1));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(messages(), std::vector<std::string>{"ASymbol LOST used but not found in libraries."});
  // Both references share one definition, so the first failed lookup must leave something behind
  // for the second to find. That is also why the message comes once.
  EXPECT_EQ(static_cast<GFXSYMBOL*>(a.get())->definition, static_cast<GFXSYMBOL*>(b.get())->definition);
  EXPECT_EQ(static_cast<GFXSYMBOL*>(a.get())->placement.origin, (IPOINT{7, 8}));
}

TEST_F(SYMBOLS, OldOriginIsTheOriginMarker)
{
  std::unique_ptr<GFXOBJ> old(read_record(reference_record("ORIGIN", 1), 1));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->type, GFX_MARKER);
  EXPECT_STREQ(static_cast<GFXSYMBOL*>(old.get())->name(), "$MKRORIGIN");
  // The renaming goes by exact case and by version: Origin in version 1 and ORIGIN in version 2
  // keep their names.
  std::unique_ptr<GFXOBJ> lower(read_record(reference_record("Origin", 1), 1));
  EXPECT_STREQ(static_cast<GFXSYMBOL*>(lower.get())->name(), "Origin");
  std::unique_ptr<GFXOBJ> current(read_record(reference_record("ORIGIN", 2), 1));
  EXPECT_STREQ(static_cast<GFXSYMBOL*>(current.get())->name(), "ORIGIN");
}

TEST_F(SYMBOLS, ExplodeWithAndWithoutKeepList)
{
  SYMBOLDEF* value = cached("$MKRVALUE", {});
  SYMBOLDEF* pin = cached("PIN", {line(0, 0, 10, 0)});
  SYMBOLDEF* part = cached("PART", {line(0, 0, 0, 10)});
  part->add(new GFXSYMBOL(PLACEMENT{{5, 5}, 0, 0}, value));
  part->add(new GFXSYMBOL(PLACEMENT{{20, 0}, 0, 0}, pin));
  GFXSYMBOL placed(PLACEMENT{{1000, 0}, 0, 0}, part);

  // Nothing kept: every member copied, references stay references.
  GFXOBJLIST out;
  KEEPLIST none;
  placed.explode(none, out, PLACEMENT_IDENTITY);
  ASSERT_EQ(out.count, 3);
  EXPECT_EQ(out.at(1)->type, GFX_MARKER);
  EXPECT_EQ(out.at(2)->type, GFX_SYMBOL);
  out.clear();

  // $MKRVALUE kept: it lands in the entry, PIN is replaced by its line.
  KEEPENTRY keep_value;
  std::strcpy(keep_value.name, "$MKRVALUE");
  KEEPLIST keep;
  keep.add(keep_value);
  placed.explode(keep, out, PLACEMENT_IDENTITY);
  ASSERT_EQ(out.count, 3);
  EXPECT_EQ(out.at(0)->type, GFX_LINE);
  // The keep list must refer to the caller's entry itself and not to a copy, since explode reports
  // the kept object through keep_value.object.
  EXPECT_EQ(out.at(1), keep_value.object);
  PLACEMENT where;
  out.at(1)->origin(where);
  EXPECT_EQ(where.origin, (IPOINT{1005, 5}));
  auto* pin_line = dynamic_cast<GFXLINE*>(out.at(2));
  ASSERT_TRUE(pin_line);
  // Two placements add up: PIN's line from 0 to 10, placed at 20 in PART, which is placed at 1000,
  // gives 1020 to 1030.
  EXPECT_EQ(pin_line->segment, (SEGMENT{{1020, 0}, {1030, 0}}));
}

TEST_F(SYMBOLS, CyclesAreCut)
{
  // A in A, and B -> C -> B.
  SYMBOLDEF* a = cached("A", {line(0, 0, 10, 0)});
  a->add(new GFXSYMBOL(PLACEMENT{{100, 0}, 0, 0}, a));
  SYMBOLDEF* b = cached("B", {line(0, 0, 0, 10)});
  SYMBOLDEF* c = cached("C", {line(0, 0, 5, 5)});
  b->add(new GFXSYMBOL(PLACEMENT{}, c));
  c->add(new GFXSYMBOL(PLACEMENT{}, b));
  // An empty keep list would leave the references in place and not enter the cycle. One entry that
  // matches nothing makes explode descend.
  KEEPENTRY unrelated;
  std::strcpy(unrelated.name, "$MKRVALUE");
  KEEPLIST keep;
  keep.add(unrelated);

  for (SYMBOLDEF* d : {a, b}) {
    SCOPED_TRACE(d->name());
    GFXSYMBOL placed(PLACEMENT{}, d);
    GFXOBJLIST out;
    placed.explode(keep, out, PLACEMENT_IDENTITY);
    ASSERT_GE(out.count, 2);
    // The re-entering reference stays a reference.
    EXPECT_EQ(out.at(out.count - 1)->type, GFX_SYMBOL);
    PATHDATA path;
    // No result is checked here. Returning at all is the test, since an endless descent would not.
    placed.add_to_path(path, PLACEMENT_IDENTITY);
    LIBOBJREFS symbols;
    SORTARRAY styles;
    placed.register_style(symbols, styles);
    // A definition is counted once however often it is reached: A finds itself, B finds C and then
    // B again.
    EXPECT_EQ(symbols.count, d == a ? 1 : 2);
  }
}

TEST_F(SYMBOLS, DefinitionRecordRoundTrips)
{
  SYMBOLDEF* pin = cached("PIN", {line(0, 0, 10, 0)});
  SYMBOLDEF d("THREE");
  d.add(line(1, 2, 3, 4));
  d.add(new GFXCIRCLE(IPOINT{5, 5}, 9, nullptr));
  d.add(new GFXSYMBOL(PLACEMENT{{7, 7}, 0, 0}, pin));
  BYTES bytes = definition_bytes(d);
  // The first word is the length of the whole record, itself included, and the second is the
  // member count.
  EXPECT_EQ(get_le32(&bytes[0]), bytes.size());
  EXPECT_EQ(get_le32(&bytes[4]), 3u);
  SYMBOLDEF back("THREE");
  ASSERT_EQ(load_into(back, bytes, 1), 0) << ERRTRAP::message();
  ASSERT_EQ(back.count(), 3);
  EXPECT_EQ(definition_bytes(back), bytes);
}

TEST_F(SYMBOLS, BadDefinitionsAreRefusedOrSkipped)
{
  // A member count of 10^9 in a 12-byte definition.
  BYTES huge = RECBUILDER().u32(12).u32(1000000000).u32(1).done();
  SYMBOLDEF d("HUGE");
  EXPECT_EQ(load_into(d, huge, 1), ERR_STREAM_DATA);
  EXPECT_EQ(d.count(), 0);

  // A member of unknown type between two lines: skipped by its length, told once.
  GFXLINE l(SEGMENT{{1, 1}, {2, 2}}, nullptr);
  BYTES first = record_of(l);
  BYTES unknown = RECBUILDER().u32(0).u32(52).u8(12).u8(2).zeros(20).done();
  RECBUILDER body;
  body.u32(0).u32(4).u32(1);
  for (const BYTES* r : {&first, &unknown, &unknown, &first}) body.bytes.insert(body.bytes.end(), r->begin(), r->end());
  SYMBOLDEF skipping("SKIP");
  ASSERT_EQ(load_into(skipping, body.done(), 1), 0) << ERRTRAP::message();
  EXPECT_EQ(skipping.count(), 2);
  EXPECT_EQ(messages(), std::vector<std::string>{"ASymbol SKIP: 2 member(s) of unknown type skipped."});

  // Narrow: a 6-byte header, a kind outside the table, then a line.
  RECBUILDER narrow;
  narrow.u16(0).u16(0).u16(2);
  // Both narrow lengths include their own header: 2+2+8 is 12 here and 2+2+6+8 is 18 for the line
  // below. The loader needs that to step over a kind it does not know.
  narrow.u16(12).u16(0x30).zeros(8);
  narrow.u16(18).u16(NARROW_LINE).zeros(6).u16(1).u16(2).u16(3).u16(4);
  SYMBOLDEF old("OLD");
  // The alert from the wide case has to go first, or the count of one message below would fail.
  messages().clear();
  ASSERT_EQ(load_into(old, narrow.done(0), 0), 0) << ERRTRAP::message();
  ASSERT_EQ(old.count(), 1);
  // Narrow units are scaled by 25400 and y changes sign, so 1, 2, 3, 4 become 25400, -50800,
  // 76200, -101600.
  EXPECT_EQ(static_cast<GFXLINE*>(old.member(0))->segment, (SEGMENT{{25400, -50800}, {76200, -101600}}));
  EXPECT_EQ(messages().size(), 1u);

  // A definition whose length runs past its bytes.
  BYTES past = RECBUILDER().u32(0).u32(0).u32(1).done();
  put_le32(past.data(), 400);
  SYMBOLDEF cut("CUT");
  EXPECT_EQ(load_into(cut, past, 1), ERR_STREAM_DATA);
}

TEST_F(SYMBOLS, TextVersionsAreSharedOrNumbered)
{
  auto read = [](const std::string& s) {
    TEXTFILE t;
    t.put(s);
    return std::unique_ptr<GFXOBJ>(GFXOBJ::create_from_text(t.file));
  };
  // The same drawing: the cached definition serves.
  std::unique_ptr<GFXOBJ> first = read("SYMBOL 0 0 0 0 \"R\" 1\nLINE 4 0 0 100 0\n");
  // Member coordinates in the text are absolute. Less the placement at 500, the line from 500 to
  // 600 is 0 to 100 again, as in the first drawing.
  std::unique_ptr<GFXOBJ> same = read("SYMBOL 500 0 0 0 \"R\" 1\nLINE 4 500 0 600 0\n");
  ASSERT_TRUE(first && same);
  EXPECT_EQ(static_cast<GFXSYMBOL*>(same.get())->definition, static_cast<GFXSYMBOL*>(first.get())->definition);
  EXPECT_STREQ(static_cast<GFXSYMBOL*>(same.get())->name(), "R");
  // Another drawing under the same name gets a numbered name.
  std::unique_ptr<GFXOBJ> other = read("SYMBOL 500 0 0 0 \"R\" 1\nLINE 4 500 0 700 0\n");
  ASSERT_TRUE(other);
  EXPECT_STREQ(static_cast<GFXSYMBOL*>(other.get())->name(), "R#1");
  // Written back, it reads back the same.
  std::string line = text_of(*other);
  std::unique_ptr<GFXOBJ> again = read(line);
  EXPECT_STREQ(static_cast<GFXSYMBOL*>(again.get())->name(), "R#1");
  EXPECT_EQ(text_of(*again), line);
}
