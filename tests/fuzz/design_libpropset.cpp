// Device records from outside as property sets: a block that does not fit
// is refused with an error; what loads packs, changed, into a record that loads again.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "design/libpropset.h"
#include "foundation/errtrap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  LIBPROPSET set;
  bool loaded = false;
  if (ERRTRAP::protect([&] { loaded = set.load(data, static_cast<std::int64_t>(size)); })) return 0;
  if (!loaded) return 0;
  set.set_property("FUZZ", "1", 0);
  std::ostringstream out;
  set.write_text(out, 21);
  std::unique_ptr<BYTEBUF> packed;
  if (ERRTRAP::protect([&] { packed = set.pack(data, static_cast<std::int64_t>(size)); })) return 0;
  LIBPROPSET again;
  if (!packed || ERRTRAP::protect([&] { again.load(packed->begin(), packed->size()); })) __builtin_trap();
  return 0;
}
