/*
 * Builds static controls from dialog items, fills them with text, numbers, formatted values or
 * icons, and paints them from the subclassed window procedure. The text constructor reads paint
 * type, frame type, justification and a last field in that order, and takes its arguments from the
 * form in step with them. What is shown lives in the window's own text or in the icon member, so
 * WM_PAINT needs little more than the paint type to choose a painter. New text passes through
 * show_text, whether it comes from the constructor, exchange or WM_SETTEXT.
 */
#include "winframe/staticwin.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/sysutil_win.h"

namespace {
// strchr also finds the closing NUL, so without the test on c a zero letter would count as a
// member of the set.
bool is_bevel_letter(char c) { return c && std::strchr("BGWbgw", c) != nullptr; }
bool is_text_type(char c) { return c && std::strchr("NTVnpt", c) != nullptr; }
}  // namespace

STATICWIN::STATICWIN(HWND window) : BASECTRL(window)
{
  style_defaults();
  if (ctrl_lib.static_font) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.static_font), FALSE);
  subclass();
}

STATICWIN::STATICWIN(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  // Runs before the parse, so the window style's defaults stand when parse_control_text gives no
  // text to read.
  style_defaults();
  const char* p = parse_control_text(text);
  if (p) {
    // A "*" field takes its letter from the form's next argument, so each "*" shifts the arguments
    // that follow. An empty field gives '0', which replaces the type style_defaults had found.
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
    // The remainder is taken whole, not through take_field, and serves as text, format or icon
    // name according to the paint type.
    std::string last = p;
    bool given = last == "*";
    // For "*" the format pointer comes before the pointer to the values in the form's arguments,
    // so it must be taken here, ahead of both branches below.
    if (paint_type == 'V') {
      if (given) {
        const char* f = form->next_pointer<const char>();
        format = f ? f : "";
      } else {
        format = last;
      }
    }
    // With CF_D the pointer is kept and read again at every exchange(1), so the variable must
    // outlive the control's use of it. Without it the arguments are used once, here.
    if (flags & CF_D) {
      var = form->next_pointer<void>();
      exchange(1);
    } else {
      switch (paint_type) {
        case 'T':
        case 'p':
        case 'C':
        case 'J':
        case 'M':
          if (given) {
            const char* t = form->next_pointer<const char>();
            show_text(t ? t : "");
          } else {
            show_text(last.c_str());
          }
          break;
        // One level more than 'T': the argument points to a text pointer, and a null at either
        // level shows an empty text.
        case 't': {
          auto** t = form->next_pointer<const char*>();
          show_text(t && *t ? *t : "");
          break;
        }
        case 'N':
          if (given) {
            // Sixteen bytes hold the longest 32-bit value, "-2147483648", which is 11 characters
            // and the NUL.
            char number[16];
            std::snprintf(number, sizeof number, "%d", static_cast<int>(form->next_value()));
            show_text(number);
          } else {
            show_text(last.c_str());
          }
          break;
        case 'n': {
          auto* n = form->next_pointer<const int>();
          char number[16];
          std::snprintf(number, sizeof number, "%d", n ? *n : 0);
          show_text(number);
          break;
        }
        case 'V':
          show_formatted(form->next_pointer<const void>());
          break;
        case 'I': {
          HICON i = given ? reinterpret_cast<HICON>(form->next_value())
                          : (last.empty() || last == "-" ? nullptr : LoadIcon(appln_data.instance, last.c_str()));
          if (i) set_icon(i);
          break;
        }
        default:
          break;
      }
    }
  }
  if (ctrl_lib.static_font) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.static_font), FALSE);
  subclass();
}

STATICWIN::~STATICWIN()
{
  // Unhooked first, so that the messages DestroyWindow sends no longer enter window_proc of an
  // object being destroyed.
  unsubclass();
  if (paint_type == 'I' && icon) DestroyIcon(icon);
  if ((flags & CF_OWNS_WINDOW) && IsWindow(hwnd)) DestroyWindow(hwnd);
}

// Derives the paint type from the SS_ style, for windows of class STATIC alone. Another class, or
// a style missing from the table, keeps '0', for which window_proc draws nothing.
void STATICWIN::style_defaults()
{
  char cls[32] = "";
  GetClassName(hwnd, cls, sizeof cls);
  paint_type = '0';
  frame_type = '0';
  if (strcasecmp(cls, "STATIC") != 0) return;
  DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & SS_TYPEMASK;
  static const struct {
    DWORD style;
    char paint;
  } types[] = {
      {SS_LEFT, 'T'},     {SS_CENTER, 'T'},    {SS_RIGHT, 'T'},      {SS_ICON, 'I'},      {SS_BLACKRECT, 'B'},
      {SS_GRAYRECT, 'G'}, {SS_WHITERECT, 'W'}, {SS_BLACKFRAME, 'b'}, {SS_GRAYFRAME, 'g'}, {SS_WHITEFRAME, 'w'},
  };
  for (const auto& t : types)
    if (t.style == type) paint_type = t.paint;
  // SS_LEFT, SS_CENTER and SS_RIGHT are 0, 1 and 2, the same numbers justification uses, so the
  // style is stored as it is.
  if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) justification = static_cast<WORD>(type);
}

