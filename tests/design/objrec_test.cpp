// Object data sections: every class written and read back byte-identical,
// wires paired through their slots (once, after the later end, with the route
// in the same direction), tagged-only sections, the rejected objects and
// their wires, and damaged sections named by file, record and offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/errtrap.h"
#include "foundation/stream.h"
#include "platform/base/lebytes.h"
#include "design/pinoutdef.h"
#include "tests/design/dsnfile_fixture.h"

using namespace dsnfix;

namespace {

// Writes the objects of a sheet to a byte section and reads it into separate lists, then compares
// the two or damages the bytes in between. DSNSHEET supplies the source sheet, section_of() makes
// the bytes (a second argument of 1 keeps to tagged objects), and COPY reads them under an error
// trap. Reading looks up devices, symbols and pinouts by name in caches shared with the source
// sheet, so a test can change a definition between writing and reading. Problems that do not stop
// the read arrive in alerts(), which is shared too and must be cleared before a test counts them.
struct OBJREC_TEST : ::testing::Test, DSNSHEET {};

// Reads a section into a fresh sheet; the trap's code (0 when read).
struct COPY {
  OBJLIST objects;
  OBJLIST wires;
  // Stays -1 when the read is trapped, which tells an error from the 0 of bytes that are not a
  // section.
  int result = -1;
  int code = 0;
  std::string message;
  // Wires go first because their ends point at objects and slots in the other list.
  ~COPY()
  {
    wires.clear();
    objects.clear();
  }
  void read(const std::vector<uint8_t>& bytes, const char* name = "TEST.DSN")
  {
    MEMSTREAM s(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    // The name opens the error message, as the truncation test checks.
    s.set_name(name);
    // After an error the lists keep what was read up to then, so a test can look at a half-read
    // sheet.
    code = ERRTRAP::protect([&] { result = read_objects(objects, wires, s, 0); });
    if (code) message = ERRTRAP::message();
  }
};

TEST_F(OBJREC_TEST, EveryClassReadsBackByteIdentical)
{
  populate();
  std::vector<uint8_t> first = section_of(objects);
  COPY copy;
  copy.read(first);
  ASSERT_EQ(copy.code, 0) << copy.message;
  EXPECT_EQ(copy.result, 1);
  EXPECT_EQ(copy.objects.count(), objects.count());
  EXPECT_EQ(copy.wires.count(), 4);
  EXPECT_EQ(count_of<COMPOBJ>(copy.objects), 2);
  EXPECT_EQ(count_of<TERMOBJ>(copy.objects), 2);
  EXPECT_EQ(count_of<GRAPHICOBJ>(copy.objects), 1);
  EXPECT_EQ(count_of<PINOBJ>(copy.objects), 1);
  EXPECT_EQ(count_of<SCRIPTOBJ>(copy.objects), 1);
  auto* x = static_cast<SCKTOBJ*>(nullptr);
  // Keeps the last sub-circuit found; x stays null if there is none.
  for (SCHOBJ* o = copy.objects.first(); o; o = OBJLIST::next(o))
    if (auto* s = dynamic_cast<SCKTOBJ*>(o)) x = s;
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->ports().size(), 1u);
  EXPECT_STREQ(x->id_label.text, "X1");
  // The marks used while pairing wires must not stay on the result.
  EXPECT_EQ(copy.wires.first()->has(OBJ_MARK), false);
  int buses = 0;
  for (SCHOBJ* o = copy.wires.first(); o; o = OBJLIST::next(o)) buses += static_cast<WIREOBJ*>(o)->is_bus();
  EXPECT_EQ(buses, 1);
  // Writing the copy again covers the fields not checked one by one above.
  std::vector<uint8_t> second = section_of(copy.objects);
  // std::mismatch takes no end for the second range, so unequal sizes must stop the test here.
  ASSERT_EQ(second.size(), first.size());
  auto differ = std::mismatch(first.begin(), first.end(), second.begin());
  EXPECT_EQ(differ.first, first.end()) << "first difference at " << (differ.first - first.begin());
  EXPECT_TRUE(alerts().empty());
}

TEST_F(OBJREC_TEST, AWireIsWrittenOnceAfterItsLaterEndWithBothSlotsHoldingItsBody)
{
  COMPOBJ* r = component(pad, {0, 0}, "P1");
  DOTOBJ* d = add_dot({200 * U, 100 * U});
  // Made from the dot to the component: the component's slot is written first.
  link(d, {200 * U, 100 * U}, r, {0, 0}, {{200 * U, 100 * U}, {200 * U, 0}, {0, 0}});
  std::vector<uint8_t> b = section_of(objects);
  // The component's record alone gives where the dot's record starts.
  r->tag();
  // The - 1 leaves out the closing 255, so the size is the offset at which the next record starts
  // in the full section.
  const size_t dot = section_of(objects, 1).size() - 1;
  r->untag();
  // The heading takes 12 bytes, and the first record's type byte follows it.
  ASSERT_EQ(b[12], OBJREC_COMPONENT);
  ASSERT_EQ(b[dot], OBJREC_DOT);
  // The component's record ends with its only pin's slot, four bytes holding the offset of the
  // wire's body.
  const uint32_t body = get_le32(&b[dot - 4]);
  // The dot's record is one type byte, 8 bytes of position and four slots of 4 bytes, 25 bytes in
  // all.
  EXPECT_EQ(body, dot + 1 + 8 + 16) << "the body follows the dot's record";
  int holding = 0;
  // The slots start at dot + 9, after type and position. Exactly one of the four may hold the
  // body's offset.
  for (int i = 0; i < 4; ++i) holding += get_le32(&b[dot + 9 + 4 * i]) == body;
  EXPECT_EQ(holding, 1);
  EXPECT_EQ(b.back(), 255);

  COPY copy;
  copy.read(b);
  ASSERT_EQ(copy.code, 0) << copy.message;
  ASSERT_EQ(copy.wires.count(), 1);
  auto* w = static_cast<WIREOBJ*>(copy.wires.first());
  EXPECT_TRUE(dynamic_cast<COMPOBJ*>(w->start().object));
  // The wire was made from the dot, but its stored start is the end written first, the component,
  // so the route comes back reversed.
  std::vector<IPOINT> expected{{0, 0}, {200 * U, 0}, {200 * U, 100 * U}};
  EXPECT_EQ(w->route(), expected);
  EXPECT_EQ(section_of(copy.objects), b);
}

TEST_F(OBJREC_TEST, ATaggedOnlySectionDropsWiresToUntaggedObjects)
{
  populate();
  int tagged = 0;
  for (SCHOBJ* o = objects.first(); o; o = OBJLIST::next(o))
    if (dynamic_cast<DOTOBJ*>(o) || dynamic_cast<TERMOBJ*>(o) || dynamic_cast<GRAPHICOBJ*>(o)) {
      o->tag();
      ++tagged;
    }
  COPY copy;
  copy.read(section_of(objects, 1));
  ASSERT_EQ(copy.code, 0) << copy.message;
  // The port is tagged but its sub-circuit is not, so the port is written and then dropped on
  // reading.
  EXPECT_EQ(copy.objects.count(), tagged - 1) << "the port without its sub-circuit is dropped";
  ASSERT_EQ(copy.wires.count(), 1) << "only dot - T1 has both ends written";
  auto* w = static_cast<WIREOBJ*>(copy.wires.first());
  ASSERT_NE(w->label(), nullptr);
  EXPECT_STREQ(w->label()->text, "NET1");
  // This looks at the source sheet: writing must take its marks off the original objects again.
  for (SCHOBJ* o = objects.first(); o; o = OBJLIST::next(o)) EXPECT_FALSE(o->has(OBJ_MARK));
}

TEST_F(OBJREC_TEST, RejectedObjectsTakeTheirWiresWithThem)
{
  struct ROW {
    const char* change;
    int objects, wires;
    const char* alert;
  } rows[] = {
      {"none", 4, 2, nullptr},
      {"device now has three pins", 4, 2, nullptr},  // the third stays unwired
      {"device now has one pin", 4, 0, "A:Pinout mismatch for type RES. Wiring will be lost."},
      {"device missing", 3, 0, "A:Device RES used but not in library."},
  };
  COMPOBJ* r = component(res, {0, 0}, "R1");
  TERMOBJ* a = terminal({-300 * U, 0}, TERM_PLAIN, "A");
  TERMOBJ* b = terminal({300 * U, 0}, TERM_PLAIN, "B");
  component(pad, {0, 400 * U}, "P1");
  link(a, {-300 * U, 0}, r, {-100 * U, 0});
  link(r, {100 * U, 0}, b, {300 * U, 0});
  // Written once, while RES still has two pins. Each row then changes the library and reads these
  // same bytes, so the stored component and its device disagree.
  const std::vector<uint8_t> bytes = section_of(objects);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.change);
    alerts().clear();
    if (std::string(row.change) == "device now has three pins")
      make_device("RES", {{"1", -100, 0}, {"2", 100, 0}, {"3", 0, 100}});
    if (std::string(row.change) == "device now has one pin") make_device("RES", {{"1", -100, 0}});
    // This must be the last row, since it empties the source sheet and the device cache. The sheet
    // goes before the devices its components use, and PAD is made again so that only RES is
    // missing.
    if (std::string(row.change) == "device missing") {
      wires.clear();
      objects.clear();
      device_cache().clear();
      pad = make_device("PAD", {{"P", 0, 0}});
    }
    COPY copy;
    copy.read(bytes);
    ASSERT_EQ(copy.code, 0) << copy.message;
    EXPECT_EQ(copy.objects.count(), row.objects);
    EXPECT_EQ(copy.wires.count(), row.wires);
    // R1 was added first, so it heads the list unless its device is missing; then a terminal does
    // and the cast gives null.
    auto* c = dynamic_cast<COMPOBJ*>(copy.objects.first());
    if (row.objects == 4 && c) {
      EXPECT_EQ(c->connection_count(), int(c->device()->pins.size()));
      // The last slot is empty when the wires were lost or when it is the new third pin. With two
      // pins and both wires kept it must be in use.
      EXPECT_EQ(c->connection_slot(c->connection_count() - 1).wire == nullptr,
                row.wires == 0 || c->connection_count() == 3);
    }
    for (SCHOBJ* o = copy.objects.first(); o; o = OBJLIST::next(o))
      if (auto* t = dynamic_cast<TERMOBJ*>(o)) {
        // A dropped wire must also let go of the slot at its other end, or the terminal would
        // point at a wire that is gone.
        EXPECT_EQ(t->connection_slot(0).wire != nullptr, row.wires > 0);
      }
    if (row.alert) {
      ASSERT_EQ(alerts().size(), 1u);
      EXPECT_EQ(alerts()[0], row.alert);
    } else {
      EXPECT_TRUE(alerts().empty());
    }
  }
}

