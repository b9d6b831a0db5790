/*
 * Fills combo boxes from a table of names and style bytes, ties the selection to a byte variable
 * and paints the items. Each item carries its style byte as item data, and exchange matches on
 * that, not on the position. Painting runs from the subclass's draw_item to the shared
 * draw_styled_item, which calls back the subclass's draw_sample. That painter indexes the table
 * with the item number, so the list must keep the table's order.
 */
#include "winframe/stylecombo.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/offscreen.h"

const STYLEITEM brush_styles[8] = {
    {"None", 0x01},       {"Solid", 0x00},     {"Horz.", 0x02}, {"Vert.", 0x12},
    {"Back Diag.", 0x22}, {"Fwd Diag.", 0x32}, {"Cross", 0x42}, {"Trellis", 0x52},
};
// These names serve as list entries and are not painted, since PENCOMBO gives the whole item to
// its sample.
const STYLEITEM pen_styles[6] = {
    {"0", PS_NULL}, {"1", PS_SOLID}, {"2", PS_DASH}, {"3", PS_DOT}, {"4", PS_DASHDOT}, {"5", PS_DASHDOTDOT},
};

namespace {
HGDIOBJ list_font()
{
  return ctrl_lib.list_font ? reinterpret_cast<HGDIOBJ>(ctrl_lib.list_font) : GetStockObject(SYSTEM_FONT);
}

int text_height(const char* text)
{
  HDC dc = GetDC(nullptr);
  // A fresh screen DC holds the system font, so the list's font must be selected for the height to
  // match the drawn names.
  HGDIOBJ old = SelectObject(dc, list_font());
  SIZE s{0, 0};
  GetTextExtentPoint32(dc, text, static_cast<int>(std::char_traits<char>::length(text)), &s);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return s.cy;
}
}  // namespace

STYLECOMBO::STYLECOMBO(FORM* form, HWND window, const char* text, const STYLEITEM* table, int count)
    : COMBOBOX(window), items(table), item_count(count)
{
  unsubclass();  // the common set-up subclassed; the control text is read first
  const char* p = parse_control_text(text);
  if (p) {
    made_from_text = true;
    while (*p == ' ' || *p == '\t') ++p;
    // The first letter sets the kind; exchange acts on 'S' alone.
    if (*p && *p != ',') kind = *p;
    if (is_bound() && form) var = form->next_pointer<BYTE>();
  }
  bool new_look = (ctrl_lib.flags & LIB_NEW_LOOK) != 0;
  int h = text_height("ABCilpqj1");
  // Index -1 sets the height of the selection field, and index 0 that of the list's items. A text
  // height of 13 gives 20 and 22, or 15 and 17 with the new look.
  SendMessage(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h + (new_look ? 2 : 7));
  SendMessage(hwnd, CB_SETITEMHEIGHT, 0, h + (new_look ? 4 : 9));
  for (int i = 0; i < item_count; ++i) {
    auto at = SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].name));
    // A negative result means the string was not added, so there is no item to give a style.
    if (at >= 0) SendMessage(hwnd, CB_SETITEMDATA, static_cast<WPARAM>(at), items[i].style);
  }
  // Needs the filled list, since it looks for the variable's byte among the item data.
  if (is_bound()) exchange(1);
  subclass();
}

STYLECOMBO::~STYLECOMBO() = default;

// Ties a variable to the control after construction. Flag and kind are set first because exchange
// returns at once without them; the pointer is kept, so the variable must stay alive for later
// exchanges.
void STYLECOMBO::bind(BYTE* variable)
{
  flags |= CF_D;
  kind = 'S';
  var = variable;
  exchange(1);
}

