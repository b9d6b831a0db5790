#include "foundation/sortarray.h"

#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Compares the digit runs at a and b by value without converting them, so no
// run is too long: leading zeros are skipped, then the longer run is larger,
// then the first differing digit decides.
int compare_digit_runs(const char* a, const char* b)
{
  while (*a == '0') ++a;
  while (*b == '0') ++b;
  std::size_t na = 0, nb = 0;
  while (is_digit(a[na])) ++na;
  while (is_digit(b[nb])) ++nb;
  if (na != nb) return na < nb ? -1 : 1;
  for (std::size_t i = 0; i < na; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

}  // namespace

int natural_compare(const char* a, const char* b)
{
  std::size_t i = 0;
  while (a[i] && a[i] == b[i]) ++i;
  return natural_compare_at(a, b, i);
}

int natural_compare_at(const char* a, const char* b, std::size_t first)
{
  // Where the names first differ decides, unless a number does.
  std::size_t i = first;
  auto bytes = [&] { return static_cast<unsigned char>(a[first]) - static_cast<unsigned char>(b[first]); };
  if ((first == 0 || !is_digit(a[first - 1])) && !(is_digit(a[first]) && is_digit(b[first]))) return bytes();
  // Start of the digit run that holds the last common characters.
  while (i > 0 && is_digit(a[i - 1])) --i;
  if (a[i] != '0' && b[i] != '0') {
    // Without leading zeros the longer run is larger; runs of one length differ where
    // the names first do.
    std::size_t na = first, nb = first;
    while (is_digit(a[na])) ++na;
    while (is_digit(b[nb])) ++nb;
    if (na != nb) return na < nb ? -1 : 1;
    return bytes();
  }
  int r = compare_digit_runs(a + i, b + i);
  return r ? r : bytes();
}

SORTARRAY::SORTARRAY(int n, std::uint16_t mode, COMPAREFN compare)
    : PTRARRAY(n), duplicate_mode(mode), compare_fn(compare ? compare : natural_compare)
{
}

const char* SORTARRAY::key_of(const void* item) const { return static_cast<const char*>(item); }

const char* SORTARRAY::key_at(int index) const { return key_of(items[index]); }

int SORTARRAY::compare(const char* key, const void* item) const { return compare_fn(key, key_of(item)); }

int SORTARRAY::insert(const char* key, void* item)
{
  int found = -1;
  for (int i = 0; i < fixed_count && i < count; ++i)
    if (compare(key, items[i]) == 0) {
      found = i;
      break;
    }
  if (found < 0 && count < fixed_count) return place(item, -1);

  if (found < 0) {
    int lo = fixed_count, hi = count, mid = (lo + hi) / 2;
    int at = count;
    if (mid < count) {
      int r = 0;
      for (;;) {
        r = compare(key, items[mid]);
        if (r == 0) {
          found = mid;
          break;
        }
        if (r < 0)
          hi = mid;
        else
          lo = mid;
        int next = (lo + hi) / 2;
        if (next == mid) break;
        mid = next;
      }
      at = r > 0 ? mid + 1 : mid;
    }
    if (found < 0) return place(item, at);
  }

  switch (duplicate_mode) {
    case DUP_OVERWRITE:
      items[found] = item;
      return found;
    case DUP_REPLACE:
      delete_item(items[found]);
      items[found] = item;
      return found;
    case DUP_ALLOW: {
      int at = found + 1;
      while (at < count && compare(key, items[at]) == 0) ++at;
      // Inside the fixed part the sorted part's first item may now be out of
      // order; lookups then fall back to a full scan.
      if (found < fixed_count) placed_by_index_ = true;
      return place(item, at);
    }
    default:
      return found;
  }
}

int SORTARRAY::linear_find(const char* key) const
{
  for (int i = 0; i < count; ++i)
    if (compare(key, items[i]) == 0) return i;
  return -1;
}

int SORTARRAY::find_index(const char* key) const
{
  if (!key || count == 0) return -1;
  // Items placed by position may break the order: keep the plain scan then.
  if (placed_by_index_) return linear_find(key);
  int fixed = fixed_count < count ? fixed_count : count;
  for (int i = 0; i < fixed; ++i)
    if (compare(key, items[i]) == 0) return i;
  // The sorted part holds equal keys in one run: find any, then its start.
  int lo = fixed, hi = count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    int r = compare(key, items[mid]);
    if (r == 0) {
      while (mid > fixed && compare(key, items[mid - 1]) == 0) --mid;
      return mid;
    }
    if (r < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return -1;
}

void* SORTARRAY::find(const char* key) const
{
  int i = find_index(key);
  return i < 0 ? nullptr : items[i];
}

void* SORTARRAY::remove(const char* key) { return remove_at(find_index(key)); }

void* SORTARRAY::remove_at(int index)
{
  // A missing key (index -1) must leave the fixed part alone.
  if (index < 0 || index >= count) return nullptr;
  if (index < fixed_count) --fixed_count;
  return PTRARRAY::remove_at(index);
}
