// A growable array of item pointers. Readers use count and items directly;
// the array owns its items only in that clear() releases them through
// delete_item. Destruction frees the slot storage, never the items.
#pragma once

#include <cstddef>
#include <cstdint>

// Reallocates a block of slots to n slots of slot_size bytes; n <= 0 frees it
// and gives null. Running out of memory goes to the out-of-memory handler.
void* resize_slots(void* block, std::size_t slot_size, std::int32_t n);

class PTRARRAY {
 public:
  PTRARRAY();
  // Room for n items, growing by n (by 100 when n is 0).
  explicit PTRARRAY(int n);
  virtual ~PTRARRAY();
  PTRARRAY(const PTRARRAY&) = delete;
  PTRARRAY& operator=(const PTRARRAY&) = delete;

  // Base: the plain heap release (std::free) of an item made with malloc.
  virtual void delete_item(void* item);

  // index -1 appends. Any other index outside 0..count inserts nothing and
  // comes back unchanged; otherwise the item's index.
  int insert(void* item, int index = -1);
  // Takes every slot holding exactly this pointer out; returns it.
  void* remove(void* item);
  // The pointer that was in the slot, or null for an index out of range.
  void* remove_at(int index);
  void grow(int n);
  void shrink();
  // Releases every item through delete_item; keeps the storage.
  void clear();

  std::int32_t capacity = 0;
  std::int32_t grow_step = 100;
  std::int32_t count = 0;
  void** items = nullptr;

 protected:
  // Inserts without telling a sorted array that its order may be broken.
  int place(void* item, int index);
  // Set when an item went in by position rather than by key.
  bool placed_by_index_ = false;

 private:
  void resize_storage(std::int32_t new_capacity);
};

// Items of one class, released with delete through T (so its destructor,
// virtual or not, runs).
template <class T>
class OBJARRAY : public PTRARRAY {
 public:
  using PTRARRAY::PTRARRAY;
  void delete_item(void* item) override { delete static_cast<T*>(item); }
  T* operator[](int index) const { return static_cast<T*>(items[index]); }
};
