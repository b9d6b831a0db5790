/*
 * Runs the print, bitmap, metafile, PostScript and DXF commands. Each has its own output area,
 * which is filled, edited in a dialog and, on OK, passed with a matching device to the output
 * loop; printing goes through print_area instead. The chosen printer lives in the shared settings
 * as two global memory handles, which the system print dialog replaces and free_printer_setup
 * releases. While a dialog is up, its working state sits in a single record that the callback
 * resets at initialisation, so two of these dialogs must not run at once.
 */
#include "graphics/printcmds.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/pathname.h"
#include "graphics/dxdvc.h"
#include "graphics/gdidvc.h"
#include "graphics/mfdvc.h"
#include "graphics/psdvc.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/res/res.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/printdlg.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/filesel.h"
#include "winframe/staticwin.h"
#include "winframe/sysutil_win.h"

extern const unsigned char talo_res_graphics[];
extern const std::size_t talo_res_graphics_size;

// Indexed by settings.resolution_index. The bound of 5 in cmd_export_bitmap must change with this
// table.
const int32_t bitmap_resolutions[5] = {100, 200, 300, 400, 600};
// Indexed by the bitmap area's colour value, in the same order as the button mask bits in
// update_colours. The bound of 4 in cmd_export_bitmap must change with it.
const int32_t bitmap_depths[4] = {1, 4, 8, 0};

