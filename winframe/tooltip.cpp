/*
 * Shows one small text popup at a time above the pointer and paints it. The popup's handle in the
 * application record is the shared state: showing first hides the previous popup, then stores the
 * new handle and starts the frame's timer, and hiding undoes both. The text travels as the
 * window's own text, which the window procedure reads back when it paints.
 */
#include "winframe/tooltip.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/winclass.h"

TOOLTIP_TIMES tooltip_times(WORD delay)
{
  TOOLTIP_TIMES t;
  t.delay = delay;
  // A sixth of the delay, but at least 55: 600 gives 100, while 300 would give 50 and becomes 55.
  t.quick_delay = static_cast<WORD>(delay / 6 > 55 ? delay / 6 : 55);
  // Five times a long delay is more than 16 bits hold: the longest time is kept.
  t.show_time = static_cast<WORD>(std::min(5u * delay, 0xFFFFu));
  return t;
}

COLORREF tooltip_background() { return GetSysColor(COLOR_INFOBK); }
COLORREF tooltip_text_colour() { return GetSysColor(COLOR_INFOTEXT); }

HWND show_tooltip_popup(const char* text, SIZE size, POINT pointer, UINT show_time_ms)
{
  hide_tooltip_popup();
  // For a size of 100 by 16 and a pointer at 400,300 the popup is 104 by 24 at 350,272, so its
  // lower edge at 296 stays four pixels clear of the pointer.
  HWND popup = CreateWindowEx(0, class_name_tooltip(), text ? text : "", WS_POPUP | WS_BORDER, pointer.x - size.cx / 2,
                              pointer.y - 12 - size.cy, size.cx + 4, size.cy + 8, nullptr, nullptr, appln_data.instance,
                              nullptr);
  if (!popup) return nullptr;
  appln_data.tooltip = popup;
  // Shown without activation, so the keyboard focus stays where the user is working.
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  if (appln_data.frame_window) SetTimer(appln_data.frame_window, TOOLTIP_SHOW_TIMER, show_time_ms, nullptr);
  return popup;
}

void hide_tooltip_popup()
{
  if (appln_data.tooltip) {
    HWND popup = appln_data.tooltip;
    // The record is cleared before the window is destroyed, so a call made during the destruction
    // finds no popup to destroy again.
    appln_data.tooltip = nullptr;
    DestroyWindow(popup);
  }
  if (appln_data.frame_window) KillTimer(appln_data.frame_window, TOOLTIP_SHOW_TIMER);
}

LRESULT ttcallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erasing as done, because painting fills the whole client area; this avoids a
      // flicker between the two.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      if (dc) {
        HFONT font = CreateFontIndirect(&appln_data.font);
        HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
        // Holds 200 characters and the terminator; longer text is cut when drawn.
        char text[201];
        int length = GetWindowText(window, text, sizeof text);
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(tooltip_background());
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        SetTextColor(dc, tooltip_text_colour());
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, text, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // A font still selected in a DC must not be deleted, so the old one goes back first.
        if (old_font) SelectObject(dc, old_font);
        if (font) DeleteObject(font);
      }
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
