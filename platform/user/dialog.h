// The dialog manager and its stock classes: dialogs made from DLGTEMPLATE
// bytes, keyboard navigation (IsDialogMessage), the BUTTON and STATIC
// classes, and carets. Values and behaviour are Win32's, as far as TALO uses them.
#pragma once

#include <cstddef>

#include "platform/user/user.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// ---- dialog styles and messages
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// The pointer-sized slots of a dialog window (DWLP_MSGRESULT, DWLP_DLGPROC,
// DWLP_USER) come first in its extra bytes.
constexpr int DLGWINDOWEXTRA = static_cast<int>(4 * sizeof(LONG_PTR));
inline const LPCSTR WC_DIALOG = "#32770";

// ---- BUTTON
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_USERBUTTON = 0x8;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;

constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
constexpr LRESULT BST_PUSHED = 4;
constexpr LRESULT BST_FOCUS = 8;

constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;

// ---- STATIC
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_NOTIFY = 0x100;

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;

// ---- dialogs
// `instance` finds the icons and dialog-item classes of the template. Bytes
// are read with bounds checks up to `size`; a template that runs past it
// makes no dialog.
HWND CreateDialogIndirectParamSized(HINSTANCE instance, const void* dialog_template, std::size_t size, HWND owner,
                                    DLGPROC proc, LPARAM param);
// The Win32 form trusts its caller's template: read up to 64 KiB.
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialog_template, HWND owner, DLGPROC proc, LPARAM param);
// Runs a modal loop on a dialog made from the template until EndDialog; the
// owner is disabled meanwhile. A WM_QUIT ends it with -1 and is posted again.
INT_PTR DialogBoxIndirectParamSized(HINSTANCE instance, const void* dialog_template, std::size_t size, HWND owner,
                                    DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

BOOL IsDialogMessage(HWND dialog, MSG* message);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();  // of the system font: MAKELONG(x, y)
// Base units of a font as the dialog manager reckons them: the average width
// of A-Z and a-z, halved and rounded up, and the font's height.
SIZE dialog_base_units(HFONT font);

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// number * numerator / denominator in 64 bits, rounded half away from zero; -1 for a zero denominator.
inline int MulDiv(int number, int numerator, int denominator)
{
  if (denominator == 0) return -1;
  long long p = static_cast<long long>(number) * numerator, d = denominator;
  if (d < 0) p = -p, d = -d;
  return static_cast<int>((p >= 0 ? p + d / 2 : p - d / 2) / d);
}

// The '&' mnemonic of a control text (upper-cased), or 0; "&&" is a literal '&'.
char mnemonic_of(const char* text);

// ---- carets
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);
// Whether the caret's XOR block is drawn now (tests).
bool caret_drawn();
