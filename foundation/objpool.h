#pragma once
// Memory for the many small objects of a design. A big sheet holds 10^5
// objects and more; from the general heap its parts, wires and dots land in
// whatever bins are free, so a walk over the sheet jumps about memory and
// stalls on every object. OBJPOOL keeps objects of one size class next to
// each other in runs, cut from regions the kernel may back with huge pages,
// so a walk in the order the objects were made streams. Freed slots are kept
// for the next object of their class; the memory is never given back.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class OBJPOOL {
 public:
  static constexpr std::size_t STEP = 16;
  static constexpr std::size_t LARGEST = 1024;  // larger sizes go to the heap
  static constexpr std::size_t RUN = 64 * 1024;

  void* allocate(std::size_t size);
  void release(void* p, std::size_t size) noexcept;

  // The process's pool: never destroyed, as objects may outlive any static.
  static OBJPOOL& shared();

 private:
  struct SIZECLASS {
    std::vector<void*> free;
    char* next = nullptr;
    char* end = nullptr;
  };
  char* take_run();

  std::mutex lock_;
  SIZECLASS classes_[LARGEST / STEP + 1];
  char* region_next_ = nullptr;
  char* region_end_ = nullptr;
};

// What the object classes' operator new and delete call: the shared pool,
// or the plain heap in a build checked by the address sanitizer, so that it
// still sees every object's overruns, use after free and leaks.
void* pooled_new(std::size_t size);
void pooled_delete(void* p, std::size_t size) noexcept;

// Whole blocks for large arrays (a sheet's spatial index): from 2 MB up they
// come from the kernel aligned to 2 MB and marked for huge pages, so walking
// tens of megabytes does not miss the address cache on every page.
// Smaller blocks come from the heap aligned to align.
void* huge_block_allocate(std::size_t bytes, std::size_t align);
void huge_block_release(void* p, std::size_t bytes, std::size_t align) noexcept;

template <typename T>
struct HUGE_ALLOCATOR {
  using value_type = T;
  HUGE_ALLOCATOR() = default;
  template <typename U>
  HUGE_ALLOCATOR(const HUGE_ALLOCATOR<U>&)
  {
  }
  T* allocate(std::size_t n) { return static_cast<T*>(huge_block_allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { huge_block_release(p, n * sizeof(T), alignof(T)); }
  template <typename U>
  bool operator==(const HUGE_ALLOCATOR<U>&) const
  {
    return true;
  }
};
