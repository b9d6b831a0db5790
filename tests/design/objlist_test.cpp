// Sheet objects and their list: flags, holders, placing, cloning, undo
// levels, hit tests and reordering.
#include <gtest/gtest.h>

#include "tests/design/sheet_fixture.h"
#include "tests/graphics/test_devices.h"

namespace {

// Builds small sheets of test objects and checks how flags, connection slots, areas, undo levels
// and drawing order react to calls on the objects and on the lists that hold them. The tests work
// on a SHEET made for the test or table row, so no object carries over. Many call settle() first,
// which leaves the objects unchanged and their areas known, so that a later flag or box comes from
// the step under test. deleted_count is shared by the tests that use COUNTED, so each of them sets
// it to zero before creating objects.
int deleted_count = 0;

// Its destructor counts, which lets a test see when a list really frees an object instead of only
// unlinking it.
class COUNTED : public TESTOBJ {
 public:
  using TESTOBJ::TESTOBJ;
  ~COUNTED() override { ++deleted_count; }
};

TEST(SheetObject, TaggingOnlyMarksAChange)
{
  SHEET s;
  TESTOBJ* o = s.object({0, 0}, {});
  s.settle();
  // Untagging an untagged object is no change. Clearing OBJ_CHANGED further down lets the second
  // tag() show the same for an object already tagged.
  o->untag();
  EXPECT_FALSE(o->has(OBJ_CHANGED));
  o->tag();
  EXPECT_TRUE(o->has(OBJ_TAGGED | OBJ_CHANGED));
  o->clear_flags(OBJ_CHANGED);
  o->tag();
  EXPECT_FALSE(o->has(OBJ_CHANGED));
  o->untag();
  EXPECT_TRUE(o->has(OBJ_CHANGED));
  EXPECT_FALSE(o->has(OBJ_TAGGED));
}

TEST(SheetObject, NonOrientableIgnoresRotationButMoves)
{
  SHEET s;
  DOTOBJ* d = s.dot({100, 200});
  TESTOBJ* t = s.object({100, 200}, {{10, 0}});
  // Angles are in tenths of a degree, so 900 is a quarter turn.
  d->move(5, 7, 900, 1);
  t->move(5, 7, 900, 0);
  EXPECT_EQ(d->placement(), (PLACEMENT{{105, 207}, 0, 0}));
  EXPECT_TRUE(d->has(OBJ_CHANGED | OBJ_OLD_AREA));
  // The orientable one turns its connection point about the design origin.
  EXPECT_EQ(t->placement().rotation, 900);
  // The point starts at (110, 200), turns to (-200, 110) and is then shifted by (5, 7), giving
  // (-195, 117). The turn comes before the shift.
  EXPECT_EQ(t->connection_point(0), (IPOINT{5 - 200, 7 + 110}));
}

TEST(SheetObject, ConnectAtTakesTheFirstFreeOfCoincidentPoints)
{
  SHEET s;
  // Two slots share one point, so two wires fit there: the first takes slot 0, the second slot 1,
  // and a third gets null.
  TESTOBJ* a = s.object({0, 0}, {{0, 0}, {0, 0}});
  TESTOBJ* b = s.object({1000, 0}, {{0, 0}});
  TESTOBJ* c = s.object({0, 1000}, {{0, 0}});
  WIREOBJ* w1 = s.wire(a, {0, 0}, b, {1000, 0});
  WIREOBJ* w2 = s.wire(a, {0, 0}, c, {0, 1000});
  ASSERT_TRUE(w1 && w2);
  EXPECT_EQ(a->holder(0).wire, w1);
  EXPECT_EQ(a->holder(1).wire, w2);
  EXPECT_EQ(a->connect_at(0, 0, w1), nullptr);  // both taken
}

TEST(SheetObject, PlaceOnAnotherPinFailsAndLeavesTheSheet)
{
  SHEET s;
  s.object({0, 0}, {{100, 0}});
  // Its pin falls at 200 - 100 = 100, on the pin already placed. With -99 below it falls at 101,
  // and placing succeeds.
  auto* other = new TESTOBJ({200, 0}, {{-100, 0}});
  EXPECT_EQ(other->place(), 0);
  EXPECT_EQ(s.objects.count(), 1);
  EXPECT_FALSE(other->is_live());
  // A refused object never entered the list, so the test still has to delete it.
  delete other;
  auto* apart = new TESTOBJ({200, 0}, {{-99, 0}});
  EXPECT_EQ(apart->place(), 1);
  EXPECT_EQ(s.objects.count(), 2);
}

TEST(SheetObject, TaggingAnObjectTagsItsWires)
{
  SHEET s;
  TESTOBJ* a = s.object({0, 0}, {{0, 0}});
  TESTOBJ* b = s.object({1000, 0}, {{0, 0}});
  WIREOBJ* w = s.wire(a, {0, 0}, b, {1000, 0});
  a->tag();
  EXPECT_TRUE(w->has(OBJ_TAGGED));
  // Tagging spreads to the wire but stops there; the object at the far end keeps its state.
  EXPECT_FALSE(b->has(OBJ_TAGGED));
}

TEST(SheetObject, UpdateExtentUnitesOldAndNewAreas)
{
  SHEET s;
  TESTOBJ* o = s.object({0, 0}, {}, 10);
  s.settle();
  o->move(100, 0, 0, 0);
  IBOX old_box, new_box;
  o->update_extent(old_box, new_box);
  EXPECT_EQ(old_box, IBOX::raw(-10, -10, 10, 10));
  EXPECT_EQ(new_box, IBOX::raw(90, -10, 110, 10));
  // Only the old-area flag is used up here. OBJ_CHANGED stays set until redraw() clears it.
  EXPECT_FALSE(o->has(OBJ_OLD_AREA));
  EXPECT_TRUE(o->has(OBJ_CHANGED));
}

// Cloning with the wire's end objects tagged or not.
TEST(SheetObject, CloneCopiesAWireOnlyWithBothEnds)
{
  struct ROW {
    const char* name;
    bool tag_a, tag_b;
    int objects_after, wires_after;
  };
  const ROW rows[] = {
      {"neither", false, false, 2, 1},
      {"one end", true, false, 3, 1},
      {"other end", false, true, 3, 1},
      {"both ends", true, true, 4, 2},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    SHEET s;
    TESTOBJ* a = s.object({0, 0}, {{0, 0}});
    TESTOBJ* b = s.object({1000, 0}, {{0, 0}});
    WIREOBJ* w = s.wire(a, {0, 0}, b, {1000, 0}, pts({{0, 0}, {500, 0}, {500, 300}, {1000, 300}, {1000, 0}}));
    ASSERT_TRUE(w);
    // The qualified call runs SCHOBJ's own tag() and bypasses any override in TESTOBJ.
    if (r.tag_a) a->SCHOBJ::tag();
    if (r.tag_b) b->SCHOBJ::tag();
    s.objects.clone_tagged(0, 5000);
    EXPECT_EQ(s.objects.count(), r.objects_after);
    EXPECT_EQ(s.wires.count(), r.wires_after);
    // Cloning must leave no mark behind, on the originals or on the copies.
    for (WIREOBJ* x : s.all_wires()) EXPECT_FALSE(x->has(OBJ_MARK));
    if (r.wires_after == 2) {
      WIREOBJ* copy = s.all_wires()[1];
      EXPECT_EQ(copy->start().point, (IPOINT{0, 5000}));
      EXPECT_EQ(copy->route(), pts({{0, 5000}, {500, 5000}, {500, 5300}, {1000, 5300}, {1000, 5000}}));
      // The copy must hang on a slot of the cloned object. A pointer to the original's slot would
      // tie the two wires together.
      EXPECT_EQ(copy->start().holder, &static_cast<TESTOBJ*>(copy->start().object)->connection_slot(0));
      EXPECT_NE(copy->start().object, a);
    }
  }
}

TEST(ObjectList, ElevenUndoLevelsDeleteTheFirstLevel)
{
  SHEET s;
  deleted_count = 0;
  auto* first = new COUNTED({0, 0}, {});
  s.objects.insert(first, 1);
  // The editor starts a level before each operation that removes objects.
  s.objects.new_undo_level();
  // With 0 the object moves into the current undo level and stays alive; with 1, as in the next
  // test, it is given up for freeing.
  s.objects.remove(first, 0);
  for (int i = 0; i < 9; ++i) s.objects.new_undo_level();
  EXPECT_EQ(s.objects.level_count(), 10);
  EXPECT_EQ(deleted_count, 0);
  // The ring has ten levels. The first call made level 1 current, and the object was removed into
  // it; this eleventh call comes round to 1 again and empties it, deleting the object.
  s.objects.new_undo_level();
  EXPECT_EQ(s.objects.level_count(), 10);
  EXPECT_EQ(s.objects.ring_index(), 1);
  EXPECT_TRUE(s.objects.level(1).empty());
  EXPECT_EQ(deleted_count, 1);
}

TEST(ObjectList, RemoveForFreeingDeletesAtUpdate)
{
  SHEET s;
  deleted_count = 0;
  auto* kept = new COUNTED({0, 0}, {}, 5);
  auto* freed = new COUNTED({100, 0}, {}, 5);
  s.objects.insert(kept, 1);
  s.objects.insert(freed, 1);
  s.settle();
  s.objects.remove(kept, 0);
  s.objects.remove(freed, 1);
  // A size code of zero tells the object to be freed from one kept for undo. It is still allocated
  // here, and update_extents() deletes it.
  EXPECT_EQ(freed->size_code(), 0u);
  IBOX old_box, new_box;
  s.objects.update_extents(old_box, new_box);
  EXPECT_EQ(deleted_count, 1);
  EXPECT_FALSE(s.objects.level(0).empty());
  // The areas are -5..5 and 95..105, so the union runs from -5 to 105 even though one object is
  // deleted in the same call.
  EXPECT_EQ(old_box, IBOX::raw(-5, -5, 105, 5));  // both areas are redrawn
  EXPECT_TRUE(s.objects.empty());
}

TEST(ObjectList, FindAtPrefersTaggedThenHigherCodeThenLater)
{
  struct ROW {
    const char* name;
    bool tag_first, tag_second;
    int expected;  // 0 first, 1 second
  };
  const ROW rows[] = {
      {"untagged ties: the later", false, false, 1},
      {"earlier tagged wins", true, false, 0},
      {"both tagged: the later", true, true, 1},
      {"later tagged", false, true, 1},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    SHEET s;
    // The bodies span -100..100 and -50..150, so x = 20 lies in both and only the tie rules
    // decide.
    TESTOBJ* a = s.object({0, 0}, {}, 100);
    TESTOBJ* b = s.object({50, 0}, {}, 100);
    s.settle();
    if (r.tag_first) a->tag();
    if (r.tag_second) b->tag();
    EXPECT_EQ(s.objects.find_at(20, 0, 0), r.expected ? b : a);
  }
  // A higher code beats a later object.
  SHEET s;
  // The free connection point at (20, 0) gives a higher code than a body hit. At -20 and 40 both
  // give a body hit and the later object wins; at -70 only this one is reached.
  TESTOBJ* pin = s.object({0, 0}, {{20, 0}}, 100);
  TESTOBJ* body = s.object({50, 0}, {}, 100);
  s.settle();
  EXPECT_EQ(s.objects.find_at(20, 0, 0), pin);
  EXPECT_EQ(s.objects.find_at(-20, 0, 0), body);
  EXPECT_EQ(s.objects.find_at(-70, 0, 0), pin);
  EXPECT_EQ(s.objects.find_at(40, 0, 0), body);
  EXPECT_EQ(s.objects.find_at(500, 0, 0), nullptr);
  EXPECT_EQ(s.objects.find_by_hit_code(20, 0, HIT_FREE_CONNECTION), pin);
  EXPECT_EQ(s.objects.find_by_hit_code(20, 0, HIT_BODY), body);
}

TEST(ObjectList, RedrawClearsChangedEverywhere)
{
  SHEET s;
  TESTOBJ* in = s.object({0, 0}, {}, 10);
  TESTOBJ* out = s.object({10000, 0}, {}, 10);
  TESTOBJ* tagged = s.object({20, 0}, {}, 10);
  IBOX a, b;
  // This leaves OBJ_CHANGED set, which is why the first redraw draws the object inside the box
  // although "all" is 0.
  s.objects.update_extents(a, b);
  tagged->tag();
  RECDVC device;
  s.objects.redraw(IBOX::raw(-100, -100, 100, 100), 0, device, 0);
  EXPECT_EQ(in->draws, std::vector<int>{0});
  // Out of the box nothing is drawn, yet the changed flag is cleared as well.
  EXPECT_TRUE(out->draws.empty());
  EXPECT_EQ(tagged->draws, std::vector<int>{5});
  for (TESTOBJ* o : {in, out, tagged}) EXPECT_FALSE(o->has(OBJ_CHANGED));
  // Unchanged objects are drawn again only with all, or in another mode.
  s.objects.redraw(IBOX::raw(-100, -100, 100, 100), 0, device, 0);
  EXPECT_EQ(in->draws.size(), 1u);
  s.objects.redraw(IBOX::raw(-100, -100, 100, 100), 1, device, 0);
  s.objects.redraw(IBOX::raw(-100, -100, 100, 100), 0, device, 2);
  EXPECT_EQ(in->draws, (std::vector<int>{0, 0, 2}));
}

TEST(ObjectList, Reordering)
{
  struct ROW {
    const char* name;
    const char* tagged;  // one letter per object of "abcde", 'x' tagged
    bool to_back;
    const char* order;
  };
  // The end object of the list is the anchor. For "x.x.x" to back, c and e go before a in their
  // own order, giving "ceabd"; to front, a and c go behind e, giving "bdeac".
  const ROW rows[] = {
      {"to back, first tagged stays", "x.x.x", true, "ceabd"},
      {"to back, none", ".....", true, "abcde"},
      {"to back, last", "....x", true, "eabcd"},
      {"to front, last tagged stays", "x.x.x", false, "bdeac"},
      {"to front, first", "x....", false, "bcdea"},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    SHEET s;
    std::vector<TESTOBJ*> o;
    // Steps of 10 with a half size of 100 make all five bodies cover (20, 0), so the hit test
    // below is a real tie.
    for (int i = 0; i < 5; ++i) o.push_back(s.object({i * 10, 0}, {}, 100));
    s.settle();
    for (int i = 0; i < 5; ++i)
      if (r.tagged[i] == 'x') o[size_t(i)]->tag();
    if (r.to_back)
      s.objects.send_tagged_to_back();
    else
      s.objects.bring_tagged_to_front();
    std::string order;
    for (SCHOBJ* x : s.live(s.objects)) order += char('a' + (std::find(o.begin(), o.end(), x) - o.begin()));
    EXPECT_EQ(order, r.order);
    // The index follows the new order: the upper object wins a tie.
    s.objects.untag_all();
    s.settle();
    EXPECT_EQ(s.objects.find_at(20, 0, 0), s.objects.last());
  }
}

TEST(ObjectList, TagInsideNeedsTheWholeBody)
{
  SHEET s;
  TESTOBJ* inside = s.object({0, 0}, {}, 10);
  // Its body spans 90..110 and the box ends at 105, so it is only partly inside.
  TESTOBJ* across = s.object({100, 0}, {}, 10);
  s.settle();
  s.objects.tag_inside(IBOX::raw(-50, -50, 105, 50));
  EXPECT_TRUE(inside->has(OBJ_TAGGED));
  EXPECT_FALSE(across->has(OBJ_TAGGED));
  IBOX box;
  // With 1 the extent covers tagged objects only, with 0 the whole list.
  EXPECT_TRUE(s.objects.get_extent(1, box));
  EXPECT_EQ(box, IBOX::raw(-10, -10, 10, 10));
  EXPECT_TRUE(s.objects.get_extent(0, box));
  EXPECT_EQ(box, IBOX::raw(-10, -10, 110, 10));
}

}  // namespace
