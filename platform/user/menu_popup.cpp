// Popup menu windows: caption-less top-level windows of the layer (unmanaged
// on X11) that draw one menu's items, the part after a tab right-aligned,
// greyed items in grey, the lit one in the highlight colours.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace {
// Measures, places, paints and hit-tests popup menus. popup_layout is the one source of geometry:
// opening a window, painting it and finding the item under a point each compute the rectangles
// anew from the menu's current items, so they agree as long as the items stay the same. The window
// carries just the menu handle in its user data, stored once it is created and read back through
// menu_of. Its procedure paints, claims the erase, refuses activation on a click and leaves the
// rest to DefWindowProc.
constexpr int border = 2;
constexpr int check_space = 18;  // before the text: the check mark
constexpr int arrow_space = 18;  // after the key name: a popup's arrow
constexpr int key_gap = 24;      // between the text and the key name
constexpr int separator_height = 8;
constexpr const char* tracker_class = "#32768T";

void split_text(const std::string& text, std::string* left, std::string* right)
{
  // Without a tab, find gives npos and substr(0, npos) is the whole text. "Open\tCtrl+O" splits
  // into "Open" and "Ctrl+O"; a second tab stays in the right part.
  std::size_t tab = text.find('\t');
  *left = text.substr(0, tab);
  *right = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

int text_width(HDC dc, const std::string& t, UINT format)
{
  if (t.empty()) return 0;
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT sizes r and draws nothing. The format must match the one used for painting: the
  // left part is measured with '&' as a prefix, the right part with DT_NOPREFIX.
  DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, format | DT_SINGLELINE | DT_CALCRECT);
  return r.right - r.left;
}

HMENU menu_of(HWND popup) { return reinterpret_cast<HMENU>(GetWindowLongPtr(popup, GWLP_USERDATA)); }

