#pragma once
// A wire's corner points. Most routes have a handful of points: up to INLINE
// of them live inside the wire itself, so that the router, reading the wires
// near a segment, finds the points on the wire's own cache lines instead of
// one more load away. Longer routes (up to the record's 65,535 points) go to
// the heap. Reads look like a vector's.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "foundation/ipoint.h"

class WIREROUTE {
 public:
  static constexpr uint32_t INLINE = 4;

  using value_type = IPOINT;
  using size_type = std::size_t;
  using iterator = IPOINT*;
  using const_iterator = const IPOINT*;
  using reverse_iterator = std::reverse_iterator<IPOINT*>;
  using const_reverse_iterator = std::reverse_iterator<const IPOINT*>;

  WIREROUTE() = default;
  WIREROUTE(const WIREROUTE& other) { assign(other.data(), other.size()); }
  WIREROUTE(WIREROUTE&& other) noexcept { take(other); }
  WIREROUTE& operator=(const WIREROUTE& other)
  {
    if (this != &other) assign(other.data(), other.size());
    return *this;
  }
  WIREROUTE& operator=(WIREROUTE&& other) noexcept
  {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~WIREROUTE() { release(); }

  // Replaces the points; the storage is kept when they fit.
  void assign(const IPOINT* points, std::size_t n);
  void assign(const std::vector<IPOINT>& points) { assign(points.data(), points.size()); }
  void clear() { size_ = 0; }
  void push_back(const IPOINT& p)
  {
    if (size_ == capacity_) grow(size_ + 1);
    data()[size_++] = p;
  }
  void pop_back() { --size_; }
  // Gives back heap storage the points no longer need (moving them inside
  // the wire when they fit there).
  void shrink_to_fit();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  IPOINT* data() { return on_heap() ? heap_ : inline_; }
  const IPOINT* data() const { return on_heap() ? heap_ : inline_; }
  IPOINT& operator[](std::size_t i) { return data()[i]; }
  const IPOINT& operator[](std::size_t i) const { return data()[i]; }
  const IPOINT& front() const { return data()[0]; }
  const IPOINT& back() const { return data()[size_ - 1]; }
  IPOINT* begin() { return data(); }
  IPOINT* end() { return data() + size_; }
  const IPOINT* begin() const { return data(); }
  const IPOINT* end() const { return data() + size_; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  // Whether the points live inside the wire.
  bool on_heap() const { return capacity_ > INLINE; }
  std::vector<IPOINT> vector() const { return std::vector<IPOINT>(begin(), end()); }

  bool operator==(const WIREROUTE& other) const;
  bool operator==(const std::vector<IPOINT>& other) const;

 private:
  void grow(std::size_t at_least);
  void release();
  // Takes other's points, leaving it empty; this holds nothing before.
  void take(WIREROUTE& other);

  uint32_t size_ = 0;
  uint32_t capacity_ = INLINE;
  union {
    IPOINT inline_[INLINE]{};
    IPOINT* heap_;
  };
};
