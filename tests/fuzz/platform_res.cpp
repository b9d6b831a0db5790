// The .res reader and the dialog-template walk over arbitrary bytes: a set is
// read or refused, a template read or refused, and nothing is read outside
// the bytes given (each entry's data is copied to a buffer of its own size).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<BYTE> image(data, data + size);
  std::vector<RES_ENTRY> entries;
  std::string error;
  if (read_res(image.data(), image.size(), entries, error)) {
    for (const RES_ENTRY& e : entries) {
      std::vector<BYTE> own(e.data, e.data + e.size);
      DLGTEMPLATE_INFO t;
      read_dialog_template(own.data(), own.size(), t, error);
      if (e.type_id == 2)
        if (HBITMAP b = bitmap_from_dib(own.data(), own.size())) DeleteObject(b);
    }
  }
  // The bytes as a template of their own.
  DLGTEMPLATE_INFO t;
  if (read_dialog_template(image.data(), image.size(), t, error)) {
    for (const DLGITEM_INFO& it : t.items) (void)item_class_name(it);
  }
  return 0;
}
