#include "foundation/memstream.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t MEBIBYTE = 1048576;
constexpr std::int64_t MAX_SIZE = std::numeric_limits<std::int32_t>::max();

}  // namespace

MEMSTREAM::MEMSTREAM() = default;

MEMSTREAM::MEMSTREAM(void* buffer, std::int32_t n) : buffer_(static_cast<unsigned char*>(buffer)), owns_(false)
{
  capacity_ = size_ = buffer_ && n > 0 ? n : 0;
}

MEMSTREAM::~MEMSTREAM()
{
  if (owns_) std::free(buffer_);
}

int MEMSTREAM::putc_slow(int byte)
{
  if (position_ >= capacity_ && !grow(1)) return -1;
  buffer_[position_++] = static_cast<unsigned char>(byte);
  size_ = std::max(size_, position_);
  return 0;
}

std::int32_t MEMSTREAM::read_slow(void* buffer, std::int32_t n)
{
  if (n <= 0 || position_ >= size_) return 0;
  std::int32_t take = std::min(n, size_ - position_);
  std::memcpy(buffer, buffer_ + position_, static_cast<std::size_t>(take));
  position_ += take;
  return take;
}

std::int32_t MEMSTREAM::write_slow(const void* buffer, std::int32_t n)
{
  if (n <= 0) return 0;
  if (std::int64_t(position_) + n >= capacity_ && !grow(n)) return 0;
  std::memcpy(buffer_ + position_, buffer, static_cast<std::size_t>(n));
  position_ += n;
  size_ = std::max(size_, position_);
  return n;
}

int MEMSTREAM::seek(std::int64_t offset, int whence)
{
  std::int64_t target;
  if (whence == 0)
    target = offset;
  else if (whence == 1)
    target = std::int64_t(position_) + offset;
  else if (whence == 2)
    target = std::int64_t(size_) + offset;  // added to the end, as for files
  else
    return 0;
  if (target > MAX_SIZE || target < -MAX_SIZE) return 0;
  int r = 1;
  if (whence != 2 || target > size_)
    r = grow(static_cast<std::int32_t>(std::max<std::int64_t>(target - position_, -MAX_SIZE)));
  if (target > size_) {
    if (r && target <= capacity_) {
      // The gap becomes data: zeros, never what the block held before.
      std::memset(buffer_ + size_, 0, static_cast<std::size_t>(target - size_));
      size_ = static_cast<std::int32_t>(target);
      position_ = size_;
    } else {
      position_ = size_;
      r = 0;
    }
  } else if (target < 0) {
    position_ = 0;
    r = 0;
  } else {
    position_ = static_cast<std::int32_t>(target);
  }
  return r ? 1 : 0;
}

std::int64_t MEMSTREAM::tell() { return position_; }

std::int64_t MEMSTREAM::growth_increment(std::int64_t shortfall) const
{
  std::int64_t inc = capacity_ < MEBIBYTE ? 2 * std::int64_t(capacity_) : capacity_ + MEBIBYTE;
  inc = std::max<std::int64_t>(inc, 4096);
  return std::max(inc, shortfall);
}

int MEMSTREAM::grow(std::int32_t n)
{
  std::int64_t shortfall = std::int64_t(position_) + n - capacity_;
  if (shortfall <= 0) return buffer_ != nullptr;
  // A caller's block is never reallocated behind its back.
  if (!owns_ || std::int64_t(capacity_) + shortfall > MAX_SIZE) return 0;
  std::int64_t want = std::min(capacity_ + growth_increment(shortfall), MAX_SIZE);
  for (std::int64_t size : {want, capacity_ + shortfall}) {
    void* p = std::realloc(buffer_, static_cast<std::size_t>(size));
    if (p) {
      buffer_ = static_cast<unsigned char*>(p);
      capacity_ = static_cast<std::int32_t>(size);
      return 1;
    }
  }
  return 0;
}

void MEMSTREAM::reset() { size_ = position_ = 0; }

VMEMSTREAM::VMEMSTREAM() : MEMSTREAM(nullptr, 0) {}

VMEMSTREAM::~VMEMSTREAM()
{
  if (buffer_) munmap(buffer_, static_cast<std::size_t>(capacity_));
  buffer_ = nullptr;
}

int VMEMSTREAM::grow(std::int32_t n)
{
  std::int64_t shortfall = std::int64_t(position_) + n - capacity_;
  if (shortfall <= 0) return buffer_ != nullptr;
  if (std::int64_t(capacity_) + shortfall > MAX_SIZE) return 0;
  std::int64_t want = std::min(capacity_ + growth_increment(shortfall), MAX_SIZE);
  for (std::int64_t size : {want, capacity_ + shortfall}) {
    // Committed read-write at once, not reserved for later.
    void* p = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) continue;
    if (buffer_) {
      std::memcpy(p, buffer_, static_cast<std::size_t>(capacity_));
      munmap(buffer_, static_cast<std::size_t>(capacity_));
    }
    buffer_ = static_cast<unsigned char*>(p);
    capacity_ = static_cast<std::int32_t>(size);
    return 1;
  }
  return 0;
}
