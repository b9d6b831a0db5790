// The framework's resources, built from winframe/res/winframe.rc.
#include <cstddef>

#include "platform/res/res.h"
#include "winframe/appldata.h"
#include "winframe/form.h"

extern const unsigned char talo_res_winframe[];
extern const std::size_t talo_res_winframe_size;

void register_winframe_resources()
{
  // Again under a new instance when the program's has changed since.
  register_program_resources(appln_data.instance, talo_res_winframe, talo_res_winframe_size);
}
