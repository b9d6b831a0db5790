// The print service's destinations through libcups, the papers, and the
// device mode a destination starts with.
#include <cups/cups.h>
#include <paper.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/printer.h"

namespace {

// A missing option comes back as an empty string, so callers can search or parse the result
// without a null test. The returned copy also outlives cupsFreeDests.
std::string option(const cups_dest_t& d, const char* name)
{
  const char* v = cupsGetOption(name, d.num_options, d.options);
  return v ? v : "";
}

// Works on its own upper-cased copy, so "hp-gl/2" matches too. The cast to unsigned char keeps
// toupper defined for bytes above 127.
bool contains_hpgl(std::string s)
{
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s.find("HP-GL") != std::string::npos;
}

// A paper of the table when the size is one of them (within a millimetre), else a user size.
PAPERSIZE paper_of_size(double width_mm, double length_mm, const char* name)
{
  // Width is compared with width only, so a sideways A4 of 297 by 210 mm matches no entry and
  // becomes a user size of 2970 by 2100.
  for (const PAPERSIZE& p : paper_sizes())
    if (std::fabs(p.width / 10.0 - width_mm) <= 1 && std::fabs(p.length / 10.0 - length_mm) <= 1) return p;
  return PAPERSIZE{DMPAPER_USER, name, static_cast<short>(std::lround(width_mm * 10)),
                   static_cast<short>(std::lround(length_mm * 10))};
}

}  // namespace

std::vector<PRINTDEST> print_destinations(bool* answered)
{
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // Server errors (no connection among them) mean nobody answered; a server without queues did.
  if (answered) *answered = n > 0 || cupsLastError() < IPP_STATUS_ERROR_INTERNAL;
  std::vector<PRINTDEST> list;
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.instance) continue;  // instances are option sets of a queue listed already
    PRINTDEST p;
    p.name = d.name;
    p.info = option(d, "printer-info");
    p.make_model = option(d, "printer-make-and-model");
    p.uri = option(d, "device-uri");
    p.media = option(d, "media");
    p.is_default = d.is_default != 0;
    p.plotter = contains_hpgl(p.make_model) || contains_hpgl(p.info);
    // The option is a bit mask written as decimal text. When it is missing, the empty string
    // parses to 0 and the queue counts as monochrome.
    p.colour = (std::strtoul(option(d, "printer-type").c_str(), nullptr, 10) & CUPS_PRINTER_COLOR) != 0;
    list.push_back(p);
  }
  cupsFreeDests(n, dests);
  // Sorting comes before the default is chosen, so the fallback default is the first destination
  // by name, not by the server's order.
  std::sort(list.begin(), list.end(), [](const PRINTDEST& a, const PRINTDEST& b) { return a.name < b.name; });
  bool any_default = std::any_of(list.begin(), list.end(), [](const PRINTDEST& p) { return p.is_default; });
  if (!any_default && !list.empty()) list.front().is_default = true;
  return list;
}

const std::vector<PAPERSIZE>& paper_sizes()
{
  // A4 has to stay first: default_paper takes the front entry as its last resort.
  static const std::vector<PAPERSIZE> papers = {
      {DMPAPER_A4, "A4", 2100, 2970}, {DMPAPER_LETTER, "Letter", 2159, 2794}, {DMPAPER_A3, "A3", 2970, 4200},
      {DMPAPER_A5, "A5", 1480, 2100}, {DMPAPER_LEGAL, "Legal", 2159, 3556},   {DMPAPER_TABLOID, "Tabloid", 2794, 4318},
  };
  return papers;
}

PAPERSIZE default_paper(const PRINTDEST& dest)
{
  if (!dest.media.empty()) {
    const char* m = dest.media.c_str();
    // The media name may be in PWG, legacy or PPD form, so each lookup is tried in turn. libcups
    // gives sizes in hundredths of a millimetre: 21000 / 100 is 210 mm.
    pwg_media_t* pwg = pwgMediaForPWG(m);
    if (!pwg) pwg = pwgMediaForLegacy(m);
    if (!pwg) pwg = pwgMediaForPPD(m);
    if (pwg) return paper_of_size(pwg->width / 100.0, pwg->length / 100.0, "Custom");
  }
  PAPERSIZE result = paper_sizes().front();
  if (paperinit() == 0) {
    if (char* name = systempapername()) {
      // libpaper measures in points: a width of 595 gives 595 * 25.4 / 72 = 209.9 mm, near enough
      // to match A4.
      if (const struct paper* p = paperinfo(name))
        result = paper_of_size(paperpswidth(p) * 25.4 / 72, paperpsheight(p) * 25.4 / 72, "Custom");
      // The name was allocated for the caller, who must free it.
      std::free(name);
    }
    paperdone();
  }
  return result;
}

DEVMODE default_devmode(const PRINTDEST& dest, std::string* extra)
{
  DEVMODE m{};
  std::snprintf(m.dmDeviceName, sizeof m.dmDeviceName, "%.31s", dest.name.c_str());
  m.dmSpecVersion = 0x0401;
  m.dmSize = sizeof(DEVMODE);
  // The count includes the NUL and must equal the bytes put in *extra below, because a reader of
  // the block relies on it to find the whole name.
  m.dmDriverExtra = static_cast<WORD>(dest.name.size() + 1);
  m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_COLOR;
  m.dmOrientation = DMORIENT_PORTRAIT;
  PAPERSIZE paper = default_paper(dest);
  m.dmPaperSize = paper.code;
  m.dmPaperWidth = paper.width;
  m.dmPaperLength = paper.length;
  m.dmScale = 100;
  m.dmCopies = 1;
  // apply_mode reads this value back to tell a plotter from a raster printer when the service
  // cannot be asked.
  m.dmPrintQuality = static_cast<short>(dest.plotter ? 1016 : 600);
  m.dmColor = dest.colour ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  if (extra) extra->assign(dest.name.c_str(), dest.name.size() + 1);
  return m;
}
