#include "foundation/reccursor.h"

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/stream.h"

namespace {

std::uint32_t read_prefix(const std::uint8_t* p, std::int32_t wide)
{
  std::uint32_t v = p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
  if (wide) v |= (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return v;
}

}  // namespace

RECCURSOR::RECCURSOR(const std::uint8_t* record, std::int32_t wide)
    : wide_(wide), length_(record ? read_prefix(record, wide) : 0), start_(record), position_(record)
{
}

RECCURSOR::RECCURSOR(const std::uint8_t* record, std::int32_t wide, std::int64_t available)
    : wide_(wide), length_(0), start_(record), position_(record)
{
  const int width = wide ? 4 : 2;
  if (!record || available < width)
    ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: %lld bytes hold no %d-byte length",
                         static_cast<long long>(available < 0 ? 0 : available), width);
  length_ = read_prefix(record, wide);
  if (length_ < static_cast<std::uint32_t>(width) || length_ > available)
    ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: it claims %lu bytes and holds %lld",
                         static_cast<unsigned long>(length_), static_cast<long long>(available));
}

RECCURSOR::RECCURSOR(const BYTEBUF& buffer) : RECCURSOR(buffer.begin(), buffer.wide(), buffer.size()) {}

void RECCURSOR::raise_short(std::int64_t wanted) const
{
  ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: %lld bytes wanted at offset %lld of %lu",
                       static_cast<long long>(wanted), static_cast<long long>(position_ - start_),
                       static_cast<unsigned long>(length_));
}

const std::uint8_t* RECCURSOR::peek(std::int64_t n) const
{
  if (n < 0 || n > remaining()) raise_short(n);
  return position_;
}

const std::uint8_t* RECCURSOR::take(std::int64_t n)
{
  const std::uint8_t* p = position_;
  std::int64_t step = n;
  if (n == -1) {
    const int width = wide_ ? 4 : 2;
    peek(width);
    step = read_prefix(p, wide_);
    // A sub-record shorter than its own prefix would never advance.
    if (step < width) raise_short(step);
  }
  if (step < 0 || step > remaining()) raise_short(step);
  position_ += step;
  return p;
}

std::uint32_t RECCURSOR::take_length() { return read_prefix(take(wide_ ? 4 : 2), wide_); }
