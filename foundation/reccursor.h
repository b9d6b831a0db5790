#pragma once
// A read cursor over one length-prefixed record (see BYTEBUF), held in
// memory. It reads through a RECREADER over the record, so every take is
// checked against the record's own length: one the record cannot hold raises
// ERR_STREAM_DATA with its place, "corrupt record at offset 12: the record
// ends inside the text (3 bytes left)", which the file readers report with
// the file's name. The reader shares the read context of the file being read
// (its unit factor).
#include <cstdint>

#include "foundation/recreader.h"

class BYTEBUF;

class RECCURSOR {
 public:
  // Over a record whose prefix (32-bit when wide, else 16-bit) gives its
  // total length, trusted; the position is the record's first byte (its prefix).
  RECCURSOR(const std::uint8_t* record, std::int32_t wide);
  // The same, with the number of bytes actually held at record: a prefix
  // that claims more (or is shorter than itself) raises ERR_STREAM_DATA.
  RECCURSOR(const std::uint8_t* record, std::int32_t wide, std::int64_t available);
  // Over a loaded buffer's block, with the buffer's width.
  explicit RECCURSOR(const BYTEBUF& buffer);

  // The current position, which then advances by n bytes. n = -1 takes a
  // whole sub-record, its length (prefix included) read from its prefix.
  // what names the bytes in messages (by default "field", or "sub-record").
  const std::uint8_t* take(std::int64_t n, const char* what = nullptr);
  // The current position when n more bytes are there, without advancing.
  const std::uint8_t* peek(std::int64_t n, const char* what = "field") const;

  // A little-endian length prefix at the position (32-bit when wide, else
  // 16-bit), taken.
  std::uint32_t take_length(const char* what = "length");

  std::int32_t wide() const { return wide_; }
  std::uint32_t length() const { return length_; }
  const std::uint8_t* start() const { return start_; }
  const std::uint8_t* position() const { return start_ + in_.offset(); }
  // Bytes left between the position and the record's end.
  std::int64_t remaining() const { return in_.left(); }
  // The reader underneath, for fields read by name.
  RECREADER& reader() { return in_; }

 private:
  std::int32_t wide_;
  std::uint32_t length_;
  const std::uint8_t* start_;
  RECREADER in_;
};