TEST_F(OBJREC_TEST, APortStoredBeforeItsSubcircuitIsKeptAndOneWithoutIsDropped)
{
  // The sub-circuit goes into the list after its port (as Send to Back leaves it).
  auto* x = new SCKTOBJ(IBOX(0, 0, 400 * U, 400 * U));
  TERMOBJ* p = terminal({0, 200 * U}, TERM_MODULE_PORT, "IN");
  objects.insert(x, 1);
  // The link runs both ways: the port names its sub-circuit and the sub-circuit lists the port.
  p->subcircuit = x;
  x->add_port(p);
  // No sub-circuit is set here, so of the five objects this one is dropped, and its wire to U with
  // it.
  TERMOBJ* stray = terminal({-800 * U, 0}, TERM_MODULE_PORT, "OUT");
  TERMOBJ* t = terminal({-400 * U, 200 * U}, TERM_PLAIN, "T");
  TERMOBJ* u = terminal({-400 * U, -200 * U}, TERM_PLAIN, "U");
  link(t, {-400 * U, 200 * U}, p, {0, 200 * U});
  link(u, {-400 * U, -200 * U}, stray, {-800 * U, 0});
  COPY copy;
  copy.read(section_of(objects));
  ASSERT_EQ(copy.code, 0) << copy.message;
  EXPECT_EQ(copy.objects.count(), 4);
  ASSERT_EQ(copy.wires.count(), 1);
  auto* w = static_cast<WIREOBJ*>(copy.wires.first());
  auto* kept = dynamic_cast<TERMOBJ*>(w->start().object);
  // The port may be at either end of the wire, so the other end is tried when the first is the
  // plain terminal.
  if (kept && kept->kind != TERM_MODULE_PORT) kept = dynamic_cast<TERMOBJ*>(w->end().object);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(kept->subcircuit, nullptr);
  EXPECT_EQ(kept->subcircuit->ports().size(), 1u);
  EXPECT_EQ(OBJLIST::next(kept), static_cast<SCHOBJ*>(kept->subcircuit)) << "stored before its sub-circuit";
}

