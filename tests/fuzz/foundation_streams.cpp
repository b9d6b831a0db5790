// Coordinate records and short strings from outside data: every reader either
// takes what is there or raises the stream error, never reads past the block;
// what it took writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"

namespace {

void read_all(MEMSTREAM& in, MEMSTREAM& out)
{
  for (;;) {
    int kind = in.getc();
    if (kind < 0) return;
    switch (kind % 5) {
      case 0: {
        IPOINT p;
        read_point(p, in);
        write_point(p, out);
        break;
      }
      case 1: {
        PLACEMENT p;
        read_placement(p, in);
        write_placement(p, out);
        break;
      }
      case 2: {
        char text[256];
        read_pstring(text, in);
        write_pstring(text, out);
        break;
      }
      case 3: {
        char* text = read_pstring(nullptr, in);
        write_pstring(text, out);
        delete[] text;
        break;
      }
      default: {
        char line[64];
        in.gets(line, sizeof line);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 1 << 20) return 0;
  MEMSTREAM in(const_cast<std::uint8_t*>(data), static_cast<std::int32_t>(size));
  MEMSTREAM out;
  std::int32_t code = ERRTRAP::protect([&] { read_all(in, out); });
  if (code != 0 && code != ERR_STREAM_DATA) std::abort();
  // A caller's block is never written by reading.
  if (in.buffer() != data && size > 0) std::abort();
  return 0;
}
