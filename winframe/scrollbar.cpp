/*
 * Implements two subclassed controls: a scroll bar that can be tied to a 16-bit or 32-bit variable
 * of the caller, and a group box that draws its own etched frame and caption. For the bar, parse
 * reads range, steps and start position, on_scroll turns scroll codes into a new position, and
 * exchange moves the value between bar and variable. Positions from the text, the variable or a
 * scroll code pass through fit, which holds them in range. The group box paints through its
 * parent's DC, so its window_proc redraws it explicitly when its state changes.
 */
#include "winframe/scrollbar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/scanner.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

SCROLLBAR::SCROLLBAR(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  parse(form, text);
  subclass();
}

SCROLLBAR::~SCROLLBAR()
{
  unsubclass();
  if ((flags & CF_OWNS_WINDOW) && IsWindow(hwnd)) DestroyWindow(hwnd);
}

// Takes 64 bits so that a position plus a page cannot overflow before it is limited. The range may
// be given backwards, with minval above maxval. Type 'S' also has to fit a 16-bit variable; if its
// range starts above 32767, the inner std::max keeps the bounds in the order that std::clamp
// requires.
std::int32_t SCROLLBAR::fit(std::int64_t p) const
{
  std::int64_t lo = std::min(minval, maxval), hi = std::max(minval, maxval);
  if (argtype == 'S') {
    lo = std::max<std::int64_t>(lo, INT16_MIN);
    hi = std::min<std::int64_t>(hi, INT16_MAX);
  }
  return static_cast<std::int32_t>(std::clamp(p, lo, std::max(lo, hi)));
}

void SCROLLBAR::parse(FORM* form, const char* text)
{
  const char* p = parse_control_text(text);
  if (!p) return;
  while (*p == ' ' || *p == '\t') ++p;
  std::string kind = take_field(p);
  // An empty or unknown kind falls back to 'S', the 16-bit form. It must be settled first, because
  // the number reader below narrows its arguments by it.
  argtype = !kind.empty() && (kind[0] == 'L' || kind[0] == 'l') ? 'L' : 'S';
  // A number of the text, or '*' for one argument slot; false when the field is empty.
  auto number = [&](std::int32_t* out) {
    std::string f = take_field(p);
    if (f == "*") {
      std::intptr_t v = form->next_value();
      *out = argtype == 'S' ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
      return true;
    }
    const char* c = f.c_str();
    return !f.empty() && scan_int(&c, out);
  };
  number(&minval);
  if (!number(&maxval)) maxval = 100;
  bool has_line = number(&line), has_page = number(&page);
  // Steps left out: a line of 1, a page of a tenth of the range.
  if (!has_line) line = 1;
  // The difference is taken in 64 bits since two 32-bit ends can lie further apart than 32 bits
  // hold. A range of 0 to 100, or 100 to 0, gives a page of 10, and 0 to 5 gives the minimum of 1.
  std::int64_t range = static_cast<std::int64_t>(maxval) - minval;
  if (!has_page) page = static_cast<std::int32_t>(std::max<std::int64_t>(1, (range < 0 ? -range : range) / 10));
  std::int32_t init = minval;
  bool has_init = number(&init);
  // The range goes in before the position, because the bar limits a position to the range it has
  // at that time.
  SetScrollRange(hwnd, SB_CTL, minval, maxval, FALSE);
  if (is_bound()) {
    var = form->next_pointer<void>();
    // The variable's own value wins over a start position in the text; with a null pointer the
    // text's value stays.
    if (var) init = argtype == 'L' ? *static_cast<std::int32_t*>(var) : *static_cast<std::int16_t*>(var);
  } else if (!has_init) {
    init = minval;
  }
  position = fit(init);
  SetScrollPos(hwnd, SB_CTL, position, TRUE);
}

int SCROLLBAR::on_scroll(WPARAM wParam, LPARAM)
{
  std::int64_t p = position;
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      p -= line;
      break;
    case SB_LINEDOWN:
      p += line;
      break;
    case SB_PAGEUP:
      p -= page;
      break;
    case SB_PAGEDOWN:
      p += page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (argtype == 'L') {
        // 32-bit bars take the thumb from the bar itself, not the 16-bit word.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_CTL, &si);
        p = si.nTrackPos;
      } else {
        // The message carries 16 bits. With a negative minimum they are read as signed, so 0xFFF6
        // means -10; otherwise they stay unsigned.
        p = minval < 0 ? static_cast<std::int16_t>(HIWORD(wParam)) : HIWORD(wParam);
      }
      break;
    case SB_TOP:
      p = minval;
      break;
    case SB_BOTTOM:
      p = maxval;
      break;
    default:
      // Codes without a movement, such as the end of scrolling, leave bar and variable alone.
      return TRUE;
  }
  // At 95 of 100 a page of 10 asks for 105 and gets 100; a further page down then changes nothing
  // and writes nothing.
  std::int32_t now = fit(p);
  if (now != position) {
    position = now;
    // Must precede exchange(0), which reads the position back from the bar.
    SetScrollPos(hwnd, SB_CTL, position, TRUE);
    exchange(0);
  }
  return TRUE;
}

