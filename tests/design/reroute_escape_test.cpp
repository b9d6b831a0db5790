// Escape during re-routing: the wires not yet routed stay direct lines.
#include <gtest/gtest.h>

#include "tests/design/sheet_fixture.h"
#include "tests/winframe/winframe_fixture.h"

namespace {

constexpr int32_t G = 254000;

// Blocks nothing; the first router question it hears presses Escape, as a
// user would while the first wire is being routed.
class ESCAPER : public TESTOBJ {
 public:
  using TESTOBJ::TESTOBJ;
  int find_subrect(const SEGMENT&, IBOX&) override
  {
    if (!pressed) {
      pressed = true;
      headless_key(VK_ESCAPE, true);
      headless_key(VK_ESCAPE, false);
    }
    return 0;
  }
  bool pressed = false;
};

class REROUTE_ESCAPE : public WINFRAME_TEST {
 protected:
  // Four wires whose far ends then move alone: without a block every one is marked.
  std::vector<WIREOBJ*> four_moved_wires(SHEET& s)
  {
    std::vector<WIREOBJ*> wires;
    for (int i = 0; i < 4; ++i) {
      int32_t y = i * 10 * G;
      TESTOBJ* a = s.object({0, y}, {{0, 0}});
      TESTOBJ* b = s.object({10 * G, y + 5 * G}, {{0, 0}});
      wires.push_back(s.wire(a, {0, y}, b, {10 * G, y + 5 * G}, pts({{0, y}, {5 * G, y}, {5 * G, y + 5 * G}})));
      b->move(G, 2 * G, 0, 0);
    }
    return wires;
  }
};

TEST_F(REROUTE_ESCAPE, EscapeAtTheSecondOfFourLeavesThreeDirect)
{
  open_frame();
  SHEET s;
  auto* escaper = new ESCAPER({0, 0}, {}, 100 * G);
  s.objects.insert(escaper, 1);
  std::vector<WIREOBJ*> wires = four_moved_wires(s);
  for (WIREOBJ* w : wires) ASSERT_TRUE(w);
  s.wires.reroute_wires(nullptr, nullptr);
  EXPECT_TRUE(escaper->pressed);
  EXPECT_FALSE(wires[0]->route().empty());
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(wires[size_t(i)]->route().empty()) << i;
  for (WIREOBJ* w : wires) EXPECT_FALSE(w->has(OBJ_MARK));
}

TEST_F(REROUTE_ESCAPE, WithoutEscapeEveryMarkedWireIsRouted)
{
  open_frame();
  SHEET s;
  std::vector<WIREOBJ*> wires = four_moved_wires(s);
  s.wires.reroute_wires(nullptr, nullptr);
  for (WIREOBJ* w : wires) {
    ASSERT_GE(w->route().size(), 2u);
    EXPECT_EQ(w->route().back(), w->end().point);
  }
}

}  // namespace
