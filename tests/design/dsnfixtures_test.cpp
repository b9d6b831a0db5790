// The hand-written design files of tests/fixtures/design: each loads into
// the objects its table says or gives the decided result and message, and
// what TALO writes from it reads back byte-identical.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/compobj.h"
#include "design/converter.h"
#include "design/designdoc.h"
#include "design/dotobj.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/libcache.h"
#include "design/scktobj.h"
#include "design/termobj.h"
#include "design/wireobj.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "platform/base/lebytes.h"
#include "tests/design/byte_table.h"
#include "tests/design/dsnfile_fixture.h"
#include "tests/design/symbol_fixture.h"

namespace {

using dsnfix::count_of;
using dsnfix::U;

// Both message hooks installed by SetUp are lambdas converted to plain function pointers, so they
// can capture nothing. This function-local list is where they meet the tests. An entry is the kind
// letter, a colon and the text, as in "E:Circuit file is corrupt!".
std::vector<std::string>& said()
{
  static std::vector<std::string> list;
  return list;
}

// The message sinks, the clock, the caches and the converter registration are global, so SetUp
// saves or fills them and TearDown puts them back or empties them. A hook added to one needs its
// counterpart in the other, or it leaks into the next test.
struct DSNFIXTURES_TEST : ::testing::Test {
  void SetUp() override
  {
    load_builtin_styles();
    saved_clock = DESIGNDOC::clock;
    DESIGNDOC::clock = dsnfix::fixed_clock;
    saved_sink = dsn_message_sink;
    saved_hook = gfx_message_hook;
    said().clear();
    dsn_message_sink = [](char kind, const char* text) {
      // Kind 'S' is dropped because a conversion announces itself with it. The rows for versions
      // 300 and 350 convert once and still expect an empty list.
      if (kind != 'S') said().push_back(std::string(1, kind) + ":" + text);
    };
    // Unlike the sink above, this hook keeps every kind, 'S' included.
    gfx_message_hook = [](char kind, const char* text) { said().push_back(std::string(1, kind) + ":" + text); };
    device_cache().clear();
    test_node_symbol("$PINT", SEGMENT{}, IPOINT{0, 0}, false);
    for (const char* name : {"TERM", "$TERDEFAULT"})
      test_node_symbol(name, SEGMENT{IPOINT{0, -10 * U}, IPOINT{20 * U, 10 * U}}, IPOINT{0, 0}, false);
    // The address passed is that of a member of this fixture, so TearDown registers nullptr under
    // the same name before the member goes away.
    register_converter(DESIGN_CONVERTER, &converter);
  }
  void TearDown() override
  {
    // The document goes first, while the devices and symbols its objects may refer to are still in
    // the caches.
    doc.clear();
    register_converter(DESIGN_CONVERTER, nullptr);
    device_cache().clear();
    memory_symbol_cache().clear();
    DESIGNDOC::clock = saved_clock;
    dsn_message_sink = saved_sink;
    gfx_message_hook = saved_hook;
  }
  // Three outcomes leave this method: a decided result with code 0, an error trapped with its code
  // and text, or both members reset after a good read. The code and message members belong to the
  // latest call only, so check them before loading again.
  int load(DESIGNDOC& d, const std::vector<uint8_t>& bytes)
  {
    // The cast only satisfies the stream's constructor, which takes a pointer to writable bytes.
    // The vector has to outlive the read.
    MEMSTREAM in(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    // The name begins the text of a stream error, as in "T.DSN: design header at offset 21: ", and
    // its extension decides which converter applies.
    in.set_name("T.DSN");
    // Stays -1 when the read raises an error before the assignment, which is why the error rows of
    // the table expect -1.
    int result = -1;
    code = ERRTRAP::protect([&] { result = read_design(d, in, &trailer); });
    // Emptied on success, so the text of an earlier failure never shows up beside a later check.
    message = code ? ERRTRAP::message() : "";
    return result;
  }
  // Writes with no editor state. A refused write is recorded as a test failure, yet the bytes so
  // far are still returned and the caller goes on.
  std::vector<uint8_t> save(DESIGNDOC& d)
  {
    MEMSTREAM out;
    EXPECT_EQ(write_design(d, out, nullptr), 1);
    return std::vector<uint8_t>(out.buffer(), out.buffer() + out.size());
  }

  const CONVERTER converter{dsnfix::convert_to_current, dsnfix::no_converter_message};
  DESIGNDOC doc;
  DSNTRAILER trailer;
  int code = 0;
  std::string message;
  uint32_t (*saved_clock)() = nullptr;
  DSN_MESSAGE_SINK saved_sink = nullptr;
  GFX_MESSAGE_HOOK saved_hook = nullptr;
};

TEST_F(DSNFIXTURES_TEST, EachFixtureLoadsAsItsTableSays)
{
  // A row with a non-zero code expects an error and the result -1. A row with code 0 expects a
  // returned result, which may still be a refusal such as DESIGN_NEWER.
  struct ROW {
    const char* file;
    int result;
    int code;
    // Circuits are counted once however many sheets show them: two_roots.txt has two roots and one
    // child circuit used by both, so 3 and not 4.
    size_t roots, circuits;
    int objects, wires;  // of the first root's circuit
    int conversions;
    const char* said;  // the start of the error text, or the one message shown
  } rows[] = {
      {"minimal.txt", DESIGN_READ, 0, 1, 1, 0, 0, 0, nullptr},
      {"two_roots.txt", DESIGN_READ, 0, 2, 3, 1, 0, 0, nullptr},
      {"dot_three_wires.txt", DESIGN_READ, 0, 1, 1, 4, 3, 0, nullptr},
      {"component_terminal.txt", DESIGN_READ, 0, 1, 1, 2, 1, 0, nullptr},
      // The sub-circuit gets its child sheet and circuit AMP when the sheet is opened.
      {"port_before_subcircuit.txt", DESIGN_READ, 0, 1, 2, 2, 0, 0, nullptr},
      {"version_299.txt", DESIGN_TOO_OLD, 0, 0, 0, 0, 0, 0, nullptr},
      {"version_300.txt", DESIGN_READ, 0, 1, 1, 0, 0, 1, nullptr},
      {"version_350.txt", DESIGN_READ, 0, 1, 1, 0, 0, 1, nullptr},
      {"version_401.txt", DESIGN_READ, 0, 1, 1, 0, 0, 0, nullptr},
      {"version_402.txt", DESIGN_NEWER, 0, 0, 0, 0, 0, 0, nullptr},
      {"bad_signature.txt", DESIGN_CORRUPT, 0, 0, 0, 0, 0, 0, nullptr},
      {"bad_circuit.txt", DESIGN_READ, 0, 1, 1, 0, 0, 0, "E:Circuit file is corrupt!"},
      {"truncated_header.txt", -1, ERR_STREAM_DATA, 0, 0, 0, 0, 0, "T.DSN: design header at offset 21: "},
      {"truncated_config.txt", -1, ERR_STREAM_DATA, 0, 0, 0, 0, 0, "T.DSN: configuration section at offset 256: "},
      {"bad_table_offset.txt", -1, ERR_STREAM_DATA, 0, 0, 0, 0, 0,
       "T.DSN: circuit table at offset 910: the circuit table offset 2,147,483,632 lies past the end of the file"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.file);
    said().clear();
    // The counter is global to the fixture helpers, so without this a row would also count the
    // conversions of the rows before it.
    dsnfix::conversions = 0;
    DESIGNDOC d;
    const std::vector<uint8_t> bytes = BYTE_TABLE::assemble(row.file);
    // An ASSERT leaves the whole test, so a fixture that assembles to nothing also ends the rows
    // after it.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(load(d, bytes), row.result) << message;
    EXPECT_EQ(code, row.code) << message;
    EXPECT_EQ(dsnfix::conversions, row.conversions);
    if (row.code) {
      // rfind with position 0 can match only at the very start, so this is a prefix test. The rest
      // of the error text is free to change.
      EXPECT_EQ(message.rfind(row.said, 0), 0u) << message;
      continue;
    }
    if (row.said) {
      // Asserted rather than expected, because the next line indexes the first entry.
      ASSERT_EQ(said().size(), 1u);
      EXPECT_EQ(said()[0], row.said);
    } else {
      // The text after << is evaluated only when the check fails, so front() is never called on an
      // empty list.
      EXPECT_TRUE(said().empty()) << said().front();
    }
    // Refused files stop here. Their zeros for roots, circuits and objects are placeholders that
    // no check reads.
    if (row.result != DESIGN_READ) continue;
    ASSERT_EQ(d.roots.size(), row.roots);
    EXPECT_EQ(d.circuits.size(), row.circuits);
    SHEETDATA* first = d.roots[0]->data;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objects.count(), row.objects);
    EXPECT_EQ(first->wires.count(), row.wires);
    // A corrupt circuit does not refuse the design: bad_circuit.txt still gives DESIGN_READ and
    // one root, but its sheet data stays marked as not loaded.
    EXPECT_EQ(first->loaded, row.said ? 0 : 1);
    // What TALO writes from it reads back byte-identical.
    const std::vector<uint8_t> written = save(d);
    DESIGNDOC again;
    EXPECT_EQ(load(again, written), DESIGN_READ) << message;
    // The comparison is between the first and second save, not with the fixture's own bytes. A
    // converted version 300 file need not equal what is written from it, but writing has to be
    // stable from then on.
    EXPECT_EQ(save(again), written);
  }
}

TEST_F(DSNFIXTURES_TEST, OtherEditionsGoThroughTheirConverterByExtension)
{
  // All rows read these same bytes, so only the stream's name can make the difference between
  // them.
  const std::vector<uint8_t> bytes = BYTE_TABLE::assemble("minimal.txt");
  // A null library means that the row registers nothing. For OLD.PQT that gives
  // DESIGN_CONVERT_FAILED with no run, while NEW.DSN needs no conversion at all. The lower-case
  // OLD.vnt shows that the case of the extension does not matter.
  struct ROW {
    const char* name;
    const char* library;
    int result, runs;
  } rows[] = {
      {"OLD.vnt", VENTOR_CONVERTER, DESIGN_READ, 1},
      {"OLD.QLT", VENTOR_CONVERTER, DESIGN_READ, 1},
      {"OLD.PQT", PICTORIN_CONVERTER, DESIGN_READ, 1},
      {"OLD.PQT", nullptr, DESIGN_CONVERT_FAILED, 0},
      {"NEW.DSN", nullptr, DESIGN_READ, 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.library) register_converter(row.library, &converter);
    dsnfix::conversions = 0;
    MEMSTREAM in(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    in.set_name(row.name);
    DESIGNDOC d;
    int result = -1;
    // A missing converter is a returned result and not a raised error, so the trap has to report 0
    // in every row.
    EXPECT_EQ(ERRTRAP::protect([&] { result = read_design(d, in, nullptr); }), 0) << ERRTRAP::message();
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(dsnfix::conversions, row.runs);
    // The fourth row relies on this: it expects no converter for the extension that the third row
    // has just registered one for.
    if (row.library) register_converter(row.library, nullptr);
  }
}

TEST_F(DSNFIXTURES_TEST, TwoRootsShareTheirChildCircuit)
{
  ASSERT_EQ(load(doc, BYTE_TABLE::assemble("two_roots.txt")), DESIGN_READ) << message;
  ASSERT_EQ(doc.roots.size(), 2u);
  SHEETDATA* amp = doc.roots[0]->children.at(0)->child->data;
  ASSERT_NE(amp, nullptr);
  EXPECT_STREQ(amp->name, "AMP");
  // The same address, not merely an equal name: the two child sheets are separate instances over
  // one circuit, so an edit through either is seen in both.
  EXPECT_EQ(doc.roots[1]->children.at(0)->child->data, amp);
  // The ordinal counts from 0 along the walk: ROOT10 is 0 and ROOT20 is 1, so the second root
  // becomes the current sheet.
  EXPECT_EQ(trailer.ordinal, 1);
  EXPECT_EQ(doc.current(), doc.roots[1].get()) << "the walk: ROOT10, ROOT20, then the children";
}

TEST_F(DSNFIXTURES_TEST, TheDotHoldsThreeWiresOneRouted)
{
  ASSERT_EQ(load(doc, BYTE_TABLE::assemble("dot_three_wires.txt")), DESIGN_READ) << message;
  OBJLIST& objects = doc.roots[0]->data->objects;
  OBJLIST& wires = doc.roots[0]->data->wires;
  EXPECT_EQ(count_of<TERMOBJ>(objects), 3);
  // Three terminals and this dot make up the table's four objects, and the dot is stored last.
  auto* dot = dynamic_cast<DOTOBJ*>(objects.last());
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->wire_count(), 3);
  auto* routed = static_cast<WIREOBJ*>(wires.first());
  // The route includes both ends: right by 200 units from the origin, then 100 along y to the dot.
  std::vector<IPOINT> expected{{0, 0}, {200 * U, 0}, {200 * U, 100 * U}};
  EXPECT_EQ(routed->route(), expected);
  EXPECT_EQ(routed->end().object, dot);
  // Starts after the routed wire. The other two carry no stored points, and an empty route is a
  // valid state that a load has to keep.
  for (SCHOBJ* o = OBJLIST::next(routed); o; o = OBJLIST::next(o))
    EXPECT_TRUE(static_cast<WIREOBJ*>(o)->route().empty());
}

TEST_F(DSNFIXTURES_TEST, TheComponentOfACachedDeviceIsWiredToItsTerminal)
{
  ASSERT_EQ(load(doc, BYTE_TABLE::assemble("component_terminal.txt")), DESIGN_READ) << message;
  OBJLIST& objects = doc.roots[0]->data->objects;
  auto* c = dynamic_cast<COMPOBJ*>(objects.first());
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->device(), nullptr);
  EXPECT_STREQ(c->device()->name(), "PAD");
  EXPECT_STREQ(c->reference.text, "P1");
  ASSERT_EQ(c->connection_count(), 1);
  WIREOBJ* w = c->connection_slot(0).wire;
  ASSERT_NE(w, nullptr);
  // Follows the link from the component's side: connection slot, wire, then the object at the
  // wire's end.
  EXPECT_TRUE(dynamic_cast<TERMOBJ*>(w->end().object));
}

