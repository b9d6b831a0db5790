// A growable array of plain values (points, 16-bit codes), copied by value.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "foundation/ptrarray.h"

template <class T>
class VALARRAY {
  static_assert(std::is_trivially_copyable_v<T>, "VALARRAY holds plain values");

 public:
  VALARRAY() = default;
  // Exactly other's values; grow step other.count / 2.
  VALARRAY(const VALARRAY& other) : grow_step(other.count / 2) { copy_from(other); }
  VALARRAY& operator=(const VALARRAY& other)
  {
    assign(other);
    return *this;
  }
  ~VALARRAY() { std::free(items); }

  // Takes other's grow step and values; capacity = count.
  void assign(const VALARRAY& other)
  {
    if (this == &other) return;
    grow_step = other.grow_step;
    copy_from(other);
  }

  // index -1 appends; any other index outside 0..count inserts nothing and
  // comes back unchanged.
  int insert(const T& value, int index = -1)
  {
    if (index == -1) index = count;
    if (index < 0 || index > count) return index;
    // A copy with grow step 0 still makes room.
    if (count + 1 > capacity) resize_storage(capacity + (grow_step > 0 ? grow_step : 1));
    std::memmove(items + index + 1, items + index, sizeof(T) * static_cast<std::size_t>(count - index));
    items[index] = value;
    ++count;
    return index;
  }

  // Removes n values from index; a range that runs past the end cuts the
  // array at index, and an index at or past the end changes nothing.
  void remove(int index, int n)
  {
    if (index < 0 || n <= 0 || index >= count) return;
    if (n < count - index) {
      std::memmove(items + index, items + index + n, sizeof(T) * static_cast<std::size_t>(count - index - n));
      count -= n;
    } else {
      count = index;
    }
  }

  T& operator[](int index) { return items[index]; }
  const T& operator[](int index) const { return items[index]; }

  std::int32_t capacity = 0;
  std::int32_t grow_step = 10;
  std::int32_t count = 0;
  T* items = nullptr;

 private:
  void copy_from(const VALARRAY& other)
  {
    resize_storage(other.count);
    if (other.count) std::memcpy(items, other.items, sizeof(T) * static_cast<std::size_t>(other.count));
    count = other.count;
  }

  void resize_storage(std::int32_t new_capacity)
  {
    items = static_cast<T*>(resize_slots(items, sizeof(T), new_capacity));
    capacity = items ? new_capacity : 0;
  }
};