TEST_F(OBJREC_TEST, ATerminalsSymbolNameIsCutToItsFieldAndFallsBackToTheDefault)
{
  terminal_symbol("A_TERMINAL_SYMBOL_N");  // the first 19 characters of the long name
  terminal({0, 0}, TERM_PLAIN, "X");
  const std::vector<uint8_t> b = section_of(objects);
  // Type, placement (12), then the symbol name "TERM".
  ASSERT_EQ(b[12], OBJREC_TERMINAL);
  // Offset 25 is 12 for the heading, 1 for the type and 12 for the placement; it holds the length
  // of the name.
  ASSERT_EQ(b[25], 4);
  struct ROW {
    std::string stored;
    const char* symbol;
  } rows[] = {
      {"A_TERMINAL_SYMBOL_NAME_OF_FORTY_LETTERS_", "A_TERMINAL_SYMBOL_N"},
      {"NOSUCH", "$TERDEFAULT"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.stored);
    std::vector<uint8_t> patched(b.begin(), b.begin() + 25);
    patched.push_back(uint8_t(row.stored.size()));
    patched.insert(patched.end(), row.stored.begin(), row.stored.end());
    // The old name took one length byte and 4 letters, so the rest starts at 30. The reader must
    // pass over all 40 stored letters even though it keeps 19, or the fields after them would be
    // read from the wrong place.
    patched.insert(patched.end(), b.begin() + 30, b.end());
    COPY copy;
    copy.read(patched);
    ASSERT_EQ(copy.code, 0) << copy.message;
    ASSERT_EQ(copy.objects.count(), 1);
    auto* read = static_cast<TERMOBJ*>(copy.objects.first());
    ASSERT_NE(read->symbol(), nullptr);
    EXPECT_STREQ(read->symbol()->name(), row.symbol);
  }
}

