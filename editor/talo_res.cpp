#include "editor/talo_res.h"

#include <cstddef>

#include "platform/res/res.h"
#include "winframe/appldata.h"

extern const unsigned char talo_res_editor[];
extern const std::size_t talo_res_editor_size;

void register_editor_resources()
{
  // Again under a new instance when the program's has changed since.
  register_program_resources(appln_data.instance, talo_res_editor, talo_res_editor_size);
}
