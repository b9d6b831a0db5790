// Design files from outside: the design reader, a snapshot's reload, an
// object data section alone, a section file and a sheet instance record,
// from memory (the first byte chooses). Damage must end in a result or an error, never a fault.
#include <cstddef>
#include <cstdint>

#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/libcache.h"
#include "design/objlist.h"
#include "design/section.h"
#include "design/sheetinst.h"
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
    design_module_path = "/nonexistent";
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  MEMSTREAM in(const_cast<std::uint8_t*>(data + 1), static_cast<std::int32_t>(size - 1));
  in.set_name("FUZZ.DSN");
  switch (data[0] % 5) {
    case 0: {
      DESIGNDOC doc;
      DSNTRAILER trailer;
      ERRTRAP::protect([&] { read_design(doc, in, &trailer); });
      MEMSTREAM out;
      ERRTRAP::protect([&] { save_to_stream(doc, out); });
      doc.clear();
      break;
    }
    case 1: {
      DESIGNDOC doc;
      ERRTRAP::protect([&] { load_from_stream(doc, in); });
      doc.clear();
      break;
    }
    case 2: {
      OBJLIST objects, wires;
      ERRTRAP::protect([&] { read_objects(objects, wires, in, data[0] & 8); });
      MEMSTREAM out;
      ERRTRAP::protect([&] { write_objects(objects, out, 0); });
      wires.clear();
      objects.clear();
      break;
    }
    case 3: {
      OBJLIST objects, wires;
      SECTIONHEADER header;
      ERRTRAP::protect([&] {
        if (read_section_header(in, header) == SECTIONHEAD::READ) read_section_objects(in, header, objects, wires);
      });
      wires.clear();
      objects.clear();
      break;
    }
    default: {
      SHEETINST root(nullptr);
      ERRTRAP::protect([&] { root.read(in, [](const char*) -> SHEETDATA* { return nullptr; }); });
      MEMSTREAM out;
      root.write(out);
      break;
    }
  }
  device_cache().clear();
  symbol_library_cache().clear();
  return 0;
}
