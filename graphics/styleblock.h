#pragma once
// Little-endian field access for the style blocks, bounded by the block.
#include <cstdint>
#include <cstring>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"
#include "platform/base/lebytes.h"

namespace styleblock {

// The length of the NUL-terminated text at offset, which must end inside the
// block; a missing terminator is a corrupt block.
inline int32_t text_at(const uint8_t* block, int32_t offset, int32_t size, const char* what)
{
  if (offset >= size) ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt style block: no %s", what);
  const void* nul = std::memchr(block + offset, 0, size_t(size - offset));
  if (!nul) ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt style block: %s without its end", what);
  return int32_t(static_cast<const uint8_t*>(nul) - (block + offset));
}

// Takes one style block as a sub-record. Its own 32-bit length must be the
// length the record gave it (a 16-bit record reads only the low half of it),
// and at least the block's smallest size.
inline const uint8_t* take_block(RECCURSOR& cursor, int32_t min_size, int32_t& size)
{
  const uint8_t* b = cursor.take(-1, "style block");
  const int64_t taken = cursor.position() - b;
  if (taken < min_size || int64_t(get_le32(b)) != taken)
    ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt style block: %lld bytes", static_cast<long long>(taken));
  size = int32_t(taken);
  return b;
}

// Copies at most size - 1 characters and terminates.
inline void copy_bounded(char* to, int size, const char* from, int32_t n)
{
  if (n > size - 1) n = size - 1;
  std::memcpy(to, from, size_t(n));
  to[n] = 0;
}

// A style alone on a stream: its block is the whole record, its length the prefix.
template <class STYLE>
int write_block(const STYLE& style, STREAM& stream)
{
  // A design writes one per label and wire: a block of the usual size is
  // put together on the stack.
  const int32_t size = style.block_size();
  uint8_t local[256];
  if (size <= int32_t(sizeof local)) {
    std::memset(local, 0, size_t(size));
    style.fill_block(local, size);
    return stream.write(local, size) == size ? 1 : 0;
  }
  BYTEBUF buffer(size, 1);
  style.append_block(buffer);
  return buffer.save(stream);
}

template <class STYLE, class LIST>
void read_block(STYLE& style, STREAM& stream, const LIST& list)
{
  // A block wholly in a memory stream is parsed where it lies: a design
  // reads one per label and wire. Anything else takes the checked path.
  if (auto* memory = dynamic_cast<MEMSTREAM*>(&stream)) {
    const int64_t at = memory->position(), left = int64_t(memory->size()) - at;
    if (left >= 4) {
      const uint8_t* block = memory->buffer() + at;
      const uint32_t total = get_le32(block);
      if (total >= 4 && int64_t(total) <= left) {
        memory->seek(at + total, 0);
        // The length is checked against the bytes there just above.
        RECCURSOR cursor(block, 1);
        style.parse_block(cursor, list);
        return;
      }
    }
  }
  BYTEBUF buffer(4096, 1);
  buffer.load(stream);
  RECCURSOR cursor(buffer);
  style.parse_block(cursor, list);
}

}  // namespace styleblock
