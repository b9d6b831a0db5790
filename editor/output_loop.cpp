#include "editor/output_loop.h"

#include "design/designdoc.h"
#include "design/sheetinst.h"
#include "editor/app.h"
#include "editor/paths.h"
#include "editor/preferences.h"
#include "graphics/designcfg.h"
#include "graphics/gfxdvc.h"
#include "graphics/outfile.h"
#include "graphics/printcmds.h"
#include "winframe/alert.h"

namespace {

constexpr int PLOTTER_PASS = 7;

// One page: the objects and wires draw until the device has the page whole.
void output_sheet(SHEETDATA& sheet, const OUTPUTAREA& a, GFXDVC& device, int pass)
{
  // The editor's sheet size, changed since the sheet was made current, is its page.
  IBOX old_box, new_box;
  sheet.apply_sheet_size(old_box, new_box);
  const bool marked = a.scope == SCOPE_MARKED_AREA && !a.box.is_empty();
  device.begin_page(marked ? a.box : sheet.sheet_box(), IPOINT{0, 0});
  do {
    sheet.objects.draw(device, pass);
    sheet.wires.draw(device, pass);
  } while (!device.page_done());
  device.end_page();
}

// The sheets of the scope, each made current so that it shows its own
// annotation; a plotter is given time to change the paper between them.
void output_sheets(const OUTPUTAREA& a, GFXDVC& device, int pass)
{
  DESIGNDOC& doc = design();
  if (a.scope != SCOPE_ALL_SHEETS) {
    if (SHEETDATA* sheet = doc.current_data()) output_sheet(*sheet, a, device, pass);
    return;
  }
  SHEETINST* remembered = doc.current();
  bool first = true;
  for (SHEETINST* s = doc.first_sheet(true); s; s = doc.next_sheet()) {
    if (!first && pass == PLOTTER_PASS && alert_custom(1, "+READY\\-CANCEL", "Next sheet ready?") != 0) break;
    first = false;
    if (SHEETDATA* sheet = doc.current_data()) output_sheet(*sheet, a, device, pass);
    // Escape or a full disk: the rest would be lost as well.
    if (outfile_error()) break;
  }
  if (remembered && doc.current() != remembered) doc.select_sheet(remembered);
}

}  // namespace

void fill_output_area(void* context, OUTPUTAREA& a)
{
  const EDITCTX& ctx = *static_cast<const EDITCTX*>(context);
  // The plotter's pen comes from the preferences as they are now.
  print_settings().plotter_pen_width = prefs.pen_width;
  print_settings().plotter_circle_step = prefs.plotter_option;
  if (!a.set_up) {
    a.set_up = 1;
    a.pass = a.scale = a.rotation = a.reflection = a.colour = 0;
    a.x_compensation = a.y_compensation = 1.0f;
  }
  const bool marked = !ctx.area.is_empty();
  a.box = ctx.area;
  a.origin = IPOINT{0, 0};
  a.scope_mask = int16_t((1 << SCOPE_CURRENT_SHEET) | (1 << SCOPE_ALL_SHEETS));
  if (ctx.current_graph) a.scope_mask |= 1 << SCOPE_CURRENT_GRAPH;
  if (marked) a.scope_mask |= 1 << SCOPE_MARKED_AREA;
  if (ctx.mode == GRAPH_MODE)
    a.scope = SCOPE_CURRENT_GRAPH;
  else
    a.scope = marked ? SCOPE_MARKED_AREA : SCOPE_CURRENT_SHEET;
}

void output_design(void*, OUTPUTAREA& a, GFXDVC& device, const char* text_file)
{
  // Graphs are not drawn by the editor yet: say so before any file is touched.
  if (a.scope == SCOPE_CURRENT_GRAPH) {
    alert_error("No current graph!");
    return;
  }
  set_outfile_reporter(nullptr);  // a warning alert
  if (!open_output_file(text_file)) {
    close_output_file();
    return;
  }
  device.begin_document();
  const OUTPUTSCALE& s = output_scales[a.scale >= 0 && a.scale < 5 ? a.scale : 0];
  device.set_scale(s.numerator, s.numerator, s.denominator, a.rotation ? 900 : 0, a.reflection);
  device.readable_text = 1;
  const int pass = device.is_plotter() ? PLOTTER_PASS : 0;
  device.colour_mask = a.colour ? 0xFFFFFF : 0;
  design_config().pass_colours[pass] = a.colour ? 0 : DRAW_NO_BRUSH;
  output_sheets(a, device, pass);
  device.end_document();
  close_output_file();
  design_config().pass_colours[pass] = 0;
  report_output_error();
}

int output_scope_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam)
{
  return bind_output_scope(form, message, wParam, lParam);
}

void install_output_loop()
{
  static const OUTPUT_LOOP editor_loop{fill_output_area, output_design, output_scope_handler};
  set_output_loop(&editor_loop);
}

void print_entry(EDITCTX& ctx) { cmd_print(&ctx, design().file_name.c_str(), output_scope_handler); }
void printer_setup_entry(EDITCTX&) { printer_setup(); }
void export_bitmap_entry(EDITCTX& ctx) { cmd_export_bitmap(&ctx, design().file_name.c_str(), output_scope_handler); }

void export_metafile_entry(EDITCTX& ctx)
{
  cmd_export_metafile(&ctx, design().file_name.c_str(), output_scope_handler);
}

void export_dxf_entry(EDITCTX& ctx)
{
  cmd_export_dxf(&ctx, program_paths.program_dir.c_str(), design().file_name.c_str(), output_scope_handler);
}

void export_eps_entry(EDITCTX& ctx)
{
  cmd_export_postscript(&ctx, program_paths.program_dir.c_str(), design().file_name.c_str(), output_scope_handler);
}
