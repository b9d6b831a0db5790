// The COMBOBOX class: a field (an edit child of class "Edit" for CBS_DROPDOWN,
// the chosen item for CBS_DROPDOWNLIST), a button in the right SM_CXVSCROLL
// pixels, and a drop-down list in a popup under the field. The list and the
// edit child tell the combo box (WM_COMMAND with LBN_SELCHANGE and EN_CHANGE),
// and its default procedure passes them on to the parent as CBN_SELCHANGE and
// CBN_EDITCHANGE, so a procedure that subclasses the combo box sees them first.
#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/listbox.h"
#include "platform/user/scroll_state.h"
#include "platform/user/stock.h"

namespace {
// Runs a combo box out of two window procedures and one heap record per box, which the window
// finds through its extra bytes. Input and caller messages enter at combobox_proc, which deals
// with window and focus events itself and hands the rest to messages, where item requests go to
// the list. Changes reported by the list come back as WM_COMMAND to from_list, which copies the
// list's selection into cursel, redraws the field and then tells the parent. The record must exist
// before the list and edit are made, since their creation and sizing already send messages that
// look it up.
constexpr int edge = 2;
constexpr int edit_id = 1001;

// Allocated in create and deleted at WM_NCDESTROY, so it lives as long as the window. The cursel
// here is a copy of the list's selection, with -1 for no choice, and must be brought up to date
// whenever the list's own selection changes for good.
struct COMBO {
  HWND hwnd = nullptr;
  HWND list = nullptr;
  HWND edit = nullptr;
  DWORD style = 0;
  int cursel = -1;
  int field_item_height = 13;
  int dropped_height = 100;
  HFONT font = nullptr;
  bool dropped = false;
  bool focused = false;
  bool pressed = false;  // the button is drawn pressed while the list is down
  // Set while show_choice writes the edit text, so that the resulting EN_CHANGE is not passed to
  // the parent as typing.
  bool setting_edit = false;
};

// Null until create stores the record and again after WM_NCDESTROY clears it, so callers test the
// result.
COMBO* combo_of(HWND hwnd) { return reinterpret_cast<COMBO*>(GetWindowLongPtr(hwnd, 0)); }

// The low two bits hold the type: 1 CBS_SIMPLE, 2 CBS_DROPDOWN, 3 CBS_DROPDOWNLIST. They are a
// number, not separate flags, so compare the whole value.
DWORD kind(const COMBO& c) { return c.style & 3; }

// Height of the closed box: text height, the edge above and below, and 4 pixels of padding. A
// 13-pixel font gives 13 + 4 + 4 = 21.
int field_height(const COMBO& c) { return c.field_item_height + 2 * edge + 4; }

// Shares its left side with the right side of field_rect. With a client width of 100 and a
// 16-pixel scroll bar the field spans 2 to 82 and the button 82 to 98; change both together.
RECT button_rect(const COMBO& c)
{
  RECT r;
  GetClientRect(c.hwnd, &r);
  return RECT{r.right - edge - GetSystemMetrics(SM_CXVSCROLL), edge, r.right - edge, r.bottom - edge};
}

RECT field_rect(const COMBO& c)
{
  RECT r;
  GetClientRect(c.hwnd, &r);
  return RECT{edge, edge, r.right - edge - GetSystemMetrics(SM_CXVSCROLL), r.bottom - edge};
}

// Uses SendMessage, so the parent's handler runs to its end before the next line here and may call
// back into the combo box meanwhile.
void notify(COMBO& c, WORD code)
{
  SendMessage(GetParent(c.hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c.hwnd), code), reinterpret_cast<LPARAM>(c.hwnd));
}

