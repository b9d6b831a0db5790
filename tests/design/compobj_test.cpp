// Components: the reference a device gives, pinout pin numbers, property
// access, and device replacement keeping wiring by name and by position and
// merging the user's property values with the new device's defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/compobj.h"
#include "design/libcache.h"
#include "design/pinoutdef.h"
#include "foundation/ptrarray.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "tests/design/sheet_fixture.h"
#include "tests/design/symbol_fixture.h"

namespace {

constexpr int32_t U = 2540;

std::vector<std::string> alerts;

// A pin of a test device, with its position in multiples of U.
struct PIN {
  const char* name;
  int x, y;
};

// The message hook and the caches outlive a single test, so the fixture saves the hook, empties
// the device cache on both sides and collects messages in alerts.
struct COMPOBJ_TEST : ::testing::Test, SHEET {
  void SetUp() override
  {
    alerts.clear();
    saved_hook = gfx_message_hook;
    gfx_message_hook = [](char, const char* text) { alerts.push_back(text); };
    device_cache().clear();
  }
  void TearDown() override
  {
    gfx_message_hook = saved_hook;
    device_cache().clear();
    memory_symbol_cache().clear();
  }
  // A pin whose node is its own origin.
  SYMBOLDEF* pin_symbol() { return test_node_symbol("$PINT", SEGMENT{}, IPOINT{0, 0}, false); }
  // Owned by the device cache.
  DEVICEDEF* device(const char* name, std::vector<PIN> pins, const char* properties)
  {
    PTRARRAY body;
    // The body spans 0 to 100 U across and -50 U to 50 U down; the router test depends on these
    // limits.
    body.insert(new GFXLINE(SEGMENT{IPOINT{0, -50 * U}, IPOINT{100 * U, 50 * U}}, nullptr));
    std::vector<std::unique_ptr<PINDESC>> list;
    for (const PIN& p : pins) {
      auto pin = std::make_unique<PINDESC>();
      pin->placement = PLACEMENT{IPOINT{p.x * U, p.y * U}, 0, 0};
      pin->set_symbol(pin_symbol());
      // The destination is a fixed field of the pin, so test names have to stay short.
      std::strcpy(pin->name, p.name);
      list.push_back(std::move(pin));
    }
    auto* d = new DEVICEDEF(name, PLACEMENT_IDENTITY, body, std::move(list), PROPTEXT(properties));
    device_cache().insert(d);
    return d;
  }
  PINOUTDEF* pinout(const char* name, const char* script)
  {
    auto* p = new PINOUTDEF(name);
    // A result of 1 means the script compiled; a broken script fails the test here rather than
    // later as missing pin numbers.
    EXPECT_EQ(p->compile(script, nullptr), 1);
    device_cache().insert(p);
    return p;
  }
  GFX_MESSAGE_HOOK saved_hook = nullptr;
};

TEST_F(COMPOBJ_TEST, ReferenceFromPrefixElementLetterAndPinout)
{
  // The cache knows the pinout by its bracketed name, while a device asks for it as plain P4.
  pinout("[P4]", "*PINOUT P4\nPINS = 3\nELEMENTS = 4\nIP A = 1, 4, 9, 12\n");
  // The element letter comes from the device name (7400:B) or, with a pinout of several elements,
  // starts at A. Without a prefix both texts stay empty. The 19-letter prefix is cut to 15
  // characters, which leaves no room for the question mark, and the value of R.SMD stops at the
  // dot.
  struct {
    const char* device;
    const char* properties;
    const char* reference;
    const char* value;
  } rows[] = {
      {"7400:B", "*DEVICE\nPREFIX=U\n", "U?:B", "7400"},
      {"RES", "*DEVICE\nPREFIX=R\n", "R?", "RES"},
      {"NAND4", "*DEVICE\nPREFIX=U\nPINOUT=P4\n", "U?:A", "NAND4"},
      {"NOPREFIX", "*DEVICE\nX=1\n", "", ""},
      {"R.SMD", "*DEVICE\nPREFIX=ABCDEFGHIJKLMNOPQRS\n", "ABCDEFGHIJKLMNO", "R"},
  };
  for (const auto& row : rows) {
    COMPOBJ c(PLACEMENT_IDENTITY, device(row.device, {{"A", 0, 0}}, row.properties));
    EXPECT_STREQ(c.reference.text, row.reference) << row.device;
    EXPECT_STREQ(c.value.text, row.value) << row.device;
  }
  EXPECT_TRUE(alerts.empty());
}

TEST_F(COMPOBJ_TEST, PinoutGivesPinNumbersOrQuestionMark)
{
  pinout("[P4]", "*PINOUT P4\nPINS = 3\nELEMENTS = 4\nIP A = 1, 4, 9, 12\nIP B = 2, 5, 10, 13\n");
  DEVICEDEF* d = device("NAND", {{"A", 0, 0}, {"B", 0, 10}, {"Z", 100, 0}}, "*DEVICE\nPREFIX=U\nPINOUT=P4\n");
  COMPOBJ c(PLACEMENT_IDENTITY, d);
  c.reference.set_text("U1:C");
  // Binding again after the reference changes makes element C decide the numbers. C is the third
  // element, so each pin takes the third entry of its IP line: 9 for A, 10 for B. Z has no IP line
  // and gets the question mark.
  c.bind_pinout(nullptr);
  ASSERT_NE(c.pin_texts(), nullptr);
  EXPECT_STREQ(c.pin_texts()[0].number, "9");
  EXPECT_STREQ(c.pin_texts()[1].number, "10");
  EXPECT_STREQ(c.pin_texts()[2].number, "?");

  // A pinout that cannot be found leaves a null pointer and an alert, but the component is still
  // built. The alert shows the reference as ?:A, without the prefix U.
  COMPOBJ missing(PLACEMENT_IDENTITY, device("M", {{"A", 0, 0}}, "*DEVICE\nPREFIX=U\nPINOUT=NOSUCH\n"));
  EXPECT_EQ(missing.pinout(), nullptr);
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back(), "Pinout NOSUCH specified in ?:A, but not found!");
}

