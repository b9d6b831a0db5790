// The print dialog: the default printer (PD_RETURNDEFAULT, no window) or the
// printer setup (PD_PRINTSETUP) over the print service's destinations. The
// chosen printer comes back as movable DEVNAMES ("CUPS", the destination, its
// device URI as the port) and DEVMODE blocks; the document calls are GDI's.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/printer.h"

constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1009;

// The ids of the setup dialog's children.
constexpr int PRINTDLG_PRINTER = 0x470;
constexpr int PRINTDLG_PAPER = 0x471;
constexpr int PRINTDLG_DESCRIPTION = 0x443;
constexpr int PRINTDLG_MODEL = 0x444;
constexpr int PRINTDLG_PORTRAIT = 0x420;
constexpr int PRINTDLG_LANDSCAPE = 0x421;

using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPSETUPHOOKPROC lpfnSetupHook;
};

// False with PDERR_NODEFAULTPRN (CommDlgExtendedError) when there is no
// destination; false with error 0 when the setup is cancelled.
BOOL PrintDlg(PRINTDLG* pd);

// The DEVNAMES and DEVMODE blocks of a destination with a device mode.
HGLOBAL printer_names_block(const PRINTDEST& dest);
HGLOBAL printer_mode_block(const PRINTDEST& dest, const DEVMODE& mode);
