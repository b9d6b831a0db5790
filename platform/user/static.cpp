// The stock STATIC class: texts (left, centred, right, with or without the
// '&' prefix), icons, filled rectangles and frames.
#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/wm.h"

namespace {
// The state of one control, made in WM_NCCREATE and deleted in WM_NCDESTROY. Deleting it does not
// destroy the font or the icon.
struct STC {
  HFONT font = nullptr;
  HICON icon = nullptr;
};

STC* stc_of(HWND h) { return reinterpret_cast<STC*>(GetWindowLongPtr(h, 0)); }

COLORREF rect_colour(DWORD type)
{
  switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
      return GetSysColor(COLOR_WINDOWFRAME);
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
      return GetSysColor(COLOR_BTNSHADOW);
    // The white rectangle and the white frame end up here and take the window colour.
    default:
      return GetSysColor(COLOR_WINDOW);
  }
}

void paint(HWND h, STC* s)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(h, &client);
  DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  DWORD type = style & SS_TYPEMASK;
  HBRUSH brush = control_colours(h, dc, WM_CTLCOLORSTATIC);
  // These range tests rely on the black, grey and white styles having consecutive values, for
  // rectangles and for frames.
  if (type >= SS_BLACKRECT && type <= SS_WHITERECT) {
    HBRUSH b = CreateSolidBrush(rect_colour(type));
    FillRect(dc, &client, b);
    DeleteObject(b);
  } else if (type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) {
    COLORREF c = rect_colour(type);
    // The same colour for both sides gives a plain frame instead of a raised or sunken one.
    draw_bevel_ring(dc, client, c, c);
  } else if (type == SS_ICON) {
    FillRect(dc, &client, brush);
    if (s->icon) DrawIcon(dc, 0, 0, s->icon);
  } else {
    FillRect(dc, &client, brush);
    char text[1024];
    // Text beyond 1023 characters is cut off to fit the buffer with its terminator.
    GetWindowText(h, text, sizeof text);
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER) format |= DT_CENTER;
    if (type == SS_RIGHT) format |= DT_RIGHT;
    // This assigns rather than adds, which drops word breaking and tab expansion for the
    // single-line styles. DT_NOPREFIX has to be added afterwards or it would be lost.
    if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // Until a font is set the system font is used. The old font and background mode go back into
    // the DC before EndPaint.
    HGDIOBJ old = SelectObject(dc, s->font ? reinterpret_cast<HGDIOBJ>(s->font) : GetStockObject(SYSTEM_FONT));
    int mode = SetBkMode(dc, TRANSPARENT);
    if (IsWindowEnabled(h)) {
      DrawText(dc, text, -1, &client, format);
    } else {
      draw_embossed_text(dc, text, client, format);
    }
    SetBkMode(dc, mode);
    SelectObject(dc, old);
  }
  EndPaint(h, &ps);
}
}  // namespace

LRESULT static_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  STC* s = stc_of(h);
  // Only WM_NCCREATE may run without a state; other messages before it or after WM_NCDESTROY get
  // default handling.
  if (!s && m != WM_NCCREATE) return DefWindowProc(h, m, w, l);
  switch (m) {
    case WM_NCCREATE:
      SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(new STC));
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      // Cleared before the delete so that a later message finds no state rather than a freed one.
      SetWindowLongPtr(h, 0, 0);
      delete s;
      return DefWindowProc(h, m, w, l);
    case WM_NCHITTEST:
      // Without SS_NOTIFY the control is transparent to the mouse, so clicks go to the window
      // beneath it.
      return (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT:
    case WM_ENABLE:
      return stock_text_message(h, m, w, l, &s->font);
    case STM_SETICON: {
      // The previous icon is handed back to the caller and not destroyed here.
      HICON old = s->icon;
      s->icon = reinterpret_cast<HICON>(w);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->icon);
    case WM_ERASEBKGND:
      // Text, icons and filled rectangles fill the client area in paint(), so erasing it first
      // would only add flicker.
      return 1;
    case WM_PAINT:
      paint(h, s);
      return 0;
    default:
      return DefWindowProc(h, m, w, l);
  }
}