TEST_F(OBJREC_TEST, AnUnknownTypeEndsTheSectionAndKeepsWhatWasRead)
{
  add_dot({0, 0});
  std::vector<uint8_t> b = section_of(objects);
  b.back() = 77;  // where 255 stood
  // The length of an unknown record cannot be told, so the bytes after it must not be tried as
  // records.
  b.insert(b.end(), {1, 2, 3, 255});
  COPY copy;
  copy.read(b);
  // An unknown type gives an alert and no error, unlike a section that is cut short.
  ASSERT_EQ(copy.code, 0) << copy.message;
  EXPECT_EQ(copy.objects.count(), 1);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0], "A:Bad object record - circuit data lost!");
}

TEST_F(OBJREC_TEST, NotASectionReadsNothing)
{
  COPY copy;
  copy.read(std::vector<uint8_t>{'O', 'B', 'J', 'E', 'C', 'T', ' ', 'D', 'A', 'T', 'X', 0, 255});
  EXPECT_EQ(copy.code, 0);
  // Bytes with another heading are turned down with 0, without raising an error.
  EXPECT_EQ(copy.result, 0);
  EXPECT_EQ(copy.objects.count(), 0);
}

TEST_F(OBJREC_TEST, EveryTruncationRaisesCorruptNamingFileRecordAndOffset)
{
  populate();
  const std::vector<uint8_t> b = section_of(objects);
  // Starts at 12 so that the heading is whole and the failure falls in a record. The loop stops
  // before the length that lacks only the closing 255.
  for (size_t n = 12; n + 1 < b.size(); ++n) {
    COPY copy;
    copy.read(std::vector<uint8_t>(b.begin(), b.begin() + long(n)));
    ASSERT_EQ(copy.code, ERR_STREAM_DATA) << n;
    EXPECT_EQ(copy.message.rfind("TEST.DSN: ", 0), 0u) << copy.message;
    EXPECT_NE(copy.message.find(" record "), std::string::npos) << copy.message;
    EXPECT_NE(copy.message.find(" at offset "), std::string::npos) << copy.message;
    // A wire may be in the list only once both ends are attached, even after an error: the slot
    // each end names must point back to it.
    for (SCHOBJ* w = copy.wires.first(); w; w = OBJLIST::next(w)) {
      auto* wire = static_cast<WIREOBJ*>(w);
      EXPECT_EQ(wire->start().holder->wire, wire);
      EXPECT_EQ(wire->end().holder->wire, wire);
    }
  }
  COPY first;
  // 20 bytes leave the type and 7 bytes of the placement, so the first record, at offset 12, is
  // the one named.
  first.read(std::vector<uint8_t>(b.begin(), b.begin() + 20));
  EXPECT_EQ(first.message.rfind("TEST.DSN: component record 1 at offset 12: ", 0), 0u) << first.message;
}

