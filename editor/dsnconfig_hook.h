#pragma once
// Puts the editor's design configuration reader and writer
// (read_design_config, write_design_config) under the design file.
void install_design_config_io();
