// The LISTBOX class's layout, scroll bars and painting: only the visible items
// are drawn, owner-drawn lists through WM_DRAWITEM to the parent.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/listbox.h"

namespace {
// Works out where items lie, keeps the scroll bars in step and paints the items in view. Positions
// are counted from top, the first visible item: one item to a row, or column after column when the
// list has several. lb_item_rect and lb_item_at are the two directions of that layout and have to
// agree. Scrolling goes through lb_set_top, which limits the new top, updates the bars and asks
// for a repaint. lb_paint then draws the items that meet the update area, through the owner window
// for owner-drawn lists.
int count(const LISTBOX& lb) { return static_cast<int>(lb.items.size()); }

bool is_selected(const LISTBOX& lb, int i)
{
  if (i < 0 || i >= count(lb)) return false;
  return lb_multiple(lb) ? lb.items[static_cast<std::size_t>(i)].selected : lb.cursel == i;
}

RECT client_of(const LISTBOX& lb)
{
  RECT r;
  GetClientRect(lb.hwnd, &r);
  return r;
}

bool multicolumn(const LISTBOX& lb) { return (lb.style & LBS_MULTICOLUMN) != 0; }

int column_width(const LISTBOX& lb) { return lb.column_width > 0 ? lb.column_width : 120; }

// Whole columns that fit, at least 1.
int columns(const LISTBOX& lb) { return std::max(1, static_cast<int>(client_of(lb).right) / column_width(lb)); }

// Expects the list's font and a transparent background mode to be set in dc already, as lb_paint
// does. Owner-drawn items are described in a DRAWITEMSTRUCT and sent away; for a combo box's list
// the structure names the combo box as the control.
void draw_item(LISTBOX& lb, HDC dc, int i, HBRUSH background)
{
  RECT r = lb_item_rect(lb, i);
  bool sel = is_selected(lb, i);
  bool focus = lb.focused && lb.caret == i;
  bool enabled = IsWindowEnabled(lb.hwnd) != FALSE;
  if (lb.style & LBS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT di{};
    di.CtlType = lb.combo ? ODT_COMBOBOX : ODT_LISTBOX;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(lb.combo ? lb.combo : lb.hwnd));
    di.itemID = static_cast<UINT>(i);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    di.hwndItem = lb.combo ? lb.combo : lb.hwnd;
    di.hDC = dc;
    di.rcItem = r;
    if (i >= 0) di.itemData = lb.items[static_cast<std::size_t>(i)].data;
    SendMessage(lb_owner_window(lb), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    return;
  }
  if (sel) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    // Unselected items use the brush the owner chose, but the text colour is set here.
    FillRect(dc, &r, background);
    SetTextColor(dc, enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
  }
  const std::string& t = lb.items[static_cast<std::size_t>(i)].text;
  int x = r.left + 2;
  // Tab stops are measured from the start of the text, x, so columns stay lined up when the list
  // is scrolled sideways.
  if (lb.style & LBS_USETABSTOPS)
    TabbedTextOut(dc, x, r.top, t.c_str(), static_cast<int>(t.size()), static_cast<int>(lb.tabs.size()),
                  lb.tabs.empty() ? nullptr : lb.tabs.data(), x);
  else
    TextOut(dc, x, r.top, t.c_str(), static_cast<int>(t.size()));
  if (focus) DrawFocusRect(dc, &r);
}
}  // namespace

// A row that is only partly visible does not count: a height of 100 with items of 16 gives 6.
// item_height must not be 0.
int lb_rows(const LISTBOX& lb) { return std::max(1, static_cast<int>(client_of(lb).bottom) / lb.item_height); }

RECT lb_item_rect(const LISTBOX& lb, int index)
{
  RECT c = client_of(lb);
  int ih = lb.item_height;
  if (multicolumn(lb)) {
    int rows = lb_rows(lb), cw = column_width(lb);
    int rel = index - lb.top;
    // Rounds towards minus infinity, so items before top get columns to the left. With 5 rows, the
    // item just before top has rel -1, column -1 and row 4; plain division would put it in column
    // 0 at row -1.
    int col = rel >= 0 ? rel / rows : -((-rel + rows - 1) / rows);
    int row = rel - col * rows;
    return RECT{col * cw, row * ih, (col + 1) * cw, (row + 1) * ih};
  }
  // The rectangle is at least as wide as the client area, so the highlight reaches the right edge
  // even when the extent is smaller.
  int right = std::max(static_cast<int>(c.right), lb.horizontal_extent);
  int y = (index - lb.top) * ih;
  return RECT{-lb.hscroll, y, right - lb.hscroll, y + ih};
}

// Gives the nearest item for points outside too, by pulling the point into the client area first,
// and reports through outside that it missed. A point below the last item gives the last item, and
// an empty list gives -1.
int lb_item_at(const LISTBOX& lb, POINT p, bool* outside)
{
  RECT c = client_of(lb);
  bool out = !PtInRect(&c, p);
  int n = count(lb);
  int i;
  if (multicolumn(lb)) {
    int rows = lb_rows(lb);
    // The upper limit is the number of whole columns, not one less, so a column cut off at the
    // right can still be hit. With top 5 and 5 rows, column 1 and row 2 give item 12.
    int col = std::clamp(static_cast<int>(p.x) / column_width(lb), 0, columns(lb));
    int row = std::clamp(static_cast<int>(p.y) / lb.item_height, 0, rows - 1);
    i = lb.top + col * rows + row;
  } else {
    int y = std::clamp(static_cast<int>(p.y), 0, std::max(0, static_cast<int>(c.bottom) - 1));
    i = lb.top + y / lb.item_height;
  }
  if (i >= n) {
    out = true;
    i = n - 1;
  }
  if (outside) *outside = out;
  return i;
}