// Direction 1 loads the variable into the bar, limited to the range, without writing the limited
// value back. Other directions store the bar's position, through a pointer of the width that
// argtype names; a wrong type would touch the wrong number of bytes.
void SCROLLBAR::exchange(int direction)
{
  if (!is_bound() || !var) return;
  if (direction == 1) {
    std::int32_t v = argtype == 'L' ? *static_cast<std::int32_t*>(var) : *static_cast<std::int16_t*>(var);
    position = fit(v);
    SetScrollPos(hwnd, SB_CTL, position, TRUE);
    return;
  }
  position = GetScrollPos(hwnd, SB_CTL);
  if (argtype == 'L')
    *static_cast<std::int32_t*>(var) = position;
  else
    *static_cast<std::int16_t*>(var) = static_cast<std::int16_t>(position);
}

// ---- GROUPBOX

GROUPBOX::GROUPBOX(FORM*, HWND window, const char* text) : BASECTRL(window)
{
  const char* p = parse_control_text(text);
  // Caption and font are set before subclass, so neither message reaches window_proc and paints
  // too early.
  if (p && *p) SetWindowText(hwnd, p);
  if (ctrl_lib.button_font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.button_font), FALSE);
  subclass();
}

GROUPBOX::GROUPBOX(HWND window) : BASECTRL(window)
{
  if (ctrl_lib.button_font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.button_font), FALSE);
  subclass();
}

GROUPBOX::~GROUPBOX()
{
  unsubclass();
  if ((flags & CF_OWNS_WINDOW) && IsWindow(hwnd)) DestroyWindow(hwnd);
}

void GROUPBOX::paint()
{
  HWND parent = GetParent(hwnd);
  HDC dc = GetDC(parent);
  if (!dc) return;
  SendMessage(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
  char caption[100] = "";
  GetWindowText(hwnd, caption, sizeof caption);
  HFONT f = font();
  HGDIOBJ old_font = SelectObject(dc, f);
  SIZE sz{0, 0};
  int n = static_cast<int>(std::strlen(caption));
  // An empty caption is measured as "M", so the frame's top edge still sits half a text line down.
  GetTextExtentPoint32(dc, n ? caption : "M", n ? n : 1, &sz);
  IBOX box;
  box_in_parent(box);
  // The top edge runs through the middle of the caption: a box from y 20 with text 16 high has its
  // edge at 28 and its caption from 20 to 36.
  int top = box.y1 + static_cast<int>(sz.cy) / 2;
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old_pen = SelectObject(dc, shadow);
  // Two outlines one pixel apart, shadow first and highlight over it, make the line look etched.
  // The null brush leaves the inside untouched.
  Rectangle(dc, box.x1 - 1, top - 1, box.x2, box.y2);
  SelectObject(dc, light);
  Rectangle(dc, box.x1, top, box.x2 + 1, box.y2 + 1);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(shadow);
  DeleteObject(light);
  if (n) {
    // Centres the caption on the frame: a box from 10 to 109 and a text 40 wide give a left edge
    // of 40.
    int left = (box.x1 + box.x2 + 1 - static_cast<int>(sz.cx)) / 2;
    int ctop = top - static_cast<int>(sz.cy) / 2;
    RECT r{left, ctop, left + static_cast<int>(sz.cx), ctop + static_cast<int>(sz.cy)};
    if (IsWindowEnabled(hwnd)) {
      // The opaque background covers the piece of frame line behind the caption; the disabled
      // branch fills the rectangle for the same purpose.
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      DrawText(dc, caption, n, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    } else {
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      draw_disabled_text(dc, f, r.left, r.top, r.right, r.bottom, caption, DT_LEFT);
    }
  }
  SelectObject(dc, old_font);
  ReleaseDC(parent, dc);
  ValidateRect(hwnd, nullptr);
}

LRESULT GROUPBOX::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  bool own_look = !(flags & CF_NATIVE_3D);
  switch (message) {
    case WM_SIZE:
    case WM_SETTEXT:
      return default_and_repaint(window, message, wParam, lParam, TRUE);
    case WM_ERASEBKGND:
      return 1;
    case BM_SETCHECK:
    case BM_SETSTYLE:
      return 0;
    case WM_PAINT:
    case WM_NCPAINT:
      if (!own_look) break;
      // The empty BeginPaint and EndPaint pair clears the update region; without it WM_PAINT would
      // keep coming back, since paint draws through the parent's DC.
      if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
      }
      paint();
      return 0;
    case BM_SETSTATE:
    case WM_ENABLE: {
      // The default procedure goes first because it may draw its own look, which paint then
      // covers.
      LRESULT r = default_proc(window, message, wParam, lParam);
      if (own_look) paint();
      return r;
    }
    case WM_SYSCOMMAND:
      if (swallow_syscommand(wParam, MSG_STATIC_SYSCMD)) return 0;
      break;
    default:
      break;
  }
  return default_proc(window, message, wParam, lParam);
}
