/*
 * Wraps a system combo box by subclassing it: the list and the current choice stay in the system
 * control, and the methods reach them through CB_ messages. Callers count items without the
 * leading "(None)" row, so indexes are shifted by has_none on the way in and out, and -1 stands
 * for no choice. A choice made by code or by the user is copied into the bound variable through
 * exchange(0), while exchange(1) goes the other way. For a user's change, window_proc lets the
 * system control act first, then writes the variable, then notifies the parent, which is told the
 * old index from remembered.
 */
#include "winframe/combobox.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/scanner.h"
#include "platform/gdi/gdi.h"
#include "winframe/alert.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/itemtexts.h"
#include "winframe/listorder.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"

namespace {
constexpr const char* none_text = "(None)";
constexpr std::size_t text_most = 4096;

bool recording() { return macro_state == MACRO_RECORDING; }
}  // namespace

COMBOBOX::COMBOBOX(HWND window) : BASECTRL(window)
{
  setup();
  subclass();
}

// After what parse_control_text takes, the text holds flags, an initial value and the items. With
// "IN,1,R,red,green" on a drop-down list the rows are "(None)", "red", "green", and index 1
// selects row 2, "green". Values taken from the form come in the same order, the variable or
// initial value before the items, so the caller's arguments must match.
COMBOBOX::COMBOBOX(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  setup();
  const char* p = parse_control_text(text);
  if (p) {
    while (*p == ' ' || *p == '\t') ++p;
    for (; *p && *p != ','; ++p) {
      char c = *p;
      // An editable box ignores N: has_none stays 0 and no index is shifted.
      if (c == 'I' || c == 'T' || c == 'V')
        kind = c;
      else if (c == 'N')
        has_none = drop_list() ? 1 : 0;
      else if (c != '-')
        alert_error("Invalid Combobox Flag: '%c'.", c);
    }
    if (*p == ',') ++p;
    std::string init_field = take_field(p);
    std::string init_text;
    std::int32_t init_value = -1;
    bool has_init = false;
    if (is_bound()) {
      FORMARG a = form->next_arg();
      var = reinterpret_cast<void*>(a.value);
      var_capacity = a.capacity;
      // One place is kept for the terminator. A capacity of 1 is left out because CB_LIMITTEXT
      // takes 0 as the largest possible limit, not as no text.
      if (kind == 'T' && var_capacity > 1) SendMessage(hwnd, CB_LIMITTEXT, var_capacity - 1, 0);
    } else if (init_field == "*") {
      FORMARG a = form->next_arg();
      if (kind == 'T') {
        const char* t = reinterpret_cast<const char*>(a.value);
        init_text = t ? t : "";
      } else {
        init_value = static_cast<std::int32_t>(a.value);
      }
      has_init = true;
    } else if (init_field != "-" && !init_field.empty()) {
      if (kind == 'T') {
        init_text = init_field.substr(0, 63);
      } else {
        const char* c = init_field.c_str();
        scan_int(&c, &init_value);
      }
      has_init = true;
    }
    std::string items = take_field(p);
    char source = items.empty() ? 0 : items[0];
    if (source == 'D' || source == 'W') {
      std::vector<std::string> texts = item_texts_from_args(form, source);
      std::vector<std::uintptr_t> table = text_table(texts);
      set_items(table.data(), static_cast<int>(table.size()), nullptr, 0);
    } else if (source == 'R') {
      while (*p) {
        std::string item = take_field(p).substr(0, 63);
        SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
      lead_with_none();
    }
    if (is_bound()) {
      exchange(1);
    } else if (has_init) {
      if (kind == 'I') {
        select_index(init_value);
      } else if (kind == 'V') {
        select_text(std::to_string(init_value).c_str());
      } else if (kind == 'T' && !select_text(init_text.c_str())) {
        // In an editable box a text that matches no item can still stand in the field.
        SetWindowText(hwnd, init_text.c_str());
      }
    }
  }
  // Gives the first change notice a correct old index. Subclassing comes last, so the messages
  // sent while filling the box do not pass through window_proc.
  remembered = selected();
  subclass();
}

COMBOBOX::~COMBOBOX()
{
  // The window may be gone before this object. If not, it is unsubclassed before DestroyWindow, so
  // that the closing messages do not reach an object half destroyed. The buffer is freed in either
  // case.
  if (IsWindow(hwnd)) {
    RemoveProp(hwnd, "QX3DCTL");
    unsubclass();
    if (flags & CF_OWNS_WINDOW) DestroyWindow(hwnd);
  }
  delete[] text_buffer;
}

// "(None)" goes in last and at the top, so that a sorted box slots no item above it.
void COMBOBOX::lead_with_none()
{
  if (has_none) SendMessage(hwnd, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(none_text));
}

// The two low style bits hold the kind of box as a number (1 simple, 2 drop-down, 3 drop-down
// list), so they are compared as a whole, not tested bit by bit.
bool COMBOBOX::drop_list() { return (GetWindowLong(hwnd, GWL_STYLE) & 3) == CBS_DROPDOWNLIST; }

void COMBOBOX::setup()
{
  // The size is buffer_max plus the terminator; the two must agree, since item_text passes both
  // on.
  text_buffer = new char[16]();
  if (ctrl_lib.list_font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.list_font), FALSE);
  // The window covers its dropped-down box too, one pixel more about it in the new look.
  RECT d;
  SendMessage(hwnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&d));
  // The system's rectangle excludes its right and bottom edges while an IBOX includes them, hence
  // the two subtractions.
  IBOX dropped{d.left, d.top, d.right - 1, d.bottom - 1};  // on the screen, as inflate joins it
  inflate((ctrl_lib.flags & LIB_NEW_LOOK) ? 1 : 0, &dropped);
  if ((ctrl_lib.flags & LIB_NEW_LOOK) && !(flags & CF_NATIVE_3D) && !drop_list()) {
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[16] = "";
      GetClassName(c, cls, sizeof cls);
      if (strcasecmp(cls, "EDIT") == 0) edit_child = c;
    }
    SetProp(hwnd, "QX3DCTL", reinterpret_cast<HANDLE>(1));
  }
}