void lb_update_bars(LISTBOX& lb)
{
  DWORD style = static_cast<DWORD>(GetWindowLong(lb.hwnd, GWL_STYLE));
  int n = count(lb);
  if (multicolumn(lb)) {
    if (!(style & WS_HSCROLL) && !(lb.style & WS_HSCROLL)) return;
    int rows = lb_rows(lb);
    // Rounds up, so a last column that is not full counts: 11 items in 5 rows make 3 columns. The
    // range, page and position of this bar are in columns.
    int cols = (n + rows - 1) / rows;
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, cols - 1),
                  static_cast<UINT>(columns(lb)),
                  lb.top / rows,
                  0};
    if (lb.style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(lb.hwnd, SB_HORZ, &si, lb.redraw);
    return;
  }
  if (lb.style & WS_VSCROLL) {
    SCROLLINFO si{
        sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1), static_cast<UINT>(lb_rows(lb)), lb.top, 0};
    if (lb.style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(lb.hwnd, SB_VERT, &si, lb.redraw);
  }
  if (lb.style & WS_HSCROLL) {
    RECT c = client_of(lb);
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, lb.horizontal_extent - 1),
                  static_cast<UINT>(std::max(0L, static_cast<long>(c.right))),
                  lb.hscroll,
                  0};
    if (lb.style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(lb.hwnd, SB_HORZ, &si, lb.redraw);
  }
}

void lb_invalidate_item(LISTBOX& lb, int index)
{
  if (!lb.redraw || index < 0 || index >= count(lb)) return;
  RECT r = lb_item_rect(lb, index);
  InvalidateRect(lb.hwnd, &r, TRUE);
}

// Accepts values out of range and limits them, so callers can pass top minus a page or the item
// count.
void lb_set_top(LISTBOX& lb, int top)
{
  int n = count(lb);
  int most;
  if (multicolumn(lb)) {
    int rows = lb_rows(lb);
    // The top has to be the first item of a column: with 5 rows, 13 becomes 10.
    top -= top % rows;
    int cols = (n + rows - 1) / rows;
    // With 3 columns of 5 items and room for 2, the furthest top is 5. In a single column, 20
    // items with 6 rows stop at 14.
    most = std::max(0, cols - columns(lb)) * rows;
  } else {
    most = std::max(0, n - lb_rows(lb));
  }
  top = std::clamp(top, 0, most);
  if (top == lb.top) return;
  lb.top = top;
  lb_update_bars(lb);
  if (lb.redraw) InvalidateRect(lb.hwnd, nullptr, TRUE);
}

// Scrolls no further than needed. In a single column with top 0 and 6 rows, item 9 gives top 4, so
// it becomes the last whole row.
bool lb_show_item(LISTBOX& lb, int index)
{
  if (index < 0 || index >= count(lb)) return false;
  int old = lb.top;
  if (multicolumn(lb)) {
    int rows = lb_rows(lb), per_page = rows * columns(lb);
    if (index < lb.top)
      lb_set_top(lb, index);
    else if (index >= lb.top + per_page)
      lb_set_top(lb, index - per_page + rows);
  } else {
    int rows = lb_rows(lb);
    if (index < lb.top)
      lb_set_top(lb, index);
    else if (index >= lb.top + rows)
      lb_set_top(lb, index - rows + 1);
  }
  return lb.top != old;
}

void lb_paint(LISTBOX& lb)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(lb.hwnd, &ps);
  if (!dc) {
    EndPaint(lb.hwnd, &ps);
    return;
  }
  HGDIOBJ old_font = lb.font ? SelectObject(dc, lb.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  HWND parent = lb_owner_window(lb);
  // The owner may supply the background brush. It is only borrowed and not deleted here.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(lb.hwnd)));
  if (!brush) brush = GetSysColorBrush(COLOR_WINDOW);
  FillRect(dc, &ps.rcPaint, brush);
  int n = count(lb);
  if (n == 0) {
    if (lb.focused && (lb.style & LBS_OWNERDRAWFIXED)) {
      // An empty focused list still shows where the focus is.
      DRAWITEMSTRUCT di{};
      di.CtlType = lb.combo ? ODT_COMBOBOX : ODT_LISTBOX;
      di.CtlID = static_cast<UINT>(GetDlgCtrlID(lb.combo ? lb.combo : lb.hwnd));
      di.itemID = static_cast<UINT>(-1);
      di.itemAction = ODA_FOCUS;
      di.itemState = ODS_FOCUS;
      di.hwndItem = lb.combo ? lb.combo : lb.hwnd;
      di.hDC = dc;
      di.rcItem = RECT{0, 0, client_of(lb).right, lb.item_height};
      SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    } else if (lb.focused) {
      RECT r{0, 0, client_of(lb).right, lb.item_height};
      DrawFocusRect(dc, &r);
    }
  }
  RECT c = client_of(lb);
  // One more row or column than fits whole, so that an item cut off at the edge is drawn too.
  int visible = multicolumn(lb) ? lb_rows(lb) * (columns(lb) + 1) : lb_rows(lb) + 1;
  for (int i = lb.top; i < n && i < lb.top + visible; ++i) {
    RECT r = lb_item_rect(lb, i), in;
    if (r.top >= c.bottom) continue;
    // Items outside the update area are skipped, so changing one item does not redraw the others.
    if (!IntersectRect(&in, &r, &ps.rcPaint)) continue;
    draw_item(lb, dc, i, brush);
  }
  // The old font goes back before EndPaint gives up the device context.
  if (old_font) SelectObject(dc, old_font);
  EndPaint(lb.hwnd, &ps);
}
