// Printers: the print service's destinations, the device mode of a choice,
// and printer DCs. CreateDC("CUPS", destination, device URI, DEVMODE) makes
// a DC that records each page as an enhanced metafile and at EndPage plays
// it into a PDF page (HP-GL/2 on a plotter); StartDoc opens the job on the
// destination's queue, or the file DOCINFO names instead. While the service
// does not answer, a DC is still made for a name given with its DEVMODE (as
// the mode describes it), so that the job, not the setup, fails.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

// ---- device mode
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_TABLOID = 3;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_USER = 256;

// Followed in its memory block by dmDriverExtra bytes: the destination's
// whole name with its NUL (dmDeviceName holds its first 31 characters).
struct DEVMODE {
  char dmDeviceName[32];
  WORD dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra;
  DWORD dmFields;
  short dmOrientation, dmPaperSize, dmPaperLength, dmPaperWidth, dmScale, dmCopies, dmDefaultSource, dmPrintQuality,
      dmColor;
};

// ---- destinations
struct PRINTDEST {
  std::string name;
  std::string info;        // the description
  std::string make_model;  // the make and model
  std::string uri;         // the device URI
  std::string media;       // the default media's name, or empty
  bool is_default = false;
  bool plotter = false;  // "HP-GL" in the make and model or the description
  bool colour = false;
};
// The print service's destinations (CUPS_SERVER chooses the server), by
// name; the server's default flagged, else the first. Empty when there is
// none; *answered (when given) says whether the service answered at all.
std::vector<PRINTDEST> print_destinations(bool* answered = nullptr);

// A paper size, in tenths of a millimetre.
struct PAPERSIZE {
  short code;  // DMPAPER_*
  const char* name;
  short width, length;
};
// The papers the setup dialog offers.
const std::vector<PAPERSIZE>& paper_sizes();
// The destination's default media, else the system's paper (libpaper), else A4.
PAPERSIZE default_paper(const PRINTDEST& dest);
// A destination's default device mode; *extra gets the name bytes that follow it.
DEVMODE default_devmode(const PRINTDEST& dest, std::string* extra);

// ---- documents (names and results as Win32's)
using ABORTPROC = BOOL (*)(HDC, int);
struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file instead of the printer, or null
};
constexpr int SP_ERROR = -1;
constexpr int SP_OUTOFDISK = -4;

int StartDoc(HDC dc, const DOCINFO* info);
int EndDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
HDC ResetDC(HDC dc, const DEVMODE* mode);
