// Printer DCs and their documents: pages recorded as enhanced metafiles,
// played at EndPage into a page of our PDF writer (HP-GL/2 on a plotter) that is
// streamed into a CUPS job, or into the file DOCINFO names.
#include "platform/gdi/printer.h"

#include <cups/cups.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/pdfdoc.h"
#include "platform/gdi/printpage.h"
#include "platform/gdi/record.h"

namespace gdi {

// The state behind one printer DC, owned by the DC from attach_printer to drop_printer. At most
// one of file and http is open, and one of pdf and plot exists while in_doc is set.
struct PRINTERDC {
  PRINTDEST dest;
  bool ic = false;
  bool unverified = false;  // made while the service did not answer: the mode says what it is
  // The device mode in force.
  short orientation = DMORIENT_PORTRAIT;
  short width = 2100, length = 2970;  // the paper upright, tenths of a millimetre
  short copies = 1;
  bool colour = false;
  int dpi = 600;

  // The document.
  bool in_doc = false, in_page = false, aborted = false, write_failed = false, disk_full = false;
  ABORTPROC abort_proc = nullptr;
  HDC handle = nullptr;
  std::FILE* file = nullptr;
  http_t* http = nullptr;
  // Nonzero only while there is a queue job that close_document may still have to cancel.
  int job = 0;
  std::unique_ptr<PDFDOC> pdf;
  std::unique_ptr<HPGLPLOT> plot;

