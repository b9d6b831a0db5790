/*
 * Holds library directory entries in a vector sorted by name, with two derived tables that are
 * built when needed: a hash for names and an index ordered by record offset. Both store positions
 * in the vector rather than pointers. Name lookups search by halving until enough of them have
 * come without a change, then go through the hash. Questions about a record go through the offset
 * index, where all names sharing one offset lie side by side.
 */
#include "design/libdirectory.h"

#include <algorithm>
#include <cstring>

#include "foundation/sortarray.h"

namespace {

// The 32nd lookup since a change builds the hash; the 31 before it search by halving, so a few
// lookups between updates do not pay for a rebuild.
constexpr std::int32_t FINDS_BEFORE_HASH = 32;

std::uint32_t name_hash(const char* name)
{
  std::uint32_t h = 2166136261u;
  // The cast makes bytes above 0x7F hash alike whether char is signed or not.
  for (; *name; ++name) h = (h ^ static_cast<std::uint8_t>(*name)) * 16777619u;
  return h;
}

}  // namespace

void LIBDIRECTORY::clear()
{
  entries_.clear();
  changed();
}

void LIBDIRECTORY::changed()
{
  indexed_ = false;
  hashed_ = false;
  finds_since_change_ = 0;
}

void LIBDIRECTORY::build_hash() const
{
  // The size is a power of two, so that masking replaces a division, and at least twice the entry
  // count, so that free slots always remain to end a probe. 100 entries get 256 slots.
  size_t size = 16;
  while (size < entries_.size() * 2) size *= 2;
  hash_.assign(size, -1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t slot = name_hash(entries_[i].name) & (size - 1);
    while (hash_[slot] >= 0) slot = (slot + 1) & (size - 1);
    hash_[slot] = static_cast<std::int32_t>(i);
  }
  hashed_ = true;
}

// Gives the first position whose name is not below the given one, which is also where that name
// would be inserted; count() when all are below.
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
  if (!hashed_ && ++finds_since_change_ >= FINDS_BEFORE_HASH) build_hash();
  if (hashed_) {
    // Names compare equal exactly when their bytes do.
    const size_t mask = hash_.size() - 1;
    for (size_t slot = name_hash(name) & mask; hash_[slot] >= 0; slot = (slot + 1) & mask) {
      const LIBDIRENTRY& e = entries_[static_cast<size_t>(hash_[slot])];
      // Short names: a loop here beats a call.
      const char* a = e.name;
      // The loop stops at the first difference or at the end of a, so equal characters there mean
      // that both names have ended.
      const char* b = name;
      while (*a && *a == *b) ++a, ++b;
      if (*a == *b) return &e;
    }
    return nullptr;
  }
  std::int32_t i = lower_bound(name);
  if (i < count() && natural_compare(entries_[static_cast<size_t>(i)].name, name) == 0)
    return &entries_[static_cast<size_t>(i)];
  return nullptr;
}

void LIBDIRECTORY::insert(const LIBDIRENTRY& entry)
{
  changed();
  // Entries read from a file come in name order: append without a search.
  std::int32_t i = count();
  // A name above the last one goes at the end; any other is searched for, and an equal one is
  // overwritten in its place.
  if (i > 0 && natural_compare(entries_.back().name, entry.name) >= 0) i = lower_bound(entry.name);
  if (i < count() && natural_compare(entries_[static_cast<size_t>(i)].name, entry.name) == 0)
    entries_[static_cast<size_t>(i)] = entry;
  else
    entries_.insert(entries_.begin() + i, entry);
}

int LIBDIRECTORY::remove(const char* name)
{
  std::int32_t i = lower_bound(name);
  if (i >= count() || natural_compare(entries_[static_cast<size_t>(i)].name, name) != 0) return 0;
  entries_.erase(entries_.begin() + i);
  changed();
  return 1;
}