namespace {
constexpr const char* NO_PRINTER =
    "No printer is available.\nAdd a printer to the system's print service, or export the design to a file.";

PRINTSETTINGS settings;

// One output area and last design name per command.
enum { OUT_PRINT, OUT_BITMAP, OUT_METAFILE, OUT_POSTSCRIPT, OUT_DXF, OUT_COUNT };
// Static, because the dialog controls and DIALOGSTATE hold pointers into these, and because the
// file name has to last until the command's next run.
OUTPUTAREA areas[OUT_COUNT];
// The design name from each command's previous run, which default_output_name uses to tell a
// default file name from one the user chose.
char last_names[OUT_COUNT][256];

// The dialog's state while it runs (one at a time).
struct DIALOGSTATE {
  // Points at the kept handle rather than holding a copy, so that a change of printer is seen at
  // once. Null for the exports, which turns off the printer steps.
  HGLOBAL* names = nullptr;
  HGLOBAL* mode = nullptr;
  OUTPUTAREA* area = nullptr;
  const char* filter = nullptr;
  FORMHANDLER extra = nullptr;
  // True when the printer's port name starts with FILE. Output must then go to a file, so the tick
  // is set and its box disabled.
  bool file_port = false;
  // Set by choose_output_file and used up by the next update_file_name.
  bool chosen = false;  // a file was just chosen
  // Zero stands for a plotter and disables the colour choices.
  std::uint64_t colours = 0;
} dialog;

BASECTRL* control(FORM* f, const char* name) { return f->control_by_name(name); }

// A missing control is skipped, which lets the same update code serve dialogs with different sets
// of controls.
void enable(FORM* f, const char* name, bool on)
{
  if (BASECTRL* c = control(f, name)) EnableWindow(c->hwnd, on);
}

// A dynamic_cast of a null pointer gives null, so a control the dialog lacks counts as not ticked.
bool ticked(FORM* f, const char* name)
{
  auto* b = dynamic_cast<BUTTON*>(control(f, name));
  return b && b->is_checked();
}

void tick(FORM* f, const char* name, bool on)
{
  auto* b = dynamic_cast<BUTTON*>(control(f, name));
  if (!b) return;
  // BM_SETCHECK changes the mark without sending a click notification, so this does not lead back
  // into the callback as a button note.
  SendMessage(b->hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  b->exchange(0);
}

// Unchecks and disables a box unless `on`.
void allow(FORM* f, const char* name, bool on)
{
  if (!on) tick(f, name, false);
  enable(f, name, on);
}

void update_file_name(FORM* f)
{
  OUTPUTAREA& a = *dialog.area;
  if (auto* s = dynamic_cast<STATICWIN*>(control(f, "FILENAMETEXT"))) s->show_text(a.file_name);
  BASECTRL* box = control(f, "TOFILECBOX");
  // With a FILE port the box is disabled and update_printer has already ticked it, so its caption
  // and tick are left alone.
  if (box && IsWindowEnabled(box->hwnd)) {
    RECT r;
    GetWindowRect(box->hwnd, &r);
    char shown[260];
    fit_path_text(box->hwnd, shown, sizeof shown, a.file_name, r.right - r.left - 14);
    SetWindowText(box->hwnd, shown);
    // Choosing a file implies wanting output to it, so the user need not tick the box as well.
    if (dialog.chosen) tick(f, "TOFILECBOX", true);
  }
  dialog.chosen = false;
}

void update_colours(FORM* f)
{
  std::uint64_t n = dialog.colours;
  allow(f, "COLOURCBOX", n > 2);
  if (auto* depth = dynamic_cast<CHECKGROUP*>(control(f, "NUMCOLOURS"))) {
    // Bits 0 and 3 are set for any non-zero count, bit 1 needs 16 colours and bit 2 needs 256. So
    // 2 colours give 9, 16 give 11, 256 give 15, and a plotter's 0 gives 0.
    WORD mask = n == 0 ? 0 : static_cast<WORD>(1 | 8 | (n >= 16 ? 2 : 0) | (n >= 256 ? 4 : 0));
    if (n == 0) depth->set_value(0xFFFF);
    depth->enable_buttons(mask);
  }
  enable(f, "COLOURGBOX", n != 0);
}

// The placeable option applies only to a metafile that goes to a file and is not enhanced, and the
// background option only to colour output. Both depend on other ticks, so this must run after
// anything that changes those.
void update_options(FORM* f)
{
  if (control(f, "PLACEABLE")) allow(f, "PLACEABLE", ticked(f, "TOFILECBOX") && !ticked(f, "ENHANCED"));
  if (control(f, "BBKGND")) allow(f, "BBKGND", ticked(f, "COLOURCBOX"));
}

void update_printer(FORM* f)
{
  if (!dialog.names || !*dialog.names) return;
  auto* block = static_cast<const char*>(GlobalLock(*dialog.names));
  if (!block) return;
  DEVNAMES d{};
  std::memcpy(&d, block, sizeof d);
  // Copied into strings because the block is unlocked before the names are used again below.
  std::string driver = block + d.wDriverOffset, device = block + d.wDeviceOffset, port = block + d.wOutputOffset;
  GlobalUnlock(*dialog.names);
  dialog.file_port = strncasecmp(port.c_str(), "FILE", 4) == 0;
  // Some dialogs have a separate file name button. With a FILE port that button takes over, so the
  // to-file group and its button are disabled.
  bool name_button = control(f, "FILENAMEPBTN") != nullptr;
  enable(f, "FILENAMEPBTN", dialog.file_port);
  if (dialog.file_port) tick(f, "TOFILECBOX", true);
  enable(f, "TOFILECBOX", !dialog.file_port);
  enable(f, "TOFILEGBOX", !(dialog.file_port && name_button));
  enable(f, "TOFILEPBTN", !(dialog.file_port && name_button));
  if (auto* s = dynamic_cast<STATICWIN*>(control(f, "PRINTERNAME"))) {
    s->text_colour = 0x800000;
    s->show_text(device.c_str());
  }
  if (auto* s = dynamic_cast<STATICWIN*>(control(f, "OUTPUTNAME")); s && !(dialog.file_port && name_button)) {
    s->text_colour = 0x800000;
    char text[300];
    std::snprintf(text, sizeof text, "(%s)", port.c_str());
    s->show_text(text);
  }
  // An information context is enough to query the device, and no print job is started.
  HDC dc = CreateIC(driver.c_str(), device.c_str(), port.c_str(), nullptr);
  bool plotter = dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_PLOTTER;
  dialog.colours = plotter ? 0 : dc_colour_count(dc);
  if (dc) DeleteDC(dc);
  // Choosing a printer that is not a plotter also clears an earlier plotter tick, so print_area
  // does not pick the pen device for it.
  allow(f, "QXPLOTTER", plotter);
  // A mode that does not suit the printer goes, and its memory with it.
  if (!printer_setup_valid(*dialog.names, dialog.mode ? *dialog.mode : nullptr) && dialog.mode && *dialog.mode)
    *dialog.mode = GlobalFree(*dialog.mode);
}

// The order matters. The printer settles whether the to-file box is enabled, which
// update_file_name tests; the file name and colour steps may then change ticks that update_options
// reads.
void update_all(FORM* f, bool printer)
{
  if (printer) update_printer(f);
  update_file_name(f);
  update_colours(f);
  update_options(f);
}

// The print dialog in setup mode, or only for the default printer; the
// handles it returns replace the kept ones. False when there is no printer.
bool ask_printer(DWORD flags)
{
  PRINTDLG pd{};
  pd.lStructSize = 66;
  pd.hwndOwner = appln_data.frame_window;
  pd.hInstance = appln_data.instance;
  // The kept handles make the dialog open on the current printer. PrintDlg may free or replace
  // them, so whatever it leaves in pd is stored back even when the user cancels.
  pd.hDevMode = settings.mode;
  pd.hDevNames = settings.names;
  pd.Flags = flags;
  BOOL ok = PrintDlg(&pd);
  settings.mode = pd.hDevMode;
  settings.names = pd.hDevNames;
  // Cancelling still counts as success while a printer is kept, so the caller does not warn that
  // there is none.
  return ok || settings.names;
}

void choose_output_file(FORM* f)
{
  char caption[128] = "";
  GetWindowText(f->hwnd, caption, sizeof caption);
  // Built from the dialog's own caption; for example, "Print" gives "Print To".
  std::string title = std::string(caption) + " To";
  FILESELECTOR chooser;
  chooser.set_mode(title.c_str(), static_cast<std::int32_t>(0x80000000u | OFN_OVERWRITEPROMPT), dialog.filter, 1);
  if (!chooser.run(dialog.area->file_name)) return;
  // A path that does not fit with its terminating zero is refused rather than cut short, and the
  // previous name stays.
  if (std::strlen(chooser.path) >= sizeof dialog.area->file_name) {
    alert_error("The file name is too long:\n%s", chooser.path);
    return;
  }
  std::memcpy(dialog.area->file_name, chooser.path, std::strlen(chooser.path) + 1);
  dialog.chosen = true;
}

// Steps 1-4 of every command: fill the area, name the output, run the dialog.
bool run_dialog(int which, void* context, const char* design_name, const char* extension, const char* dialog_name,
                const FORMARGS& controls, const char* filter, FORMHANDLER extra, bool printer)
{
  // The dialog templates must be registered before the form below is created from one of them.
  register_graphics_dialogs();
  OUTPUTAREA& a = areas[which];
  output_loop().fill_output_area(context, a);
  // Must come before the form is created, so that the dialog opens with the right name already in
  // the area.
  default_output_name(a.file_name, last_names[which], design_name, extension);
  FORM form(appln_data.frame_window, dialog_name, false, print_dialog_callback, &controls);
  if (!form.hwnd) return false;
  // The callback reads these back in this same order at MSG_FORM_INIT: names, mode, area, filter,
  // extra handler. Change both places together.
  FORMARGS run{FORMARG::pointer(printer ? &settings.names : nullptr),
               FORMARG::pointer(printer ? &settings.mode : nullptr), FORMARG::pointer(&a), FORMARG::pointer(filter),
               FORMARG::pointer(reinterpret_cast<const void*>(extra))};
  // Any way of closing other than OK makes the command stop without output.
  return form.run_modal(&run) == IDOK;
}
}  // namespace

PRINTSETTINGS& print_settings() { return settings; }

void register_graphics_dialogs()
{
  // Again under a new instance when the program's has changed since.
  register_program_resources(appln_data.instance, talo_res_graphics, talo_res_graphics_size);
}

// Proposes a file name without overriding the user's. An empty name, or one whose stem still
// equals the previous design's, is replaced. If the last design was "amp" and the output
// "AMP.PRN", opening "radio" renames the output after "radio", while an output called "out.prn" is
// kept.
void default_output_name(char* output_name, char* last_design_name, const char* design_name, const char* extension)
{
  char out_stem[256], last_stem[256];
  path_strip_ext(out_stem, sizeof out_stem, output_name);
  path_strip_ext(last_stem, sizeof last_stem, last_design_name);
  if (!output_name[0] || strcasecmp(out_stem, last_stem) == 0)
    path_set_ext(output_name, 256, design_name ? design_name : "", extension);
  // Recorded even when the output name was kept, so the next run compares against this design.
  // Both buffers must hold 256 characters.
  std::snprintf(last_design_name, 256, "%s", design_name ? design_name : "");
}

// Serves all the output dialogs. The extra handler, if given, sees the initialisation, the button
// notes not dealt with here, and message 0x650, so a command's caller can add its own controls.
int print_dialog_callback(FORM* form, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case MSG_FORM_INIT: {
      // Clears what the previous dialog left behind, such as its colour count or a pending file
      // choice.
      dialog = DIALOGSTATE{};
      dialog.names = form->next_pointer<HGLOBAL>();
      dialog.mode = form->next_pointer<HGLOBAL>();
      dialog.area = form->next_pointer<OUTPUTAREA>();
      dialog.filter = form->next_pointer<const char>();
      dialog.extra = reinterpret_cast<FORMHANDLER>(form->next_value());
      // Called before the first update, so that ticks it sets are taken into account by
      // update_options.
      if (dialog.extra) dialog.extra(form, MSG_FORM_INIT, 0, reinterpret_cast<LPARAM>(dialog.area));
      if (dialog.names && !*dialog.names) {
        // PrintDlg accepts PD_RETURNDEFAULT only when both handles are null, so a mode left
        // without a printer is freed first.
        if (dialog.mode && *dialog.mode) *dialog.mode = GlobalFree(*dialog.mode);
        ask_printer(PD_RETURNDEFAULT);
      }
      // The count used by dialogs without a printer. For printing, update_printer replaces it with
      // the chosen device's own.
      dialog.colours = dc_colour_count(nullptr);
      if (dialog.area) update_all(form, dialog.names != nullptr);
      return 0;
    }
    case MSG_BUTTON_NOTE: {
      if (!dialog.area) return 1;
      int id = static_cast<int>(wParam);
      if (id == 157 || id == 158) {
        choose_output_file(form);
        update_file_name(form);
      } else if (id == 161 && dialog.names) {
        ask_printer(PD_PRINTSETUP | ((ctrl_lib.flags & LIB_NATIVE_3D) ? 0 : PD_ENABLESETUPHOOK));
        update_printer(form);
      } else if (!dialog.extra || dialog.extra(form, message, wParam, lParam) != 2) {
        // An extra handler that returns 2 holds back this refresh; any other result lets it run.
        update_options(form);
      }
      return 1;
    }
    case 0x650:
      if (dialog.extra) dialog.extra(form, message, wParam, lParam);
      return 1;
    default:
      return 0;
  }
}

