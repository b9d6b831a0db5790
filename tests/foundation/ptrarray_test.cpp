/*
 * Exercises a growable array of untyped pointers and compares its public count, capacity and items
 * with expected values. Where only order and position matter, the stored pointers are addresses
 * inside one static int array, so slots are told apart by address and nothing has to be freed.
 * Heap blocks and counted objects come in where ownership matters: clear releases them, while
 * removal and destruction leave them to the caller.
 */
#include "foundation/ptrarray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

int tag[8];

// Copies only the first count slots, so spare capacity beyond them never takes part in a
// comparison.
std::vector<void*> contents(const PTRARRAY& a) { return std::vector<void*>(a.items, a.items + a.count); }

TEST(PtrArray, GrowsByItsStep)
{
  struct CASE {
    int n;
    std::vector<int> capacities;  // after each insertion
  };
  // A step of 5 allocates five slots at construction, so the sixth insertion makes 10 and the
  // eleventh 15. A step of 0 allocates nothing until the first insertion, which then uses 100.
  const CASE cases[] = {
      {0, {100, 100, 100}},
      {5, {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15}},
  };
  for (const CASE& c : cases) {
    PTRARRAY a(c.n);
    EXPECT_EQ(a.capacity, c.n);
    EXPECT_EQ(a.items == nullptr, c.n == 0);
    for (int capacity : c.capacities) {
      a.insert(&tag[0], -1);
      EXPECT_EQ(a.capacity, capacity) << "n=" << c.n << " count=" << a.count;
    }
  }
  PTRARRAY dflt;
  EXPECT_EQ(dflt.capacity, 0);
  EXPECT_EQ(dflt.grow_step, 100);
}

TEST(PtrArray, InsertPositions)
{
  struct CASE {
    const char* name;
    int index;
    int result;
    std::vector<void*> expected;
  };
  // A refused index comes back unchanged: 3 with two items returns 3 and stores nothing, so the
  // result alone does not prove an insertion.
  const CASE cases[] = {
      {"append with -1", -1, 2, {&tag[0], &tag[1], &tag[7]}},
      {"at count appends", 2, 2, {&tag[0], &tag[1], &tag[7]}},
      {"at front", 0, 0, {&tag[7], &tag[0], &tag[1]}},
      {"in the middle", 1, 1, {&tag[0], &tag[7], &tag[1]}},
      {"past count inserts nothing", 3, 3, {&tag[0], &tag[1]}},
      {"below -1 inserts nothing", -2, -2, {&tag[0], &tag[1]}},
  };
  for (const CASE& c : cases) {
    PTRARRAY a(2);
    a.insert(&tag[0], -1);
    a.insert(&tag[1], -1);
    EXPECT_EQ(a.insert(&tag[7], c.index), c.result) << c.name;
    EXPECT_EQ(contents(a), c.expected) << c.name;
  }
}

TEST(PtrArray, RemoveTakesEverySlotOfThePointer)
{
  PTRARRAY a;
  for (void* p : {&tag[1], &tag[2], &tag[1], &tag[3], &tag[1]}) a.insert(p);
  EXPECT_EQ(a.remove(&tag[1]), &tag[1]);
  EXPECT_EQ(contents(a), (std::vector<void*>{&tag[2], &tag[3]}));
  EXPECT_EQ(a.remove_at(1), &tag[3]);
  EXPECT_EQ(a.remove_at(1), nullptr);
  EXPECT_EQ(a.remove_at(-1), nullptr);
  EXPECT_EQ(contents(a), (std::vector<void*>{&tag[2]}));
}

TEST(PtrArray, GrowAndShrinkKeepItems)
{
  PTRARRAY a(4);
  a.insert(&tag[0]);
  a.insert(&tag[1]);
  // The argument is added to the capacity, 4 + 10 = 14; shrink then cuts it to the count.
  a.grow(10);
  EXPECT_EQ(a.capacity, 14);
  a.shrink();
  EXPECT_EQ(a.capacity, 2);
  EXPECT_EQ(contents(a), (std::vector<void*>{&tag[0], &tag[1]}));
  a.remove_at(0);
  a.remove_at(0);
  a.shrink();
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.items, nullptr);
}

struct COUNTED {
  static int alive;
  COUNTED() { ++alive; }
  virtual ~COUNTED() { --alive; }
};
int COUNTED::alive = 0;

TEST(PtrArray, ClearReleasesThroughDeleteItemAndKeepsStorage)
{
  {
    PTRARRAY a(3);
    for (int i = 0; i < 3; ++i) a.insert(std::malloc(16));
    a.clear();  // plain release; the sanitizer reports a leak or a mismatch otherwise
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 3);
  }
  OBJARRAY<COUNTED> objects;
  for (int i = 0; i < 4; ++i) objects.insert(new COUNTED);
  EXPECT_EQ(COUNTED::alive, 4);
  // Removal hands the object back undeleted, so clear destroys the other three and one stays
  // alive.
  COUNTED* kept = static_cast<COUNTED*>(objects.remove_at(0));
  objects.clear();
  EXPECT_EQ(COUNTED::alive, 1);
  delete kept;
}

TEST(PtrArray, DestructionLeavesItemsAlone)
{
  COUNTED* item = new COUNTED;
  {
    OBJARRAY<COUNTED> objects;
    objects.insert(item);
  }
  EXPECT_EQ(COUNTED::alive, 1);
  delete item;
}

}  // namespace