void COMBOBOX::bind_text(char* buffer, std::size_t capacity)
{
  flags |= CF_D;
  kind = 'T';
  var = buffer;
  var_capacity = capacity;
  if (capacity > 1) SendMessage(hwnd, CB_LIMITTEXT, capacity - 1, 0);
  exchange(1);
}

// The variable must outlive the binding, as each later choice is written to it. If it holds -1 and
// there is no "(None)" row, the box keeps the choice it had.
void COMBOBOX::bind_index(int* variable)
{
  flags |= CF_D;
  kind = 'I';
  var = variable;
  exchange(1);
}

void COMBOBOX::set_items(const std::uintptr_t* table, int n, const char* base, int select)
{
  std::vector<const char*> order;
  order.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    // With a base the table holds offsets from it, without one it holds pointers; a null pointer
    // becomes an empty item.
    const char* t = base ? base + table[i] : reinterpret_cast<const char*>(table[i]);
    order.push_back(t ? t : "");
  }
  // A sorted box takes its texts in its own order, so each lands at its end.
  std::unique_ptr<char[]> copies;
  // The storage returned by the sort is held until the adding loop is done, because the entries of
  // order may point into it.
  if (GetWindowLong(hwnd, GWL_STYLE) & CBS_SORT) copies = sort_in_list_order(order);
  SendMessage(hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessage(hwnd, CB_RESETCONTENT, 0, 0);
  for (const char* t : order) SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  lead_with_none();
  SendMessage(hwnd, WM_SETREDRAW, TRUE, 0);
  // A negative select picks "(None)" where there is one and otherwise leaves the box without a
  // choice.
  if (select >= 0 || has_none) select_index(select);
}

void COMBOBOX::set_items_packed(const char* texts, int item_length, int n, int select)
{
  std::vector<std::string> owned = unpack_texts(texts, item_length, n);
  std::vector<std::uintptr_t> table = text_table(owned);
  set_items(table.data(), static_cast<int>(table.size()), nullptr, select);
}

// Turns an item index into a row: with "(None)" present, 2 selects row 3 and a negative index row
// 0. On failure it returns false and the bound variable is not written.
bool COMBOBOX::select_index(int n)
{
  LRESULT r;
  if (n < 0) {
    if (!has_none) return false;
    r = SendMessage(hwnd, CB_SETCURSEL, 0, 0);
  } else {
    r = SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(n + has_none), 0);
  }
  if (r == CB_ERR) return false;
  if (flags & CF_D) exchange(0);
  return true;
}

