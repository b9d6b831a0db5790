// Length-prefixed records from outside data: BYTEBUF::load, the record cursor
// and DYNSTR::load either take what the record holds or raise the stream
// error, never read past the block; what they took writes back identically.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/bytebuf.h"
#include "foundation/dynstr.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"

namespace {

void check(bool ok)
{
  if (!ok) std::abort();
}

// Walks a record, letting its own bytes choose how: sub-records (walked in
// turn), texts, plain takes and looks.
void walk(RECCURSOR& cursor, int depth)
{
  cursor.take(cursor.wide() ? 4 : 2);
  while (cursor.remaining() > 0) {
    const std::uint8_t op = *cursor.take(1);
    switch (op % 4) {
      case 0: {
        const std::uint8_t* sub = cursor.peek(cursor.wide() ? 4 : 2);
        const std::int64_t before = cursor.remaining();
        cursor.take(-1);
        if (depth < 8) {
          RECCURSOR inner(sub, cursor.wide(), before);
          walk(inner, depth + 1);
        }
        break;
      }
      case 1: {
        const std::uint8_t* at = cursor.position();
        DYNSTR text("x");
        text.load(cursor);
        const std::int64_t taken = cursor.position() - at;
        const int width = cursor.wide() ? 4 : 2;
        // A text stored with one NUL at its end saves back to the same bytes.
        const std::uint8_t* chars = at + width;
        const std::int64_t n = taken - width;
        if (n == 0 || (chars[n - 1] == 0 && std::memchr(chars, 0, n - 1) == nullptr)) {
          BYTEBUF again(0, cursor.wide());
          text.save(again);
          check(again.size() == taken && std::memcmp(again.begin(), at, taken) == 0);
        }
        break;
      }
      case 2:
        cursor.take(cursor.remaining() > 0 ? *cursor.peek(1) : 0);
        break;
      default:
        cursor.peek(op / 4);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1 || size > 1 << 20) return 0;
  const std::int32_t wide = data[0] & 1;
  MEMSTREAM in(const_cast<std::uint8_t*>(data + 1), static_cast<std::int32_t>(size - 1));
  for (;;) {
    BYTEBUF record(0, wide);
    const std::int64_t start = in.tell();
    std::int32_t code = ERRTRAP::protect([&] { record.load(in); });
    if (code == ERR_STREAM_DATA) return 0;
    check(code == 0);
    check(record.size() == in.tell() - start && record.capacity() == record.size());

    MEMSTREAM out;
    check(record.save(out) == 1);
    check(out.size() == record.size() && std::memcmp(out.buffer(), data + 1 + start, out.size()) == 0);

    code = ERRTRAP::protect([&] {
      RECCURSOR cursor(record);
      walk(cursor, 0);
    });
    // Processor faults arrive at the trap too; they are real failures here.
    check(code == 0 || code == ERR_STREAM_DATA);
  }
}
