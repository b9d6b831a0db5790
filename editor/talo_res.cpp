#include "editor/talo_res.h"

#include <cstddef>

#include "platform/res/res.h"
#include "winframe/appldata.h"

extern const unsigned char talo_res_editor[];
extern const std::size_t talo_res_editor_size;

void register_editor_resources()
{
  static bool done = false;
  static HINSTANCE under = nullptr;
  if (done && under == appln_data.instance) return;
  done = true;
  under = appln_data.instance;
  register_resources(under, talo_res_editor, talo_res_editor_size);
}
