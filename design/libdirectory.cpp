#include "design/libdirectory.h"

#include <algorithm>
#include <cstring>

#include "foundation/sortarray.h"

void LIBDIRECTORY::clear()
{
  entries_.clear();
  by_offset_.clear();
}

std::int32_t LIBDIRECTORY::lower_bound(const char* name) const
{
  std::int32_t lo = 0, hi = count();
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    if (natural_compare(entries_[static_cast<size_t>(mid)].name, name) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

const LIBDIRENTRY* LIBDIRECTORY::find(const char* name) const
{
  std::int32_t i = lower_bound(name);
  if (i < count() && natural_compare(entries_[static_cast<size_t>(i)].name, name) == 0)
    return &entries_[static_cast<size_t>(i)];
  return nullptr;
}

void LIBDIRECTORY::unindex(const LIBDIRENTRY& entry)
{
  auto range = by_offset_.equal_range(entry.offset);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == entry.name) {
      by_offset_.erase(it);
      return;
    }
  }
}

void LIBDIRECTORY::insert(const LIBDIRENTRY& entry)
{
  // Entries read from a file come in name order: append without a search.
  std::int32_t i = count();
  if (i > 0 && natural_compare(entries_.back().name, entry.name) >= 0) i = lower_bound(entry.name);
  if (i < count() && natural_compare(entries_[static_cast<size_t>(i)].name, entry.name) == 0) {
    unindex(entries_[static_cast<size_t>(i)]);
    entries_[static_cast<size_t>(i)] = entry;
  } else {
    entries_.insert(entries_.begin() + i, entry);
  }
  by_offset_.emplace(entry.offset, entry.name);
}

int LIBDIRECTORY::remove(const char* name)
{
  std::int32_t i = lower_bound(name);
  if (i >= count() || natural_compare(entries_[static_cast<size_t>(i)].name, name) != 0) return 0;
  unindex(entries_[static_cast<size_t>(i)]);
  entries_.erase(entries_.begin() + i);
  return 1;
}

std::vector<LIBDIRENTRY> LIBDIRECTORY::remove_at(std::int32_t offset)
{
  std::vector<LIBDIRENTRY> removed;
  for (const std::string& name : names_at(offset)) {
    const LIBDIRENTRY* entry = find(name.c_str());
    if (!entry) continue;
    removed.push_back(*entry);
    remove(name.c_str());
  }
  return removed;
}

std::vector<std::string> LIBDIRECTORY::names_at(std::int32_t offset) const
{
  std::vector<std::string> names;
  auto range = by_offset_.equal_range(offset);
  for (auto it = range.first; it != range.second; ++it) names.push_back(it->second);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return natural_compare(a.c_str(), b.c_str()) < 0; });
  return names;
}

std::uint16_t record_sum(const std::uint8_t* bytes, std::size_t count)
{
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<std::uint16_t>(sum);
}
