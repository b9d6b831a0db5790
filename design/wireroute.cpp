/*
 * Keeps a wire's points in one of two places that share a union. capacity_ alone says which is
 * live, inline_ at INLINE and heap_ above it, so the storage and capacity_ have to change
 * together.
 */
#include "design/wireroute.h"

#include <algorithm>
#include <cstring>

void WIREROUTE::assign(const IPOINT* points, std::size_t n)
{
  if (n > capacity_) grow(n);
  // The points may lie in this route's own storage: they fit it then.
  std::memmove(static_cast<void*>(data()), points, n * sizeof(IPOINT));
  size_ = uint32_t(n);
}

void WIREROUTE::grow(std::size_t at_least)
{
  // Doubling keeps repeated push_back cheap: a full inline route of 4 asks for 5 and gets 8, while
  // assigning 20 points gets exactly 20.
  const std::size_t capacity = std::max<std::size_t>(at_least, std::size_t(capacity_) * 2);
  auto* heap = new IPOINT[capacity];
  std::copy(begin(), end(), heap);
  // Must come before heap_ is stored: it frees through the old heap_, and heap_ overlays the
  // inline points just copied.
  release();
  heap_ = heap;
  capacity_ = uint32_t(capacity);
}

void WIREROUTE::shrink_to_fit()
{
  if (!on_heap() || size_ == capacity_) return;
  // Saved first, because writing inline_ overwrites heap_ in the union.
  IPOINT* old = heap_;
  if (size_ <= INLINE) {
    std::copy(old, old + size_, inline_);
    capacity_ = INLINE;
  } else {
    heap_ = new IPOINT[size_];
    std::copy(old, old + size_, heap_);
    capacity_ = size_;
  }
  delete[] old;
}

void WIREROUTE::release()
{
  if (on_heap()) delete[] heap_;
  capacity_ = INLINE;
}

void WIREROUTE::take(WIREROUTE& other)
{
  size_ = other.size_;
  capacity_ = other.capacity_;
  if (other.on_heap())
    heap_ = other.heap_;
  else
    std::copy(other.inline_, other.inline_ + size_, inline_);
  other.size_ = 0;
  other.capacity_ = INLINE;
}

bool WIREROUTE::operator==(const WIREROUTE& other) const
{
  return std::equal(begin(), end(), other.begin(), other.end());
}

bool WIREROUTE::operator==(const std::vector<IPOINT>& other) const
{
  return std::equal(begin(), end(), other.begin(), other.end());
}
