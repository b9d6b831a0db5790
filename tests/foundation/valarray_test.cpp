/*
 * Checks how VALARRAY grows, inserts, removes and copies, using 16-bit elements. Tests fill arrays
 * through make or insert, change them, then compare whole contents as vectors or read count,
 * capacity and grow_step directly. Each test builds its own arrays, so their order does not
 * matter.
 */
#include "foundation/valarray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using CODES = VALARRAY<std::uint16_t>;

CODES make(std::initializer_list<std::uint16_t> values)
{
  CODES a;
  for (std::uint16_t v : values) a.insert(v);
  return a;
}

// An array with null items and count 0 yields an empty vector, since both ends of the range are
// equal.
std::vector<std::uint16_t> contents(const CODES& a) { return {a.items, a.items + a.count}; }

TEST(ValArray, DefaultStateAndGrowth)
{
  CODES a;
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.grow_step, 10);
  EXPECT_EQ(a.items, nullptr);
  for (int i = 0; i < 11; ++i) a.insert(static_cast<std::uint16_t>(i));
  // Ten inserts fill the first step of 10; the eleventh adds another, giving 20.
  EXPECT_EQ(a.capacity, 20);
  EXPECT_EQ(a.insert(99, 12), 12);  // past count: nothing
  EXPECT_EQ(a.insert(99, -3), -3);
  EXPECT_EQ(a.insert(99, 0), 0);
  EXPECT_EQ(a.count, 12);
  EXPECT_EQ(a[0], 99);
  EXPECT_EQ(a[1], 0);
}

TEST(ValArray, Remove)
{
  struct CASE {
    const char* name;
    int index, n;
    std::vector<std::uint16_t> expected;
  };
  const CASE cases[] = {
      {"middle", 1, 2, {1, 4}},
      {"range past the end cuts", 2, 5, {1, 2}},
      {"range to the end cuts", 2, 2, {1, 2}},
      {"index at the end does nothing", 4, 1, {1, 2, 3, 4}},
      {"index past the end does nothing", 6, 1, {1, 2, 3, 4}},
      {"negative index", -1, 2, {1, 2, 3, 4}},
      {"zero length", 1, 0, {1, 2, 3, 4}},
  };
  for (const CASE& c : cases) {
    CODES a = make({1, 2, 3, 4});
    a.remove(c.index, c.n);
    EXPECT_EQ(contents(a), c.expected) << c.name;
    EXPECT_LE(a.count, a.capacity) << c.name;
  }
}

TEST(ValArray, CopyAndAssign)
{
  CODES a = make({1, 2, 3, 4, 5});
  CODES b(a);
  // Capacity follows the source's count; the step of 2 then takes the next insert to 5 + 2 = 7.
  EXPECT_EQ(b.capacity, 5);
  EXPECT_EQ(b.grow_step, 2);
  EXPECT_EQ(contents(b), contents(a));
  b.insert(6);
  EXPECT_EQ(b.capacity, 7);
  EXPECT_EQ(a.count, 5);

  CODES one = make({7});
  CODES c(one);
  EXPECT_EQ(c.grow_step, 0);
  c.insert(8);  // a full copy with grow step 0 still makes room
  c.insert(9);
  EXPECT_EQ(contents(c), (std::vector<std::uint16_t>{7, 8, 9}));

  CODES d;
  d.grow_step = 3;
  d.assign(a);
  // assign takes over the source's step of 10, replacing the 3 set above, unlike the copy
  // constructor.
  EXPECT_EQ(d.grow_step, 10);
  EXPECT_EQ(d.capacity, 5);
  EXPECT_EQ(contents(d), contents(a));
  d.assign(CODES());
  EXPECT_EQ(d.count, 0);
}

}  // namespace
