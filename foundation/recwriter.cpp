/*
 * Builds a byte image in a growing vector: field writers append through grow, while open records
 * wait on a stack of start offsets. Closing a record takes the innermost one and writes its length
 * back into the space kept at its start, just as the fill calls patch reserved slots. Records must
 * be closed before save, which passes the bytes to the stream.
 */
#include "foundation/recwriter.h"

#include <cstring>

#include "foundation/errtrap.h"
#include "platform/base/lebytes.h"

// The pointer holds only until the next growth, which may move the vector, so callers write
// through it at once and keep slots as offsets.
std::uint8_t* RECWRITER::grow(std::int64_t n)
{
  const std::size_t at = data_.size();
  data_.resize(at + static_cast<std::size_t>(n));
  return data_.data() + at;
}

void RECWRITER::u8(std::uint32_t value) { *grow(1) = static_cast<std::uint8_t>(value); }
void RECWRITER::u16(std::uint32_t value) { put_le16(grow(2), value); }
void RECWRITER::u32(std::uint32_t value) { put_le32(grow(4), value); }

void RECWRITER::i64(std::int64_t value)
{
  const auto v = static_cast<std::uint64_t>(value);
  std::uint8_t* p = grow(8);
  put_le32(p, static_cast<std::uint32_t>(v));
  put_le32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

void RECWRITER::f64(double value)
{
  std::int64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  i64(bits);
}

void RECWRITER::bytes(const void* data, std::int64_t n)
{
  if (n > 0) std::memcpy(grow(n), data, static_cast<std::size_t>(n));
}

void RECWRITER::zeros(std::int64_t n)
{
  // resize sets new bytes to zero, so growing is all that is needed.
  if (n > 0) grow(n);
}

void RECWRITER::pstring(const char* text)
{
  std::size_t n = std::strlen(text);
  if (n > 255) n = 255;
  u8(static_cast<std::uint32_t>(n));
  bytes(text, static_cast<std::int64_t>(n));
}

void RECWRITER::cstring(const char* text) { bytes(text, static_cast<std::int64_t>(std::strlen(text)) + 1); }

void RECWRITER::begin_record(RECPREFIX prefix)
{
  open_.push_back({size(), prefix});
  zeros(prefix == PREFIX16_WHOLE || prefix == PREFIX16_BODY ? 2 : 4);
}

void RECWRITER::end_record()
{
  if (open_.empty()) return;
  const OPEN r = open_.back();
  open_.pop_back();
  const bool narrow = r.prefix == PREFIX16_WHOLE || r.prefix == PREFIX16_BODY;
  const bool whole = r.prefix == PREFIX16_WHOLE || r.prefix == PREFIX32_WHOLE;
  // Five payload bytes after a 16-bit prefix at offset 10 end at 17: PREFIX16_BODY stores 17 - 10
  // - 2 = 5, PREFIX16_WHOLE stores 7.
  const std::int64_t length = size() - r.at - (whole ? 0 : (narrow ? 2 : 4));
  if (length > (narrow ? 0xFFFF : 0xFFFFFFFFll)) {
    char digits[32];
    ERRTRAP::throw_error(ERR_STREAM_DATA, "a record of %s bytes does not fit its %d-bit length",
                         group_digits(length, digits), narrow ? 16 : 32);
  }
  if (narrow)
    fill16(r.at, static_cast<std::uint32_t>(length));
  else
    fill32(r.at, static_cast<std::uint32_t>(length));
}

std::int64_t RECWRITER::reserve16()
{
  const std::int64_t slot = size();
  zeros(2);
  return slot;
}

std::int64_t RECWRITER::reserve32()
{
  const std::int64_t slot = size();
  zeros(4);
  return slot;
}

void RECWRITER::fill16(std::int64_t slot, std::uint32_t value) { put_le16(data_.data() + slot, value); }
void RECWRITER::fill32(std::int64_t slot, std::uint32_t value) { put_le32(data_.data() + slot, value); }

int RECWRITER::save(STREAM& stream) const
{
  if (!open_.empty())
    ERRTRAP::throw_error(ERR_STREAM_DATA, "%d records are still open", static_cast<int>(open_.size()));
  const std::uint8_t* p = data_.data();
  std::int64_t n = size();
  while (n > 0) {
    // The step is a 32-bit count, so a larger image goes out in pieces of at most 1 << 30 bytes.
    const std::int32_t step = n > (1 << 30) ? (1 << 30) : static_cast<std::int32_t>(n);
    if (stream.write(p, step) != step) return 0;
    p += step;
    n -= step;
  }
  return 1;
}

void RECWRITER::clear()
{
  data_.clear();
  open_.clear();
}