void STATICWIN::show_text(const char* text)
{
  if (!text) text = "";
  char fitted[260];
  // The window keeps just the shortened path, so the full one has to be passed in again to fit
  // another width. Four pixels of the window's width are left free.
  if (paint_type == 'p') {
    RECT r;
    GetWindowRect(hwnd, &r);
    fit_path_text(hwnd, fitted, sizeof fitted, text, r.right - r.left - 4);
    text = fitted;
  }
  // Goes straight to the default procedure: sending WM_SETTEXT to the window would come back here
  // through window_proc without end.
  default_proc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void STATICWIN::show_formatted(const void* values)
{
  char text[256];
  format_values(text, sizeof text, format.c_str(), values);
  show_text(text);
}

void STATICWIN::set_icon(HICON i)
{
  // Without this return, setting the same handle again would destroy the icon that is about to be
  // shown. Otherwise the control takes the new handle over and destroys the one it held.
  if (i == icon) return;
  if (icon) DestroyIcon(icon);
  icon = i;
  default_proc(hwnd, STM_SETICON, reinterpret_cast<WPARAM>(i), 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

// Works one way, from variable to control, since a static has no input to give back. For 'T' and
// 'p' var is the text itself, for 't' it points to a text pointer, and for 'V' it is the start of
// the value structure.
void STATICWIN::exchange(int direction)
{
  if (!var || direction != 1) return;
  switch (paint_type) {
    case 'I':
      set_icon(*static_cast<HICON*>(var));
      break;
    case 'T':
    case 'p':
      show_text(static_cast<const char*>(var));
      break;
    case 't': {
      const char* t = *static_cast<const char**>(var);
      show_text(t ? t : "");
      break;
    }
    case 'n': {
      char number[16];
      std::snprintf(number, sizeof number, "%d", *static_cast<const int*>(var));
      show_text(number);
      break;
    }
    case 'V':
      show_formatted(var);
      break;
    default:
      return;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

LRESULT STATICWIN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SIZE:
    case WM_ENABLE:
      return default_and_repaint(window, message, wParam, lParam, FALSE);
    case WM_SETTEXT:
      show_text(reinterpret_cast<const char*>(lParam));
      return 0;
    case WM_PAINT:
      // The parent draws before BeginPaint runs. Its picture survives because the erase message
      // BeginPaint may send is answered below without drawing.
      if (paint_type == 'P' || paint_type == '0') {
        if (paint_type == 'P')
          SendMessage(GetParent(window), MSG_STATIC_PAINT, static_cast<WPARAM>(get_id()),
                      reinterpret_cast<LPARAM>(window));
        // Validated through a paint pair, which also settles a pending frame.
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
      }
      // False means an unknown paint type, and paint has not called BeginPaint by then, so the
      // default procedure still finds the update region intact.
      if (paint()) return 0;
      return default_proc(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      // Reports the background as erased; the text and icon painters fill the client area
      // themselves, which saves a flicker.
      return 1;
    case WM_NCPAINT:
      if (!(flags & CF_NATIVE_3D) && paint_frame()) return 0;
      return default_proc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      if (swallow_syscommand(wParam, MSG_STATIC_SYSCMD)) return 0;
      return default_proc(window, message, wParam, lParam);
    default:
      return default_proc(window, message, wParam, lParam);
  }
}

// True means the frame is settled, also for '0', which has none. An unknown letter returns false
// and gets the default non-client painting.
bool STATICWIN::paint_frame()
{
  char f = frame_type;
  if (f == '0') return true;
  if (f == 'P') {
    SendMessage(GetParent(hwnd), MSG_STATIC_PAINT, static_cast<WPARAM>(get_id()), reinterpret_cast<LPARAM>(hwnd));
    return true;
  }
  bool border = f == 'D' || f == 'U';
  if (!border && !is_bevel_letter(f)) return false;
  HWND parent = GetParent(hwnd);
  if (!parent) return true;
  IBOX box;
  box_in_parent(box);
  HDC dc = GetDC(parent);
  if (border) {
    draw_3d_border(dc, box, nullptr, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), f == 'D');
  } else {
    // The bevel starts one pixel left of and above the control, so an x1 of 40 becomes 39; this
    // works because the DC is the parent's.
    box.x1 -= 1;
    box.y1 -= 1;
    draw_bevel_box(dc, box, f, nullptr);
  }
  ReleaseDC(parent, dc);
  return true;
}

bool STATICWIN::paint()
{
  char t = paint_type;
  bool known = is_bevel_letter(t) || is_text_type(t) || t == 'C' || t == 'I' || t == 'J' || t == 'M';
  // Has to come before BeginPaint, which would validate the window and leave the default procedure
  // nothing to paint.
  if (!known) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return true;
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH face = ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE);
  if (is_bevel_letter(t)) {
    draw_bevel_box(dc, rect_to_ibox(r), t, nullptr);
  } else if (t == 'C') {
    char text[2048];
    GetWindowText(hwnd, text, sizeof text);
    for (char *line = text, *end; line; line = end) {
      end = std::strchr(line, '\n');
      if (end) *end++ = 0;
      paint_colour_line(dc, r, line);
    }
  } else if (t == 'I') {
    FillRect(dc, &r, face);
    // A disabled icon control shows the bare face colour.
    if (icon && IsWindowEnabled(hwnd)) DrawIcon(dc, 0, 0, icon);
  } else if (t == 'J') {
    paint_lines(dc, r);
  } else if (t == 'M') {
    paint_bitmap(dc, r);
  } else {
    paint_text(dc, r);
  }
  EndPaint(hwnd, &ps);
  return true;
}
