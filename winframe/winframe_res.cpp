// The framework's resources, built from winframe/res/winframe.rc.
#include <cstddef>

#include "platform/res/res.h"
#include "winframe/appldata.h"
#include "winframe/form.h"

extern const unsigned char talo_res_winframe[];
extern const std::size_t talo_res_winframe_size;

void register_winframe_resources()
{
  // Registered again when the program's instance has changed since.
  static bool done = false;
  static HINSTANCE under = nullptr;
  if (done && under == appln_data.instance) return;
  done = true;
  under = appln_data.instance;
  register_resources(under, talo_res_winframe, talo_res_winframe_size);
}
