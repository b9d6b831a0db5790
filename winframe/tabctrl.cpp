// TABCONTROL: the tab strip of a tabbed form. It draws the tabs and the page
// area's frame, asks its parent before a change of tab (MSG_TAB_CHANGE), and
// takes the arrow keys and clicks in its top band.
#include <algorithm>

#include "winframe/ctrllib.h"
#include "winframe/macro_file.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"
#include "winframe/sysutil_win.h"
#include "winframe/tabform.h"

// The tab height is five thirds of the text height, so a font 12 pixels high gives 20. edges
// starts with one element because the code here keeps it at count + 1 entries, also with no
// labels.
TABCONTROL::TABCONTROL(HWND window) : BASECTRL(window)
{
  SIZE s = measure_text("ABC123xyz", ctrl_lib.static_font, window, false);
  tab_height = s.cy * 5 / 3;
  edges.assign(1, 0);
  subclass();
}

// A window that is already gone is left alone. Otherwise the subclassing is undone before
// DestroyWindow, so the messages of the destruction no longer come through this object.
TABCONTROL::~TABCONTROL()
{
  if (hwnd && IsWindow(hwnd)) {
    free_labels();
    unsubclass();
    if (flags & CF_OWNS_WINDOW) DestroyWindow(hwnd);
    hwnd = nullptr;
  }
}

void TABCONTROL::free_labels()
{
  labels.clear();
  edges.assign(1, 0);
  count = 0;
}

// An index outside 0..count appends, and a null text becomes an empty label. The edges are zeroed
// and hold no usable positions until the next paint, so a caller passing redraw as false has to
// see to a repaint later.
int TABCONTROL::add_label(const char* text, int index, bool redraw)
{
  if (index < 0 || index > count) index = count;
  labels.insert(labels.begin() + index, text ? text : "");
  ++count;
  edges.assign(static_cast<std::size_t>(count) + 1, 0);
  if (redraw) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  return index;
}

// Packs the wanted index high and the current one low: from tab 1 to tab 3 is 0x00030001.
// SendMessage waits for the parent, which switches its page inside the call; current moves only
// after a nonzero answer, so a refusal leaves the strip as it was.
bool TABCONTROL::ask(int index)
{
  LPARAM l = static_cast<LPARAM>((static_cast<std::uint32_t>(index) << 16) | static_cast<std::uint16_t>(current));
  LRESULT r = SendMessage(GetParent(hwnd), MSG_TAB_CHANGE, static_cast<WPARAM>(get_id()), l);
  if (!LOWORD(static_cast<std::uintptr_t>(r))) return false;
  current = index;
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  return true;
}

// The second % count brings a negative remainder back into range: with 4 tabs, -1 from tab 0 gives
// (-1 + 4) % 4 = 3. The early return avoids dividing by zero.
void TABCONTROL::select_relative(int delta)
{
  if (count <= 0) return;
  ask(((current + delta) % count + count) % count);
}

