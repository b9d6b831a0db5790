// The print dialog and the printer DC's document calls. This build has no
// print service behind them: no printer is ever found, so PrintDlg reports
// PDERR_NODEFAULTPRN and CreateDC makes no printer DC; the document calls
// refuse any other DC as the system does.
#pragma once

#include "platform/base/types.h"

constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;

using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct DEVMODE {
  char dmDeviceName[32];
  WORD dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra;
  DWORD dmFields;
  short dmOrientation, dmPaperSize, dmPaperLength, dmPaperWidth, dmScale, dmCopies, dmDefaultSource, dmPrintQuality,
      dmColor;
};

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

// False with PDERR_NODEFAULTPRN (CommDlgExtendedError) when no printer exists.
BOOL PrintDlg(PRINTDLG* pd);

using ABORTPROC = BOOL (*)(HDC, int);
struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file instead of the printer, or null
};
constexpr int SP_OUTOFDISK = -4;

int StartDoc(HDC dc, const DOCINFO* info);
int EndDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
HDC ResetDC(HDC dc, const DEVMODE* mode);
