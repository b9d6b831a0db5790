// Section files from outside: the header, then the objects into lists of
// their own, joined onto a sheet by an offset taken from the data. Damage
// must end in a refusal or an error, never a fault.
#include <cstddef>
#include <cstdint>

#include "design/designstate.h"
#include "design/dsnsvc.h"
#include "design/libcache.h"
#include "design/objlist.h"
#include "design/section.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool ready = [] {
    load_builtin_styles();
    gfx_message_hook = [](char, const char*) {};
    dsn_message_sink = [](char, const char*) {};
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  MEMSTREAM in(const_cast<std::uint8_t*>(data + 1), static_cast<std::int32_t>(size - 1));
  in.set_name("FUZZ.SEC");
  SECTIONHEADER header;
  SECTIONHEAD head = SECTIONHEAD::NOT_SECTION;
  if (ERRTRAP::protect([&] { head = read_section_header(in, header); }) || head != SECTIONHEAD::READ) return 0;
  OBJLIST objects, wires;
  const std::int32_t code = ERRTRAP::protect([&] { read_section_objects(in, header, objects, wires); });
  OBJLIST sheet_objects, sheet_wires;
  if (!code) {
    CURRENT_SHEET sheet(sheet_objects, sheet_wires);
    const std::int32_t by = std::int32_t(data[0]) * 2540 - 128 * 2540;
    join_section(objects, wires, IPOINT{by, -by});
    MEMSTREAM out;
    ERRTRAP::protect([&] { write_section(sheet_objects, header.box, out); });
  }
  sheet_wires.clear();
  sheet_objects.clear();
  wires.clear();
  objects.clear();
  device_cache().clear();
  symbol_library_cache().clear();
  return 0;
}