void fill(HDC dc, const RECT& r, int colour)
{
  HBRUSH b = CreateSolidBrush(GetSysColor(colour));
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour)
{
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  // The pen has to leave the DC before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void draw_check(HDC dc, const RECT& r, COLORREF ink)
{
  int x = r.left + 5, y = (r.top + r.bottom) / 2;
  // Two passes, one pixel apart vertically, thicken the short falling stroke and the long rising
  // one.
  for (int d = 0; d < 2; ++d) {
    line(dc, x, y - 1 + d, x + 2, y + 1 + d, ink);
    line(dc, x + 2, y + 1 + d, x + 7, y - 4 + d, ink);
  }
}

void draw_arrow(HDC dc, const RECT& r, COLORREF ink)
{
  int x = r.right - arrow_space / 2 - 2, y = (r.top + r.bottom) / 2;
  // LineTo leaves out its end point, so the columns shrink from 7 pixels (y - 3 to y + 3) at i = 0
  // to a single one at i = 3.
  for (int i = 0; i < 4; ++i) line(dc, x + i, y - 3 + i, x + i, y + 4 - i, ink);
}

void paint_popup(HWND hwnd)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  fill(dc, client, COLOR_MENU);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  // Each of the four lines starts on the corner the one before it left out, so the ring closes
  // without a gap.
  line(dc, 0, client.bottom - 1, 0, 0, light);
  line(dc, 0, 0, client.right - 1, 0, light);
  line(dc, client.right - 1, 0, client.right - 1, client.bottom - 1, dark);
  line(dc, client.right - 1, client.bottom - 1, 0, client.bottom - 1, dark);
  HMENU menu = menu_of(hwnd);
  MENU_REC* m = menu_from(menu);
  // With the menu gone, the popup still gets its background and border, and EndPaint still runs.
  if (m) {
    SIZE size;
    std::vector<RECT> rects = popup_layout(menu, &size);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < rects.size() && i < m->items.size(); ++i) {
      const MENU_ITEM& item = m->items[i];
      RECT r = rects[i];
      if (item.flags & MF_SEPARATOR) {
        int y = (r.top + r.bottom) / 2 - 1;
        line(dc, r.left + 1, y, r.right - 1, y, dark);
        line(dc, r.left + 1, y + 1, r.right - 1, y + 1, light);
        continue;
      }
      bool lit = static_cast<int>(i) == m->lit;
      if (lit) fill(dc, r, COLOR_HIGHLIGHT);
      // Grey wins over lit: a disabled item under the highlight gets the highlight fill but keeps
      // grey text.
      COLORREF ink = (item.flags & (MF_GRAYED | MF_DISABLED)) ? GetSysColor(COLOR_GRAYTEXT)
                     : lit                                    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                              : GetSysColor(COLOR_MENUTEXT);
      SetTextColor(dc, ink);
      std::string left, right;
      split_text(item.text, &left, &right);
      RECT text{r.left + check_space, r.top, r.right - arrow_space, r.bottom};
      DrawText(dc, left.c_str(), static_cast<int>(left.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (!right.empty())
        DrawText(dc, right.c_str(), static_cast<int>(right.size()), &text,
                 DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
      if (item.flags & MF_CHECKED) draw_check(dc, r, ink);
      if (item.flags & MF_POPUP) draw_arrow(dc, r, ink);
    }
    SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
}

LRESULT popup_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_PAINT:
      paint_popup(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // paint_popup fills the whole client area itself, so the background counts as erased.
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The classes go with each reset of the window manager, so they are made on use.
void ensure_class(const char* name)
{
  // Both the popup and the tracker class come through here and share popup_proc.
  if (find_class(name)) return;
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = popup_proc;
  wc.lpszClassName = name;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClass(&wc);
}
}  // namespace

char menu_mnemonic(const std::string& text)
{
  // Stopping one short means a lone '&' at the end names no key. In "Save && &Quit" the doubled
  // '&' is skipped as a pair and the result is 'q'.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::vector<RECT> popup_layout(HMENU menu, SIZE* size)
{
  std::vector<RECT> out;
  MENU_REC* m = menu_from(menu);
  *size = SIZE{2 * border + check_space + arrow_space, 2 * border};
  // The size already holds the bare minimum, so a caller gets usable numbers even without a menu.
  if (!m) return out;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int widest_left = 0, widest_right = 0;
  for (const MENU_ITEM& item : m->items) {
    std::string left, right;
    split_text(item.text, &left, &right);
    widest_left = std::max(widest_left, text_width(dc, left, 0));
    widest_right = std::max(widest_right, text_width(dc, right, DT_NOPREFIX));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  // With a widest text of 60 and a widest key name of 40 this is 4 + 18 + 60 + 64 + 18 = 164;
  // without key names the gap goes too, leaving 100.
  int width = 2 * border + check_space + widest_left + (widest_right ? key_gap + widest_right : 0) + arrow_space;
  int y = border;
  for (const MENU_ITEM& item : m->items) {
    int h = (item.flags & MF_SEPARATOR) ? separator_height : GetSystemMetrics(SM_CYMENU);
    // One rectangle per item, separators included, so an index here is also the index in m->items.
    out.push_back(RECT{border, y, width - border, y + h});
    y += h;
  }
  *size = SIZE{width, y + border};
  return out;
}

HWND open_popup_window(HMENU menu, HWND owner, POINT at, const RECT* beside)
{
  ensure_class(MENU_POPUP_CLASS);
  SIZE size;
  popup_layout(menu, &size);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Past the right or bottom edge the popup goes to the other side of what it
  // opened from, then stays on the screen.
  if (at.x + size.cx > sw) at.x = beside ? beside->left - size.cx : sw - size.cx;
  if (at.y + size.cy > sh) at.y = beside ? std::min(beside->top, sh) - size.cy : sh - size.cy;
  // The inner max keeps the upper bound from falling below 0, which clamp requires; a popup wider
  // than the screen starts at 0.
  at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, sw - size.cx));
  at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, sh - size.cy));
  HWND w = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MENU_POPUP_CLASS, "", WS_POPUP, at.x,
                          at.y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
  if (!w) return nullptr;
  // The window is created hidden and gets its menu before it is shown, so the first paint finds
  // it.
  SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return w;
}

int popup_item_at(HWND popup, POINT screen)
{
  RECT wr;
  if (!GetWindowRect(popup, &wr) || !PtInRect(&wr, screen)) return -1;
  // The popup has no frame outside its client area, so window-relative points match the layout's
  // coordinates.
  POINT p{screen.x - wr.left, screen.y - wr.top};
  HMENU menu = menu_of(popup);
  MENU_REC* m = menu_from(menu);
  if (!m) return -1;
  SIZE size;
  std::vector<RECT> rects = popup_layout(menu, &size);
  // A greyed item still returns its index; separators and the border give -1. PtInRect leaves out
  // the bottom edge, so a point on a shared edge belongs to the lower item.
  for (std::size_t i = 0; i < rects.size() && i < m->items.size(); ++i)
    if (PtInRect(&rects[i], p)) return (m->items[i].flags & MF_SEPARATOR) ? -1 : static_cast<int>(i);
  return -1;
}

HWND make_menu_tracker(HWND owner)
{
  ensure_class(tracker_class);
  // Created without WS_VISIBLE and not shown here; no menu is stored in it.
  return CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, tracker_class, "", WS_POPUP, 0, 0, 1, 1, owner, nullptr,
                        nullptr, nullptr);
}

std::vector<RECT> menu_popup_layout(HWND popup, HMENU* menu)
{
  HMENU m = menu_of(popup);
  if (menu) *menu = m;
  SIZE size;
  return popup_layout(m, &size);
}
