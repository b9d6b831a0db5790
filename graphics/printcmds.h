// The File menu's print and export commands: each fills its output area
// through the editor's output loop, shows its dialog and sends the design
// through the device it makes (printer, bitmap, metafile, EPS or DXF).
#pragma once

#include <cstdint>

#include "graphics/outarea.h"
#include "platform/base/types.h"
#include "winframe/form.h"

// `context` is the editor's context, handed back to the output loop.
void cmd_print(void* context, const char* design_name, FORMHANDLER extra);
void cmd_export_bitmap(void* context, const char* design_name, FORMHANDLER extra);
void cmd_export_metafile(void* context, const char* design_name, FORMHANDLER extra);
void cmd_export_postscript(void* context, const char* program_folder, const char* design_name, FORMHANDLER extra);
void cmd_export_dxf(void* context, const char* program_folder, const char* design_name, FORMHANDLER extra);
void printer_setup();
void free_printer_setup();
// The print and export dialogs, registered under the program's instance.
void register_graphics_dialogs();
// An information context of the chosen printer, or null when none was chosen.
HDC create_printer_ic();

// A name derived from the last design follows the design; a name the user chose stays.
void default_output_name(char* output_name, char* last_design_name, const char* design_name, const char* extension);
void print_area(void* context, const char* design_name, OUTPUTAREA& area, HGLOBAL names, HGLOBAL mode, int16_t plotter);
void export_bitmap(void* context, OUTPUTAREA& area, int32_t dots_per_inch, int32_t bits_per_pixel);
BOOL printcbf(HDC dc, int code);
int print_dialog_callback(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// The design units per inch every output device is given.
constexpr int32_t output_resolution = 2540000;

// What the dialogs remember for the program's run.
struct PRINTSETTINGS {
  HGLOBAL names = nullptr, mode = nullptr;
  int16_t plotter = 1;
  int16_t resolution_index = 0;
  int16_t enhanced = 1, placeable = 0, paper_background = 1;
  // The pen plotter's pen (design units) and circle step; the editor sets them from its preferences.
  int32_t plotter_pen_width = 25400;
  int32_t plotter_circle_step = 0;
};
PRINTSETTINGS& print_settings();

extern const int32_t bitmap_resolutions[5];
extern const int32_t bitmap_depths[4];
