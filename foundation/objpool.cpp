#include "foundation/objpool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t HUGE_PAGE = 2 * 1024 * 1024;

// An anonymous mapping of a multiple of 2 MB, aligned to 2 MB, with the
// huge-page advice (a hint: without it the pages are ordinary ones).
void* map_aligned(std::size_t bytes)
{
  const std::size_t span = bytes + HUGE_PAGE;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + bytes, stop = start + span;
  if (stop > tail) munmap(reinterpret_cast<void*>(tail), stop - tail);
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

std::size_t whole_huge_pages(std::size_t bytes) { return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1); }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool CHECKED_HEAP = true;
#else
constexpr bool CHECKED_HEAP = false;
#endif

}  // namespace

OBJPOOL& OBJPOOL::shared()
{
  static OBJPOOL* pool = new OBJPOOL;
  return *pool;
}

char* OBJPOOL::take_run()
{
  if (region_end_ - region_next_ < std::ptrdiff_t(RUN)) {
    region_next_ = static_cast<char*>(map_aligned(HUGE_PAGE));
    region_end_ = region_next_ + HUGE_PAGE;
  }
  char* run = region_next_;
  region_next_ += RUN;
  return run;
}

void* OBJPOOL::allocate(std::size_t size)
{
  if (size == 0) size = 1;
  if (size > LARGEST) return ::operator new(size);
  const std::size_t index = (size + STEP - 1) / STEP, bytes = index * STEP;
  std::lock_guard<std::mutex> hold(lock_);
  SIZECLASS& c = classes_[index];
  if (!c.free.empty()) {
    void* p = c.free.back();
    c.free.pop_back();
    return p;
  }
  if (c.end - c.next < std::ptrdiff_t(bytes)) {
    c.next = take_run();
    c.end = c.next + RUN;
  }
  void* p = c.next;
  c.next += bytes;
  return p;
}

void OBJPOOL::release(void* p, std::size_t size) noexcept
{
  if (!p) return;
  if (size == 0) size = 1;
  if (size > LARGEST) return ::operator delete(p);
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<void*>& free = classes_[(size + STEP - 1) / STEP].free;
  try {
    free.push_back(p);
  } catch (const std::bad_alloc&) {
    // Out of memory for the list itself: the slot is lost, nothing else.
  }
}

void* pooled_new(std::size_t size)
{
  if (CHECKED_HEAP) return ::operator new(size);
  return OBJPOOL::shared().allocate(size);
}

void pooled_delete(void* p, std::size_t size) noexcept
{
  if (CHECKED_HEAP) return ::operator delete(p);
  OBJPOOL::shared().release(p, size);
}

void* huge_block_allocate(std::size_t bytes, std::size_t align)
{
  if (CHECKED_HEAP || bytes < HUGE_PAGE) return ::operator new(bytes, std::align_val_t(align));
  return map_aligned(whole_huge_pages(bytes));
}

void huge_block_release(void* p, std::size_t bytes, std::size_t align) noexcept
{
  if (!p) return;
  if (CHECKED_HEAP || bytes < HUGE_PAGE) return ::operator delete(p, std::align_val_t(align));
  munmap(p, whole_huge_pages(bytes));
}
