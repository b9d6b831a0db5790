// Cache blocks of design files from outside, in either form (the first byte
// chooses): objects that do not fit are refused with an error.
#include <cstddef>
#include <cstdint>

#include "design/devicedef.h"
#include "design/libcache.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "graphics/gfxobj.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1) return 0;
  gfx_message_hook = [](char, const char*) {};
  LIBCACHE cache(8, make_library_object, nullptr, "device");
  MEMSTREAM in(const_cast<std::uint8_t*>(data + 1), static_cast<std::int32_t>(size - 1));
  ERRTRAP::protect([&] { cache.load(in, data[0] & 1); });
  MEMSTREAM out;
  cache.save(out);
  return 0;
}