// Besides drawing, this sets edges and focus_rect, which the mouse and focus messages read
// afterwards. The tab widths come from the label widths in the font selected here.
void TABCONTROL::paint()
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT c;
  GetClientRect(hwnd, &c);
  int L = c.left, T = c.top, R = c.right, B = c.bottom, y0 = T + tab_height;
  auto fill = [&](int l, int t, int r, int b) {
    RECT f{l, t, r, b};
    FillRect(dc, &f, ctrl_lib.face_brush);
  };
  // Leaves its pen selected and the current position at x2, y2; the bare LineTo calls below
  // continue from there.
  auto line = [&](HPEN pen, int x1, int y1, int x2, int y2) {
    SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
  };
  // The first SelectObject returns the DC's own pen, which has to be kept for the end, since
  // line() changes pens many times.
  HGDIOBJ old_pen = SelectObject(dc, ctrl_lib.highlight_pen);
  fill(L, T, R, T + 3);
  if (current != 0) fill(L, T, L + 2, y0);
  HGDIOBJ old_font = ctrl_lib.static_font ? SelectObject(dc, ctrl_lib.static_font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  int x = L + 2;
  int sel_left = L, sel_right = L;
  for (int i = 0; i < count; ++i) {
    const std::string& label = labels[static_cast<std::size_t>(i)];
    SIZE s{};
    GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &s);
    int tw = s.cx, th = s.cy;
    bool sel = i == current;
    // A tab is twice its text width, and the selected one grows by 2 on both sides and at the top.
    // With a text width of 30 at x = 2, it spans 0 to 64 instead of 2 to 62.
    int left = sel ? x - 2 : x, right = sel ? x + 2 * tw + 2 : x + 2 * tw, top = sel ? T : T + 2;
    edges[static_cast<std::size_t>(i)] = left;
    // The next tab overwrites this entry with its own left edge, so just the last tab's right edge
    // survives.
    edges[static_cast<std::size_t>(i) + 1] = right;
    if (sel) sel_left = left, sel_right = right;
    bool after_selected = i == current + 1;
    // Left and top edges; beside the selected tab only their top part, so it stays whole.
    if (!after_selected) {
      line(ctrl_lib.highlight_pen, left, y0, left, top + 2);
      LineTo(dc, left + 2, top);
      line(ctrl_lib.light_pen, left + 1, y0, left + 1, top + 2);
    }
    line(ctrl_lib.highlight_pen, left + 2, top, right - 2, top);
    line(ctrl_lib.light_pen, left + 2, top + 1, right - 2, top + 1);
    line(ctrl_lib.shadow_pen, right - 2, y0, right - 2, top + 1);
    line(ctrl_lib.dark_shadow_pen, right - 1, y0, right - 1, top + 2);
    LineTo(dc, right - 3, top);
    fill(left + 2, top + 2, right - 2, sel ? y0 + 2 : y0);
    int lx = left + (right - left - tw) / 2, ly = top + (tab_height - th) / 2;
    TextOut(dc, lx, ly, label.c_str(), static_cast<int>(label.size()));
    if (sel) {
      focus_rect = RECT{lx - 2, ly, lx + tw + 2, ly + th + 1};
      // The focus mark only while the strip has the focus.
      if (GetFocus() == hwnd) DrawFocusRect(dc, &focus_rect);
    }
    // The advance ignores the selection, so the tabs keep their places when another is selected.
    x += 2 * tw;
  }
  // The page area's frame, open under the selected tab.
  line(ctrl_lib.highlight_pen, sel_left, y0, L, y0);
  LineTo(dc, L, B - 1);
  line(ctrl_lib.dark_shadow_pen, L, B - 1, R - 1, B - 1);
  LineTo(dc, R - 1, y0);
  line(ctrl_lib.highlight_pen, R - 1, y0, sel_right - 1, y0);
  line(ctrl_lib.light_pen, sel_left, y0 + 1, L + 1, y0 + 1);
  LineTo(dc, L + 1, B - 2);
  line(ctrl_lib.shadow_pen, L + 1, B - 2, R - 2, B - 2);
  LineTo(dc, R - 2, y0 + 1);
  line(ctrl_lib.light_pen, R - 2, y0 + 1, sel_right - 1, y0 + 1);
  // Clears the rest of the strip right of the last tab, or its full width when there are no tabs.
  fill(count ? edges[static_cast<std::size_t>(count)] : L, T, R, y0);
  if (old_font) SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  EndPaint(hwnd, &ps);
}

LRESULT TABCONTROL::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_GETDLGCODE:
      return 0x21;
    case WM_KEYDOWN:
      if (wParam == VK_LEFT) select_relative(-1);
      if (wParam == VK_RIGHT) select_relative(1);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (y >= 0 && y <= 30 && count > 0) {
        for (int i = 0; i < count; ++i) {
          // Both ends count as inside, and the first match wins: with edges 2, 62, 122, a click at
          // 62 goes to tab 0.
          if (x < edges[static_cast<std::size_t>(i)] || x > edges[static_cast<std::size_t>(i) + 1]) continue;
          if (i != current && ask(i) && macro_state == MACRO_RECORDING)
            macro_record(this, MACRO_TABCHANGE, nullptr, "%$", i, "MOUSE");
          break;
        }
      }
      // Comes after the change of tab, so that WM_SETFOCUS draws its mark at the focus_rect of the
      // newly selected label.
      SetFocus(window);
      return 0;
    }
    case WM_SETFOCUS: {
      if (HDC dc = GetDC(window)) {
        DrawFocusRect(dc, &focus_rect);
        ReleaseDC(window, dc);
      }
      return 0;
    }
    case WM_KILLFOCUS: {
      if (HDC dc = GetDC(window)) {
        // Paints over the mark in the face colour instead of inverting it again, so the result is
        // the same whether or not it was visible. The null brush keeps the label inside intact.
        HPEN face = CreatePen(PS_SOLID, 1, ctrl_lib.face);
        HGDIOBJ old_pen = SelectObject(dc, face);
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, focus_rect.left, focus_rect.top, focus_rect.right, focus_rect.bottom);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_pen);
        DeleteObject(face);
        ReleaseDC(window, dc);
      }
      ValidateRect(window, nullptr);
      return 0;
    }
    case WM_ERASEBKGND:
    case WM_NCPAINT:
      return 1;
    case WM_PAINT:
      paint();
      return 0;
    default:
      return default_proc(window, message, wParam, lParam);
  }
}
