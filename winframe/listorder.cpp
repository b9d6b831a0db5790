#include "winframe/listorder.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The first eight characters without case, as one number that orders as they do.
std::uint64_t case_key(const char* t)
{
  std::uint64_t k = 0;
  int i = 0;
  for (; i < 8 && t[i]; ++i) k = k << 8 | static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(t[i])));
  return i == 0 ? 0 : k << (8 * (8 - i));
}

// Tables from this long on sort in linear time and are copied in their order
// before the list takes them; shorter ones sit in the nearest caches anyway.
constexpr std::size_t long_table = 1024;

struct KEYED {
  std::uint64_t key;
  std::uint32_t index;
  std::uint32_t size = 0;  // with the terminator; long tables only
};

// Orders by key, equal keys keeping their order: one pass per byte that varies.
void radix_sort(std::vector<KEYED>& keyed)
{
  if (keyed.empty()) return;
  std::vector<std::array<std::uint32_t, 256>> counts(8);
  for (const KEYED& k : keyed)
    for (int b = 0; b < 8; ++b) ++counts[b][(k.key >> (8 * b)) & 0xFF];
  std::vector<KEYED> other(keyed.size());
  for (int b = 0; b < 8; ++b) {
    std::array<std::uint32_t, 256>& at = counts[b];
    if (at[(keyed[0].key >> (8 * b)) & 0xFF] == keyed.size()) continue;
    std::uint32_t first = 0;
    for (std::uint32_t& c : at) first += std::exchange(c, first);
    for (const KEYED& k : keyed) other[at[(k.key >> (8 * b)) & 0xFF]++] = k;
    keyed.swap(other);
  }
}

// The list's order (strcasecmp) on keyed texts, equal texts in their given
// order: keys first, the rest only on equal keys with an eighth character.
struct KEYED_LESS {
  const std::vector<const char*>& texts;
  bool operator()(const KEYED& a, const KEYED& b) const
  {
    if (a.key != b.key) return a.key < b.key;
    if ((a.key & 0xFF) != 0) {
      int c = strcasecmp(texts[a.index] + 8, texts[b.index] + 8);
      if (c != 0) return c < 0;
    }
    return a.index < b.index;
  }
};

// A short table sorts by comparison.
void sort_ignoring_case(std::vector<const char*>& texts)
{
  std::vector<KEYED> keyed(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) keyed[i] = KEYED{case_key(texts[i]), static_cast<std::uint32_t>(i)};
  std::sort(keyed.begin(), keyed.end(), KEYED_LESS{texts});
  std::vector<const char*> sorted(texts.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) sorted[i] = texts[keyed[i].index];
  texts.swap(sorted);
}

// A long table sorts by its keys' bytes, comparing only runs of equal keys,
// and is copied in that order into one block that `texts` then points into.
// The texts are read where they lie in their given order; what is scattered
// is where their copies go, so no read waits on memory far away.
std::unique_ptr<char[]> sort_long_table(std::vector<const char*>& texts)
{
  const std::size_t n = texts.size();
  std::vector<KEYED> keyed(n);
  std::size_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t size = std::strlen(texts[i]) + 1;
    if (size > UINT32_MAX) {
      sort_ignoring_case(texts);
      return nullptr;
    }
    keyed[i] = KEYED{case_key(texts[i]), static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(size)};
    total += size;
  }
  radix_sort(keyed);
  for (auto run = keyed.begin(); run != keyed.end();) {
    auto end = std::find_if(run + 1, keyed.end(), [&](const KEYED& k) { return k.key != run->key; });
    if (end - run > 1 && (run->key & 0xFF) != 0) std::sort(run, end, KEYED_LESS{texts});
    run = end;
  }
  auto block = std::make_unique_for_overwrite<char[]>(total);
  std::vector<std::size_t> place(n);
  std::vector<const char*> sorted(n);
  std::size_t at = 0;
  for (std::size_t j = 0; j < n; ++j) {
    place[keyed[j].index] = at;
    sorted[j] = block.get() + at;
    at += keyed[j].size;
  }
  for (std::size_t i = 0; i < n; ++i) std::memcpy(block.get() + place[i], texts[i], std::strlen(texts[i]) + 1);
  texts.swap(sorted);
  return block;
}

}  // namespace

std::unique_ptr<char[]> sort_in_list_order(std::vector<const char*>& texts)
{
  if (texts.size() >= long_table) return sort_long_table(texts);
  sort_ignoring_case(texts);
  return nullptr;
}
