// The common dialogs: open and save file, colour and font choosers, made from
// the platform's own dialog templates and run by the dialog manager. A hook
// given with the enable flag gets WM_INITDIALOG with the structure in lParam,
// then every message before the dialog (nonzero: handled).
//
// On the headless display nobody could answer them: each call takes the next
// answer a test queued (OK with values, or Cancel); with none queued it
// cancels with a line on the error stream. A test can ask for the real dialog.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

// Shaped as a dialog procedure, so the framework's dialog hooks serve as they are.
using LPOFNHOOKPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPCCHOOKPROC = LPOFNHOOKPROC;
using LPCFHOOKPROC = LPOFNHOOKPROC;

// ---- open and save
constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_ENABLEHOOK = 0x20;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_NOLONGNAMES = 0x40000;
constexpr DWORD OFN_EXPLORER = 0x80000;

struct OPENFILENAME {
  DWORD lStructSize = 0;
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  LPCSTR lpstrFilter = nullptr;  // "description\0pattern\0...\0\0"; a pattern may list several with ';'
  LPSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;  // 1-based, in and out
  LPSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;  // terminator included; a longer path is refused, never cut
  LPSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  LPCSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

// The ids of the file dialog's children.
constexpr int FILEDLG_TYPE_LABEL = 0x441;
constexpr int FILEDLG_NAME_LABEL = 0x442;
constexpr int FILEDLG_FOLDER_LABEL = 0x443;
constexpr int FILEDLG_LIST = 0x460;  // folders first (as "name/"), then the files that match
constexpr int FILEDLG_TYPES = 0x470;
constexpr int FILEDLG_FOLDERS = 0x471;  // the current folder and those above it
constexpr int FILEDLG_NAME = 0x480;

// ---- colour
constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_PREVENTFULLOPEN = 0x4;
constexpr DWORD CC_ENABLEHOOK = 0x10;

struct CHOOSECOLOR {
  DWORD lStructSize = 0;
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;  // 16 cells, changed on OK only
  DWORD Flags = 0;
  LPARAM lCustData = 0;
  LPCCHOOKPROC lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};
BOOL ChooseColor(CHOOSECOLOR* cc);

// The ids of the colour chooser's children. The cells are drawn by the
// dialog over two hidden frames: 48 basic cells and 16 custom ones, 8 a row.
constexpr int COLORDLG_BASIC = 0x2D0;
constexpr int COLORDLG_CUSTOM = 0x2D1;
constexpr int COLORDLG_DEFINE = 0x2CF;  // "Define Custom Colours >>"
constexpr int COLORDLG_ADD = 0x2C8;     // "Add to Custom Colours"
constexpr int COLORDLG_HUE = 0x2BF;
constexpr int COLORDLG_SAT = 0x2C0;
constexpr int COLORDLG_LUM = 0x2C1;
constexpr int COLORDLG_RED = 0x2C2;
constexpr int COLORDLG_GREEN = 0x2C3;
constexpr int COLORDLG_BLUE = 0x2C4;
constexpr int COLORDLG_SAMPLE = 0x2C5;

// Hue, saturation and luminosity on the chooser's 0..240 scales (hue 0..239).
void rgb_to_hsl(COLORREF colour, int* hue, int* saturation, int* luminosity);
COLORREF hsl_to_rgb(int hue, int saturation, int luminosity);
// The colour of a basic cell, 0..47, row by row.
COLORREF basic_colour(int cell);

// ---- font
constexpr DWORD CF_SCREENFONTS = 0x1;
constexpr DWORD CF_ENABLEHOOK = 0x8;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr DWORD CF_EFFECTS = 0x100;
constexpr DWORD CF_LIMITSIZE = 0x2000;
constexpr DWORD CF_SCALABLEONLY = 0x20000;

struct CHOOSEFONT {
  DWORD lStructSize = 0;
  HWND hwndOwner = nullptr;
  HDC hDC = nullptr;
  LOGFONT* lpLogFont = nullptr;
  int iPointSize = 0;  // tenths of a point, out
  DWORD Flags = 0;
  COLORREF rgbColors = 0;  // with CF_EFFECTS, in and out
  LPARAM lCustData = 0;
  LPCFHOOKPROC lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
  HINSTANCE hInstance = nullptr;
  LPSTR lpszStyle = nullptr;
  WORD nFontType = 0;
  int nSizeMin = 0;  // points, with CF_LIMITSIZE
  int nSizeMax = 0;
};
BOOL ChooseFont(CHOOSEFONT* cf);

constexpr int FONTDLG_FACE = 0x470;
constexpr int FONTDLG_STYLE = 0x471;
constexpr int FONTDLG_SIZE = 0x472;
constexpr int FONTDLG_COLOUR = 0x473;
constexpr int FONTDLG_STRIKEOUT = 0x410;
constexpr int FONTDLG_UNDERLINE = 0x411;
constexpr int FONTDLG_SAMPLE = 0x444;

// ---- errors of the last call (CommDlgExtendedError)
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

// Whether a name matches a pattern list of the file dialog: '*' and '?',
// letters in any case, ';' between patterns; a pattern ending in ".*" also
// matches names without a dot, so "*.*" matches every name.
bool file_pattern_match(const char* patterns, const char* name);

// ---- the answers of the headless display
struct COMMDLG_ANSWER {
  bool ok = false;
  std::string file;        // file dialogs: the name typed, taken as the dialog takes it
  DWORD filter_index = 0;  // file dialogs: the filter chosen; 0 keeps the caller's
  COLORREF colour = 0;     // colour chooser; the font chooser's text colour
  LOGFONT font{};          // font chooser
  int point_size = 0;      // font chooser, in tenths of a point
  std::string printer;     // printer setup: the destination; empty keeps the dialog's choice
  short paper = 0;         // printer setup: a DMPAPER_ code; 0 keeps it
  short orientation = 0;   // printer setup: DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE; 0 keeps it
};
inline COMMDLG_ANSWER commdlg_colour(COLORREF colour)
{
  COMMDLG_ANSWER a;
  a.ok = true;
  a.colour = colour;
  return a;
}
inline COMMDLG_ANSWER commdlg_font(const LOGFONT& font, COLORREF colour = 0)
{
  COMMDLG_ANSWER a;
  a.ok = true;
  a.font = font;
  a.colour = colour;
  return a;
}
inline COMMDLG_ANSWER commdlg_cancel() { return COMMDLG_ANSWER{}; }
inline COMMDLG_ANSWER commdlg_file(std::string file, DWORD filter_index = 0)
{
  COMMDLG_ANSWER a;
  a.ok = true;
  a.file = std::move(file);
  a.filter_index = filter_index;
  return a;
}
inline COMMDLG_ANSWER commdlg_printer(std::string printer, short paper = 0, short orientation = 0)
{
  COMMDLG_ANSWER a;
  a.ok = true;
  a.printer = std::move(printer);
  a.paper = paper;
  a.orientation = orientation;
  return a;
}
void queue_commdlg_answer(const COMMDLG_ANSWER& answer);
void clear_commdlg_answers();
// The real dialogs on the headless display too (tests that drive them by keys).
void set_commdlg_modal_when_headless(bool modal);