TEST_F(DSNFIXTURES_TEST, APortStoredBeforeItsSubcircuitIsKept)
{
  ASSERT_EQ(load(doc, BYTE_TABLE::assemble("port_before_subcircuit.txt")), DESIGN_READ) << message;
  OBJLIST& objects = doc.roots[0]->data->objects;
  auto* port = dynamic_cast<TERMOBJ*>(objects.first());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->kind, TERM_MODULE_PORT);
  // The port is first in the list, so its partner did not exist yet when it was read. The link is
  // checked from both sides, here and through the subcircuit's own ports.
  ASSERT_NE(port->subcircuit, nullptr);
  EXPECT_EQ(port->subcircuit->ports().size(), 1u);
}

TEST_F(DSNFIXTURES_TEST, ATaggedOnlySectionLeavesOutTheWireToAnUntaggedObject)
{
  const std::vector<uint8_t> bytes = BYTE_TABLE::assemble("section_tagged.txt");
  MEMSTREAM in(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
  OBJLIST objects, wires;
  EXPECT_EQ(read_objects(objects, wires, in, 1), 1);
  EXPECT_EQ(objects.count(), 2);
  ASSERT_EQ(wires.count(), 1);
  auto* w = static_cast<WIREOBJ*>(wires.first());
  ASSERT_NE(w->label(), nullptr);
  EXPECT_STREQ(w->label()->text, "NET1");
  EXPECT_TRUE(objects.first()->has(OBJ_MARK)) << "marked as new";
  // The section has to be consumed to its last byte, since a reader that stops early would leave a
  // following section misaligned.
  EXPECT_EQ(in.tell(), int64_t(bytes.size()));
  // Wires point to the objects at their ends, so they are cleared before those objects.
  wires.clear();
  objects.clear();
}

}  // namespace