TEST_F(COMPOBJ_TEST, PropertyAccess)
{
  COMPOBJ c(PLACEMENT_IDENTITY, device("RES", {{"1", 0, 0}, {"2", 100, 0}}, "*DEVICE\nPREFIX=R\n*COMPONENT\nTOL=5%\n"));
  // Read back below as the hex text 1A2B.
  c.eid = 0x1A2B;
  // A null want means the lookup must return null, not an empty string.
  struct {
    const char* name;
    const char* want;
  } rows[] = {{"REF", "R?"},  {"ref", "5%"},   {"VAL", "RES"},   {"value", "RES"}, {"DEVICE", "RES"},
              {"lib", "RES"}, {"EID", "1A2B"}, {"NUMPINS", "2"}, {"TOL", "5%"},    {"NONE", nullptr}};
  rows[1].want = nullptr;  // "REF" is matched exactly; no property of that name
  for (const auto& row : rows) {
    const char* got = c.get_property(row.name);
    if (!row.want)
      EXPECT_EQ(got, nullptr) << row.name;
    else
      EXPECT_STREQ(got, row.want) << row.name;
  }
  // A VALUE among the component's own properties wins over the value label, which gave RES in the
  // table above.
  c.properties.set_text("VALUE=10k\n");
  EXPECT_STREQ(c.get_property("VALUE"), "10k");
}

TEST_F(COMPOBJ_TEST, ReplacingADeviceKeepsWiresByNameThenPosition)
{
  DEVICEDEF* old_device = device("OLD", {{"A", 0, 0}, {"B", 0, 20}, {"C", 100, 0}}, "*DEVICE\nPREFIX=U\n");
  // A keeps its name elsewhere; B is renamed in the same place; C goes.
  DEVICEDEF* new_device = device("NEW", {{"X", 0, 20}, {"A", 0, 40}, {"Y", 200, 0}}, "*DEVICE\nPREFIX=U\n");
  auto* c = new COMPOBJ(PLACEMENT_IDENTITY, old_device);
  ASSERT_EQ(c->place(), 1);
  TESTOBJ* a = object({-300 * U, 0}, {{0, 0}});
  TESTOBJ* b = object({-300 * U, 20 * U}, {{0, 0}});
  TESTOBJ* k = object({300 * U, 0}, {{0, 0}});
  // Each wire runs from a helper object to one pin of the old device: wa to A, wb to B, wc to C.
  WIREOBJ* wa = wire(a, {-300 * U, 0}, c, {0, 0});
  WIREOBJ* wb = wire(b, {-300 * U, 20 * U}, c, {0, 20 * U});
  WIREOBJ* wc = wire(k, {300 * U, 0}, c, {100 * U, 0});
  ASSERT_TRUE(wa && wb && wc);
  // Slots follow the pin order of the new device: 0 is X, 1 is A, 2 is Y. So wa moves from slot 0
  // to slot 1 although its pin is now at 40 U, and wb goes to X, which sits where B was at 20 U.
  // Nothing matches C by name or place.
  c->replace_definition(nullptr, new_device);
  EXPECT_EQ(c->device(), new_device);
  ASSERT_EQ(c->connection_count(), 3);
  EXPECT_EQ(c->connection_slot(1).wire, wa) << "by name: A";
  EXPECT_EQ(c->connection_slot(0).wire, wb) << "by position: B's place";
  EXPECT_EQ(c->connection_slot(2).wire, nullptr);
  std::vector<WIREOBJ*> left = all_wires();
  EXPECT_EQ(std::count(left.begin(), left.end(), wc), 0) << "C's wire is removed";
  EXPECT_EQ(left.size(), 2u);
  // The value had not been edited, so it follows the new device's name; the next test covers an
  // edited one.
  EXPECT_STREQ(c->value.text, "NEW");
}

