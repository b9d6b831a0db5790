// The stock BUTTON class: push buttons (default or not), check boxes and radio
// buttons (automatic or not, two- or three-state) and group boxes. They paint
// the program's one look (platform/gdi's 3D painters) and only in WM_PAINT;
// there is no owner-draw.
#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/wm.h"

namespace {
// One of these exists per button window: WM_NCCREATE allocates it and stores its pointer in the
// window's extra bytes at offset 0, and WM_NCDESTROY frees it.
struct BTN {
  // Stays within 0 to 2: the three-state cycle wraps at 3 and BM_SETCHECK turns larger values into
  // BST_CHECKED.
  WPARAM check = 0;
  HFONT font = nullptr;
  bool mouse_held = false;  // captured by a press of the left button
  bool inside = false;      // the held pointer lies inside
  bool space_held = false;
  bool pushed = false;  // BM_SETSTATE
};

BTN* btn_of(HWND h) { return reinterpret_cast<BTN*>(GetWindowLongPtr(h, 0)); }
// The type is a number in the low style bits, not a set of flags, so it is masked out and compared
// by equality.
DWORD type_of(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }
bool is_push(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON; }
bool is_radio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Sent rather than posted, so the parent's handler has finished by the time this returns.
void notify(HWND h, WORD code)
{
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

// Shared by click and BM_SETCHECK. It tells the parent nothing; the notification comes from click
// alone.
void set_check(HWND h, BTN* b, WPARAM state)
{
  if (b->check == state) return;
  b->check = state;
  // An automatic radio button is the tab stop of its group while checked.
  if (type_of(h) == BS_AUTORADIOBUTTON) {
    LONG style = GetWindowLong(h, GWL_STYLE);
    SetWindowLong(h, GWL_STYLE,
                  state ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP)));
  }
  InvalidateRect(h, nullptr, FALSE);
}

