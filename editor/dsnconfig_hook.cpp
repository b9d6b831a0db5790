#include "editor/dsnconfig_hook.h"

#include "design/dsnfile.h"
#include "editor/designcfg_block.h"

void install_design_config_io() { design_config_io = DESIGNCONFIG_IO{write_design_config, read_design_config}; }
