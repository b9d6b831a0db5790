// The platform's own resources (the system icons and bitmaps), built from
// platform/res/platform.rc into a generated array.
#include <cstddef>

#include "platform/res/res.h"

extern const unsigned char talo_res_platform[];
extern const std::size_t talo_res_platform_size;
void register_resource_cursor_loader();

void register_platform_resources()
{
  static bool done = false;
  if (done) return;
  done = true;
  register_resource_cursor_loader();
  register_program_resources(nullptr, talo_res_platform, talo_res_platform_size);
}
