#pragma once
// The directory of a library file in memory: entries in natural_compare
// order of their names (an equal name replaces the entry), with an index by
// record offset beside it, so that the names of one record are found without
// a walk over the whole directory. The index is built when first asked for
// after a change: opening a library never pays for it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct LIBDIRENTRY {
  static constexpr int NAME_SIZE = 20;  // at most 19 characters and the NUL
  char name[NAME_SIZE] = {};
  std::int32_t offset = 0;
  std::uint32_t stamp = 0;  // UTC seconds when the record was written
  std::uint16_t sum = 0;    // byte sum of the record; 0 = not checked
};

class LIBDIRECTORY {
 public:
  void clear();
  void reserve(std::int32_t n) { entries_.reserve(static_cast<size_t>(n)); }
  std::int32_t count() const { return static_cast<std::int32_t>(entries_.size()); }
  const LIBDIRENTRY& at(std::int32_t index) const { return entries_[static_cast<size_t>(index)]; }
  // Valid until the directory next changes.
  const LIBDIRENTRY* find(const char* name) const;
  // Adds the entry, replacing one of the same name.
  void insert(const LIBDIRENTRY& entry);
  // 1 when an entry of that name was there.
  int remove(const char* name);
  // Takes out every entry at the offset, in name order.
  std::vector<LIBDIRENTRY> remove_at(std::int32_t offset);
  // The names at the offset, in name order.
  std::vector<std::string> names_at(std::int32_t offset) const;
  // The first entry (in name order) of the record at the offset, or null.
  const LIBDIRENTRY* first_at(std::int32_t offset) const;
  // The greatest record offset named, 0 when empty.
  std::int32_t last_offset() const;
  // For each entry, the number of its record in offset order (0 for the
  // lowest offset named); records tells how many there are.
  std::vector<std::int32_t> record_numbers(std::int32_t* records) const;
  // Entries already in name order, each name once, become the directory.
  void assign_sorted(std::vector<LIBDIRENTRY>&& entries);
  // Names are looked up by hash from now until the next change, as in a library just
  // opened, where every name is commonly looked up.
  void index_names() const;

 private:
  std::int32_t lower_bound(const char* name) const;
  // Entry indexes sorted by offset, then name order.
  const std::vector<std::int32_t>& by_offset() const;
  std::pair<size_t, size_t> range_at(std::int32_t offset) const;
  void changed();
  void build_hash() const;

  std::vector<LIBDIRENTRY> entries_;
  mutable std::vector<std::int32_t> by_offset_;
  mutable bool indexed_ = false;
  // Names by hash, built once a directory is looked up often without
  // changing (an opened library); a run of updates searches by halving.
  mutable std::vector<std::int32_t> hash_;
  mutable bool hashed_ = false;
  mutable std::int32_t finds_since_change_ = 0;
};

// The byte sum of a record, modulo 65,536.
std::uint16_t record_sum(const std::uint8_t* bytes, std::size_t count);