TEST_F(OBJREC_TEST, APinoutIsBoundOnReadingFromTheComponentsOrItsDevicesProperties)
{
  auto* p4 = new PINOUTDEF("[P4]");
  // The letter after the colon picks the column: U1:C takes the third number of pin A, 9, and U2:B
  // the second, 4.
  ASSERT_EQ(p4->compile("*PINOUT P4\nPINS = 3\nELEMENTS = 4\nIP A = 1, 4, 9, 12\nIP B = 2, 5, 10, 13\n", nullptr), 1);
  device_cache().insert(p4);
  DEVICEDEF* nand = make_device("NAND", {{"A", -100, 0}, {"B", 100, 0}});
  nand->properties.set("PREFIX=U\nPINOUT=P4\n");
  DEVICEDEF* gate = make_device("GATE", {{"A", -100, 0}, {"B", 100, 0}});
  DEVICEDEF* lost = make_device("LOST", {{"A", -100, 0}, {"B", 100, 0}});
  lost->properties.set("PREFIX=U\nPINOUT=NOSUCH\n");
  // Devices change from one component to the next, and come back.
  struct ROW {
    DEVICEDEF* device;
    const char* ref;
    const char* own;
    const char* number;  // of pin A; null: no pinout
  } rows[] = {
      {nand, "U1:C", nullptr, "9"},         {gate, "R1", nullptr, nullptr}, {gate, "U2:B", "PINOUT=P4\n", "4"},
      {gate, "R3", "X=1\n", nullptr},       {nand, "U3:A", nullptr, "1"},   {lost, "U4", nullptr, nullptr},
      {nand, "U5:D", "PINOUT=\n", nullptr},
  };
  int32_t x = 0;
  for (const ROW& row : rows) {
    COMPOBJ* c = component(row.device, {x += 500 * U, 0}, row.ref);
    if (row.own) c->properties.set_text(row.own);
  }
  // Drops whatever building the sheet raised, so the check at the end sees only the alerts from
  // reading.
  alerts().clear();
  COPY copy;
  copy.read(section_of(objects));
  ASSERT_EQ(copy.code, 0) << copy.message;
  const ROW* row = rows;
  for (SCHOBJ* o = copy.objects.first(); o; o = OBJLIST::next(o), ++row) {
    // Stops before the row pointer runs past the table; the check after the loop catches too few
    // components.
    ASSERT_LT(row, std::end(rows));
    auto* c = static_cast<COMPOBJ*>(o);
    EXPECT_STREQ(c->reference.text, row->ref);
    if (!row->number) {
      EXPECT_EQ(c->pinout(), nullptr) << row->ref;
      continue;
    }
    EXPECT_EQ(c->pinout(), p4) << row->ref;
    ASSERT_NE(c->pin_texts(), nullptr) << row->ref;
    EXPECT_STREQ(c->pin_texts()[0].number, row->number) << row->ref;
  }
  EXPECT_EQ(row, std::end(rows));
  EXPECT_EQ(alerts(), std::vector<std::string>{"A:Pinout NOSUCH specified in U4, but not found!"});
}

