/*
 * Walks a length-prefixed record in memory by handing its reads to a RECREADER bounded by the
 * record's length. Construction first settles the length from the prefix, then builds the reader
 * at offset 0, so the prefix is itself the first thing to be taken. A position is the record's
 * start plus the reader's offset.
 */
#include "foundation/reccursor.h"

#include "foundation/bytebuf.h"

namespace {

// Messages read "corrupt record at offset N: ...", as they always began.
constexpr const char* KIND = "corrupt";

std::uint32_t read_prefix(const std::uint8_t* p, std::int32_t wide)
{
  std::uint32_t v = p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
  if (wide) v |= (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return v;
}

// The record's length from its prefix, checked against the bytes held.
std::uint32_t checked_length(const std::uint8_t* record, std::int32_t wide, std::int64_t available)
{
  // This short-lived reader has a fresh context without a cancel hook, and is gone before in_
  // picks up the surrounding context. A null record counts as 0 bytes and so raises.
  RECREADER in(record, record ? available : 0, nullptr, OWN_CONTEXT);
  in.begin_record(KIND, -1, wide ? PREFIX32_WHOLE : PREFIX16_WHOLE);
  return read_prefix(record, wide);
}

}  // namespace

RECCURSOR::RECCURSOR(const std::uint8_t* record, std::int32_t wide)
    : wide_(wide),
      length_(record ? read_prefix(record, wide) : 0),
      start_(record),
      in_(record, length_, KIND, SHARED_CONTEXT)
{
}

RECCURSOR::RECCURSOR(const std::uint8_t* record, std::int32_t wide, std::int64_t available)
    : wide_(wide),
      length_(checked_length(record, wide, available)),
      start_(record),
      in_(record, length_, KIND, SHARED_CONTEXT)
{
}

RECCURSOR::RECCURSOR(const BYTEBUF& buffer) : RECCURSOR(buffer.begin(), buffer.wide(), buffer.size()) {}

const std::uint8_t* RECCURSOR::peek(std::int64_t n, const char* what) const
{
  in_.check_room(n, what);
  return position();
}

const std::uint8_t* RECCURSOR::take(std::int64_t n, const char* what)
{
  if (n != -1) return in_.view(n, what ? what : "field");
  const int width = wide_ ? 4 : 2;
  // peek leaves the position on the prefix, so a prefix of 10 yields 10 bytes, the prefix among
  // them.
  const std::int64_t step = read_prefix(peek(width, "sub-record length"), wide_);
  // A sub-record shorter than its own prefix would never advance.
  if (step < width)
    in_.corrupt("the sub-record length %lld is shorter than its %d-byte prefix", static_cast<long long>(step), width);
  return in_.view(step, what ? what : "sub-record");
}

std::uint32_t RECCURSOR::take_length(const char* what) { return wide_ ? in_.u32(what) : in_.u16(what); }
