/*
 * Shows the progress of an operation as a bar filling from the left, with a number centred over
 * it. A start message sets the range and the text format, later progress messages set the value,
 * and each repaints at once. Painting derives both the filled width and the percentage from the
 * same value and range. The format may come from outside, so it is checked when stored and
 * painting relies on that check.
 */
#include "winframe/bar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/applnwin.h"
#include "winframe/form.h"

namespace {
// A format with exactly one integer conversion and any number of "%%".
bool one_integer_conversion(const char* f)
{
  int conversions = 0;
  for (; *f; ++f) {
    if (*f != '%') continue;
    if (f[1] == '%') {
      ++f;
      continue;
    }
    ++f;
    while (*f && std::strchr("-+ #0", *f)) ++f;
    while (std::isdigit(static_cast<unsigned char>(*f))) ++f;
    if (*f == '.')
      for (++f; std::isdigit(static_cast<unsigned char>(*f));) ++f;
    // The number is passed as a plain int, so "%3d%% done" passes while "%s", "%ld" and a '*'
    // width are refused.
    if (!*f || !std::strchr("diuxXo", *f)) return false;
    ++conversions;
  }
  return conversions == 1;
}
}  // namespace

BAR::BAR(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  rest_colour = ctrl_lib.face;
  if (const char* p = parse_control_text(text)) {
    std::string h = take_field(p);
    if (!h.empty() && h[0] == 'H') hooked = 1;
    std::string f = take_field(p);
    // Takes a value from the form's sequence only when the field is "*", so the caller must supply
    // one exactly then.
    if (f == "*" && form) set_format(reinterpret_cast<const char*>(form->next_value()));
  }
  // Converted to BASEWIN* before the cast to an integer, so the stored address is that of the base
  // part.
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(this)));
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, 0);
}

BAR::~BAR()
{
  if (IsWindow(hwnd)) {
    // Cleared first, so that the window no longer points to this object while DestroyWindow sends
    // its messages.
    SetWindowLongPtr(hwnd, 0, 0);
    if (flags & CF_OWNS_WINDOW) DestroyWindow(hwnd);
  }
}

// A null, overlong or unsuitable text gives the plain percentage.
void BAR::set_format(const char* text)
{
  if (text && std::strlen(text) < sizeof format && one_integer_conversion(text))
    std::snprintf(format, sizeof format, "%s", text);
  else
    std::snprintf(format, sizeof format, "%s", "%d%%");
}

LRESULT BAR::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case MSG_PROGRESS_START:
    case MSG_PROGRESS:
      if (!hooked) return 0;
      if (message == MSG_PROGRESS_START) {
        minimum = 0;
        maximum = static_cast<std::int32_t>(wParam);
        set_format(reinterpret_cast<const char*>(lParam));
        value = 0;
      } else {
        value = static_cast<std::int32_t>(wParam);
      }
      InvalidateRect(window, nullptr, FALSE);
      // Paints now, since a long operation may not return to the message loop between steps.
      UpdateWindow(window);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased; paint fills the inside itself, which avoids flicker.
      return 1;
    case WM_PAINT:
      paint();
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void BAR::paint()
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT c;
  GetClientRect(hwnd, &c);
  int w = c.right, h = c.bottom;
  HGDIOBJ old_font = ctrl_lib.static_font ? SelectObject(dc, ctrl_lib.static_font) : nullptr;
  draw_3d_border(dc, IBOX{1, 1, w - 2, h - 2}, reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), 0, true);
  RECT inner{2, 2, w - 2, h - 2};
  auto fill = [&](RECT r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
  };
  // An empty range shows only the rest colour and no number, and keeps the divisions below from
  // dividing by zero.
  if (maximum > minimum) {
    std::int64_t span = static_cast<std::int64_t>(maximum) - minimum, done = static_cast<std::int64_t>(value) - minimum;
    // In a control 102 wide, 50 of 200 gives 50 * 100 / 200 = 25, so the bar covers 2 to 25. The
    // upper bound is at least 2, as clamp needs ordered bounds even in a tiny window.
    int edge = static_cast<int>(std::clamp<std::int64_t>(done * (w - 2) / span, 0, std::max(2, w - 2)));
    if (edge > 2) fill(RECT{2, 2, edge, h - 2}, done_colour);
    RECT rest{std::max(2, edge), 2, w - 2, h - 2};
    if (rest.right > rest.left) fill(rest, rest_colour);
    // Limited only to the int range: 250 of 200 shows 125% over a full bar.
    int percent = static_cast<int>(std::clamp<std::int64_t>(done * 100 / span, INT32_MIN, INT32_MAX));
    char text[80];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, percent);  // one integer conversion, checked when set
#pragma GCC diagnostic pop
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text_colour);
    DrawText(dc, text, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  } else {
    fill(inner, rest_colour);
  }
  if (old_font) SelectObject(dc, GetStockObject(SYSTEM_FONT));
  EndPaint(hwnd, &ps);
}
