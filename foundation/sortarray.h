// A pointer array kept in key order. A run of leading items (fixed_count) keeps
// its insertion order and is searched linearly; the rest is sorted by compare.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/ptrarray.h"

using COMPAREFN = int (*)(const char* a, const char* b);

// Byte order, except that runs of decimal digits compare by value, however
// long (R9 < R10 < R100); equal numbers fall back to the byte order.
int natural_compare(const char* a, const char* b);
// The same for names known to agree before `first`, where they differ or both end:
// for callers that find that place faster themselves.
int natural_compare_at(const char* a, const char* b, std::size_t first);

// What insert does when an item with an equal key is already held.
enum DUPMODE : std::uint16_t {
  DUP_OVERWRITE = 0,  // the slot takes the new item; the old one is not released
  DUP_REPLACE = 1,    // the old item is released through delete_item first
  DUP_ALLOW = 2,      // the new item goes after the run of equal keys
  DUP_IGNORE = 3,     // (any other value) nothing is stored
};

// Key slots for items that are their own keys.
inline const void* pointer_key(const void* p) { return p; }
inline const char* string_key(const char* s) { return s; }
template <class T>
inline T identity(T x)
{
  return x;
}

class SORTARRAY : public PTRARRAY {
 public:
  // A null compare means natural_compare.
  explicit SORTARRAY(int n = 0, std::uint16_t duplicate_mode = DUP_OVERWRITE, COMPAREFN compare = nullptr);

  // The key of an item; base: the item itself, as a text. Instances whose key
  // lives inside the item override this (or key_at and compare).
  virtual const char* key_of(const void* item) const;
  virtual const char* key_at(int index) const;
  // Negative when the key sorts before the item. Base: the callback on the
  // key and key_of(item).
  virtual int compare(const char* key, const void* item) const;

  // The index where the item went (or, by the duplicate mode, the index of the
  // equal item that was kept).
  int insert(const char* key, void* item);
  // The first index whose item compares equal to the key; -1 when none or the
  // key is null.
  int find_index(const char* key) const;
  void* find(const char* key) const;
  // Take an item out without releasing it.
  void* remove(const char* key);
  void* remove_at(int index);
  // Placing by position is PTRARRAY::insert, named so: an overload here
  // would make insert(text, 0) ambiguous.
  using PTRARRAY::remove;

  std::uint16_t duplicate_mode;
  std::int32_t fixed_count = 0;
  COMPAREFN compare_fn;

 private:
  int linear_find(const char* key) const;
};

// Items of one class released with delete, keyed by a function of the item.
template <class T>
class OBJSORTARRAY : public SORTARRAY {
 public:
  using KEYFN = const char* (*)(const T* item);
  OBJSORTARRAY(int n, std::uint16_t duplicate_mode, COMPAREFN compare, KEYFN key)
      : SORTARRAY(n, duplicate_mode, compare), key_fn_(key)
  {
  }

  void delete_item(void* item) override { delete static_cast<T*>(item); }
  const char* key_of(const void* item) const override { return key_fn_(static_cast<const T*>(item)); }
  T* operator[](int index) const { return static_cast<T*>(items[index]); }
  T* find(const char* key) const { return static_cast<T*>(SORTARRAY::find(key)); }
  int insert(T* item) { return SORTARRAY::insert(key_fn_(item), item); }
  using SORTARRAY::insert;

 private:
  KEYFN key_fn_;
};