void printer_setup()
{
  if (!ask_printer(PD_PRINTSETUP | ((ctrl_lib.flags & LIB_NATIVE_3D) ? 0 : PD_ENABLESETUPHOOK)))
    alert_warning("%s", NO_PRINTER);
}

// GlobalFree returns null on success, so each assignment also clears the handle and a second call
// does nothing.
void free_printer_setup()
{
  if (settings.names) settings.names = GlobalFree(settings.names);
  if (settings.mode) settings.mode = GlobalFree(settings.mode);
}

// The caller owns the returned context and must release it with DeleteDC. The result is null when
// no printer has been chosen yet, since this does not ask for one, and also when the lock or
// CreateIC fails.
HDC create_printer_ic()
{
  if (!settings.names) return nullptr;
  auto* block = static_cast<const char*>(GlobalLock(settings.names));
  if (!block) return nullptr;
  DEVNAMES d{};
  std::memcpy(&d, block, sizeof d);
  // The three names point straight into the locked block, so it may be unlocked only after this
  // call.
  HDC dc = CreateIC(block + d.wDriverOffset, block + d.wDeviceOffset, block + d.wOutputOffset, nullptr);
  GlobalUnlock(settings.names);
  return dc;
}

void cmd_print(void* context, const char* design_name, FORMHANDLER extra)
{
  // PD_RETURNDEFAULT fetches the default printer without showing a dialog, so the warning appears
  // only when there is none at all.
  if (!settings.names && !ask_printer(PD_RETURNDEFAULT)) {
    alert_warning("%s", NO_PRINTER);
    return;
  }
  OUTPUTAREA& a = areas[OUT_PRINT];
  // These point at the variables themselves, so the area that print_area receives is the one the
  // dialog worked on.
  FORMARGS controls{FORMARG::pointer(&a.colour),         FORMARG::pointer(&settings.plotter),
                    FORMARG::pointer(&a.scale),          FORMARG::pointer(&a.rotation),
                    FORMARG::pointer(&a.reflection),     FORMARG::pointer(&a.x_compensation),
                    FORMARG::pointer(&a.y_compensation), FORMARG::pointer(&a.to_file)};
  if (run_dialog(OUT_PRINT, context, design_name, "PRN", "OP_PRINT", controls, "Printer Files/*.prn/All Files/*.*",
                 extra, true))
    print_area(context, design_name, a, settings.names, settings.mode, settings.plotter);
}