const std::vector<std::int32_t>& LIBDIRECTORY::by_offset() const
{
  if (!indexed_) {
    // Sorted by offset, then entry index (so names of one record stay in
    // name order), as one key: no compares through the entries.
    std::vector<std::uint64_t> keys(entries_.size());
    // Flipping the sign bit makes signed offsets sort correctly as unsigned, and the low half
    // carries the entry index. Offset 64 at entry 2 becomes 0x8000004000000002.
    for (size_t i = 0; i < entries_.size(); ++i)
      keys[i] = static_cast<std::uint64_t>(static_cast<std::uint32_t>(entries_[i].offset) ^ 0x80000000u) << 32 | i;
    std::sort(keys.begin(), keys.end());
    by_offset_.resize(entries_.size());
    for (size_t i = 0; i < keys.size(); ++i) by_offset_[i] = static_cast<std::int32_t>(keys[i] & 0xFFFFFFFFu);
    indexed_ = true;
  }
  return by_offset_;
}

// Gives a half-open range of positions in the offset index, not in the entries; both ends are
// equal when no entry has the offset.
std::pair<size_t, size_t> LIBDIRECTORY::range_at(std::int32_t offset) const
{
  const std::vector<std::int32_t>& index = by_offset();
  auto less = [this](std::int32_t i, std::int32_t at) { return entries_[static_cast<size_t>(i)].offset < at; };
  auto greater = [this](std::int32_t at, std::int32_t i) { return at < entries_[static_cast<size_t>(i)].offset; };
  auto lo = std::lower_bound(index.begin(), index.end(), offset, less);
  auto hi = std::upper_bound(lo, index.end(), offset, greater);
  return {static_cast<size_t>(lo - index.begin()), static_cast<size_t>(hi - index.begin())};
}

std::vector<LIBDIRENTRY> LIBDIRECTORY::remove_at(std::int32_t offset)
{
  std::vector<LIBDIRENTRY> removed;
  auto [lo, hi] = range_at(offset);
  if (lo == hi) return removed;
  // Copied out before the erase, while the positions in the index still fit the entries.
  for (size_t k = lo; k < hi; ++k) removed.push_back(entries_[static_cast<size_t>(by_offset_[k])]);
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [offset](const LIBDIRENTRY& e) { return e.offset == offset; }),
      entries_.end());
  indexed_ = false;
  return removed;
}

std::vector<std::string> LIBDIRECTORY::names_at(std::int32_t offset) const
{
  std::vector<std::string> names;
  auto [lo, hi] = range_at(offset);
  for (size_t k = lo; k < hi; ++k) names.push_back(entries_[static_cast<size_t>(by_offset_[k])].name);
  return names;
}

const LIBDIRENTRY* LIBDIRECTORY::first_at(std::int32_t offset) const
{
  auto [lo, hi] = range_at(offset);
  return lo == hi ? nullptr : &entries_[static_cast<size_t>(by_offset_[lo])];
}

std::int32_t LIBDIRECTORY::last_offset() const
{
  // Scans the entries instead of asking for the offset index, so it never causes a sort.
  std::int32_t last = 0;
  for (const LIBDIRENTRY& e : entries_) last = e.offset > last ? e.offset : last;
  return last;
}

std::vector<std::int32_t> LIBDIRECTORY::record_numbers(std::int32_t* records) const
{
  const std::vector<std::int32_t>& index = by_offset();
  std::vector<std::int32_t> numbers(entries_.size());
  std::int32_t n = 0;
  for (size_t k = 0; k < index.size(); ++k) {
    // The number goes up only where the offset changes, so names of one record share it: offsets
    // 40, 40 and 96 give 0, 0 and 1, and records is 2.
    if (k > 0 && entries_[static_cast<size_t>(index[k])].offset != entries_[static_cast<size_t>(index[k - 1])].offset)
      ++n;
    numbers[static_cast<size_t>(index[k])] = n;
  }
  *records = index.empty() ? 0 : n + 1;
  return numbers;
}

// The order is not checked here, yet every search by halving relies on it, so the caller must
// ensure it.
void LIBDIRECTORY::assign_sorted(std::vector<LIBDIRENTRY>&& entries)
{
  entries_ = std::move(entries);
  changed();
}

void LIBDIRECTORY::index_names() const
{
  if (!hashed_) build_hash();
}

std::uint16_t record_sum(const std::uint8_t* bytes, std::size_t count)
{
  std::uint32_t sum = 0;
  // The 32-bit sum may wrap without harm, as 65,536 divides its range. 300 bytes of 0xFF add up to
  // 76,500, which is returned as 10,964.
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<std::uint16_t>(sum);
}
