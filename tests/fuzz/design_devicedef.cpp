// Device records from outside, in either form (the first byte chooses): a
// record that does not fit is refused with an error, never read past.
#include <cstddef>
#include <cstdint>

#include "design/devicedef.h"
#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "graphics/gfxobj.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1) return 0;
  gfx_message_hook = [](char, const char*) {};
  DEVICEDEF device("FUZZ");
  if (ERRTRAP::protect([&] {
        RECCURSOR cursor(data + 1, data[0] & 1, static_cast<std::int64_t>(size - 1));
        device.read(cursor);
      }))
    return 0;
  // What was read writes a record that reads back.
  BYTEBUF out(256, 1);
  device.write(out);
  DEVICEDEF again("FUZZ");
  if (ERRTRAP::protect([&] {
        RECCURSOR cursor(out);
        again.read(cursor);
      }))
    __builtin_trap();
  return 0;
}
