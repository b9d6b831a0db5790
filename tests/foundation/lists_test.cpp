/*
 * Checks the two linked lists: SLIST, which holds values in nodes of its own, and DLIST, which
 * chains objects that derive from DLINK. DLIST results are read both forwards and backwards,
 * because a wrong link in one direction does not show in the other. The last test removes objects
 * while walking, which only unlink_current allows for.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/dlist.h"
#include "foundation/ipoint.h"
#include "foundation/slist.h"

namespace {

// Only the addresses matter: they serve as distinct pointers to store.
int tag[4];

TEST(SList, PushPopAndWalk)
{
  SLIST<> list;
  EXPECT_TRUE(list.empty());
  list.push_back(&tag[1]);
  list.push_front(&tag[0]);
  // push_back also accepts a ready-made node, and it returns the node that was last before the
  // call.
  EXPECT_EQ(list.push_back(new SLIST<>::NODE{nullptr, &tag[2]})->value, &tag[1]);
  std::vector<void*> seen;
  const SLIST<>::NODE* cursor = list.head;
  void* item = nullptr;
  while (SLIST<>::next(cursor, item)) seen.push_back(item);
  EXPECT_EQ(seen, (std::vector<void*>{&tag[0], &tag[1], &tag[2]}));
  EXPECT_EQ(list.pop(item), 1);
  EXPECT_EQ(item, &tag[0]);
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST(SList, PopOnEmptyLeavesOutUntouched)
{
  SLIST<IPOINT> points;
  IPOINT out{7, 8};
  EXPECT_EQ(points.pop(out), 0);
  EXPECT_EQ(out, (IPOINT{7, 8}));
  points.push_back(IPOINT{1, 2});
  EXPECT_EQ(points.pop(out), 1);
  EXPECT_EQ(out, (IPOINT{1, 2}));
  // The tail is stale once the head is null; a push must not rely on it.
  points.push_back(IPOINT{3, 4});
  EXPECT_EQ(points.head, points.tail);
  points.clear();
}

TEST(SList, DeleteAllReleasesItems)
{
  SLIST<> list;
  for (int i = 0; i < 3; ++i) list.push_back(std::malloc(8));
  // Here the malloc blocks go together with the nodes. clear() above ran on pointers into a static
  // array, so it must leave the items alone.
  list.delete_all();  // the leak checker catches anything left
  EXPECT_TRUE(list.empty());
}

// The virtual destructor may place the DLINK part at an offset inside the object, so going from
// link to object needs a static_cast.
struct SHEETOBJ : DLINK {
  explicit SHEETOBJ(int i) : id(i) {}
  virtual ~SHEETOBJ() = default;
  int id;
};

std::vector<int> forward(const DLIST& list)
{
  std::vector<int> ids;
  for (SHEETOBJ* o = list.next_object<SHEETOBJ>(); o; o = o->next_object<SHEETOBJ>()) ids.push_back(o->id);
  return ids;
}

std::vector<int> backward(const DLIST& list)
{
  std::vector<int> ids;
  for (SHEETOBJ* o = list.prev_object<SHEETOBJ>(); o; o = o->prev_object<SHEETOBJ>()) ids.push_back(o->id);
  return ids;
}

TEST(DList, PushAndUnlink)
{
  // The objects live on the stack, so the list only links them and must not free them.
  SHEETOBJ a(1), b(2), c(3);
  DLIST list;
  EXPECT_EQ(list.next_object<SHEETOBJ>(), nullptr);
  list.push_back(&b);
  EXPECT_EQ(list.push_front(&a), &b);
  list.push_back(&c);
  EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(backward(list), (std::vector<int>{3, 2, 1}));
  list.unlink(&b);
  EXPECT_EQ(forward(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(backward(list), (std::vector<int>{3, 1}));
  list.unlink(&a);
  list.unlink(&c);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.tail(), nullptr);
}

TEST(DList, UnlinkCurrentDuringAWalk)
{
  struct CASE {
    const char* name;
    std::vector<int> removed;
    std::vector<int> visited, left;
  };
  const CASE cases[] = {
      {"middle", {2}, {1, 2, 3, 4}, {1, 3, 4}},
      {"first and last", {1, 4}, {1, 2, 3, 4}, {2, 3}},
      {"every one", {1, 2, 3, 4}, {1, 2, 3, 4}, {}},
  };
  for (const CASE& c : cases) {
    SHEETOBJ objs[] = {SHEETOBJ(1), SHEETOBJ(2), SHEETOBJ(3), SHEETOBJ(4)};
    DLIST list;
    for (SHEETOBJ& o : objs) list.push_back(&o);
    std::vector<int> visited;
    // After unlink_current(l) the step l->next() must still reach the following object, even when
    // the first was removed. The id is read beforehand, since l need not point at the object
    // afterwards.
    for (DLINK* l = list.next(); l; l = l->next()) {
      int id = static_cast<SHEETOBJ*>(l)->id;
      visited.push_back(id);
      for (int r : c.removed)
        if (r == id) list.unlink_current(l);
    }
    EXPECT_EQ(visited, c.visited) << c.name;
    EXPECT_EQ(forward(list), c.left) << c.name;
    EXPECT_EQ(backward(list), std::vector<int>(c.left.rbegin(), c.left.rend())) << c.name;
  }
}

}  // namespace
