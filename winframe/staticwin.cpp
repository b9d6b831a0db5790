#include "winframe/staticwin.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

STATICWIN::STATICWIN(HWND window) : BASECTRL(window)
{
  style_defaults();
  if (ctrl_lib.static_font) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.static_font), FALSE);
  subclass();
}

STATICWIN::STATICWIN(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  style_defaults();
  const char* p = parse_control_text(text);
  if (p) {
    auto letter = [&](const std::string& f) {
      if (f == "*") return static_cast<char>(form->next_value());
      return f.empty() ? '0' : f[0];
    };
    paint_type = letter(take_field(p));
    frame_type = letter(take_field(p));
    std::string j = take_field(p);
    char jc = j.empty() ? '-' : j[0];
    if (jc == 'L' || jc == '-')
      justification = 0;
    else if (jc == 'C')
      justification = 1;
    else if (jc == 'R')
      justification = 2;
    else
      alert_error("Unknown Justification Flag '%c' In STATICWIN %04X!", jc, static_cast<unsigned>(get_id()));
    std::string last = p;
    if (flags & CF_D) {
      var = form->next_pointer<void>();
      exchange(1);
    } else if (paint_type == 'T') {
      if (last == "*") {
        const char* given = form->next_pointer<const char>();
        show_text(given ? given : "");
      } else {
        show_text(last.c_str());
      }
    } else if (paint_type == 't') {
      auto** given = form->next_pointer<const char*>();
      show_text(given && *given ? *given : "");
    } else if (paint_type == 'I') {
      HICON i = last == "*" ? reinterpret_cast<HICON>(form->next_value())
                            : (last.empty() || last == "-" ? nullptr : LoadIcon(appln_data.instance, last.c_str()));
      if (i) set_icon(i);
    }
  }
  if (ctrl_lib.static_font) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.static_font), FALSE);
  subclass();
}

STATICWIN::~STATICWIN()
{
  unsubclass();
  if (paint_type == 'I' && icon) DestroyIcon(icon);
  if ((flags & CF_OWNS_WINDOW) && IsWindow(hwnd)) DestroyWindow(hwnd);
}

void STATICWIN::style_defaults()
{
  char cls[32] = "";
  GetClassName(hwnd, cls, sizeof cls);
  paint_type = '0';
  frame_type = '0';
  if (strcasecmp(cls, "STATIC") != 0) return;
  DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & SS_TYPEMASK;
  switch (type) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
      paint_type = 'T';
      justification = static_cast<WORD>(type);
      break;
    case SS_ICON:
      paint_type = 'I';
      break;
    case SS_BLACKRECT:
      paint_type = 'B';
      break;
    case SS_GRAYRECT:
      paint_type = 'G';
      break;
    case SS_WHITERECT:
      paint_type = 'W';
      break;
    case SS_BLACKFRAME:
      paint_type = 'b';
      break;
    case SS_GRAYFRAME:
      paint_type = 'g';
      break;
    case SS_WHITEFRAME:
      paint_type = 'w';
      break;
    default:
      break;
  }
}

void STATICWIN::show_text(const char* text)
{
  default_proc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void STATICWIN::set_icon(HICON i)
{
  if (i == icon) return;
  if (icon) DestroyIcon(icon);
  icon = i;
  default_proc(hwnd, STM_SETICON, reinterpret_cast<WPARAM>(i), 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void STATICWIN::exchange(int direction)
{
  if (!var || direction != 1) return;
  if (paint_type == 'I') {
    set_icon(*static_cast<HICON*>(var));
  } else if (paint_type == 'T' || paint_type == 'p') {
    show_text(static_cast<const char*>(var));
  } else if (paint_type == 't') {
    const char* t = *static_cast<const char**>(var);
    show_text(t ? t : "");
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

LRESULT STATICWIN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SIZE:
    case WM_ENABLE: {
      LRESULT r = default_proc(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
      return r;
    }
    case WM_SETTEXT:
      show_text(reinterpret_cast<const char*>(lParam));
      return 0;
    case WM_PAINT:
      if (paint_type == 'T' || paint_type == 't') {
        paint_text();
        return 0;
      }
      if (paint_type == 'I') {
        paint_icon();
        return 0;
      }
      if (paint_type == '0') {
        ValidateRect(window, nullptr);
        return 0;
      }
      return default_proc(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_NCPAINT:
      if (!(flags & CF_NATIVE_3D) && frame_type == '0') return 0;
      return default_proc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      if (swallow_syscommand(wParam, MSG_STATIC_SYSCMD)) return 0;
      return default_proc(window, message, wParam, lParam);
    default:
      return default_proc(window, message, wParam, lParam);
  }
}

void STATICWIN::paint_text()
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  char text[1024];
  GetWindowText(hwnd, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, font());
  int mode = SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &r, ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, text_colour == 0xFFFFFFFF ? GetSysColor(COLOR_WINDOWTEXT) : text_colour);
  UINT format = DT_NOCLIP | (justification == 1 ? DT_CENTER : justification == 2 ? DT_RIGHT : DT_LEFT);
  format |= std::strchr(text, '\n') ? 0 : (DT_SINGLELINE | DT_VCENTER);
  if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (IsWindowEnabled(hwnd)) {
    DrawText(dc, text, -1, &r, format);
  } else {
    UINT align = (justification == 1 ? 1u : justification == 2 ? 2u : 0u) | ((format & DT_VCENTER) ? 4u : 0u);
    draw_disabled_text(dc, font(), r.left, r.top, r.right, r.bottom, text, align);
  }
  SetBkMode(dc, mode);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

void STATICWIN::paint_icon()
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE));
  if (icon && IsWindowEnabled(hwnd)) DrawIcon(dc, 0, 0, icon);
  EndPaint(hwnd, &ps);
}
