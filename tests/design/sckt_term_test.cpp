// Sub-circuits and terminals: module ports placed only on a left or right
// edge, resizing moving the ports of the dragged edge, removal taking the
// ports along, copies of ports, bus terminals and the router's rectangles.
#include <gtest/gtest.h>

#include "design/scktobj.h"
#include "design/termobj.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "tests/design/sheet_fixture.h"
#include "tests/design/symbol_fixture.h"

namespace {

// Places sub-circuits, module ports and terminals on a small sheet and checks how they hold
// together. A port that lands on a left or right edge is linked both ways, through its subcircuit
// pointer and the sub-circuit's ports() list, and moving, copying or removing must keep the two in
// step. The last tests ask terminals for hits by position and ask both kinds of object which
// rectangle blocks a wire segment.
constexpr int32_t U = 2540;

// The fixture is itself the sheet, so each test starts with an empty one and uses its object list
// and helpers directly. The symbol cache lies outside the fixture and is cleared after each test,
// as the tests use the same symbol names again.
struct SCKT_TERM_TEST : ::testing::Test, SHEET {
  void TearDown() override { memory_symbol_cache().clear(); }
  // A 20 by 20 box right of the origin with its node at the origin.
  SYMBOLDEF* terminal_symbol(const char* name, bool bus)
  {
    return test_node_symbol(name, SEGMENT{IPOINT{0, -10 * U}, IPOINT{20 * U, 10 * U}}, IPOINT{0, 0}, bus);
  }
  // Updates the list's extents after placing, so that what follows works with the new box. The two
  // boxes it fills are not needed here.
  SCKTOBJ* subcircuit(const IBOX& box)
  {
    auto* s = new SCKTOBJ(box);
    EXPECT_EQ(s->place(), 1);
    IBOX a, b;
    objects.update_extents(a, b);
    return s;
  }
  // Gives null when place() refuses the position. The sheet has not taken the object in that case,
  // so it is deleted here.
  TERMOBJ* port(const IPOINT& at)
  {
    auto* t = new TERMOBJ(PLACEMENT{at, 0, 0}, terminal_symbol("PORT", false), TERM_MODULE_PORT);
    if (t->place()) return t;
    delete t;
    return nullptr;
  }
};

TEST_F(SCKT_TERM_TEST, ModulePortsOnlyOnLeftOrRightEdge)
{
  SCKTOBJ* s = subcircuit(IBOX(0, 0, 1000 * U, 600 * U));
  struct {
    IPOINT at;
    bool placed;
  } rows[] = {
      {{0, 300 * U}, true},          // left edge
      {{1000 * U, 100 * U}, true},   // right edge
      {{500 * U, 600 * U}, false},   // top edge
      {{500 * U, 0}, false},         // bottom edge
      {{500 * U, 300 * U}, false},   // inside
      {{2000 * U, 300 * U}, false},  // away from any sub-circuit
  };
  // Counts the rows that were placed, to show that a refused port leaves nothing behind in
  // ports().
  size_t expected = 0;
  for (const auto& row : rows) {
    TERMOBJ* t = port(row.at);
    EXPECT_EQ(t != nullptr, row.placed) << row.at.x << "," << row.at.y;
    if (t) {
      ++expected;
      EXPECT_EQ(t->subcircuit, s);
      EXPECT_TRUE(t->is_valid());
    }
  }
  EXPECT_EQ(s->ports().size(), expected);
  // A port with neither a symbol nor a sub-circuit is not valid.
  EXPECT_FALSE(TERMOBJ(PLACEMENT_IDENTITY, nullptr, TERM_MODULE_PORT).is_valid());
}

TEST_F(SCKT_TERM_TEST, ResizingFromTheRightEdgeMovesOnlyItsPorts)
{
  SCKTOBJ* s = subcircuit(IBOX(0, 0, 1000 * U, 600 * U));
  TERMOBJ* left = port({0, 300 * U});
  TERMOBJ* right = port({1000 * U, 200 * U});
  ASSERT_TRUE(left && right);
  GFXHANDLE handle;
  handle.number = 7;  // right edge midpoint
  handle.position = IPOINT{1300 * U, 300 * U};
  EXPECT_EQ(s->move_handle(handle), 1);
  EXPECT_EQ(s->box(), IBOX(0, 0, 1300 * U, 600 * U));
  // The port on the dragged edge takes the new x, 1300 U, and keeps its y. The sub-circuit's own
  // origin is the centre of its box, so it moves by half the change, from 500 U to 650 U.
  EXPECT_EQ(right->placement().origin, (IPOINT{1300 * U, 200 * U}));
  EXPECT_EQ(left->placement().origin, (IPOINT{0, 300 * U}));
  EXPECT_EQ(s->placement().origin, (IPOINT{650 * U, 300 * U}));

  // Below the least size the box stops at 40 by 30.
  handle.number = 2;
  handle.position = IPOINT{-5000, -5000};
  s->move_handle(handle);
  EXPECT_EQ(s->box(), IBOX(0, 0, 40, 30));
}

TEST_F(SCKT_TERM_TEST, RemovingASubcircuitTakesItsPortsAndTheirWires)
{
  SCKTOBJ* s = subcircuit(IBOX(0, 0, 1000 * U, 600 * U));
  TERMOBJ* a = port({0, 300 * U});
  TERMOBJ* b = port({1000 * U, 300 * U});
  ASSERT_TRUE(a && b);
  TESTOBJ* other = object({-500 * U, 300 * U}, {{0, 0}});
  ASSERT_NE(wire(other, {-500 * U, 300 * U}, a, {0, 300 * U}), nullptr);
  s->remove(0);
  EXPECT_TRUE(s->ports().empty());
  // Removed objects can still be read: they are no longer live and their link to the sub-circuit
  // is cleared.
  EXPECT_FALSE(a->is_live());
  EXPECT_FALSE(b->is_live());
  EXPECT_EQ(a->subcircuit, nullptr);
  EXPECT_TRUE(all_wires().empty());
  // Only the unrelated object is left; the sub-circuit, both ports and the wire have gone.
  EXPECT_EQ(live(objects), std::vector<SCHOBJ*>{other});
}

TEST_F(SCKT_TERM_TEST, CopiedPortJoinsTheSubcircuitUnderItOrIsDropped)
{
  SCKTOBJ* s = subcircuit(IBOX(0, 0, 1000 * U, 600 * U));
  TERMOBJ* a = port({0, 300 * U});
  ASSERT_NE(a, nullptr);
  // The copy lands at 0, 400 U. It is reached through ports(), where it follows the original.
  a->clone(0, 100 * U);  // still on the left edge
  ASSERT_EQ(s->ports().size(), 2u);
  EXPECT_EQ(s->ports()[1]->subcircuit, s);
  EXPECT_TRUE(s->ports()[1]->is_live());
  size_t before = live(objects).size();
  a->clone(-3000 * U, 0);  // nowhere
  // The dropped copy must not stay in the object list either, so live objects are counted as well
  // as ports.
  EXPECT_EQ(live(objects).size(), before);
  EXPECT_EQ(s->ports().size(), 2u);
}

TEST_F(SCKT_TERM_TEST, BusTerminalReportsAFreeBusConnection)
{
  auto* plain = new TERMOBJ(PLACEMENT{{0, 0}, 0, 0}, terminal_symbol("T", false), TERM_PLAIN);
  auto* bus = new TERMOBJ(PLACEMENT{{500 * U, 0}, 0, 0}, terminal_symbol("TB", true), TERM_PLAIN);
  ASSERT_EQ(plain->place(), 1);
  ASSERT_EQ(bus->place(), 1);
  IBOX a, b;
  objects.update_extents(a, b);
  int32_t c = 1;
  // A hit on the node itself is told apart from one on the body. The second box runs from 500 U to
  // 520 U and 10 U either way in y, so 510 U, 5 U is body and 600 U, 50 U is outside.
  EXPECT_EQ(plain->hit_test(0, 0, c), HIT_FREE_CONNECTION);
  EXPECT_EQ(bus->hit_test(500 * U, 0, c), HIT_FREE_BUS_CONNECTION);
  EXPECT_EQ(bus->hit_test(510 * U, 5 * U, c), HIT_BODY);
  EXPECT_EQ(bus->hit_test(600 * U, 50 * U, c), HIT_NONE);
  EXPECT_TRUE(bus->is_bus());
}

TEST_F(SCKT_TERM_TEST, RouterRectangles)
{
  SCKTOBJ* s = subcircuit(IBOX(0, 0, 1000 * U, 600 * U));
  IBOX out;
  EXPECT_EQ(s->find_subrect(SEGMENT{{-100 * U, 300 * U}, {1100 * U, 300 * U}}, out), 1);
  EXPECT_TRUE(out.contains_box(s->box()));
  // Emptied again so that the check after the miss shows a segment passing clear leaves the
  // rectangle untouched.
  out = IBOX_EMPTY;
  EXPECT_EQ(s->find_subrect(SEGMENT{{-100 * U, 5000 * U}, {1100 * U, 5000 * U}}, out), 0);
  EXPECT_TRUE(out.is_empty());

  // A terminal's body stops at its connection point, so a wire may reach it.
  auto* t = new TERMOBJ(PLACEMENT{{3000 * U, 0}, 0, 0}, terminal_symbol("T", false), TERM_PLAIN);
  ASSERT_EQ(t->place(), 1);
  out = IBOX_EMPTY;
  // The first segment ends at 2990 U, short of the node at 3000 U. The second runs upright through
  // 3010 U, the middle of the 20 U wide body, and is blocked.
  EXPECT_EQ(t->find_subrect(SEGMENT{{2900 * U, 0}, {2990 * U, 0}}, out), 0);
  EXPECT_EQ(t->find_subrect(SEGMENT{{3010 * U, -50 * U}, {3010 * U, 50 * U}}, out), 1);
}

}  // namespace