bool COMBOBOX::select_text(const char* text)
{
  LRESULT i = CB_ERR;
  // Compared here one by one, since the system's own search ignores case. Row 0 is passed over
  // when it is "(None)", so that text cannot select it; an empty text does, unless a real item is
  // empty.
  for (int k = 0, total = static_cast<int>(SendMessage(hwnd, CB_GETCOUNT, 0, 0)); k < total; ++k) {
    LRESULT len = SendMessage(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(k), 0);
    // The extra bytes hold the terminator and leave room for a pointer-sized value, which a box
    // that stores no strings copies instead of a text.
    std::string t(static_cast<std::size_t>(std::max<LRESULT>(len, 0)) + sizeof(void*), '\0');
    SendMessage(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(t.data()));
    if (std::strcmp(t.c_str(), text ? text : "") == 0 && !(has_none && k == 0)) {
      i = k;
      break;
    }
  }
  if (i == CB_ERR && (!text || !*text) && has_none) i = 0;
  if (i == CB_ERR) {
    SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return false;
  }
  SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  if (flags & CF_D) exchange(0);
  return true;
}

int COMBOBOX::find_text(const char* text, bool ignore_case)
{
  for (int i = 0, n = count(); i < n; ++i) {
    const char* t = item_text(i);
    if (ignore_case ? strcasecmp(t, text) == 0 : std::strcmp(t, text) == 0) return i;
  }
  return -1;
}

const char* COMBOBOX::item_text(int index)
{
  const auto at = static_cast<WPARAM>(index + has_none);
  // Index -1 would land on the "(None)" row after the shift, so it is passed on as CB_ERR without
  // asking the box.
  LRESULT n = index < 0 ? CB_ERR : SendMessage(hwnd, CB_GETLBTEXTLEN, at, 0);
  return list_item_text(hwnd, CB_GETLBTEXT, at, n, text_buffer, buffer_max);
}

// The system's CB_ERR (-1) comes out as 0, not as a negative count.
int COMBOBOX::count() { return std::max(0, static_cast<int>(SendMessage(hwnd, CB_GETCOUNT, 0, 0)) - has_none); }

int COMBOBOX::selected()
{
  int i = static_cast<int>(SendMessage(hwnd, CB_GETCURSEL, 0, 0));
  // With "(None)" present, row 0 gives -1, the same as no choice at all, and row 3 gives 2.
  return i < 0 ? -1 : i - has_none;
}

void COMBOBOX::exchange(int direction)
{
  if (!is_bound() || !var) return;
  switch (kind) {
    case 'T': {
      auto* buf = static_cast<char*>(var);
      if (direction == 1) {
        select_text(buf);
        return;
      }
      std::size_t most = text_most;
      // A buffer of 64 takes at most 63 characters; with no capacity known, text_most is the
      // limit.
      if (var_capacity > 0) most = std::min(most, var_capacity - 1);
      get_text(buf, static_cast<int>(most));
      return;
    }
    case 'I':
      if (direction == 1)
        select_index(*static_cast<int*>(var));
      else
        *static_cast<int*>(var) = selected();
      return;
    case 'B':
      if (direction == 1)
        select_index(*static_cast<BYTE*>(var));
      else
        *static_cast<BYTE*>(var) = static_cast<BYTE>(selected());
      return;
    case 'V': {
      if (direction == 1) {
        select_text(std::to_string(*static_cast<std::int32_t*>(var)).c_str());
        return;
      }
      char t[21] = "";
      GetWindowText(hwnd, t, sizeof t);
      const char* c = t;
      std::int32_t v = 0;
      // A field that does not start as a number, or "(None)", which WM_GETTEXT turns into an empty
      // text, leaves the variable as it was.
      if (scan_int(&c, &v)) *static_cast<std::int32_t*>(var) = v;
      return;
    }
    default:
      return;
  }
}

void COMBOBOX::write_variable()
{
  if (flags & CF_D) exchange(0);
}