TEST_F(COMPOBJ_TEST, ReplacingMergesPropertiesAndKeepsAnEditedValue)
{
  DEVICEDEF* old_device = device("OLD", {{"A", 0, 0}}, "*DEVICE\nPREFIX=U\n*COMPONENT\nTOL=5%\nPOWER=1W\n");
  DEVICEDEF* new_device = device("NEW", {{"A", 0, 0}}, "*DEVICE\nPREFIX=U\n*COMPONENT\nTOL=1%\nPOWER=2W\n");
  COMPOBJ c(PLACEMENT_IDENTITY, old_device);
  c.value.set_text("MINE");
  c.properties.set_text("TOL=5%\nPOWER=3W\n");  // TOL repeats the old default, POWER was changed
  c.replace_definition(old_device, new_device);
  EXPECT_STREQ(c.value.text, "MINE");
  // TOL equals the old default and so takes the new one, 1%. POWER differs from the old 1W, so the
  // user's 3W stays and the new 2W is ignored.
  EXPECT_STREQ(c.properties.text(), "TOL=1%\nPOWER=3W\n");
  EXPECT_STREQ(c.get_property("TOL"), "1%");
  EXPECT_STREQ(c.get_property("POWER"), "3W");
}

TEST_F(COMPOBJ_TEST, AnnotationAndSubsheetSlots)
{
  COMPOBJ c(PLACEMENT_IDENTITY, device("7400:B", {{"A", 0, 0}}, "*DEVICE\nPREFIX=U\n"));
  PLACEDOBJ::ANNOTATION a;
  ASSERT_EQ(c.get_annotation(a), 1);
  EXPECT_EQ(a.elements, 0) << "the device names its element";
  EXPECT_EQ(a.reference, &c.reference);
  *a.object_id = 7;
  // The 7 was written through the pointer that get_annotation handed out; the reset has to bring
  // the component's own field back to 0.
  c.reset_annotation();
  EXPECT_EQ(c.object_id, 0);
  PLACEDOBJ::SUBSHEET s;
  EXPECT_EQ(c.get_subsheet(s), 0);
  // Only a component with this flag offers a subsheet, and the circuit name is then its value
  // label.
  c.has_child_sheet = 1;
  EXPECT_EQ(c.get_subsheet(s), 1);
  EXPECT_EQ(s.circuit, &c.value);
}

TEST_F(COMPOBJ_TEST, RouterRectangleCoversTheBodyOnly)
{
  auto* c = new COMPOBJ(PLACEMENT_IDENTITY, device("RES", {{"1", 0, 0}, {"2", 100, 0}}, "*DEVICE\nX=1\n"));
  ASSERT_EQ(c->place(), 1);
  IBOX out;
  // The vertical line at 50 U crosses the body, which ends at 100 U; the one at 500 U below passes
  // clear of it and gives 0.
  EXPECT_EQ(c->find_subrect(SEGMENT{{50 * U, -200 * U}, {50 * U, 200 * U}}, out), 1);
  EXPECT_TRUE(out.contains(IPOINT{50 * U, 0}));
  out = IBOX_EMPTY;
  EXPECT_EQ(c->find_subrect(SEGMENT{{500 * U, -200 * U}, {500 * U, 200 * U}}, out), 0);
}

}  // namespace
