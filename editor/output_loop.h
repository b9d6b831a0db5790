// The editor's side of printing and the graphics exports: it fills the
// command's output area from the editor's state, draws the chosen sheets
// through the device the command made, and binds the dialogs' scope group.
#pragma once

#include "editor/editctx.h"
#include "graphics/outarea.h"

// `context` is the EDITCTX.
void fill_output_area(void* context, OUTPUTAREA& area);
void output_design(void* context, OUTPUTAREA& area, GFXDVC& device, const char* text_file);
int output_scope_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the three the print and export commands' output loop.
void install_output_loop();

// Commands.
void print_entry(EDITCTX& ctx);
void printer_setup_entry(EDITCTX& ctx);
void export_bitmap_entry(EDITCTX& ctx);
void export_metafile_entry(EDITCTX& ctx);
void export_dxf_entry(EDITCTX& ctx);
void export_eps_entry(EDITCTX& ctx);