LRESULT COMBOBOX::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND parent = GetParent(window);
  int id = get_id();
  switch (message) {
    case WM_SYSCOMMAND:
      if (swallow_syscommand(wParam, MSG_COMBO_SYSCMD)) return 0;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // Choices are recorded only as mouse choices.
      if (recording()) {
        MessageBeep(0);
        return 0;
      }
      if (message == WM_KEYDOWN) {
        // Noted before the system control acts on the key, so that the notice after a change can
        // name the old choice.
        remembered = selected();
      } else if ((wParam == VK_TAB && (flags & CF_T)) || (wParam == VK_SPACE && (flags & CF_SPACE)) ||
                 (wParam == VK_RETURN && (flags & CF_R))) {
        SendMessage(parent, MSG_COMBO_KEY, static_cast<WPARAM>(id), static_cast<LPARAM>(wParam));
      }
      break;
    case WM_SETFOCUS:
    case WM_LBUTTONDOWN: {
      remembered = selected();
      if (message == WM_LBUTTONDOWN) break;
      LRESULT r = default_proc(window, message, wParam, lParam);
      SendMessage(parent, MSG_COMBO_FOCUS, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(window));
      // The focus goes back to the window that lost it, after the parent has heard of the visit.
      if (flags & CF_REFUSES_FOCUS) SetFocus(reinterpret_cast<HWND>(wParam));
      return r;
    }
    case WM_KILLFOCUS:
      // Flag X writes when the focus leaves.
      if (flags & CF_X) exchange(0);
      break;
    case WM_COMMAND: {
      WORD code = HIWORD(wParam);
      auto from = reinterpret_cast<HWND>(lParam);
      if (code == EN_KILLFOCUS && from == edit_child && (flags & CF_X)) exchange(0);
      // The box's own list and edit field report here. A list choice or an edit change goes on;
      // the rest keeps the default handling.
      if (code != LBN_SELCHANGE && !(code == EN_CHANGE && from && from == edit_child)) break;
      LRESULT r = default_proc(window, message, wParam, lParam);
      if (code == LBN_SELCHANGE) {
        int chosen = static_cast<int>(SendMessage(window, CB_GETCURSEL, 0, 0));
        if (recording()) macro_record(this, MACRO_CBCHANGE, nullptr, "$", item_text(chosen - has_none));
        // Chosen again, so that the field shows it.
        SendMessage(window, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
      }
      write_variable();
      if (flags & CF_L) {
        int now = selected();
        if (drop_list()) {
          if (now != remembered)
            SendMessage(parent, MSG_COMBO_CHANGE, static_cast<WPARAM>(id),
                        static_cast<LPARAM>((static_cast<DWORD>(remembered) << 16) | static_cast<WORD>(now)));
        } else {
          SendMessage(parent, MSG_COMBO_EDIT, static_cast<WPARAM>(id), code == LBN_SELCHANGE ? now : -1);
        }
        remembered = now;
      }
      return r;
    }
    case WM_GETTEXT: {
      LRESULT r = default_proc(window, message, wParam, lParam);
      auto* buf = reinterpret_cast<char*>(lParam);
      // Readers of the window text get an empty text for "(None)", so the label is not stored in a
      // bound text.
      if (has_none && buf && wParam > 0 && std::strcmp(buf, none_text) == 0) {
        buf[0] = 0;
        return 0;
      }
      return r;
    }
    case WM_NCPAINT: {
      if (flags & CF_NATIVE_3D) break;
      bool new_look = (ctrl_lib.flags & LIB_NEW_LOOK) != 0;
      IBOX box;
      if (edit_child) {
        RECT r;
        GetWindowRect(edit_child, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(parent, &a);
        ScreenToClient(parent, &b);
        // Screen corners become inclusive parent coordinates: a field from 10 to 110 gives 10 to
        // 109, which the new look narrows to 11 to 107 and the old one to 10 to 108.
        box = IBOX{a.x, a.y, b.x - 1, b.y - 1};
      } else {
        box_in_parent(box);
      }
      if (new_look) {
        ++box.x1;
        ++box.y1;
        box.x2 -= 2;
        box.y2 -= 2;
      } else {
        --box.x2;
        --box.y2;
      }
      DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
      if (drop_list()) style |= WS_VSCROLL;
      HDC dc = GetDC(parent);
      draw_3d_border(dc, box, nullptr, style, true);
      ReleaseDC(parent, dc);
      return 0;
    }
    case WM_PAINT: {
      if (flags & CF_NATIVE_3D) break;
      // The stock painting stays inside the border.
      RECT u, c;
      // Must be read before ValidateRect empties it. Only the part inside the border is then made
      // invalid again, so the default painting is clipped to it: in a 100 by 20 client area of the
      // new look, to 2 to 98 by 2 to 18.
      GetUpdateRect(window, &u, FALSE);
      GetClientRect(window, &c);
      int in = (ctrl_lib.flags & LIB_NEW_LOOK) ? 2 : 1;
      InflateRect(&c, -in, -in);
      ValidateRect(window, nullptr);
      RECT keep;
      if (IntersectRect(&keep, &u, &c)) InvalidateRect(window, &keep, FALSE);
      default_proc(window, message, wParam, lParam);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (flags & CF_DBLCLK)
        SendMessage(parent, MSG_COMBO_DBLCLK, static_cast<WPARAM>(id), static_cast<LPARAM>(wParam));
      if (flags & CF_E) SendMessage(parent, MSG_FORM_COMMAND, static_cast<WPARAM>(id), 1);
      break;
    default:
      break;
  }
  return default_proc(window, message, wParam, lParam);
}
