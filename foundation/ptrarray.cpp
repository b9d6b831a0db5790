/*
 * Keeps item pointers in one heap block that grows by grow_step slots, with the held items packed
 * from slot 0 in order. The block changes size through resize_storage, which keeps items and
 * capacity in step; the removing methods only close the gap and leave the storage as it is. insert
 * marks the array as placed by index, and the mark lasts until the array is emptied.
 */
#include "foundation/ptrarray.h"

#include <cstdlib>
#include <cstring>

#include "foundation/errtrap.h"

PTRARRAY::PTRARRAY() = default;

PTRARRAY::PTRARRAY(int n)
{
  if (n > 0) {
    resize_storage(n);
    grow_step = n;
  }
}

PTRARRAY::~PTRARRAY()
{
  std::free(items);
  items = nullptr;
  capacity = 0;
  count = 0;
}

void PTRARRAY::delete_item(void* item) { std::free(item); }

void* resize_slots(void* block, std::size_t slot_size, std::int32_t n)
{
  if (n <= 0) {
    std::free(block);
    return nullptr;
  }
  void* resized = std::realloc(block, slot_size * static_cast<std::size_t>(n));
  if (!resized) out_of_memory_handler();
  return resized;
}

void PTRARRAY::resize_storage(std::int32_t new_capacity)
{
  items = static_cast<void**>(resize_slots(items, sizeof(void*), new_capacity));
  capacity = items ? new_capacity : 0;
}

int PTRARRAY::place(void* item, int index)
{
  if (index == -1) index = count;
  if (index < 0 || index > count) return index;
  // With capacity 4 and grow_step 4, the fifth item makes the capacity 8; a step of zero or less
  // still adds one slot.
  if (count + 1 > capacity) resize_storage(capacity + (grow_step > 0 ? grow_step : 1));
  std::memmove(items + index + 1, items + index, sizeof(void*) * static_cast<std::size_t>(count - index));
  items[index] = item;
  ++count;
  return index;
}

int PTRARRAY::insert(void* item, int index)
{
  int at = place(item, index);
  // place gives a refused index back unchanged, so the slot itself must show whether the item went
  // in.
  if (at >= 0 && at < count && items[at] == item) placed_by_index_ = true;
  return at;
}

void* PTRARRAY::remove(void* item)
{
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (items[i] != item) items[kept++] = items[i];
  count = kept;
  if (count == 0) placed_by_index_ = false;
  return item;
}

void* PTRARRAY::remove_at(int index)
{
  if (index < 0 || index >= count) return nullptr;
  void* item = items[index];
  std::memmove(items + index, items + index + 1, sizeof(void*) * static_cast<std::size_t>(count - index - 1));
  --count;
  if (count == 0) placed_by_index_ = false;
  return item;
}

void PTRARRAY::grow(int n)
{
  // Never below the items held.
  std::int32_t wanted = capacity + n;
  resize_storage(wanted < count ? count : wanted);
}

void PTRARRAY::shrink() { resize_storage(count); }

void PTRARRAY::clear()
{
  // The call is virtual, so a derived array releases items its own way.
  for (std::int32_t i = 0; i < count; ++i) delete_item(items[i]);
  count = 0;
  placed_by_index_ = false;
}
