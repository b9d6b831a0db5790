#pragma once
// A read cursor over one length-prefixed record (see BYTEBUF). Every take is
// checked against the record's own length: a record that claims more than it
// holds raises ERR_STREAM_DATA ("corrupt record: ..."), which the file
// readers report with the file's name.
#include <cstdint>

class BYTEBUF;

class RECCURSOR {
 public:
  // Over a record whose prefix (32-bit when wide, else 16-bit) gives its
  // total length; the position is the record's first byte (its prefix).
  RECCURSOR(const std::uint8_t* record, std::int32_t wide);
  // The same, with the number of bytes actually held at record: a prefix
  // that claims more (or is shorter than itself) raises ERR_STREAM_DATA.
  RECCURSOR(const std::uint8_t* record, std::int32_t wide, std::int64_t available);
  // Over a loaded buffer's block, with the buffer's width.
  explicit RECCURSOR(const BYTEBUF& buffer);

  // The current position, which then advances by n bytes. n = -1 takes a
  // whole sub-record, its length (prefix included) read from its prefix.
  const std::uint8_t* take(std::int64_t n);
  // The current position when n more bytes are there, without advancing.
  const std::uint8_t* peek(std::int64_t n) const;

  // A little-endian length prefix at the position (32-bit when wide, else
  // 16-bit), taken.
  std::uint32_t take_length();

  std::int32_t wide() const { return wide_; }
  std::uint32_t length() const { return length_; }
  const std::uint8_t* start() const { return start_; }
  const std::uint8_t* position() const { return position_; }
  // Bytes left between the position and the record's end.
  std::int64_t remaining() const { return start_ + length_ - position_; }

 private:
  [[noreturn]] void raise_short(std::int64_t wanted) const;

  std::int32_t wide_;
  std::uint32_t length_;
  const std::uint8_t* start_;
  const std::uint8_t* position_;
};
