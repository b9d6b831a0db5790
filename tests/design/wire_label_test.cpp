// Wire labels: hit tests, extents, and where a label goes when its wire is
// split, joined or copied.
#include <gtest/gtest.h>

#include "tests/design/sheet_fixture.h"
#include "tests/graphics/test_devices.h"

namespace {

// A tenth of an inch at 2540000 units to the inch.
constexpr int32_t T = 254000;

TEST(WireLabel, HitAndExtent)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({20 * T, 0}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {0, 0}, b, {20 * T, 0}, pts({{0, 0}, {20 * T, 0}}));
  w->set_label("CLK", PLACEMENT{{5 * T, T}, 0, 0});
  ASSERT_NE(w->label(), nullptr);
  IBOX text;
  w->label()->bounds(text);
  ASSERT_FALSE(text.is_empty());
  // hit_test takes this by reference and may write to it. The value does not matter in this test.
  int32_t v = 3;
  IPOINT inside = text.centre();
  EXPECT_EQ(w->hit_test(inside.x, inside.y, v), HIT_BODY);
  EXPECT_EQ(w->hit_label(inside.x, inside.y), w->label());
  // Halfway along the wire and away from the text, so the hit is on the line and not on the label.
  EXPECT_EQ(w->hit_test(10 * T, 0, v), HIT_WIRE_SEGMENT);
  EXPECT_TRUE(w->get_extent(0).contains_box(text));
  // Mode 1 of the extent leaves the label out, while mode 0 includes it.
  EXPECT_FALSE(w->get_extent(1).contains_box(text));
  // A null text removes the label, whatever the placement.
  w->set_label(nullptr, PLACEMENT{});
  EXPECT_EQ(w->label(), nullptr);
}

// Counts the texts drawn.
class TEXTDVC : public RECDVC {
 public:
  int texts = 0;
  // Nothing is passed on to the base class, so a text does not show up in calls. That lets the
  // test tell a drawn text from a drawn box.
  void text(const IPOINT&, int16_t, uint16_t, const char*, const uint8_t*, const TSTYLE&, int32_t, int32_t) override
  {
    ++texts;
  }
};

TEST(WireLabel, DrawnByMode)
{
  struct ROW {
    int mode;
    int texts;
    bool fill;  // primitives besides the wire's own line (texts are counted apart)
  };
  // Mode 2 is the text box in the XOR drag colour, mode 3 draws no label.
  const ROW rows[] = {{0, 1, false}, {5, 1, false}, {2, 0, true}, {3, 0, false}};
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.mode);
    SHEET s;
    TESTOBJ* a = s.object({0, 0}, {{0, 0}});
    TESTOBJ* b = s.object({20 * T, 0}, {{0, 0}});
    WIREOBJ* w = s.wire(a, {0, 0}, b, {20 * T, 0}, pts({{0, 0}, {20 * T, 0}}));
    // The same wire is first drawn without its label in the same mode. Whatever the second drawing
    // has beyond this belongs to the label.
    TEXTDVC bare;
    w->draw(bare, r.mode);
    w->set_label("CLK", PLACEMENT{{5 * T, T}, 0, 0});
    TEXTDVC device;
    w->draw(device, r.mode);
    EXPECT_EQ(device.texts, r.texts);
    EXPECT_EQ(device.calls.size() > bare.calls.size(), r.fill);
  }
}

TEST(WireLabel, SplitJoinAndCopy)
{
  struct ROW {
    const char* name;
    IPOINT origin;
    bool on_second;
  };
  // The label follows the second half only when its origin lies on that half. Beside the wire, x =
  // 15 T would suggest the second half, but the label stays with the first, as it does exactly at
  // the split.
  const ROW rows[] = {
      {"on the first half", {3 * T, 0}, false},
      {"on the second half", {15 * T, 0}, true},
      {"beside the wire", {15 * T, T}, false},
      {"at the split point", {10 * T, 0}, false},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    SHEET s;
    TESTOBJ* a = s.object({0, 0}, {{0, 0}});
    TESTOBJ* b = s.object({20 * T, 0}, {{0, 0}});
    WIREOBJ* w = s.wire(a, {0, 0}, b, {20 * T, 0}, pts({{0, 0}, {20 * T, 0}}));
    w->set_label("D0", PLACEMENT{r.origin, 0, 0});
    // Placing the dot is what splits the wire. The first half comes first in the list.
    DOTOBJ* d = s.dot({10 * T, 0});
    ASSERT_TRUE(d);
    std::vector<WIREOBJ*> halves = s.all_wires();
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0]->label() != nullptr, !r.on_second);
    EXPECT_EQ(halves[1]->label() != nullptr, r.on_second);
    // Joined again, the one wire keeps the label.
    d->remove(0);
    ASSERT_EQ(s.wires.count(), 1);
    WIREOBJ* joined = s.all_wires()[0];
    ASSERT_NE(joined->label(), nullptr);
    EXPECT_STREQ(joined->label()->text, "D0");
    // A copy with both ends carries a copy of the label, moved with it.
    a->SCHOBJ::tag();
    b->SCHOBJ::tag();
    // The copy lies 10 T further in y, so a label at (3 T, 0) is expected again at (3 T, 10 T).
    // Only tagged objects are cloned, and the wire comes along because both its ends are tagged.
    s.objects.clone_tagged(0, 10 * T);
    ASSERT_EQ(s.wires.count(), 2);
    // The copy is added behind the original in the list.
    WIREOBJ* copy = s.all_wires()[1];
    ASSERT_NE(copy->label(), nullptr);
    EXPECT_NE(copy->label(), joined->label());
    EXPECT_EQ(copy->label()->placement.origin, r.origin.add({0, 10 * T}));
  }
}

TEST(WireLabel, RigidMoveTakesTheLabel)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({10 * T, 5 * T}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {0, 0}, b, {10 * T, 5 * T}, pts({{0, 0}, {10 * T, 0}, {10 * T, 5 * T}}));
  w->set_label("A", PLACEMENT{{4 * T, 0}, 0, 0});
  a->move(T, T, 0, 0);
  b->move(T, T, 0, 0);
  // The label is checked after this pass, which brings the wire in line with its moved ends. Both
  // went by (T, T), so the label goes from (4 T, 0) to (5 T, T).
  s.wires.reroute_wires(nullptr, nullptr);
  EXPECT_EQ(w->label()->placement.origin, (IPOINT{5 * T, T}));
}

}  // namespace
