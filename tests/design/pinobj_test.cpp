// Pin objects: the hit box between origin and node, the descriptor following
// moves, decompose for Decompose and for Make Device, and the cross that only
// a non-bus pin draws.
#include <gtest/gtest.h>

#include "design/pinobj.h"
#include "foundation/ptrarray.h"
#include "graphics/gfxsymbol.h"
#include "graphics/gfxshapes.h"
#include "tests/design/sheet_fixture.h"
#include "tests/design/symbol_fixture.h"
#include "tests/graphics/call_device.h"

namespace {

// Places pins whose symbol is a line from the origin to a node, and checks hit tests, the
// descriptor, decompose and drawing. U scales the symbol units used here to sheet coordinates. The
// symbols sit in a cache shared between tests.
constexpr int32_t U = 2540;

struct PINOBJ_TEST : ::testing::Test, SHEET {
  // Runs after the test body, when the local pins that use the cached symbols are already gone.
  void TearDown() override { memory_symbol_cache().clear(); }
  // A line from the origin to a node 100 units left.
  SYMBOLDEF* pin_symbol(const char* name, bool bus)
  {
    return test_node_symbol(name, SEGMENT{IPOINT{0, 0}, IPOINT{-100 * U, 0}}, IPOINT{-100 * U, 0}, bus);
  }
  // Counts only the diagonal that runs from the low to the high corner, so one cross counts as 1.
  static int crosses(const CALLDVC& d, const IPOINT& c)
  {
    int n = 0;
    for (const DEVCALL& call : d.calls)
      if (call.op == "line" && call.values == std::vector<int32_t>{c.x - PINOBJ::CROSS, c.y - PINOBJ::CROSS,
                                                                   c.x + PINOBJ::CROSS, c.y + PINOBJ::CROSS})
        ++n;
    return n;
  }
};

TEST_F(PINOBJ_TEST, HitBoxFollowsTheMove)
{
  PINOBJ p(PLACEMENT{{1000 * U, 0}, 0, 0}, pin_symbol("$P", false));
  int32_t c = 1;
  // The node lies at 900 U, so 950 U is between it and the origin and 1050 U is beyond.
  EXPECT_EQ(p.hit_test(950 * U, 0, c), HIT_PIN_OBJECT);
  EXPECT_EQ(p.hit_test(1050 * U, 0, c), HIT_NONE);
  p.move(0, 0, 1800, 0);  // half a turn about the origin
  EXPECT_EQ(p.descriptor().placement, p.placement());
  // The origin turns to -1000 U and the node's offset to +100 U, which gives -900 U.
  EXPECT_EQ(p.descriptor().node_point(PLACEMENT_IDENTITY), (IPOINT{-900 * U, 0}));
}

TEST_F(PINOBJ_TEST, DecomposeExplodesOrGivesTheDescriptor)
{
  PINOBJ p(PLACEMENT{{10 * U, 20 * U}, 900, 0}, pin_symbol("$P", false));
  PTRARRAY primitives, pins, properties;
  EXPECT_EQ(p.decompose(nullptr, primitives, pins, properties), 1);
  EXPECT_GT(primitives.count, 0);
  EXPECT_EQ(pins.count, 0);
  // The caller owns what decompose() returns. Setting the count to 0 lets the array be used again.
  for (int i = 0; i < primitives.count; ++i) delete static_cast<GFXOBJ*>(primitives.items[i]);
  primitives.count = 0;

  KEEPLIST keep;
  auto* entry = new KEEPENTRY;
  // With this name in the list decompose() gives one descriptor and no shapes.
  std::strcpy(entry->name, "$MKRORIGIN");
  keep.insert(entry->name, entry);
  EXPECT_EQ(p.decompose(&keep, primitives, pins, properties), 1);
  EXPECT_EQ(primitives.count, 0);
  ASSERT_EQ(pins.count, 1);
  auto* d = static_cast<PINDESC*>(pins.items[0]);
  EXPECT_EQ(d->placement, p.placement());
  delete d;
  pins.count = 0;
  delete entry;
}

TEST_F(PINOBJ_TEST, OnlyANonBusPinDrawsTheCross)
{
  PINOBJ plain(PLACEMENT{{0, 0}, 0, 0}, pin_symbol("$P", false));
  PINOBJ bus(PLACEMENT{{0, 0}, 0, 0}, pin_symbol("$PB", true));
  ASSERT_FALSE(plain.descriptor().flags & PIN_BUS);
  ASSERT_TRUE(bus.descriptor().flags & PIN_BUS);
  CALLDVC a, b;
  plain.draw(a, 0);
  bus.draw(b, 0);
  EXPECT_EQ(crosses(a, {-100 * U, 0}), 1);
  EXPECT_EQ(crosses(b, {-100 * U, 0}), 0);
}

}  // namespace
