// Printing one output area: the printer's DC and document, the PRINTMSG box
// with its Cancel button, and the abort procedure the printing system calls.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/gdidvc.h"
#include "graphics/pltdvc.h"
#include "graphics/printcmds.h"
#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/printdlg.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/pump.h"

namespace {
// Set only while print_area has a job running, and null otherwise. The abort procedure gets no
// context argument, so this is how it finds the box.
FORM* print_box = nullptr;

// Does nothing when no box is up or the box has no TEXT control.
void say(const char* text)
{
  if (!print_box) return;
  if (BASECTRL* t = print_box->control_by_name("TEXT")) SetWindowText(t->hwnd, text);
}
}  // namespace

// A zero return makes GDI cancel the job. Messages are pumped first, so that a click on Cancel is
// handled in the middle of printing and shows up in loop_state before it is tested. SP_OUTOFDISK
// means the spooler is short of space for now, so the job goes on waiting.
BOOL printcbf(HDC, int code)
{
  pump_message(PUMP_YIELD | PUMP_DISPATCH, 0);
  bool running = print_box && print_box->hwnd && print_box->loop_state == LOOP_RUNNING;
  return (code == 0 || code == SP_OUTOFDISK) && running;
}

void print_area(void* context, const char* design_name, OUTPUTAREA& area, HGLOBAL names, HGLOBAL mode, int16_t plotter)
{
  if (!names) {
    alert_warning(
        "No printer is available.\nAdd a printer to the system's print service, or export the design to a "
        "file.");
    return;
  }
  // The three offsets in DEVNAMES count from the start of this block, so the header is copied out
  // and the names are read relative to the block.
  auto* block = static_cast<const char*>(GlobalLock(names));
  if (!block) return;
  DEVNAMES d{};
  std::memcpy(&d, block, sizeof d);
  std::string driver = block + d.wDriverOffset, device = block + d.wDeviceOffset, port = block + d.wOutputOffset;
  const auto* init = mode ? static_cast<const DEVMODE*>(GlobalLock(mode)) : nullptr;
  // Each exit from here on must call this once. A null init means that mode was never locked.
  auto unlock = [&] {
    if (init) GlobalUnlock(mode);
    GlobalUnlock(names);
  };
  HDC dc = CreateDC(driver.c_str(), device.c_str(), port.c_str(), init);
  if (!dc) {
    alert_error("Cannot Create Printer Context:\n%s\nError: %08lX", device.c_str(),
                static_cast<unsigned long>(GetLastError()));
    unlock();
    return;
  }
  if (init && !ResetDC(dc, init)) {
    alert_error("Cannot Initialise Printer Context:\n%s\nError: %08lX", device.c_str(),
                static_cast<unsigned long>(GetLastError()));
    DeleteDC(dc);
    unlock();
    return;
  }
  char title[300];
  std::snprintf(title, sizeof title, "%s - %s", "TALO for Windows", design_name ? design_name : "");
  // A null output name leaves the job on the DC's own port; a file name diverts it there.
  DOCINFO doc{static_cast<int>(sizeof(DOCINFO)), title, area.to_file ? area.file_name : nullptr};
  int started = StartDoc(dc, &doc);
  // StartDoc returns a job number above zero, so anything below 1 is a failure.
  if (started < 1) {
    alert_error("StartDoc() failed (returned %d).\nGetLastError() reports 0x%08lX", started,
                static_cast<unsigned long>(GetLastError()));
    DeleteDC(dc);
    unlock();
    return;
  }
  DC_PAGES pages(dc);
  std::unique_ptr<GFXDVC> made;
  if (plotter)
    made = std::make_unique<PLTDVC>(dc, print_settings().plotter_pen_width, print_settings().plotter_circle_step,
                                    output_resolution);
  else
    made = std::make_unique<PRNDVC>(pages, output_resolution);
  GFXDVC& out = *made;
  out.set_device_size(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT));
  out.set_aspect(area.x_compensation, area.y_compensation);
  SetAbortProc(dc, printcbf);
  register_graphics_dialogs();
  FORM box(appln_data.frame_window, "PRINTMSG", false, nullptr, nullptr);
  print_box = &box;
  say("Generating Output");
  box.start(0);
  // Handles the waiting messages so that the box can paint before the long output begins.
  while (pump_message(PUMP_DISPATCH, 0)) {
  }
  show_progress("Printing...");
  output_loop().output_design(context, area, out, nullptr);
  say("End Of Document...");
  int ended = EndDoc(dc);
  // Read straight after EndDoc, before another call can replace the error code.
  DWORD why = GetLastError();
  // A job that did not reach the queue or file is no success; a cancelled one needs no word.
  if (ended <= 0 && why != ERROR_PRINT_CANCELLED)
    alert_error("EndDoc() failed (returned %d).\nGetLastError() reports 0x%08lX", ended,
                static_cast<unsigned long>(why));
  else if (ended > 0)
    say("Printing Complete!");
  unlock();
  // Cleared before the box closes, so that neither say nor printcbf can reach a box that is going
  // away.
  print_box = nullptr;
  box.end();
  DeleteDC(dc);
}
