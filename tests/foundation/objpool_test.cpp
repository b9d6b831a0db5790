#include "foundation/objpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

uintptr_t at(void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(ObjPool, ObjectsOfOneClassLieTogetherInTheOrderMade)
{
  // Past one run of a class, too: the next run follows in the same region.
  OBJPOOL pool;
  std::vector<void*> parts, wires;
  for (int i = 0; i < 400; ++i) {
    parts.push_back(pool.allocate(136));  // class of 144 bytes
    wires.push_back(pool.allocate(256));  // made in between
  }
  for (size_t i = 1; i < parts.size(); ++i) {
    EXPECT_EQ(at(parts[i]) - at(parts[i - 1]), 144u) << i;
    EXPECT_EQ(at(wires[i]) - at(wires[i - 1]), 256u) << i;
  }
  for (void* p : parts) EXPECT_EQ(at(p) % OBJPOOL::STEP, 0u);
  for (void* p : parts) pool.release(p, 136);
  for (void* p : wires) pool.release(p, 256);
}

TEST(ObjPool, AFreedSlotServesTheNextObjectOfItsClassOnly)
{
  OBJPOOL pool;
  void* a = pool.allocate(40);
  void* b = pool.allocate(40);
  pool.release(a, 40);
  void* other = pool.allocate(100);
  EXPECT_NE(other, a);
  EXPECT_EQ(pool.allocate(33), a);  // 33 and 40 share the 48-byte class
  pool.release(a, 33);
  pool.release(b, 40);
  pool.release(other, 100);
  pool.release(nullptr, 40);
}

// Random sizes, some larger than the pool takes, made and freed at random
// across many runs: no two live objects overlap and every byte written
// stays as written.
TEST(ObjPool, LiveObjectsNeverOverlapAndKeepTheirBytes)
{
  OBJPOOL pool;
  std::mt19937 random(7);
  std::map<uintptr_t, std::pair<size_t, unsigned char>> live;
  auto check = [&](uintptr_t p, size_t size, unsigned char fill) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
      if (bytes[i] != fill) return false;
    return true;
  };
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || random() % 3 != 0) {
      size_t size = 1 + random() % 1100;
      void* p = pool.allocate(size);
      auto fill = static_cast<unsigned char>(random());
      std::memset(p, fill, size);
      auto next = live.lower_bound(at(p));
      if (next != live.end()) {
        ASSERT_LE(at(p) + size, next->first) << "step " << step;
      }
      if (next != live.begin()) {
        auto before = std::prev(next);
        ASSERT_LE(before->first + before->second.first, at(p)) << "step " << step;
      }
      live[at(p)] = {size, fill};
    } else {
      auto it = live.begin();
      std::advance(it, random() % live.size());
      ASSERT_TRUE(check(it->first, it->second.first, it->second.second)) << "step " << step;
      pool.release(reinterpret_cast<void*>(it->first), it->second.first);
      live.erase(it);
    }
  }
  for (auto& [p, v] : live) {
    EXPECT_TRUE(check(p, v.first, v.second));
    pool.release(reinterpret_cast<void*>(p), v.first);
  }
}

TEST(ObjPool, HugeAllocatorHoldsLargeArraysThroughGrowth)
{
  std::vector<uint32_t, HUGE_ALLOCATOR<uint32_t>> values;
  for (uint32_t i = 0; i < 3'000'000; ++i) values.push_back(i * 2654435761u);  // past 2 MB twice
  bool same = true;
  for (uint32_t i = 0; i < values.size(); ++i) same = same && values[i] == i * 2654435761u;
  EXPECT_TRUE(same);
}

// A cache-line type (the sheet index's cells) keeps its alignment in small
// blocks from the heap and in huge-page ones.
TEST(ObjPool, HugeAllocatorKeepsTheTypesAlignment)
{
  struct alignas(64) LINE {
    uint64_t words[8];
  };
  std::vector<LINE, HUGE_ALLOCATOR<LINE>> lines;
  bool aligned = true;
  for (uint64_t i = 0; i < 40'000; ++i) {  // 2.5 MB at the end
    lines.push_back(LINE{{i}});
    aligned = aligned && reinterpret_cast<std::uintptr_t>(lines.data()) % 64 == 0;
  }
  EXPECT_TRUE(aligned);
  EXPECT_EQ(lines[39'999].words[0], 39'999u);
}

}  // namespace
