// Pinout scripts from outside: compiled with a sink and read as a record;
// every lookup of a pin stays inside its entry's table.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "design/pinoutdef.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  PINOUTDEF pinout("[FUZZ]");
  std::ostringstream sink;
  pinout.compile(text.c_str(), &sink);
  for (const auto& pin : pinout.entries()) {
    std::int32_t offset = 0;
    pinout.match_pin(pin->name, &offset);
    for (const char* suffix : {"", ":A", ":C", ":Z"}) pinout.pin_number(suffix, pin->name);
    // A few slots each: the search is linear, the table may be large.
    for (std::int32_t i = 0; i < pin->slot_count() && i < 4; ++i) pinout.find_part_by_pin(pin->slot(i));
  }
  pinout.pin_number(":B", text.c_str());
  PINOUTDEF record("[FUZZ]");
  ERRTRAP::protect([&] {
    RECCURSOR cursor(data, 1, static_cast<std::int64_t>(size));
    record.read(cursor);
  });
  return 0;
}