std::string item_text(const COMBO& c, int i)
{
  LRESULT n = SendMessage(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n == LB_ERR) return "";
  // The buffer is larger than the text because LB_GETTEXT also writes a terminator. For a text of
  // 3 characters on a 64-bit build it has 11 bytes and is cut back to 3 afterwards.
  std::string s(static_cast<std::size_t>(n) + sizeof(ULONG_PTR), '\0');
  SendMessage(c.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// The field shows the chosen item.
void show_choice(COMBO& c)
{
  if (c.edit) {
    // SetWindowText makes the edit send EN_CHANGE before it returns, so the flag needs to cover
    // just this one call.
    c.setting_edit = true;
    SetWindowText(c.edit, c.cursel >= 0 ? item_text(c, c.cursel).c_str() : "");
    c.setting_edit = false;
    SendMessage(c.edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(c.hwnd, nullptr, FALSE);
}

// Insets the edit by one pixel on each side of the field, so a field 80 wide holds an edit 78
// wide. The list is not placed here, because open positions it each time it drops.
void place_children(COMBO& c)
{
  if (!c.edit) return;
  RECT f = field_rect(c);
  MoveWindow(c.edit, f.left + 1, f.top + 1, f.right - f.left - 2, f.bottom - f.top - 2, TRUE);
}

// Measured from the top of the box, so the field is included, and never shorter than the field
// itself.
RECT dropped_rect(const COMBO& c)
{
  RECT w;
  GetWindowRect(c.hwnd, &w);
  return RECT{w.left, w.top, w.right, w.top + std::max(c.dropped_height, field_height(c))};
}

void open(COMBO& c)
{
  if (c.dropped || !IsWindowEnabled(c.hwnd)) return;
  // Sent before the items are counted, so a parent that fills the list on CBN_DROPDOWN gets a
  // popup sized for the new items.
  notify(c, CBN_DROPDOWN);
  if (!IsWindow(c.hwnd)) return;
  LISTBOX* lb = listbox_of(c.list);
  // Remembers the choice to go back to on cancel; the list also compares against it on a mouse
  // release to decide whether the choice changed.
  lb->chosen_at_open = c.cursel;
  SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(c.cursel), 0);
  RECT w;
  GetWindowRect(c.hwnd, &w);
  int items = static_cast<int>(SendMessage(c.list, LB_GETCOUNT, 0, 0));
  int ih = lb->item_height;
  // The dropped height includes the closed box, so that part is taken off, but one row always
  // fits. With a dropped height of 100, a box of 21 and rows of 13 the room is 79: three items
  // give 39 + 2 = 41, twenty give 79 + 2 = 81, and an empty list gives one row, 15. The 2 covers
  // the top and bottom border.
  int room = std::max(ih, c.dropped_height - (w.bottom - w.top));
  int h = std::min(room, std::max(1, items) * ih) + 2;
  SetWindowPos(c.list, HWND_TOPMOST, w.left, w.bottom, w.right - w.left, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  c.dropped = true;
  c.pressed = true;
  // With the capture, presses outside the popup also reach combolbox_proc, which is how it learns
  // to close.
  SetCapture(c.list);
  InvalidateRect(c.hwnd, nullptr, FALSE);
}

// Closes the list; `keep` leaves the choice made in it, else the one from before.
void close(COMBO& c, bool keep)
{
  if (!c.dropped) return;
  // Cleared before anything else is called, so a nested close, for instance from a parent
  // answering one of the notifications below, returns at the first test.
  c.dropped = false;
  c.pressed = false;
  if (GetCapture() == c.list) ReleaseCapture();
  ShowWindow(c.list, SW_HIDE);
  LISTBOX* lb = listbox_of(c.list);
  // LB_SETCURSEL sends no notification, so one is sent by hand; it returns through WM_COMMAND to
  // from_list, which resets cursel and the field. If the list opened on item 2 and moved to 5,
  // Escape brings back 2, and the parent sees CBN_SELCHANGE before CBN_SELENDCANCEL.
  if (!keep && lb && lb->cursel != lb->chosen_at_open) {
    SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(lb->chosen_at_open), 0);
    lb_notify(*lb, LBN_SELCHANGE);
  }
  notify(c, keep ? CBN_SELENDOK : CBN_SELENDCANCEL);
  notify(c, CBN_CLOSEUP);
  InvalidateRect(c.hwnd, nullptr, FALSE);
}

void paint(COMBO& c)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(c.hwnd, &ps);
  if (!dc) {
    EndPaint(c.hwnd, &ps);
    return;
  }
  RECT r;
  GetClientRect(c.hwnd, &r);
  draw_sunken_edge(dc, r);
  bool enabled = IsWindowEnabled(c.hwnd) != FALSE;
  RECT b = button_rect(c);
  button_box(dc, b, c.pressed);
  arrow_glyph(dc, b, true, false, enabled, c.pressed);
  RECT f = field_rect(c);
  // With an edit child the field is the child's to paint; the rest of this block draws the chosen
  // item of a CBS_DROPDOWNLIST box.
  if (!c.edit) {
    HGDIOBJ old = SelectObject(dc, c.font ? reinterpret_cast<HGDIOBJ>(c.font) : GetStockObject(SYSTEM_FONT));
    UINT ask = enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    // Default colours go in before the parent is asked, so that whatever it sets on the DC in its
    // answer stays in force. A null brush falls back to the system one.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(GetParent(c.hwnd), ask, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c.hwnd)));
    if (!brush) brush = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    FillRect(dc, &f, brush);
    // The field is highlighted while it has the focus and the list is up; once the list drops, the
    // highlight belongs to the list.
    bool hot = c.focused && !c.dropped;
    RECT item{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
    if (c.style & CBS_OWNERDRAWFIXED) {
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_COMBOBOX;
      di.CtlID = static_cast<UINT>(GetDlgCtrlID(c.hwnd));
      // With no choice this becomes the UINT form of -1 and itemData stays 0, so an owner-draw
      // parent must test itemID before using it as an index.
      di.itemID = static_cast<UINT>(c.cursel);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = ODS_COMBOBOXEDIT | (hot ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      di.hwndItem = c.hwnd;
      di.hDC = dc;
      di.rcItem = item;
      if (c.cursel >= 0) di.itemData = static_cast<ULONG_PTR>(SendMessage(c.list, LB_GETITEMDATA, c.cursel, 0));
      SendMessage(GetParent(c.hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    } else {
      // Comes after the parent's colour answer, so the highlight colours win over the parent's
      // while the field has the focus.
      if (hot) {
        FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      SetBkMode(dc, TRANSPARENT);
      std::string t = c.cursel >= 0 ? item_text(c, c.cursel) : "";
      TextOut(dc, item.left + 1, item.top, t.c_str(), static_cast<int>(t.size()));
      if (hot) DrawFocusRect(dc, &item);
    }
    SelectObject(dc, old);
  }
  EndPaint(c.hwnd, &ps);
}

// Keys of the combo box and of its edit child: true when handled.
bool key(COMBO& c, UINT message, WPARAM vk)
{
  bool alt = message == WM_SYSKEYDOWN;
  // Alt+F4 arrives as WM_SYSKEYDOWN and is left alone here, so it can still close the window.
  if (vk == VK_F4 && !alt) {
    c.dropped ? close(c, true) : open(c);
    return true;
  }
  if (alt && (vk == VK_DOWN || vk == VK_UP)) {
    c.dropped ? close(c, true) : open(c);
    return true;
  }
  if (alt) return false;
  if (c.dropped && vk == VK_RETURN) {
    close(c, true);
    return true;
  }
  if (c.dropped && vk == VK_ESCAPE) {
    close(c, false);
    return true;
  }
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    // These keys count as handled even when the selection cannot move, so an edit child never sees
    // them.
    case VK_NEXT:
      // Arrows choose without opening the list.
      if (LISTBOX* lb = listbox_of(c.list)) lb_key_down(*lb, vk);
      return true;
    case VK_HOME:
    case VK_END:
      // In an editable box Home and End belong to the text caret, so they are left to the edit.
      if (c.edit) return false;
      if (LISTBOX* lb = listbox_of(c.list)) lb_key_down(*lb, vk);
      return true;
    default:
      return false;
  }
}

// The dialog manager passes the pending message in lParam, or null when it asks in general, hence
// the test of m. DLGC_WANTMESSAGE is added just while the list is down; with the list closed,
// Enter and Escape keep their usual dialog meaning.
LRESULT dialog_code(const COMBO& c, LPARAM lParam)
{
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  auto* m = reinterpret_cast<const MSG*>(lParam);
  // Enter and Escape close an open list rather than the dialog.
  if (c.dropped && m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) &&
      (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
    code |= DLGC_WANTMESSAGE;
  return code;
}

// Replaces the edit's window procedure, so list keys typed in the edit are tried on the combo box
// first. What key does not handle goes on to edit_proc.
LRESULT edit_child_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND combo = GetParent(hwnd);
  COMBO* c = combo_of(combo);
  if (c && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && key(*c, message, wParam)) return 0;
  if (c && message == WM_CHAR && c->dropped && (wParam == '\r' || wParam == 0x1B)) return 0;
  // Both answers are combined: the edit keeps its own needs, and Enter or Escape is still claimed
  // for an open list.
  if (c && message == WM_GETDLGCODE) return edit_proc(hwnd, message, wParam, lParam) | dialog_code(*c, lParam);
  return edit_proc(hwnd, message, wParam, lParam);
}

// The copy and the field are updated before the parent is told, so a CBN_SELCHANGE handler that
// asks for CB_GETCURSEL gets the new index. LB_ERR is -1, which is also the value for no choice.
void from_list(COMBO& c)
{
  int i = static_cast<int>(SendMessage(c.list, LB_GETCURSEL, 0, 0));
  c.cursel = i;
  show_choice(c);
  notify(c, CBN_SELCHANGE);
}

// The list's result goes back unchanged, which works because LB_ERR and CB_ERR are both -1.
LRESULT forward(COMBO& c, UINT lb_message, WPARAM wParam, LPARAM lParam)
{
  return SendMessage(c.list, lb_message, wParam, lParam);
}

// Selection by program: unlike from_list it sends no CBN_SELCHANGE. When the list answers LB_ERR,
// as it does for -1, the box is left with no choice and an empty field.
LRESULT set_cursel(COMBO& c, int i)
{
  LRESULT r = SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  c.cursel = r == LB_ERR ? -1 : static_cast<int>(r);
  show_choice(c);
  return r == LB_ERR ? CB_ERR : r;
}

void create(HWND hwnd, const CREATESTRUCT* cs)
{
  auto* c = new COMBO;
  c->hwnd = hwnd;
  c->style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  if (kind(*c) == CBS_SIMPLE) c->style = (c->style & ~3u) | CBS_DROPDOWN;
  // Stored before any further call on the window, because SetWindowPos below sends
  // WM_WINDOWPOSCHANGING, whose handler needs the record.
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(c));
  // The scroll styles are the list's: the box itself keeps no bar space.
  if (c->style & (WS_VSCROLL | WS_HSCROLL)) {
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(c->style & ~(WS_VSCROLL | WS_HSCROLL)));
    // SWP_FRAMECHANGED makes the window recompute its frame without the bars; SWP_NOSIZE keeps
    // this call from being taken as a new dropped height.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HDC dc = GetDC(hwnd);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(hwnd, dc);
  c->field_item_height = static_cast<int>(tm.tmHeight);
  if (c->style & CBS_OWNERDRAWFIXED) {
    // An owner-draw parent is asked twice: here with item -1 for the field, and below with item 0
    // for the list rows. The font height is filled in first, so a parent that leaves the structure
    // alone keeps it.
    MEASUREITEMSTRUCT mi{ODT_COMBOBOX,
                         static_cast<UINT>(GetDlgCtrlID(hwnd)),
                         static_cast<UINT>(-1),
                         0,
                         static_cast<UINT>(c->field_item_height),
                         0};
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    if (mi.itemHeight > 0) c->field_item_height = static_cast<int>(mi.itemHeight);
  }
  DWORD lstyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  if (c->style & CBS_SORT) lstyle |= LBS_SORT;
  if (c->style & CBS_OWNERDRAWFIXED) lstyle |= LBS_OWNERDRAWFIXED;
  if (c->style & CBS_HASSTRINGS) lstyle |= LBS_HASSTRINGS;
  // The combo box is given both as owner and as creation parameter; combolbox_proc hands the
  // latter to lb_create, which ties the list to its box.
  c->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", "", lstyle, 0, 0, 10, 10,
                           hwnd, nullptr, cs->hInstance, hwnd);
  if (c->style & CBS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT mi{
        ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0, static_cast<UINT>(c->field_item_height), 0};
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    if (mi.itemHeight > 0) SendMessage(c->list, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(mi.itemHeight));
  }
  if (kind(*c) == CBS_DROPDOWN) {
    DWORD estyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    c->edit = CreateWindowEx(0, "Edit", cs->lpszName, estyle, 0, 0, 10, 10, hwnd,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(edit_id)), cs->hInstance, nullptr);
    SetWindowLongPtr(c->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_child_proc));
  }
  // The height given is the dropped height; the window keeps the field's.
  SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, cs->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // WM_SIZE also places the edit, but it does not come when the size stays the same, as when the
  // height given already equals the field's.
  place_children(*c);
}

LRESULT messages(COMBO& c, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case CB_ADDSTRING:
      return forward(c, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: {
      LRESULT r = forward(c, LB_INSERTSTRING, wParam, lParam);
      // An insertion at or before the choice pushes it down by one: with item 2 chosen, inserting
      // at 1 makes it 3. With no choice, -1 is below every index and stays.
      if (r != LB_ERR && c.cursel >= r) ++c.cursel;
      return r;
    }
    case CB_DELETESTRING: {
      LRESULT r = forward(c, LB_DELETESTRING, wParam, lParam);
      if (r != LB_ERR) {
        // The list knows whether the chosen item was deleted or just moved up, so its selection is
        // read back rather than worked out here.
        c.cursel = static_cast<int>(SendMessage(c.list, LB_GETCURSEL, 0, 0));
        show_choice(c);
      }
      return r;
    }
    case CB_RESETCONTENT:
      forward(c, LB_RESETCONTENT, 0, 0);
      c.cursel = -1;
      show_choice(c);
      return CB_OKAY;
    case CB_GETCOUNT:
      return forward(c, LB_GETCOUNT, 0, 0);
    case CB_GETLBTEXT:
      return forward(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return forward(c, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING:
      return forward(c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return forward(c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA:
      return forward(c, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
      return forward(c, LB_SETITEMDATA, wParam, lParam);
    case CB_SETCURSEL:
      // Cutting wParam to 32 bits first makes -1 come out right whether the caller widened it with
      // or without its sign.
      return set_cursel(c, static_cast<int>(static_cast<LONG>(wParam)));
    case CB_GETCURSEL:
      return c.cursel;
    case CB_SELECTSTRING: {
      LRESULT i = forward(c, LB_FINDSTRING, wParam, lParam);
      // A failed search returns before set_cursel, so the old choice stays.
      if (i == LB_ERR) return CB_ERR;
      return set_cursel(c, static_cast<int>(i));
    }
    case CB_SHOWDROPDOWN:
      wParam ? open(c) : close(c, true);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c.dropped;
    case CB_GETDROPPEDCONTROLRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = dropped_rect(c);
      return CB_OKAY;
    case CB_SETITEMHEIGHT: {
      int h = LOWORD(static_cast<std::uintptr_t>(lParam));
      if (h == 0 || h > 255) return CB_ERR;
      if (static_cast<LONG>(wParam) == -1) {
        c.field_item_height = h;
        RECT w;
        GetWindowRect(c.hwnd, &w);
        // Passing the stored dropped height as the new height keeps that value, while
        // WM_WINDOWPOSCHANGING derives the window height from the new field height. For h = 20 the
        // box becomes 28 high.
        SetWindowPos(c.hwnd, nullptr, 0, 0, w.right - w.left, c.dropped_height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        place_children(c);
        return CB_OKAY;
      }
      return forward(c, LB_SETITEMHEIGHT, 0, h);
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<LONG>(wParam) == -1) return c.field_item_height;
      return forward(c, LB_GETITEMHEIGHT, 0, 0);
    case CB_LIMITTEXT:
      if (c.edit) SendMessage(c.edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!c.edit) return CB_ERR;
      return SendMessage(c.edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!c.edit) return CB_ERR;
      // Start and end are the signed low and high words, so a pair of 0 and -1 reaches the edit as
      // "select all".
      SendMessage(c.edit, EM_SETSEL, static_cast<WPARAM>(GET_X_LPARAM(lParam)), GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_SETTEXT: {
      if (c.edit) return SendMessage(c.edit, WM_SETTEXT, wParam, lParam);
      // Without an edit, setting the text means choosing the item with exactly that text; -1
      // starts the search at the first item, and no match leaves the choice as it was.
      LRESULT i = forward(c, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
      if (i == LB_ERR) return CB_ERR;
      set_cursel(c, static_cast<int>(i));
      return TRUE;
    }
    case WM_GETTEXT: {
      if (c.edit) return SendMessage(c.edit, WM_GETTEXT, wParam, lParam);
      auto* buf = reinterpret_cast<char*>(lParam);
      // A size of 0 must leave here, because wParam - 1 below would wrap to a huge count. The size
      // includes the terminator: "Hello" with a size of 4 copies "Hel" and returns 3.
      if (!buf || wParam == 0) return 0;
      std::string t = c.cursel >= 0 ? item_text(c, c.cursel) : "";
      std::size_t n = std::min(t.size(), static_cast<std::size_t>(wParam - 1));
      t.copy(buf, n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      if (c.edit) return SendMessage(c.edit, WM_GETTEXTLENGTH, 0, 0);
      return c.cursel >= 0 ? static_cast<LRESULT>(item_text(c, c.cursel).size()) : 0;
    default:
      return DefWindowProc(c.hwnd, message, wParam, lParam);
  }
}
}  // namespace

LRESULT combobox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  COMBO* c = combo_of(hwnd);
  if (!c) {
    // Messages that come before WM_CREATE or after WM_NCDESTROY find no record and get default
    // handling.
    if (message != WM_CREATE) return DefWindowProc(hwnd, message, wParam, lParam);
    create(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
    return 0;
  }
  switch (message) {
    case WM_DESTROY:
      // The popup goes while the record still exists, since its procedure looks the combo box up;
      // the record itself is freed later, at WM_NCDESTROY.
      if (c->list) DestroyWindow(c->list);
      c->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtr(hwnd, 0, 0);
      delete c;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
      // A new height is the dropped height; the window keeps the field's.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // With SWP_NOSIZE the cy value means nothing and must not replace the dropped height.
      // Otherwise a request for 100 is stored as such and the window gets, say, 21.
      if (wp && !(wp->flags & SWP_NOSIZE)) {
        c->dropped_height = wp->cy;
        wp->cy = field_height(*c);
      }
      return 0;
    }
    case WM_SIZE:
      place_children(*c);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      c->font = reinterpret_cast<HFONT>(wParam);
      if (c->edit) SendMessage(c->edit, WM_SETFONT, wParam, lParam);
      if (c->list) SendMessage(c->list, WM_SETFONT, wParam, lParam);
      // An owner-drawn field keeps its measured or explicitly set height; otherwise the height
      // follows the new font, and the box is resized by the same route as in CB_SETITEMHEIGHT.
      if (!(c->style & CBS_OWNERDRAWFIXED)) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = c->font ? SelectObject(dc, c->font) : nullptr;
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        if (old) SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        c->field_item_height = static_cast<int>(tm.tmHeight);
        RECT w;
        GetWindowRect(hwnd, &w);
        SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, c->dropped_height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(c->font);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paint(*c);
      return 0;
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, static_cast<BOOL>(wParam));
      // Disabling the box cancels an open list, which restores the choice from before it dropped.
      if (!wParam) close(*c, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return dialog_code(*c, lParam);
    case WM_SETFOCUS:
      // The focus moves on to the edit, whose EN_SETFOCUS then produces CBN_SETFOCUS in
      // WM_COMMAND. Returning here keeps the parent from being told twice.
      if (c->edit) {
        SetFocus(c->edit);
        SendMessage(c->edit, EM_SETSEL, 0, -1);
        return 0;
      }
      c->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      notify(*c, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // This loss may be just the focus passing to the box's own edit; the real one arrives as
      // EN_KILLFOCUS, which closes the list.
      if (c->edit) return 0;
      c->focused = false;
      close(*c, true);
      InvalidateRect(hwnd, nullptr, FALSE);
      notify(*c, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT b = button_rect(*c);
      if (c->edit) {
        if (GetFocus() != c->edit) SetFocus(c->edit);
      } else if (GetFocus() != hwnd) {
        SetFocus(hwnd);
      }
      if (c->dropped)
        close(*c, true);
      else if (!c->edit || PtInRect(&b, p))
        open(*c);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (key(*c, message, wParam)) return 0;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CHAR:
      // Control characters and the space are ignored, and an editable box leaves letters to its
      // edit.
      if (!c->edit && wParam > 0x20) {
        // A letter picks the next item with that initial.
        if (LISTBOX* lb = listbox_of(c->list)) lb_letter(*lb, wParam);
      }
      return 0;
    case WM_COMMAND: {
      auto from = reinterpret_cast<HWND>(lParam);
      WORD code = HIWORD(wParam);
      if (from == c->list && code == LBN_SELCHANGE) from_list(*c);
      if (from == c->edit && code == EN_CHANGE && !c->setting_edit) notify(*c, CBN_EDITCHANGE);
      if (from == c->edit && code == EN_SETFOCUS) notify(*c, CBN_SETFOCUS);
      if (from == c->edit && code == EN_KILLFOCUS) {
        close(*c, true);
        notify(*c, CBN_KILLFOCUS);
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
      // The edit and the list ask their combo box for colours; passing the question up lets the
      // parent colour them as it would its own controls.
      return SendMessage(GetParent(hwnd), message, wParam, lParam);
    default:
      return messages(*c, message, wParam, lParam);
  }
}

// The drop-down list: the pointer over it moves the selection, a release on
// an item chooses it, a press outside closes it.
LRESULT combolbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  LISTBOX* lb = listbox_of(hwnd);
  if (!lb) {
    if (message != WM_CREATE) return DefWindowProc(hwnd, message, wParam, lParam);
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    lb_create(hwnd, static_cast<HWND>(cs->lpCreateParams));
    return 0;
  }
  COMBO* c = combo_of(lb->combo);
  RECT client;
  GetClientRect(hwnd, &client);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      if (c && c->dropped && PtInRect(&client, p)) {
        int i = lb_item_at(*lb, p, nullptr);
        // Moves the highlight without notifying, so the field and the combo box's cursel do not
        // follow the pointer. The comparison avoids setting the same row again on every move.
        if (i >= 0 && i != lb->cursel) SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!c || !c->dropped) return 0;
      // A press on an item waits for the release, so the user can still drag to another row.
      if (PtInRect(&client, p)) return 0;
      POINT s = p;
      ClientToScreen(hwnd, &s);
      // Under capture a press on the list's own scroll bar arrives as a client message with a
      // point outside the client area, so it is hit-tested again in screen coordinates and offered
      // to the bar. The capture is then taken anew if the list is still down.
      if (window_bar_press(hwnd, SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)), MAKELPARAM(s.x, s.y))) {
        if (c->dropped) SetCapture(hwnd);
        return 0;
      }
      // Outside: the list closes; a press on the combo box's own button ends there too.
      close(*c, false);
      return 0;
    }
    case WM_LBUTTONUP:
      // A release outside the list is ignored, so letting go of the click that opened it from the
      // field leaves it open. A release inside but below the last item closes the list without
      // choosing a row.
      if (c && c->dropped && PtInRect(&client, p)) {
        int i = lb_item_at(*lb, p, nullptr);
        if (i >= 0) {
          SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
          // Releasing on the item that was chosen when the list opened sends no LBN_SELCHANGE.
          // Otherwise the notification goes out before close, so the parent sees CBN_SELCHANGE
          // ahead of CBN_SELENDOK and CBN_CLOSEUP.
          if (i != lb->chosen_at_open) lb_notify(*lb, LBN_SELCHANGE);
          lb->chosen_at_open = i;
        }
        close(*c, true);
      }
      return 0;
    case WM_CAPTURECHANGED:
      return 0;
    default:
      return listbox_proc(hwnd, message, wParam, lParam);
  }
}
