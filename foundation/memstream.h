#pragma once
// Streams over memory: a growable heap block the stream owns, or a caller's
// block of fixed size (never reallocated: writing past its end fails).
// VMEMSTREAM takes its blocks straight from the system's virtual memory.
#include <cstdint>
#include <cstring>

#include "foundation/stream.h"

class MEMSTREAM : public STREAM {
 public:
  // Empty and owning; the first write allocates.
  MEMSTREAM();
  // Over the caller's n bytes, all of them data; the stream frees nothing.
  MEMSTREAM(void* buffer, std::int32_t n);
  ~MEMSTREAM() override;
  MEMSTREAM(const MEMSTREAM&) = delete;
  MEMSTREAM& operator=(const MEMSTREAM&) = delete;

  int getc() override { return position_ < size_ ? buffer_[position_++] : -1; }
  int putc(int byte) override
  {
    if (position_ < capacity_) {
      buffer_[position_++] = static_cast<unsigned char>(byte);
      if (position_ > size_) size_ = position_;
      return 0;
    }
    return putc_slow(byte);
  }
  std::int32_t read(void* buffer, std::int32_t n) override
  {
    if (n > 0 && n <= size_ - position_) {
      copy_bytes(buffer, buffer_ + position_, static_cast<std::size_t>(n));
      position_ += n;
      return n;
    }
    return read_slow(buffer, n);
  }
  std::int32_t write(const void* buffer, std::int32_t n) override
  {
    if (n > 0 && n < capacity_ - position_) {
      copy_bytes(buffer_ + position_, buffer, static_cast<std::size_t>(n));
      position_ += n;
      if (position_ > size_) size_ = position_;
      return n;
    }
    return write_slow(buffer, n);
  }
  // Nonzero on success. Seeking past the data extends it with zero bytes
  // when there is room; a position before the start becomes 0 and fails.
  int seek(std::int64_t offset, int whence) override;
  std::int64_t tell() override;
  // Nonzero when n more bytes fit at the position (growing an owned block).
  virtual int grow(std::int32_t n);

  // Empties the data and keeps the block for reuse.
  void reset();

  unsigned char* buffer() const { return buffer_; }
  std::int32_t capacity() const { return capacity_; }
  std::int32_t size() const { return size_; }
  std::int32_t position() const { return position_; }

 protected:
  int putc_slow(int byte);
  std::int32_t read_slow(void* buffer, std::int32_t n);
  std::int32_t write_slow(const void* buffer, std::int32_t n);
  // Room to ask for: triples a small block, adds 1 MiB to a large one.
  std::int64_t growth_increment(std::int64_t shortfall) const;

  unsigned char* buffer_ = nullptr;
  std::int32_t capacity_ = 0;
  std::int32_t size_ = 0;
  std::int32_t position_ = 0;
  bool owns_ = true;
};

class VMEMSTREAM : public MEMSTREAM {
 public:
  VMEMSTREAM();
  ~VMEMSTREAM() override;

  int grow(std::int32_t n) override;
};