TEST_F(OBJREC_TEST, ManyWiresOpenAtOncePairUpThroughTheirSlots)
{
  // A row of dots, each wired to the next and the first half each to one in
  // the second half, so that hundreds of wires wait for their other end.
  constexpr int N = 4000;
  std::vector<DOTOBJ*> dots;
  // Every dot has its own x, so a pair of points tells which dots a wire joins. The largest, 3999
  // * 100 * 2540, is about 1.016e9 and fits 32 bits.
  for (int i = 0; i < N; ++i) dots.push_back(add_dot({i * 100 * U, (i % 7) * 100 * U}));
  auto at = [&](int i) { return dots[size_t(i)]->point(); };
  for (int i = 0; i + 1 < N; ++i) link(dots[size_t(i)], at(i), dots[size_t(i + 1)], at(i + 1));
  // Dot 0 goes to 3999 and 1999 to 2000, so once dot 1999 is written 2000 of these wires are still
  // open, and the one to its neighbour. A dot uses at most three of its four slots.
  for (int i = 0; i < N / 2; ++i) link(dots[size_t(i)], at(i), dots[size_t(N - 1 - i)], at(N - 1 - i));
  ASSERT_EQ(wires.count(), N - 1 + N / 2);
  const std::vector<uint8_t> b = section_of(objects);
  COPY copy;
  copy.read(b);
  ASSERT_EQ(copy.code, 0) << copy.message;
  EXPECT_EQ(copy.objects.count(), N);
  // Each wire joins the same two points as before.
  auto ends = [](OBJLIST& list) {
    std::vector<std::pair<IPOINT, IPOINT>> all;
    for (SCHOBJ* o = list.first(); o; o = OBJLIST::next(o)) {
      auto* w = static_cast<WIREOBJ*>(o);
      IPOINT a = w->start().point, z = w->end().point;
      // Reading may turn a wire round, so the smaller point is put first before comparing.
      if (std::tie(z.x, z.y) < std::tie(a.x, a.y)) std::swap(a, z);
      all.emplace_back(a, z);
    }
    // Wires may come back in another order. Sorting removes that but keeps duplicates, which
    // matter because dots 1999 and 2000 are joined twice.
    std::sort(all.begin(), all.end(), [](const auto& p, const auto& q) {
      return std::tie(p.first.x, p.first.y, p.second.x, p.second.y) <
             std::tie(q.first.x, q.first.y, q.second.x, q.second.y);
    });
    return all;
  };
  EXPECT_EQ(ends(copy.wires), ends(wires));
  EXPECT_TRUE(alerts().empty());
}

}  // namespace
