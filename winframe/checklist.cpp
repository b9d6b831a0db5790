/*
 * Draws list items as check boxes with text, ticked when the item is selected. The constructor
 * fixes the item height from the font, and draw_item builds one item in an OFFSCREEN picture and
 * copies it over at the end, so no half-drawn item shows. Without CF_OPTION_1 the look is 3D and
 * the window carries a property, which the destructor removes.
 */
#include "winframe/checklist.h"

#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/offscreen.h"

CHECKLIST::CHECKLIST(FORM* form, HWND window, const char* text) : SELECTOR(form, window, text)
{
  if (!(flags & CF_OPTION_1)) SetProp(hwnd, "QX3DCTL", reinterpret_cast<HANDLE>(1));
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font());
  SIZE s{0, 0};
  GetTextExtentPoint32(dc, "AWZplijq", 8, &s);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // The minimum of 12 leaves a pixel above and below the 10-pixel box. A text height of 16 gives
  // 18, one of 8 gives 12.
  SendMessage(hwnd, LB_SETITEMHEIGHT, 0, std::max(12, static_cast<int>(s.cy) + 2));
}

CHECKLIST::~CHECKLIST()
{
  if (IsWindow(hwnd)) RemoveProp(hwnd, "QX3DCTL");
}

int CHECKLIST::draw_item(DRAWITEMSTRUCT* d, int)
{
  // An empty list asks for item -1 when it gets the focus; there is nothing to draw then.
  if (!d || static_cast<int>(d->itemID) < 0) return 1;
  int w = d->rcItem.right - d->rcItem.left, h = d->rcItem.bottom - d->rcItem.top;
  if (w <= 0 || h <= 0) return 1;
  OFFSCREEN picture(d->hDC, w, h);
  HDC dc = picture.dc();
  RECT all{0, 0, w, h};
  // Both ends are inclusive: for height 18 the box covers rows 4 to 13. Rectangle excludes its
  // right and bottom edges, hence the + 1 there.
  IBOX box{2, (h - 10) / 2, 11, (h - 10) / 2 + 9};
  if (flags & CF_OPTION_1) {
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.x1, box.y1, box.x2 + 1, box.y2 + 1);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
  } else {
    FillRect(dc, &all, ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE));
    draw_3d_border(dc, box, GetSysColorBrush(COLOR_WINDOW), 0, true);
  }
  if (d->itemState & ODS_SELECTED) {
    if (HBITMAP mark = LoadBitmap(appln_data.instance, "SOLIDCHECK")) {
      HDC src = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(src, mark);
      BitBlt(dc, box.x1 + 2, box.y1 + 2, 7, 7, src, 0, 0, SRCCOPY);
      SelectObject(src, old);
      DeleteDC(src);
      DeleteObject(mark);
    }
  }
  LRESULT n = SendMessage(hwnd, LB_GETTEXTLEN, d->itemID, 0);
  // LB_GETTEXT also writes a terminator, so the buffer has one extra byte until the resize; an
  // error result of -1 becomes an empty text.
  std::string text(static_cast<std::size_t>(std::max<LRESULT>(n, 0)) + 1, '\0');
  if (n > 0) SendMessage(hwnd, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
  HGDIOBJ old_font = SelectObject(dc, font());
  RECT t{18, 0, w - 4, h};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (d->itemState & ODS_FOCUS) {
    RECT measured = t;
    DrawText(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT | DT_CALCRECT);
    int th = measured.bottom - measured.top;
    // Follows the text but stops inside the item: with w 100, a text 40 wide ends the frame at 59,
    // and one 200 wide at 97.
    RECT focus{t.left - 1, (h - th) / 2 - 1,
               std::min(static_cast<int>(t.left + (measured.right - measured.left) + 1), static_cast<int>(w - 3)),
               (h + th) / 2 + 1};
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
  picture.show_at(d->rcItem.left, d->rcItem.top);
  return 1;
}
