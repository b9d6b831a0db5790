#pragma once
// A growable byte block written as one length-prefixed record: a 2-byte
// (narrow) or 4-byte (wide) little-endian prefix holding the size of the
// whole record, the prefix included, then the record's bytes.
#include <cstdint>

class STREAM;

class BYTEBUF {
 public:
  // Room for capacity bytes; empty. wide: 1 for a 32-bit prefix, 0 for 16-bit.
  BYTEBUF(std::int32_t capacity, std::int32_t wide);
  ~BYTEBUF();
  BYTEBUF(const BYTEBUF&) = delete;
  BYTEBUF& operator=(const BYTEBUF&) = delete;

  // n new zero bytes at the end; the block grows by exactly what is missing.
  // Writers first append room for the prefix, then the fields.
  std::uint8_t* append(std::int32_t n);

  // Stores the size in use in the prefix and writes the whole block; 1 when
  // every byte was written. A narrow record over 65,535 bytes cannot be
  // stored and raises ERR_STREAM_DATA, writing nothing.
  int save(STREAM& stream);
  // Reads one record into the block, replacing what it held. A prefix
  // smaller than itself, or a record the stream cannot deliver in full,
  // raises ERR_STREAM_DATA with the record's place in the stream.
  int load(STREAM& stream);

  std::int32_t wide() const { return wide_; }
  std::int32_t capacity() const { return capacity_; }
  std::int32_t size() const { return static_cast<std::int32_t>(end_ - begin_); }
  // The first byte (the prefix), or null when nothing was ever allocated.
  std::uint8_t* begin() const { return begin_; }
  std::uint8_t* end() const { return end_; }

  // Width of the length prefix: 4 when wide, else 2.
  int prefix_size() const { return wide_ ? 4 : 2; }

 private:
  void reserve_exact(std::int64_t capacity);
  // The little-endian prefix of the record's total length.
  void put_prefix(std::uint8_t* at, std::uint32_t total) const;

  std::int32_t wide_;
  std::int32_t capacity_ = 0;
  std::uint8_t* begin_ = nullptr;
  std::uint8_t* end_ = nullptr;
};
