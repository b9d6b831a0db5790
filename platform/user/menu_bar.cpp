// The menu bar: laid out in one row along the strip above the client area,
// each item its text's width and a margin each side, drawn by the layer into
// the window's surface on WM_NCPAINT.
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace {
constexpr int margin = 6;  // either side of an item's text

// The strip in window coordinates, or an empty rectangle.
RECT strip_of(const WND* w)
{
  RECT in;
  nc_insets(w->style, w->ex_style, false, false, &in);
  int width = w->rect.right - w->rect.left;
  int bottom = w->client.top;
  return RECT{in.left, bottom - GetSystemMetrics(SM_CYMENU), width - in.right, bottom};
}

// The bar's text without the tab part; the bar shows no key names.
std::string bar_text(const MENU_ITEM& item)
{
  std::string t = item.text;
  if (std::size_t tab = t.find('\t'); tab != std::string::npos) t.resize(tab);
  return t;
}

MENU_REC* bar_of(const WND* w)
{
  return (w && is_top(w) && w->id) ? menu_from(reinterpret_cast<HMENU>(w->id)) : nullptr;
}
}  // namespace

std::vector<RECT> menu_bar_layout(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  MENU_REC* m = bar_of(w);
  std::vector<RECT> out;
  if (!m) return out;
  RECT strip = strip_of(w);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int x = strip.left;
  for (const MENU_ITEM& item : m->items) {
    std::string t = bar_text(item);
    RECT r{0, 0, 0, 0};
    if (!t.empty()) DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    int width = (item.flags & MF_SEPARATOR) ? margin : r.right - r.left + 2 * margin;
    out.push_back(RECT{x, strip.top, x + width, strip.bottom});
    x += width;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

int menu_bar_item_at(HWND hwnd, POINT screen)
{
  WND* w = wnd_from(hwnd);
  if (!bar_of(w)) return -1;
  POINT origin = window_origin_screen(w);
  POINT p{screen.x - origin.x, screen.y - origin.y};
  std::vector<RECT> rects = menu_bar_layout(hwnd);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], p)) return static_cast<int>(i);
  return -1;
}

void draw_menu_bar(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  MENU_REC* m = bar_of(w);
  if (!m) return;
  std::vector<RECT> rects = menu_bar_layout(hwnd);
  RECT strip = strip_of(w);
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_MENU));
  FillRect(dc, &strip, face);
  DeleteObject(face);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < rects.size() && i < m->items.size(); ++i) {
    const MENU_ITEM& item = m->items[i];
    if (item.flags & MF_SEPARATOR) continue;
    RECT r = rects[i];
    bool lit = static_cast<int>(i) == m->lit;
    if (lit) {
      HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    COLORREF ink = (item.flags & (MF_GRAYED | MF_DISABLED)) ? GetSysColor(COLOR_GRAYTEXT)
                   : lit                                    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                            : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, ink);
    std::string t = bar_text(item);
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}
