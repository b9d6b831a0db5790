// What the dialog manager's files share. Not for use outside platform/user.
#pragma once

#include "platform/user/dialog.h"

bool is_dialog_window(HWND hwnd);
// The push buttons' default frame follows the focus: the focused push button
// looks default, else the dialog's default button does.
void default_frame_follows(HWND dialog, HWND focus);
LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETFONT, WM_GETFONT, WM_SETTEXT and WM_ENABLE as BUTTON and STATIC take
// them alike: the font kept in `font`, a new text or state repaints.
LRESULT stock_text_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, HFONT* font);
// The brush and colours a control's parent gives for its WM_CTLCOLOR* message;
// the face brush when the parent gives none.
HBRUSH control_colours(HWND control, HDC dc, UINT message);

// The caret is taken away while its window paints or scrolls.
void caret_suspend(HWND hwnd);
void caret_resume(HWND hwnd);
void caret_forget(HWND hwnd);  // the window is going

// Window icons (WM_SETICON, ICON_BIG 1 or ICON_SMALL 0), kept as properties;
// the display shows the big one, else the small one.
HICON set_window_icon(HWND hwnd, WPARAM which, HICON icon);
HICON window_icon(HWND hwnd, WPARAM which);
void show_window_icon(HWND hwnd, HICON icon);