void cmd_export_bitmap(void* context, const char* design_name, FORMHANDLER extra)
{
  OUTPUTAREA& a = areas[OUT_BITMAP];
  FORMARGS controls{FORMARG::pointer(&settings.resolution_index),
                    FORMARG::pointer(&a.colour),
                    FORMARG::pointer(&a.rotation),
                    FORMARG::pointer(&a.reflection),
                    FORMARG::pointer(&a.x_compensation),
                    FORMARG::pointer(&a.y_compensation),
                    FORMARG::pointer(&a.to_file)};
  if (!run_dialog(OUT_BITMAP, context, design_name, "BMP", "OP_BITMAP", controls,
                  "Bitmap Files/*.bmp;*.dib/All Files/*.*", extra, false))
    return;
  // An index outside the table falls back to its first entry: 3 gives 400 dots per inch, while 7
  // or -1 gives 100. The colour index is treated the same way.
  int r = settings.resolution_index >= 0 && settings.resolution_index < 5 ? settings.resolution_index : 0;
  int c = a.colour >= 0 && a.colour < 4 ? a.colour : 0;
  export_bitmap(context, a, bitmap_resolutions[r], bitmap_depths[c]);
}

void export_bitmap(void* context, OUTPUTAREA& a, int32_t dots_per_inch, int32_t bits_per_pixel)
{
  // Colour choice 0 is the one-bit depth and gets a white background. The others use the paper
  // colour, with its top byte masked off to leave plain RGB.
  BMPDVC device(a.to_file ? a.file_name : nullptr, bits_per_pixel, a.colour ? (paper_colour & 0xFFFFFF) : 0xFFFFFF,
                output_resolution, dots_per_inch);
  device.set_aspect(a.x_compensation, a.y_compensation);
  show_progress("Generating bitmap...");
  output_loop().output_design(context, a, device, nullptr);
}

