#pragma once
// Puts the editor's design configuration writer and reader under the design
// file: write_design_config, and read_design_config followed by
// derive_design_colours into design_config().
void install_design_config_io();
