/*
 * Checks an array that keeps its items sorted by a text key, and the comparison behind its default
 * order, which ranks digit runs by numeric value. An insertion looks up the key first; the
 * duplicate mode then decides what happens to an equal one. Leading items can be exempt from
 * sorting, yet they are still found by key. Since the array holds plain pointers, the tests also
 * follow who frees an item after it is replaced, refused or removed.
 */
#include "foundation/sortarray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(NaturalCompare, Order)
{
  struct CASE {
    const char* a;
    const char* b;
    int expected;
  };
  // U2A comes before U10 because 2 is less than 10, although the character 2 is greater than 1. x5
  // and x05 have equal numbers, so the bytes decide, and 5 is greater than 0. Leading zeros add
  // nothing to a value, which puts the long run ending in 1 before N2.
  const CASE cases[] = {
      {"R9", "R10", -1},
      {"R10", "R100", -1},
      {"U2A", "U10", -1},
      {"C1", "C1A", -1},
      {"ab", "b", -1},
      {"Ab", "ab", -1},
      {"file10", "file9", 1},
      {"a007", "a7", -1},  // equal numbers fall back to byte order
      {"R10a", "R10b", -1},
      {"x", "x", 0},
      {"x12y", "x12y", 0},
      {"", "a", -1},
      {"a", "", 1},
      {"", "", 0},
      {"SHEET2", "SHEET10", -1},
      {"9", "10", -1},
      {"A1B9", "A1B10", -1},
      // Runs past any machine integer still compare by value.
      {"N99999999999999999999", "N100000000000000000000", -1},
      {"N18446744073709551617", "N18446744073709551616", 1},
      {"N4294967296", "N4294967295", 1},
      {"N0000000000000000000000001", "N2", -1},
      // A number that goes on after the common part outweighs the byte that differs.
      {"a12", "a1x", 1},
      {"10", "1a", 1},
      {"1234", "1235", -1},
      {"a0", "a00", -1},
      {"x5", "x05", 1},
      {"B10C", "B10D", -1},
  };
  // Swapping the arguments must flip the sign, or sorted insertion and binary search would
  // disagree about the order.
  for (const CASE& c : cases) {
    EXPECT_EQ(sign(natural_compare(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(natural_compare(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
  }
}

// Texts inserted as their own keys; the array releases them with std::free.
struct TEXTS {
  SORTARRAY array;
  // A null callback selects the natural order.
  explicit TEXTS(std::uint16_t mode, COMPAREFN compare = nullptr) : array(4, mode, compare) {}
  // Destroying the array does not release its items, so they have to be cleared first.
  ~TEXTS() { array.clear(); }
  int add(const char* text)
  {
    char* copy = strdup(text);
    // The copy is both item and key, so the key lives exactly as long as the item it belongs to.
    int i = array.insert(copy, copy);
    // For an ignored duplicate the index of the existing item comes back, so the slot holds
    // another pointer and the copy still belongs to this function. The range is tested before the
    // slot is read.
    if (i >= 0 && i < array.count && array.items[i] != copy) std::free(copy);  // not stored
    return i;
  }
  std::vector<std::string> keys() const
  {
    std::vector<std::string> out;
    for (int i = 0; i < array.count; ++i) out.push_back(array.key_at(i));
    return out;
  }
};

using KEYS = std::vector<std::string>;

TEST(SortArray, InsertKeepsNaturalOrder)
{
  TEXTS t(DUP_REPLACE);
  for (const char* s : {"R10", "C2", "R9", "R100", "C10", "R1"}) t.add(s);
  EXPECT_EQ(t.keys(), (KEYS{"C2", "C10", "R1", "R9", "R10", "R100"}));
  EXPECT_EQ(t.array.find_index("R10"), 4);
  EXPECT_STREQ(static_cast<const char*>(t.array.find("C2")), "C2");
  EXPECT_EQ(t.array.find_index("R11"), -1);
  EXPECT_EQ(t.array.find_index(nullptr), -1);
}

TEST(SortArray, OtherCompareCallbacks)
{
  TEXTS t(DUP_REPLACE, strcasecmp);
  // B equals the stored b under this comparison, so it replaces it and the new spelling stays.
  for (const char* s : {"b", "A", "c", "B"}) t.add(s);
  EXPECT_EQ(t.keys(), (KEYS{"A", "B", "c"}));
  EXPECT_EQ(t.array.find_index("C"), 2);
}

TEST(SortArray, DuplicateModes)
{
  struct CASE {
    const char* name;
    std::uint16_t mode;
    int result;
    KEYS keys;
    bool new_item_stored;
  };
  // The binary search meets the second 'b' first.
  const CASE cases[] = {
      {"overwrite", DUP_OVERWRITE, 2, {"a", "b", "b", "c"}, true},
      {"replace", DUP_REPLACE, 2, {"a", "b", "b", "c"}, true},
      {"allow puts it after the run", DUP_ALLOW, 3, {"a", "b", "b", "b", "c"}, true},
      {"ignore", DUP_IGNORE, 2, {"a", "b", "b", "c"}, false},
      {"any other value ignores", 7, 2, {"a", "b", "b", "c"}, false},
  };
  for (const CASE& c : cases) {
    // Count releases so overwrite and replace can be told apart.
    struct ARRAY : SORTARRAY {
      using SORTARRAY::SORTARRAY;
      // Counts the calls through which the array gives up an item. Of the modes tested, only
      // replace makes one during the insertion.
      int released = 0;
      void delete_item(void* p) override
      {
        ++released;
        std::free(p);
      }
    } a(4, DUP_ALLOW, nullptr);
    // Filled with duplicates allowed, which gives a, b, b, c; the mode under test is set
    // afterwards and applies to the next insertion.
    for (const char* s : {"c", "b", "a", "b"}) {
      char* copy = strdup(s);
      a.insert(copy, copy);
    }
    // Overwriting drops the only pointer the array had to the old item, so the pointers are kept
    // here to free it later.
    const std::vector<void*> before(a.items, a.items + a.count);
    a.duplicate_mode = c.mode;
    char* b = strdup("b");
    int result = a.insert(b, b);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(a.count, static_cast<int>(c.keys.size())) << c.name;
    EXPECT_EQ(a.items[result] == b, c.new_item_stored) << c.name;
    EXPECT_EQ(a.released, c.mode == DUP_REPLACE ? 1 : 0) << c.name;
    if (c.mode == DUP_OVERWRITE) std::free(before[static_cast<size_t>(result)]);  // overwritten, not released
    if (!c.new_item_stored) std::free(b);
    KEYS keys;
    for (int i = 0; i < a.count; ++i) keys.push_back(a.key_at(i));
    EXPECT_EQ(keys, c.keys) << c.name;
    a.clear();
  }
}

TEST(SortArray, FixedLeadingItemsKeepInsertionOrder)
{
  TEXTS t(DUP_IGNORE);
  // Has to be set before the insertions. Z and A fill the two fixed places in arrival order, and
  // sorting starts behind them: M goes to 2, then B also to 2, pushing M to 3.
  t.array.fixed_count = 2;
  EXPECT_EQ(t.add("Z"), 0);
  EXPECT_EQ(t.add("A"), 1);  // still filling the fixed part: appended
  EXPECT_EQ(t.add("M"), 2);
  EXPECT_EQ(t.add("B"), 2);
  EXPECT_EQ(t.keys(), (KEYS{"Z", "A", "B", "M"}));
  // A fixed item also counts as a duplicate, so with the ignore mode its index comes back and the
  // count stays at 4.
  EXPECT_EQ(t.add("Z"), 0);  // found in the fixed part
  EXPECT_EQ(t.array.count, 4);
  EXPECT_EQ(t.array.find_index("A"), 1);
  EXPECT_EQ(t.array.find_index("M"), 3);
}

TEST(SortArray, RemovingAMissingKeyKeepsTheFixedCount)
{
  TEXTS t(DUP_REPLACE);
  t.array.fixed_count = 2;
  for (const char* s : {"Z", "A", "M"}) t.add(s);
  EXPECT_EQ(t.array.remove("Q"), nullptr);
  EXPECT_EQ(t.array.fixed_count, 2);
  EXPECT_EQ(t.array.remove_at(9), nullptr);
  EXPECT_EQ(t.array.fixed_count, 2);

  // Taking out a fixed item lowers the fixed count with it. Otherwise M would slide into the fixed
  // part and no longer be sorted. The removed item now belongs to the caller.
  void* z = t.array.remove("Z");
  ASSERT_NE(z, nullptr);
  std::free(z);
  EXPECT_EQ(t.array.fixed_count, 1);
  EXPECT_EQ(t.keys(), (KEYS{"A", "M"}));
}

TEST(SortArray, FindGivesTheFirstOfEqualItems)
{
  TEXTS t(DUP_ALLOW);
  for (const char* s : {"k", "k", "a", "k", "z", "k"}) t.add(s);
  // The order is a, k, k, k, k, z. A binary search may land anywhere in the run, so it has to go
  // back to its start at 1.
  int i = t.array.find_index("k");
  EXPECT_EQ(i, 1);
  EXPECT_EQ(t.keys()[static_cast<size_t>(i) - 1], "a");
}

TEST(SortArray, FindStillWorksAfterPositionalInsertion)
{
  // Callers may place items by position and rebuild the order themselves.
  TEXTS t(DUP_REPLACE);
  for (const char* s : {"b", "d"}) t.add(s);
  // The qualified calls bypass sorted insertion and give z, b, d, a. A lookup that relied on the
  // order alone would miss a at 3, so an unsorted array still has to be searched successfully.
  t.array.PTRARRAY::insert(strdup("z"), 0);
  t.array.PTRARRAY::insert(strdup("a"), -1);
  EXPECT_EQ(t.array.find_index("a"), 3);
  EXPECT_EQ(t.array.find_index("z"), 0);
  EXPECT_EQ(t.array.find_index("d"), 2);
}

TEST(SortArray, ManyKeysFoundByBinarySearch)
{
  TEXTS t(DUP_REPLACE);
  const int n = 2000;
  // Inserts 2000, 1997 and so on down to 2, so each new key belongs in front of those already
  // stored.
  for (int i = n; i > 0; i -= 3) t.add(("NET" + std::to_string(i)).c_str());
  for (int i = 1; i <= n; ++i) {
    int at = t.array.find_index(("NET" + std::to_string(i)).c_str());
    // Exactly the numbers that differ from n by a multiple of 3 were inserted; the others lie
    // between stored keys and must give -1.
    if ((n - i) % 3 == 0)
      EXPECT_EQ(t.keys()[static_cast<size_t>(at)], "NET" + std::to_string(i));
    else
      EXPECT_EQ(at, -1) << i;
  }
  // Strictly less, so this rules out equal neighbours as well as wrong order.
  for (int i = 1; i < t.array.count; ++i) EXPECT_LT(natural_compare(t.array.key_at(i - 1), t.array.key_at(i)), 0);
}

// Objects keyed by a name inside them, released with delete.
struct LIBITEM {
  virtual ~LIBITEM() = default;
  char name[20];
};
// The key points into the item, so the name must not change while the item is stored, or the order
// would no longer match the keys.
const char* libitem_name(const LIBITEM* item) { return item->name; }

TEST(SortArray, KeyFromInsideTheItem)
{
  OBJSORTARRAY<LIBITEM> cache(50, DUP_OVERWRITE, nullptr, libitem_name);
  for (const char* s : {"RES", "CAP10", "CAP9"}) {
    LIBITEM* item = new LIBITEM;
    std::snprintf(item->name, sizeof item->name, "%s", s);
    // No key is passed; the array gets it from the item through the callback. The name therefore
    // has to be filled in before this call.
    cache.insert(item);
  }
  EXPECT_STREQ(cache.key_at(0), "CAP9");
  EXPECT_STREQ(cache[1]->name, "CAP10");
  ASSERT_NE(cache.find("RES"), nullptr);
  EXPECT_STREQ(cache.find("RES")->name, "RES");
  cache.clear();
}

}  // namespace