// Unchecks the other automatic radio buttons of the window's group.
void clear_group(HWND h)
{
  HWND parent = GetParent(h);
  if (!parent) return;
  HWND first = h;
  // Walks back to the nearest sibling with WS_GROUP, or to the first sibling if none has it. With
  // A (WS_GROUP), B, C, D (WS_GROUP) and h = C, first becomes A, and the loop below unchecks A and
  // B and stops at D.
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
    // Goes through a message because each sibling keeps its check in its own BTN; its set_check
    // also drops its tab stop. BM_SETCHECK never calls clear_group, so this does not recurse.
    if (c != h && type_of(c) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// The state changes before the parent hears of it, so a handler that asks BM_GETCHECK gets the new
// value. Types that are not automatic only notify. The notification must stay last: the handler
// may destroy the window, which frees b.
void click(HWND h, BTN* b)
{
  DWORD t = type_of(h);
  if (t == BS_GROUPBOX) return;
  if (t == BS_AUTOCHECKBOX) set_check(h, b, b->check ? BST_UNCHECKED : BST_CHECKED);
  // Cycles 0, 1, 2 and back to 0.
  if (t == BS_AUTO3STATE) set_check(h, b, (b->check + 1) % 3);
  if (t == BS_AUTORADIOBUTTON) {
    set_check(h, b, BST_CHECKED);
    clear_group(h);
  }
  notify(h, BN_CLICKED);
}

HFONT font_of(const BTN* b) { return b->font ? b->font : reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

void paint(HWND h, BTN* b)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return;
  DWORD t = type_of(h);
  // Called for the text and background colours that it, or the parent's handler, leaves in the DC.
  control_colours(h, dc, is_push(t) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  RECT client;
  GetClientRect(h, &client);
  char text[256];
  GetWindowText(h, text, sizeof text);
  bool enabled = IsWindowEnabled(h) != FALSE;
  bool focus = GetFocus() == h;
  // A button held by the mouse looks raised again while the pointer is outside. BM_GETSTATE
  // repeats this condition, so the two must change together.
  bool pressed = (b->mouse_held && b->inside) || b->space_held || b->pushed;
  if (is_push(t)) {
    UINT look = PUSH_FRAME;
    if (pressed) look |= PUSH_PRESSED;
    if (t == BS_DEFPUSHBUTTON && enabled) look |= PUSH_DEFAULT;
    if (focus) look |= PUSH_FOCUS;
    if (!enabled) look |= PUSH_DISABLED;
    draw_push_button(dc, client, text, font_of(b), look);
  } else if (t == BS_GROUPBOX) {
    HGDIOBJ old = SelectObject(dc, font_of(b));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The frame starts half a text line down, so that its top edge runs behind the middle of the
    // caption: with tmHeight 16 it begins 8 pixels below the client top.
    RECT frame{client.left, client.top + tm.tmHeight / 2, client.right, client.bottom};
    RECT lit{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
    draw_bevel_ring(dc, lit, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Drawn second and one pixel up and left of the light ring, so the shadow wins where the two
    // cross and the line looks etched.
    RECT dark{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
    draw_bevel_ring(dc, dark, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    if (text[0]) {
      RECT tr{0, 0, 0, 0};
      DrawText(dc, text, -1, &tr, DT_CALCRECT | DT_SINGLELINE);
      // The caption starts 8 pixels in, and the filled patch is 2 pixels wider on both sides to
      // break the frame line. A text 40 wide fills 6 to 50 and is drawn from 8.
      OffsetRect(&tr, client.left + 8, client.top);
      tr.left -= 2;
      tr.right += 2;
      HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      FillRect(dc, &tr, face);
      DeleteObject(face);
      tr.left += 2;
      if (enabled) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, text, -1, &tr, DT_SINGLELINE);
      } else {
        draw_embossed_text(dc, text, tr, DT_SINGLELINE);
      }
    }
    SelectObject(dc, old);
  } else {
    CHECK_FACE f;
    f.radio = is_radio(t);
    f.check = static_cast<int>(b->check);
    f.pressed = pressed;
    f.enabled = enabled;
    f.focus = focus;
    DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    f.left_text = (style & BS_LEFTTEXT) != 0;
    f.right_align = (style & 0x40) != 0;
    f.mark = LoadBitmap(nullptr, OBM_CHECK);
    f.disabled_mark = LoadBitmap(nullptr, OBM_LIGHTCHECK);
    paint_check_face(dc, client, text, font_of(b), f);
    // The bitmaps are loaded anew for each paint, so they must be deleted here or every repaint
    // would leak them.
    if (f.mark) DeleteObject(f.mark);
    if (f.disabled_mark) DeleteObject(f.disabled_mark);
  }
  EndPaint(h, &ps);
}

bool is_arrow(WPARAM vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }
}  // namespace

// The font handle lives in the caller's storage. Route only these four messages here, because the
// default branch treats anything else as WM_ENABLE.
LRESULT stock_text_message(HWND h, UINT m, WPARAM w, LPARAM l, HFONT* font)
{
  switch (m) {
    case WM_SETFONT:
      *font = reinterpret_cast<HFONT>(w);
      if (l) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(*font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, m, w, l);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    default:  // WM_ENABLE
      InvalidateRect(h, nullptr, TRUE);
      return 0;
  }
}

HBRUSH control_colours(HWND control, HDC dc, UINT message)
{
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  // Without a parent, or when it answers with no brush, the standard button colours apply;
  // otherwise whatever the parent set in the DC stands.
  if (!brush) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    brush = GetSysColorBrush(COLOR_BTNFACE);
  }
  return brush;
}

LRESULT button_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  BTN* b = btn_of(h);
  // Messages can arrive before WM_NCCREATE has stored the BTN and after WM_NCDESTROY has cleared
  // it; the cases below may then rely on b, except WM_NCCREATE itself.
  if (!b && m != WM_NCCREATE) return DefWindowProc(h, m, w, l);
  DWORD t = b ? type_of(h) : 0;
  switch (m) {
    case WM_NCCREATE:
      SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(new BTN));
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      // The pointer is cleared before the delete so that a later message finds null instead of
      // freed memory.
      SetWindowLongPtr(h, 0, 0);
      delete b;
      return DefWindowProc(h, m, w, l);
    case WM_NCHITTEST:
      // Lets the mouse reach the controls that the group box surrounds.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(h, m, w, l);
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (is_push(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT:
    case WM_ENABLE:
      return stock_text_message(h, m, w, l, &b->font);
    case WM_SETFOCUS:
      if (HWND parent = GetParent(h); parent && is_dialog_window(parent)) default_frame_follows(parent, h);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus cancels a held space bar, so its later release does not click.
      if (b->space_held) b->space_held = false;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so rapid clicking toggles a check box each time.
    case WM_LBUTTONDBLCLK:
      if (t == BS_GROUPBOX) return 0;
      SetCapture(h);
      if (GetFocus() != h) SetFocus(h);
      b->mouse_held = true;
      b->inside = true;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      if (b->mouse_held) {
        RECT r;
        GetClientRect(h, &r);
        // While captured, the pointer can be left of or above the window; these macros keep the
        // sign of such coordinates.
        bool in = PtInRect(&r, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}) != FALSE;
        if (in != b->inside) {
          b->inside = in;
          InvalidateRect(h, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->mouse_held) {
        RECT r;
        GetClientRect(h, &r);
        bool in = PtInRect(&r, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}) != FALSE;
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds nothing to
        // cancel. The click follows only when the release lies inside.
        b->mouse_held = false;
        b->inside = false;
        ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        if (in) click(h, b);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture: the press is dropped without a click.
      if (b->mouse_held && reinterpret_cast<HWND>(l) != h) {
        b->mouse_held = false;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      // The space_held test keeps key repeat from starting the press again.
      if (w == VK_SPACE && !b->space_held && t != BS_GROUPBOX) {
        b->space_held = true;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    case WM_KEYUP:
      if (w == VK_SPACE && b->space_held) {
        b->space_held = false;
        InvalidateRect(h, nullptr, FALSE);
        click(h, b);
        return 0;
      }
      // Moving onto an automatic radio button with an arrow chooses it.
      if (t == BS_AUTORADIOBUTTON && is_arrow(w) && !b->check) {
        click(h, b);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    case WM_CHAR:
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(h)) click(h, b);
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(b->check);
    case BM_SETCHECK:
      // Push buttons and group boxes have no check. Checking a radio button this way leaves the
      // others in its group as they are.
      if (!is_push(t) && t != BS_GROUPBOX) set_check(h, b, w > 2 ? BST_CHECKED : w);
      return 0;
    case BM_GETSTATE:
      // The check fills the two lowest bits, and BST_PUSHED and BST_FOCUS are higher bits, so the
      // three parts combine without overlap.
      return static_cast<LRESULT>(b->check) |
             ((b->mouse_held && b->inside) || b->space_held || b->pushed ? BST_PUSHED : 0) |
             (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
      if (b->pushed != (w != 0)) {
        b->pushed = w != 0;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLong(h, GWL_STYLE);
      // Replaces only the low 16 bits and keeps the window styles above them: 0x50010001 with w =
      // 0 becomes 0x50010000.
      SetWindowLong(h, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(style) & ~0xFFFFu) | (w & 0xFFFF)));
      if (l) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase without painting, which avoids flicker between erase and WM_PAINT.
      return 1;
    case WM_PAINT:
      paint(h, b);
      return 0;
    default:
      return DefWindowProc(h, m, w, l);
  }
}