void STYLECOMBO::exchange(int direction)
{
  if (!is_bound() || !var || kind != 'S') return;
  auto* byte = static_cast<BYTE*>(var);
  if (direction == 1) {
    // If no item has the byte, -1 goes to CB_SETCURSEL and clears the selection.
    int found = -1;
    for (int i = 0, n = static_cast<int>(SendMessage(hwnd, CB_GETCOUNT, 0, 0)); i < n && found < 0; ++i)
      if (static_cast<BYTE>(SendMessage(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == *byte) found = i;
    SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    return;
  }
  int i = static_cast<int>(SendMessage(hwnd, CB_GETCURSEL, 0, 0));
  // With nothing selected the variable keeps its value, so an unknown byte survives a load and
  // store when the user chooses nothing.
  if (i >= 0) *byte = static_cast<BYTE>(SendMessage(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

int STYLECOMBO::draw_styled_item(DRAWITEMSTRUCT* d)
{
  if (!d) return 0;
  if (!IsWindowEnabled(hwnd)) {
    FillRect(d->hDC, &d->rcItem, ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  int w = d->rcItem.right - d->rcItem.left, h = d->rcItem.bottom - d->rcItem.top;
  if (w <= 0 || h <= 0) return 0;
  // The item is composed in a bitmap and shown in one go, which avoids flicker; coordinates up to
  // show_at therefore start at 0,0.
  OFFSCREEN picture(d->hDC, w, h);
  HDC dc = picture.dc();
  RECT all{0, 0, w, h};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  bool field = (d->itemState & ODS_COMBOBOXEDIT) != 0;
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  // List items always show selection and focus, while the field shows them only for a control made
  // from control text.
  bool marks = !field || made_from_text;
  int item = static_cast<int>(d->itemID);
  // An empty field arrives with item number -1, and then just the window background is shown.
  if (item >= 0 && item < item_count) {
    const STYLEITEM& s = items[item];
    int inset = field ? 1 : 2;
    if (selected && marks && highlight_whole_box()) FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
    // The sample is a square at the left: at height 20 a list item's runs from 2 to 18, and the
    // name's box starts at 22. With whole-box highlighting it takes the full width instead.
    RECT sample{inset, inset, h - inset, h - inset};
    if (highlight_whole_box()) sample = RECT{inset, inset, w - inset, h - inset};
    draw_sample(dc, sample, s);
    if (!highlight_whole_box()) {
      HGDIOBJ old_font = SelectObject(dc, list_font());
      SIZE ts{0, 0};
      int n = static_cast<int>(std::char_traits<char>::length(s.name));
      GetTextExtentPoint32(dc, s.name, n, &ts);
      RECT name{h + 2, (h - ts.cy) / 2 - 1, h + 2 + ts.cx + 4, (h + ts.cy) / 2 + 1};
      if (selected && marks) FillRect(dc, &name, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(selected && marks ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      TextOut(dc, name.left + 2, (h - ts.cy) / 2, s.name, n);
      if ((d->itemState & ODS_FOCUS) && marks) DrawFocusRect(dc, &name);
      SelectObject(dc, old_font);
    }
  }
  picture.show_at(d->rcItem.left - 1, d->rcItem.top - 1);
  return 0;
}

BRUSHCOMBO::BRUSHCOMBO(FORM* form, HWND window, const char* text) : STYLECOMBO(form, window, text, brush_styles, 8) {}

int BRUSHCOMBO::draw_item(DRAWITEMSTRUCT* record, int) { return draw_styled_item(record); }

void BRUSHCOMBO::draw_sample(HDC dc, const RECT& box, const STYLEITEM& item)
{
  // Splits the byte into a LOGBRUSH: 0x32 gives style 2, hatched, and hatch 3, while 0x00 gives a
  // solid brush.
  LOGBRUSH lb{static_cast<UINT>(item.style & 0x0F), GetSysColor(COLOR_WINDOWTEXT),
              static_cast<ULONG_PTR>(item.style >> 4)};
  HBRUSH brush = CreateBrushIndirect(&lb);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old_brush = SelectObject(dc, brush), old_pen = SelectObject(dc, pen);
  // Keeps the gaps between the hatch lines transparent, so that the item's background or highlight
  // shows through.
  int mode = SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SetBkMode(dc, mode);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

PENCOMBO::PENCOMBO(FORM* form, HWND window, const char* text) : STYLECOMBO(form, window, text, pen_styles, 6) {}

int PENCOMBO::draw_item(DRAWITEMSTRUCT* record, int) { return draw_styled_item(record); }

void PENCOMBO::draw_sample(HDC dc, const RECT& box, const STYLEITEM& item)
{
  // A null pen would leave the item blank, so words stand in for the line.
  if (item.style == PS_NULL) {
    HGDIOBJ old_font = SelectObject(dc, list_font());
    RECT r = box;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawText(dc, "(none)", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old_font);
    return;
  }
  // Width 1 is needed here, because CreatePen draws dashed and dotted styles as solid lines when
  // the pen is wider.
  HPEN pen = CreatePen(item.style, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  int y = (box.top + box.bottom) / 2;
  MoveToEx(dc, box.left, y, nullptr);
  LineTo(dc, box.right, y);
  SelectObject(dc, old);
  DeleteObject(pen);
}
