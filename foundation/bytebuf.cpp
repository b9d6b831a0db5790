/*
 * Holds a record in one heap block, with begin_ to end_ in use and capacity_ allocated. Writers
 * append the prefix space and fields, and save fills in the prefix last, when the size is known;
 * load rebuilds the same layout from a stream. Growing moves the block, so pointers returned by
 * earlier append calls must not be used afterwards.
 */
#include "foundation/bytebuf.h"

#include <algorithm>
#include <cstring>

#include "foundation/errtrap.h"
#include "foundation/recreader.h"
#include "foundation/stream.h"

namespace {

// Data is read in pieces of at most this size, so a prefix that claims far
// more than the stream holds never allocates what it claims.
constexpr std::int64_t LOAD_PIECE = 65536;

}  // namespace

BYTEBUF::BYTEBUF(std::int32_t capacity, std::int32_t wide) : wide_(wide)
{
  if (capacity > 0) reserve_exact(capacity);
}

BYTEBUF::~BYTEBUF() { delete[] begin_; }

void BYTEBUF::reserve_exact(std::int64_t capacity)
{
  if (capacity > INT32_MAX) ERRTRAP::throw_error(ERR_OUT_OF_MEMORY, "%s", MSG_OUT_OF_MEMORY);
  const std::int32_t used = size();
  // Allocated before the old block is freed, so a failed allocation leaves the contents intact.
  std::uint8_t* block = new std::uint8_t[capacity];
  if (used) std::memcpy(block, begin_, used);
  delete[] begin_;
  begin_ = block;
  end_ = block + used;
  capacity_ = static_cast<std::int32_t>(capacity);
}

void BYTEBUF::put_prefix(std::uint8_t* at, std::uint32_t total) const
{
  at[0] = static_cast<std::uint8_t>(total);
  at[1] = static_cast<std::uint8_t>(total >> 8);
  // In a narrow record these two bytes already belong to the fields. A total of 300 is stored as
  // 2C 01.
  if (wide_) {
    at[2] = static_cast<std::uint8_t>(total >> 16);
    at[3] = static_cast<std::uint8_t>(total >> 24);
  }
}

std::uint8_t* BYTEBUF::append(std::int32_t n)
{
  if (n < 0) n = 0;
  // Growth is added to the capacity, not the size: with 8 of 10 bytes used, append(4) makes the
  // capacity 14.
  if (static_cast<std::int64_t>(size()) + n > capacity_) reserve_exact(static_cast<std::int64_t>(capacity_) + n);
  std::uint8_t* p = end_;
  if (n) std::memset(p, 0, n);
  end_ += n;
  return p;
}

int BYTEBUF::save(STREAM& stream)
{
  const int width = prefix_size();
  // Makes room for the prefix, so an empty narrow record is written as two bytes holding the
  // length 2.
  if (size() < width) append(width - size());
  const std::uint32_t total = static_cast<std::uint32_t>(size());
  if (!wide_ && total > 0xFFFF)
    ERRTRAP::throw_error(ERR_STREAM_DATA, "a record of %lu bytes does not fit a 16-bit length",
                         static_cast<unsigned long>(total));
  put_prefix(begin_, total);
  return stream.write(begin_, size()) == size() ? 1 : 0;
}

int BYTEBUF::load(STREAM& stream)
{
  // Unmeasured: a seek to the stream's end for every record would drop a
  // file's read buffer each time.
  RECREADER in(stream, nullptr, UNMEASURED_STREAM);
  const int width = prefix_size();
  in.begin_record("corrupt", -1, wide_ ? PREFIX32_WHOLE : PREFIX16_WHOLE);
  const std::int64_t total = in.left() + width;
  if (total > INT32_MAX) in.corrupt("length %lld is more than a record can hold", static_cast<long long>(total));

  // Empties the block first, so the reallocation copies no old data.
  end_ = begin_;
  reserve_exact(std::min<std::int64_t>(total, LOAD_PIECE));
  std::uint8_t* prefix = append(width);
  put_prefix(prefix, static_cast<std::uint32_t>(total));
  // Capacity at most doubles ahead of the data received: a wide record of 200,000 bytes grows the
  // block through 65,536 and 131,072 to 200,000.
  while (size() < total) {
    const std::int64_t piece = std::min<std::int64_t>(total - size(), LOAD_PIECE);
    if (size() + piece > capacity_)
      reserve_exact(std::min<std::int64_t>(std::max<std::int64_t>(2 * capacity_, size() + piece), total));
    in.bytes(end_, piece, "record");
    // Advanced only after the read succeeds, so a failed read never counts unread bytes as
    // content.
    end_ += piece;
  }
  // The loaded block is exactly the record.
  if (capacity_ != size()) reserve_exact(size());
  return 1;
}
