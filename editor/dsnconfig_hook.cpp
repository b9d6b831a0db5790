#include "editor/dsnconfig_hook.h"

#include "design/dsnfile.h"
#include "editor/designcfg_block.h"
#include "graphics/designcfg.h"

namespace {

// The block's members that sheet and 2D objects use go to their configuration record.
void read_and_derive(STREAM& stream)
{
  read_design_config(stream);
  derive_design_colours(design_block, design_config());
}

}  // namespace

void install_design_config_io() { design_config_io = DESIGNCONFIG_IO{write_design_config, read_and_derive}; }