  bool landscape() const { return orientation == DMORIENT_LANDSCAPE; }
  double width_mm() const { return (landscape() ? length : width) / 10.0; }
  double height_mm() const { return (landscape() ? width : length) / 10.0; }
  // A4 upright at 600 dpi is 210 / 25.4 * 600 = 4961 pixels wide. At a plotter's 1016 dpi, which
  // is 40 units to the millimetre, it is 8400.
  int width_px() const { return static_cast<int>(std::lround(width_mm() / 25.4 * dpi)); }
  int height_px() const { return static_cast<int>(std::lround(height_mm() / 25.4 * dpi)); }
};

namespace {

// Merges a mode into the one in force: only fields flagged in dmFields change the paper, copies or
// colour, and a null mode changes nothing. It returns false, with nothing altered, when the mode
// names another destination.
bool apply_mode(PRINTERDC& p, const DEVMODE* m)
{
  if (!m) return true;
  // 31 characters are all that dmDeviceName can hold, so longer names are compared by that prefix.
  if (std::strncmp(m->dmDeviceName, p.dest.name.c_str(), 31) != 0) return false;
  if (m->dmFields & DM_ORIENTATION)
    p.orientation = m->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // The paper code goes first so that an explicit width or length below overrides it. A code
  // outside the table, such as DMPAPER_USER, leaves the size as it was.
  if (m->dmFields & DM_PAPERSIZE) {
    for (const PAPERSIZE& s : paper_sizes())
      if (s.code == m->dmPaperSize) {
        p.width = s.width;
        p.length = s.length;
      }
  }
  if ((m->dmFields & DM_PAPERWIDTH) && m->dmPaperWidth > 0) p.width = m->dmPaperWidth;
  if ((m->dmFields & DM_PAPERLENGTH) && m->dmPaperLength > 0) p.length = m->dmPaperLength;
  if ((m->dmFields & DM_COPIES) && m->dmCopies > 0) p.copies = m->dmCopies;
  // Nothing is known of the destination itself here, so its kind and colour ability are taken from
  // the mode. This has to precede the colour test below, which reads dest.colour.
  if (p.unverified) {
    p.dest.plotter = m->dmPrintQuality == 1016;
    p.dest.colour = m->dmColor == DMCOLOR_COLOR;
    p.dpi = p.dest.plotter ? 1016 : 600;
  }
  // Colour needs both the request and a destination capable of it, so a monochrome printer stays
  // monochrome whatever the mode says.
  if (m->dmFields & DM_COLOR) p.colour = p.dest.colour && m->dmColor == DMCOLOR_COLOR;
  return true;
}

// Returns true to go on. Once the callback has refused, the answer is remembered and the callback
// is not asked again for this document.
bool ask_abort(PRINTERDC& p, int code)
{
  if (p.aborted) return false;
  if (p.abort_proc && !p.abort_proc(p.handle, code)) p.aborted = true;
  return !p.aborted;
}

// Lets the page players poll the abort procedure while they run; the context must be the
// PRINTERDC.
bool tick(void* context) { return ask_abort(*static_cast<PRINTERDC*>(context), 0); }

// The one way out for document bytes, to the file or to the job. After the first failure it
// refuses everything, so nothing is appended after a gap.
bool write_bytes(PRINTERDC& p, const void* data, std::size_t n)
{
  if (p.write_failed) return false;
  if (p.file) {
    if (std::fwrite(data, 1, n, p.file) != n) {
      p.write_failed = true;
      // errno has to be read straight after fwrite, before another call can change it.
      p.disk_full = errno == ENOSPC;
    }
  } else if (p.http && cupsWriteRequestData(p.http, static_cast<const char*>(data), n) != HTTP_STATUS_CONTINUE) {
    p.write_failed = true;
  }
  return !p.write_failed;
}

bool write_pdf(void* closure, const void* data, std::size_t length)
{
  return write_bytes(*static_cast<PRINTERDC*>(closure), data, length);
}

// Everything the document holds goes; a job that did not finish is cancelled.
void close_document(PRINTERDC& p, bool cancel)
{
  if (p.in_page) {
    // The recorded page is thrown away; detaching also takes the recorder off the DC.
    detach_recorder(p.handle);
    p.in_page = false;
  }
  p.pdf.reset();  // unfinished, it writes nothing more
  p.plot.reset();
  if (p.file) std::fclose(p.file);
  p.file = nullptr;
  if (p.http) {
    // The cancel goes over the default connection, since the job's own may be in the middle of
    // sending a document. A job number of 0 means there is nothing to cancel.
    if (cancel && p.job) cupsCancelJob2(CUPS_HTTP_DEFAULT, p.dest.name.c_str(), p.job, 0);
    httpClose(p.http);
  }
  p.http = nullptr;
  p.job = 0;
  p.in_doc = false;
}

// Common check for the document calls: the handle must be a printer DC, not an information
// context, and with `document` set a document must be open. On failure it sets the last error, so
// callers only return.
PRINTERDC* printer_of(HDC handle, bool document)
{
  DC* dc = dc_from(handle);
  if (!dc || !dc->printer || dc->printer->ic || (document && !dc->printer->in_doc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc->printer;
}

// 210 mm becomes 210 / 25.4 * 72 = 595.3 points.
double points(double mm) { return mm / 25.4 * 72; }

}  // namespace

bool attach_printer(DC& dc, const char* device, const void* mode, bool ic)
{
  PRINTDEST found;
  bool have = false, answered = true;
  for (const PRINTDEST& d : print_destinations(&answered))
    if (device && d.name == device) {
      found = d;
      have = true;
    }
  // Unanswered, a DC still stands on the mode the setup recorded for the name.
  const auto* given = static_cast<const DEVMODE*>(mode);
  bool recorded = given && device && std::strncmp(given->dmDeviceName, device, 31) == 0;
  // An unknown name is refused when the service answered, even if a mode was recorded for it. Only
  // silence from the service lets the recorded mode stand in.
  if (!have && (answered || !recorded)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  auto p = std::make_unique<PRINTERDC>();
  if (!have) found.name = device;
  p->dest = found;
  p->ic = ic;
  p->unverified = !have;
  p->dpi = found.plotter ? 1016 : 600;
  std::string extra;
  DEVMODE start = default_devmode(found, &extra);
  // The destination's defaults go in first, so that fields the caller's mode does not flag still
  // have proper values.
  apply_mode(*p, &start);
  if (!apply_mode(*p, static_cast<const DEVMODE*>(mode))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Ownership passes to the DC only after every check; the early returns above free the object
  // through unique_ptr.
  dc.printer = p.release();
  return true;
}

void drop_printer(DC& dc)
{
  if (!dc.printer) return;
  // Deleting a DC in mid-document cancels its job; with no document open this does nothing.
  close_document(*dc.printer, true);
  delete dc.printer;
  dc.printer = nullptr;
}

RECT printer_page(const PRINTERDC& p) { return RECT{0, 0, p.width_px(), p.height_px()}; }

int printer_caps(const PRINTERDC& p, int index)
{
  switch (index) {
    case TECHNOLOGY:
      return p.dest.plotter ? DT_PLOTTER : DT_RASPRINTER;
    // Resolution and physical size are the same because the whole sheet is addressable: no margins
    // are taken off.
    case HORZRES:
    case PHYSICALWIDTH:
      return p.width_px();
    case VERTRES:
    case PHYSICALHEIGHT:
      return p.height_px();
    case HORZSIZE:
      return static_cast<int>(std::lround(p.width_mm()));
    case VERTSIZE:
      return static_cast<int>(std::lround(p.height_mm()));
    case LOGPIXELSX:
    case LOGPIXELSY:
      return p.dpi;
    case BITSPIXEL:
      return p.colour ? 24 : 1;
    case PLANES:
      return 1;
    case NUMCOLORS:
      // -1 is Win32's answer for devices with more than 8 bits per pixel.
      return p.colour ? -1 : 2;
    case RASTERCAPS:
      return p.dest.plotter ? 0 : RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT;
    default:
      return 0;
  }
}

}  // namespace gdi

using namespace gdi;

// Opens the output first, then the page writer that sends to it, and returns the job number for a
// queue or 1 for a file. in_doc is set only once the output is open.
int StartDoc(HDC handle, const DOCINFO* info)
{
  PRINTERDC* p = printer_of(handle, false);
  if (!p) return SP_ERROR;
  if (p->in_doc || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  p->handle = handle;
  p->aborted = p->write_failed = p->disk_full = false;
  const char* title = info->lpszDocName && *info->lpszDocName ? info->lpszDocName : "Untitled";
  int result = 1;
  if (info->lpszOutput && *info->lpszOutput) {
    p->file = std::fopen(info->lpszOutput, "wb");
    if (!p->file) {
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_PATH_NOT_FOUND);
      return SP_ERROR;
    }
  } else {
    // The job's own connection: its document streams while Cancel can still reach the server.
    p->http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!p->http) {
      SetLastError(ERROR_NOT_READY);
      return SP_ERROR;
    }
    // Copies and colour are fixed here, when the job is created; a later ResetDC does not change
    // them for this job.
    cups_option_t* options = nullptr;
    int n = cupsAddIntegerOption("copies", p->copies, 0, &options);
    n = cupsAddOption("print-color-mode", p->colour ? "color" : "monochrome", n, &options);
    const char* name = p->dest.name.c_str();
    p->job = cupsCreateJob(p->http, name, title, n, options);
    cupsFreeOptions(n, options);
    const char* format = p->dest.plotter ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF;
    if (!p->job || cupsStartDocument(p->http, name, p->job, title, format, 1) != HTTP_STATUS_CONTINUE) {
      // The error is read before close_document, whose own CUPS calls could replace it.
      SetLastError(cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : ERROR_NOT_READY);
      close_document(*p, true);
      return SP_ERROR;
    }
    result = p->job;
  }
  p->in_doc = true;
  if (p->dest.plotter) {
    p->plot = std::make_unique<HPGLPLOT>(p->height_px(), p->dpi);
    p->plot->begin_document();
  } else {
    // The writer is handed p as its closure, so the PRINTERDC must outlive it.
    p->pdf = std::make_unique<PDFDOC>(write_pdf, p, title);
  }
  return result;
}

int StartPage(HDC handle)
{
  PRINTERDC* p = printer_of(handle, true);
  if (!p) return SP_ERROR;
  if (p->in_page || !ask_abort(*p, 0)) {
    SetLastError(p->aborted ? ERROR_PRINT_CANCELLED : ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  SIZE px{p->width_px(), p->height_px()};
  SIZE mm{static_cast<LONG>(std::lround(p->width_mm())), static_cast<LONG>(std::lround(p->height_mm()))};
  // The recorder takes its page size from the mode in force now, which is why ResetDC refuses
  // while a page is open.
  if (!attach_recorder(handle, px, mm)) return SP_ERROR;
  p->in_page = true;
  return 1;
}

int EndPage(HDC handle)
{
  PRINTERDC* p = printer_of(handle, true);
  if (!p || !p->in_page) {
    if (p) SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The recording is taken off the DC before anything can fail, so the page is closed whatever the
  // result.
  std::vector<BYTE> page = detach_recorder(handle);
  p->in_page = false;
  bool ok = ask_abort(*p, 0);
  if (ok && p->plot) {
    ok = p->plot->page(page, tick, p);
    std::string text = p->plot->take();
    write_bytes(*p, text.data(), text.size());
  } else if (ok) {
    ok = play_into_pdf(*p->pdf, page, points(p->width_mm()), points(p->height_mm()), p->dpi, tick, p);
  }
  if (ok && p->write_failed) {
    // What could not be written is lost: the job cannot complete.
    if (p->disk_full) ask_abort(*p, SP_OUTOFDISK);
    p->aborted = true;
    SetLastError(p->disk_full ? ERROR_DISK_FULL : ERROR_NOT_READY);
    return SP_ERROR;
  }
  if (!ok) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  return 1;
}

int EndDoc(HDC handle)
{
  PRINTERDC* p = printer_of(handle, true);
  if (!p) return SP_ERROR;
  if (p->in_page) EndPage(handle);
  bool ok = !p->aborted;
  // The PDF's closing part is written here, through write_bytes, so write_failed can only be
  // judged afterwards. A plotter's text has already gone out page by page.
  if (ok && p->pdf) ok = p->pdf->finish();
  ok = ok && !p->write_failed;
  if (ok && p->file) {
    // Buffered bytes may reach the disk only now, so the result of fclose counts. The pointer is
    // cleared even on failure, or close_document would close the file twice.
    ok = std::fclose(p->file) == 0;
    if (!ok) p->disk_full = errno == ENOSPC;  // the last buffered bytes found no room
    p->file = nullptr;
  }
  if (ok && p->http) ok = cupsFinishDocument(p->http, p->dest.name.c_str()) == IPP_STATUS_OK;
  if (ok) p->job = 0;  // finished: nothing to cancel
  DWORD error = p->aborted ? ERROR_PRINT_CANCELLED : p->disk_full ? ERROR_DISK_FULL : ERROR_NOT_READY;
  close_document(*p, !ok);
  if (!ok) {
    SetLastError(error);
    return SP_ERROR;
  }
  return 1;
}

// Drops the document without consulting the abort procedure; an open page is discarded with it.
int AbortDoc(HDC handle)
{
  PRINTERDC* p = printer_of(handle, true);
  if (!p) return SP_ERROR;
  close_document(*p, true);
  return 1;
}

// May be called before StartDoc. The procedure stays in force for later documents on the DC, and
// null removes it.
int SetAbortProc(HDC handle, ABORTPROC proc)
{
  PRINTERDC* p = printer_of(handle, false);
  if (!p) return SP_ERROR;
  p->abort_proc = proc;
  p->handle = handle;
  return 1;
}

// Changes the mode between pages, keeping whatever the new mode does not flag. Information
// contexts are accepted too, which is why printer_of is not used.
HDC ResetDC(HDC handle, const DEVMODE* mode)
{
  DC* dc = dc_from(handle);
  if (!dc || !dc->printer || dc->printer->in_page) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!apply_mode(*dc->printer, mode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return handle;
}
