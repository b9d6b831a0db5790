#pragma once
// RECWRITER: the writer twin of RECREADER. It collects a file's bytes in
// memory, little-endian field by field, and back-fills what is known only
// later: a record's length prefix when the record is closed, and offsets or
// counts reserved earlier. Then it emits the whole to a stream.
//
//   RECWRITER out;
//   out.bytes("TALODSN", 7);
//   out.u16(3);
//   std::int64_t index = out.reserve32();  // where the component table will be
//   out.begin_record(PREFIX32_WHOLE);
//   out.i32(id);
//   out.u16(pin_count);
//   ...
//   out.end_record();                      // stores the record's length
//   out.fill_offset(index);                // the table starts here
//   out.save(stream);
//
// Every record a RECWRITER writes reads back through RECREADER::begin_record
// with the same RECPREFIX.
#include <cstdint>
#include <vector>

#include "foundation/recreader.h"

class RECWRITER {
 public:
  // base: the file offset the first byte will have (after a header written
  // some other way), which fill_offset adds.
  explicit RECWRITER(std::int64_t base = 0) : base_(base) {}

  void u8(std::uint32_t value);
  void u16(std::uint32_t value);
  void i16(std::int32_t value) { u16(static_cast<std::uint32_t>(value)); }
  void u32(std::uint32_t value);
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void i64(std::int64_t value);
  void f64(double value);
  void bytes(const void* data, std::int64_t n);
  void zeros(std::int64_t n);
  // A length byte and at most 255 characters: a longer text is cut rather
  // than written with a length that disagrees with its characters.
  void pstring(const char* text);
  // The text and its NUL.
  void cstring(const char* text);

  // Opens a record: room for its prefix, filled in by end_record. A 16-bit
  // prefix that cannot hold the length raises ERR_STREAM_DATA there.
  void begin_record(RECPREFIX prefix);
  void end_record();
  int depth() const { return static_cast<int>(open_.size()); }

  // Room for a value known later; the slot to fill.
  std::int64_t reserve16();
  std::int64_t reserve32();
  void fill16(std::int64_t slot, std::uint32_t value);
  void fill32(std::int64_t slot, std::uint32_t value);
  // Fills a 32-bit slot with the file offset of the next byte.
  void fill_offset(std::int64_t slot) { fill32(slot, static_cast<std::uint32_t>(offset())); }

  // The file offset of the next byte.
  std::int64_t offset() const { return base_ + size(); }
  std::int64_t size() const { return static_cast<std::int64_t>(data_.size()); }
  const std::uint8_t* data() const { return data_.data(); }

  // Writes everything collected; 1 when every byte was written. A record
  // still open is a writer's fault and raises ERR_STREAM_DATA, writing nothing.
  int save(STREAM& stream) const;
  // Empties the collected bytes (keeps the base).
  void clear();

 private:
  struct OPEN {
    std::int64_t at;
    RECPREFIX prefix;
  };
  std::uint8_t* grow(std::int64_t n);

  std::int64_t base_;
  std::vector<std::uint8_t> data_;
  std::vector<OPEN> open_;
};