void cmd_export_metafile(void* context, const char* design_name, FORMHANDLER extra)
{
  OUTPUTAREA& a = areas[OUT_METAFILE];
  FORMARGS controls{FORMARG::pointer(&a.rotation),         FORMARG::pointer(&a.reflection),
                    FORMARG::pointer(&a.colour),           FORMARG::pointer(&settings.paper_background),
                    FORMARG::pointer(&settings.placeable), FORMARG::pointer(&settings.enhanced),
                    FORMARG::pointer(&a.x_compensation),   FORMARG::pointer(&a.y_compensation),
                    FORMARG::pointer(&a.to_file)};
  // The default name follows the kind of metafile chosen last.
  if (!run_dialog(OUT_METAFILE, context, design_name, settings.enhanced ? "EMF" : "WMF", "OP_METAFILE", controls,
                  "Metafiles/*.wmf/Enhanced Metafiles/*.EMF/All Files/*.*", extra, false))
    return;
  // Built only after the dialog closes, because the settings it takes are ones the user may just
  // have changed. Without the paper background option the colour passed is white.
  MFDVC device(a.to_file ? a.file_name : nullptr, settings.placeable, settings.enhanced, settings.paper_background,
               settings.paper_background ? (paper_colour & 0xFFFFFF) : 0xFFFFFF, output_resolution);
  device.set_aspect(a.x_compensation, a.y_compensation);
  show_progress(settings.enhanced ? "Generating enhanced metafile..." : "Generating metafile...");
  output_loop().output_design(context, a, device, nullptr);
}

namespace {
// The shared dialog step for PostScript and DXF. It offers no to-file choice or compensation,
// since these commands always pass a file name to the output loop.
bool run_special(int which, void* context, const char* caption, const char* design_name, const char* extension,
                 const char* filter, FORMHANDLER extra)
{
  OUTPUTAREA& a = areas[which];
  FORMARGS controls{FORMARG::pointer(caption), FORMARG::pointer(&a.scale), FORMARG::pointer(&a.rotation),
                    FORMARG::pointer(&a.reflection)};
  return run_dialog(which, context, design_name, extension, "OP_SPECIAL", controls, filter, extra, false);
}
}  // namespace

void cmd_export_postscript(void* context, const char* program_folder, const char* design_name, FORMHANDLER extra)
{
  if (!run_special(OUT_POSTSCRIPT, context, "Export Postscript", design_name, "EPS",
                   "EPS Files/*.eps/Postscript Files/*.ps/All Files/*.*", extra))
    return;
  OUTPUTAREA& a = areas[OUT_POSTSCRIPT];
  PSDVC device(program_folder, design_name, output_resolution);
  show_progress("Generating Postscript output...");
  // The file name goes to the output loop here, whereas the bitmap and metafile devices receive
  // theirs when they are constructed.
  output_loop().output_design(context, a, device, a.file_name);
}

void cmd_export_dxf(void* context, const char* program_folder, const char* design_name, FORMHANDLER extra)
{
  // On cancel nothing is written, but the area keeps its file name for the next run.
  if (!run_special(OUT_DXF, context, "Export DXF", design_name, "DXF", "DXF Files/*.dxf/All Files/*.*", extra)) return;
  OUTPUTAREA& a = areas[OUT_DXF];
  DXDVC device(program_folder, output_resolution);
  show_progress("Generating DXF output...");
  output_loop().output_design(context, a, device, a.file_name);
}
