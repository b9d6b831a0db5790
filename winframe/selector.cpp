/*
 * Drives a system list box as a form control: fills it, reads and sets its selection, copies that
 * selection to and from a caller's variable, and reports user actions to the parent window.
 * Filling goes through refill, which remembers the selected text before emptying the list and
 * picks a selection afterwards. Once the window is subclassed, mouse and key messages reach
 * window_proc, which hands key steps and button releases to after_step. That method compares the
 * list with the caret and selection count recorded earlier, and its notices depend on the
 * difference. With CF_D set, selection changes made here or by the user are stored through
 * exchange(0).
 */
#include "winframe/selector.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/scanner.h"
#include "foundation/sortarray.h"
#include "platform/gdi/gdi.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/itemtexts.h"
#include "winframe/listorder.h"
#include "winframe/macro_record.h"
#include "winframe/messages.h"
#include "winframe/pump.h"

namespace {

bool recording() { return macro_state == MACRO_RECORDING; }

// Lets after_step tell a mouse step from a key step; double-clicks are not counted, as window_proc
// deals with them itself.
bool is_mouse_button(UINT m)
{
  return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP || m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN ||
         m == WM_MBUTTONDOWN;
}
}  // namespace

// The 16 zeroed bytes match buffer_max, 15 characters and a terminator. There is no window yet, so
// font and subclassing wait for create().
SELECTOR::SELECTOR() : BASECTRL(nullptr) { text_buffer = new char[16](); }

SELECTOR::SELECTOR(HWND window) : BASECTRL(window)
{
  text_buffer = new char[16]();
  setup();
  subclass();
}

// Reads the control text field by field: first the binding or initial selection, then the item
// source, and whatever is left becomes the window text. Values marked "*" and all pointers come
// from the form's arguments, so the order of the next_value and next_pointer calls must match the
// order in which the caller passes them.
SELECTOR::SELECTOR(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  text_buffer = new char[16]();
  const char* p = parse_control_text(text);
  bool has_initial = false;
  int initial = -1;
  if (p) {
    std::string first = take_field(p);
    if (is_bound()) {
      char k = first.empty() ? 'I' : first[0];
      if (k == '*') k = static_cast<char>(form->next_value());
      kind = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
      // Kind P has no variable of its own: exchange finds a flag address in each item's data
      // instead.
      if (kind != 'P') var = form->next_pointer<void>();
    } else if (first == "*") {
      initial = static_cast<int>(form->next_value());
      has_initial = true;
    } else if (first != "-" && !first.empty()) {
      const char* c = first.c_str();
      std::int32_t v = 0;
      if (scan_int(&c, &v)) {
        initial = v;
        has_initial = true;
      }
    }
    std::string items = take_field(p);
    // The variable is loaded below: filling must not write it first.
    DWORD bound_flags = flags;
    // With CF_D left on, refill would end in exchange(0) and store the empty selection of SEL_NONE
    // over the caller's value before exchange(1) below could read it.
    flags &= ~CF_D;
    char source = items.empty() ? 0 : items[0];
    if (source == 'D' || source == 'W') {
      std::vector<std::string> texts = item_texts_from_args(form, source);
      std::vector<std::uintptr_t> table = text_table(texts);
      set_items(table.data(), static_cast<int>(table.size()), nullptr, SEL_NONE);
    } else if (source == 'P' || kind == 'P') {
      // After a source of P the count is the next field; when only the kind is P, the items field
      // is itself the count. "*" takes it from the arguments, "-" means none, and "12" gives 12.
      std::string c = source == 'P' ? take_field(p) : items;
      int n = c == "*" ? static_cast<int>(form->next_value()) : (c == "-" ? 0 : std::atoi(c.c_str()));
      for (int i = 0; i < n; ++i) {
        // Arguments come in pairs, text first and then insert position, so these two reads must
        // keep their order.
        auto* t = form->next_pointer<const char>();
        auto position = static_cast<int>(form->next_value());
        LRESULT at =
            SendMessage(hwnd, LB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(t ? t : ""));
        (void)at;
      }
    }
    flags = bound_flags;
    if (*p) SetWindowText(hwnd, p);
  }
  setup();
  // A bound list takes its selection from the variable. Otherwise the initial number is an index
  // for a single list, while for a multiple list nonzero selects everything and 0 clears
  // everything.
  if (is_bound())
    exchange(1);
  else if (has_initial && multiple())
    select_all(initial != 0);
  else if (has_initial)
    set_selection(initial);
  subclass();
  inflate(-1);
}

SELECTOR::~SELECTOR()
{
  // The window may already be gone, and then only the buffer is left to free. Unsubclassing comes
  // before DestroyWindow so that the closing messages no longer reach this object.
  if (IsWindow(hwnd)) {
    SendMessage(hwnd, LB_RESETCONTENT, 0, 0);
    unsubclass();
    if (flags & CF_OWNS_WINDOW) DestroyWindow(hwnd);
  }
  delete[] text_buffer;
}

void SELECTOR::setup()
{
  if (ctrl_lib.list_font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.list_font), FALSE);
}

// For an object made without a window. The list starts as one pixel at the origin, so the caller
// must size it. CF_OWNS_WINDOW makes the destructor destroy the window; on failure the flags stay
// as they were.
bool SELECTOR::create(HWND parent, int id, DWORD control_flags, DWORD style)
{
  hwnd = CreateWindowEx(0, "LISTBOX", "", style, 0, 0, 1, 1, parent,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  if (!hwnd) return false;
  flags = control_flags | CF_OWNS_WINDOW;
  setup();
  subclass();
  return true;
}

// Keeps the address, so the variable must outlive the binding. Nothing is loaded or stored yet;
// the next selection change does that. A multiple list is left as it is, because an int cannot
// hold its selection.
void SELECTOR::bind_index(int* variable)
{
  if (multiple()) return;
  flags |= CF_D;
  kind = 'I';
  var = variable;
}

// Reads the window's style on each call, so it needs a valid hwnd.
bool SELECTOR::multiple() { return (GetWindowLong(hwnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Replaces all items and then chooses the selection by mode. The texts only have to last for the
// call as far as this method is concerned, and null entries become empty texts.
void SELECTOR::refill(const char* const* texts, int n, int mode)
{
  // The whole selected text is kept, however long.
  int old = static_cast<int>(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
  // Copied into a string because the reset below removes the item and item_text works with a
  // shared buffer.
  std::string saved = !multiple() && old >= 0 ? item_text(old) : "";
  SendMessage(hwnd, LB_RESETCONTENT, 0, 0);
  int found = -1;
  // A sorted list takes its texts in its own order, so each lands at its end.
  std::vector<const char*> order(texts, texts + std::max(n, 0));
  for (const char*& t : order)
    if (!t) t = "";
  // Declared outside the if so that it lives until the loop below has added every text, since the
  // sorted order may point into it.
  std::unique_ptr<char[]> copies;
  if (GetWindowLong(hwnd, GWL_STYLE) & LBS_SORT) copies = sort_in_list_order(order);
  if (n > 0) {
    SendMessage(hwnd, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < n; ++i) {
      const char* t = order[static_cast<std::size_t>(i)];
      LRESULT at = SendMessage(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      // The match is exact, including case, and the last of several equal texts wins.
      if (old >= 0 && saved == t) found = static_cast<int>(at);
    }
    SendMessage(hwnd, WM_SETREDRAW, TRUE, 0);
  }
  if (multiple()) return;
  int pick;
  // Suppose item 4 was selected and its text is gone. SEL_SAVED then selects nothing,
  // SEL_SAVED_OR_FIRST takes item 0, and SEL_SAVED_OR_OLD takes item 4 if there are at least five
  // new texts, else item 0. A pick of -1 clears the selection.
  if (mode >= 0)
    pick = mode;
  else if (mode == SEL_NONE)
    pick = -1;
  else if (mode == SEL_SAVED)
    pick = found;
  else if (mode == SEL_SAVED_OR_FIRST)
    pick = found >= 0 ? found : 0;
  else if (mode == SEL_SAVED_OR_OLD)
    pick = found >= 0 ? found : (old >= 0 && old < n ? old : 0);
  else
    pick = 0;
  SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(pick), 0);
  if (flags & CF_D) exchange(0);
}

// With a base, the table holds byte offsets: an entry of 6 means the text at base + 6. A count
// below 0 is treated as an empty list.
void SELECTOR::set_items(const std::uintptr_t* table, int n, const char* base, int mode)
{
  std::vector<const char*> texts;
  texts.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) texts.push_back(base ? base + table[i] : reinterpret_cast<const char*>(table[i]));
  refill(texts.data(), n, mode);
}

void SELECTOR::set_items_from(const SORTARRAY& collection, int mode)
{
  std::vector<const char*> texts;
  texts.reserve(100);
  for (int i = 0; i < collection.count; ++i) texts.push_back(collection.key_of(collection.items[i]));
  refill(texts.data(), static_cast<int>(texts.size()), mode);
}

void SELECTOR::set_items_packed(const char* texts, int item_length, int n, int mode)
{
  // The strings must stay alive until set_items returns, because the table refers to them by
  // address.
  std::vector<std::string> owned = unpack_texts(texts, item_length, n);
  std::vector<std::uintptr_t> table = text_table(owned);
  set_items(table.data(), static_cast<int>(table.size()), nullptr, mode);
}

// Gives -1 whenever another window has the focus, even if an item is selected, so callers must not
// take it for the selection.
int SELECTOR::caret_index()
{
  if (GetFocus() != hwnd) return -1;
  int i = static_cast<int>(SendMessage(hwnd, LB_GETCARETINDEX, 0, 0));
  return i >= 0 && i < count() ? i : -1;
}

// On a multiple list this adds to the selection, and -1 selects every item. On a single list -1
// clears the selection, yet the result is false because LB_SETCURSEL answers LB_ERR for it.
bool SELECTOR::set_selection(int index)
{
  LRESULT r = multiple() ? SendMessage(hwnd, LB_SETSEL, TRUE, index) : SendMessage(hwnd, LB_SETCURSEL, index, 0);
  if (flags & CF_D) exchange(0);
  return r != LB_ERR;
}

// LB_SELECTSTRING matches beginnings without regard to case, searching from the top: "ab" can
// select "About". Use find_text to match a whole text.
bool SELECTOR::select_text(const char* text)
{
  LRESULT r = SendMessage(hwnd, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (flags & CF_D) exchange(0);
  return r != LB_ERR;
}

// Returns the number of items, not of selected ones, and a single list keeps its selection.
int SELECTOR::select_all(bool on)
{
  if (multiple()) SendMessage(hwnd, LB_SETSEL, on, -1);
  if (flags & CF_D) exchange(0);
  return count();
}

// Returns the first item whose whole text matches, or -1. It reads through the virtual item_text,
// so an override there changes what is searched.
int SELECTOR::find_text(const char* text, bool ignore_case)
{
  int n = count();
  for (int i = 0; i < n; ++i) {
    const char* t = item_text(i);
    if (ignore_case ? strcasecmp(t, text) == 0 : std::strcmp(t, text) == 0) return i;
  }
  return -1;
}

// The index is cut to 16 bits, so -1 asks for item 65535. Copy the result before the next call,
// because the object's one text_buffer serves them all.
const char* SELECTOR::item_text(int index)
{
  index &= 0xFFFF;
  LRESULT n = SendMessage(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  return list_item_text(hwnd, LB_GETTEXT, static_cast<WPARAM>(index), n, text_buffer, buffer_max);
}

int SELECTOR::count() { return std::max(0, static_cast<int>(SendMessage(hwnd, LB_GETCOUNT, 0, 0))); }

int SELECTOR::selected_count()
{
  if (!multiple()) return SendMessage(hwnd, LB_GETCURSEL, 0, 0) >= 0 ? 1 : 0;
  LRESULT n = SendMessage(hwnd, LB_GETSELCOUNT, 0, 0);
  return n < 0 ? 0 : std::min(static_cast<int>(n), count());
}

// Items 1 and 3 selected give {1, 3, -1} and a result of 2. The caller must set *indices to null
// or to an array with room for count() + 1 ints, as the end mark needs a place even when all are
// selected.
int SELECTOR::selected_indices(int** indices)
{
  int n = count();
  if (!*indices) *indices = new int[static_cast<std::size_t>(n) + 1];
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (SendMessage(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) (*indices)[k++] = i;
  (*indices)[k] = -1;
  return k;
}

// Writes a 1 or 0 for every item, so the array must have room for count() entries.
int SELECTOR::selected_flags(std::uint16_t* flags16)
{
  int n = count();
  for (int i = 0; i < n; ++i) flags16[i] = SendMessage(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? 1 : 0;
  return n;
}

// Returns 0 for an item wholly in view, -1 if it starts above or left of the client area, 1 if it
// runs past the bottom or right, and -2 if there is no such item. In a client area 100 high, an
// item from 96 to 112 gives 1. The centre is filled in even for items out of view, but not for -2.
int SELECTOR::item_position(int index, POINT* centre)
{
  RECT r;
  if (index < 0 || index >= count() || SendMessage(hwnd, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)) == LB_ERR)
    return -2;
  RECT c;
  GetClientRect(hwnd, &c);
  if (centre) *centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (r.top >= 0 && r.left >= 0 && r.bottom <= c.bottom && r.right <= c.right) return 0;
  return (r.top < 0 || r.left < 0) ? -1 : 1;
}

int SELECTOR::max_text_width()
{
  HDC dc = GetDC(hwnd);
  // The control's font must be selected for the widths to match what is drawn; the old one goes
  // back before the DC is released.
  HGDIOBJ old = SelectObject(dc, font());
  bool tabs = (GetWindowLong(hwnd, GWL_STYLE) & LBS_USETABSTOPS) != 0;
  int widest = 0;
  for (int i = 0, n = count(); i < n; ++i) {
    const char* t = item_text(i);
    int len = static_cast<int>(std::strlen(t));
    int w;
    if (tabs) {
      w = LOWORD(GetTabbedTextExtent(dc, t, len, 0, nullptr));
    } else {
      SIZE sz{};
      GetTextExtentPoint32(dc, t, len, &sz);
      w = sz.cx;
    }
    widest = std::max(widest, w);
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return widest;
}

// Direction 1 loads the variable into the list; other values store the list into the variable. A
// single list always uses an int index, whatever the kind, with -1 for no selection.
void SELECTOR::exchange(int direction)
{
  if (!is_bound()) return;
  int n = count();
  if (!multiple()) {
    if (!var) return;
    auto* v = static_cast<int*>(var);
    if (direction == 1) {
      SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(*v), 0);
    } else {
      *v = static_cast<int>(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
    }
    return;
  }
  switch (kind) {
    case 'I': {
      auto** slot = static_cast<int**>(var);
      if (!slot) return;
      if (direction == 1) {
        SendMessage(hwnd, LB_SETSEL, FALSE, -1);
        // The caller's array must end in -1; a null one selects nothing. It must also come from
        // new[], because a store deletes it.
        for (int* p = *slot; p && *p != -1; ++p) SendMessage(hwnd, LB_SETSEL, TRUE, *p);
      } else {
        // The array the variable held is replaced by a new one.
        delete[] * slot;
        *slot = nullptr;
        selected_indices(slot);
      }
      return;
    }
    case 'B': {
      auto* f = static_cast<std::uint16_t*>(var);
      if (!f) return;
      if (direction == 1)
        for (int i = 0; i < n; ++i) SendMessage(hwnd, LB_SETSEL, f[i] != 0, i);
      else
        selected_flags(f);
      return;
    }
    case 'D': {
      auto* mask = static_cast<std::uint32_t*>(var);
      if (!mask) return;
      if (direction == 1) {
        // Bit i stands for item i: items 0 and 3 selected make a mask of 9. Items from 32 on have
        // no bit and are neither loaded nor stored.
        for (int i = 0; i < std::min(n, 32); ++i) SendMessage(hwnd, LB_SETSEL, ((*mask >> i) & 1) != 0, i);
      } else {
        std::uint32_t m = 0;
        for (int i = 0; i < std::min(n, 32); ++i)
          if (SendMessage(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) m |= 1u << i;
        *mask = m;
      }
      return;
    }
    case 'P':
      for (int i = 0; i < n; ++i) {
        auto* f = reinterpret_cast<std::uint16_t*>(SendMessage(hwnd, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        // Items whose data is zero carry no flag and are passed over.
        if (!f || reinterpret_cast<LRESULT>(f) == LB_ERR) continue;
        if (direction == 1)
          SendMessage(hwnd, LB_SETSEL, *f != 0, i);
        else
          *f = SendMessage(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? 1 : 0;
      }
      return;
    default:
      return;
  }
}

// Lets the list act first, then reports what the step did. With CF_L, the parent gets one of three
// notices: selection change, click or key.
LRESULT SELECTOR::after_step(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT r = default_proc(window, message, wParam, lParam);
  // The default handling may have ended the window, so nothing of the object is touched after
  // that.
  if (!IsWindow(window)) return r;
  int now = caret_index();
  HWND parent = GetParent(window);
  int id = get_id();
  if (flags & CF_L) {
    bool multi = multiple();
    // A multiple list is judged by its number of selected items, a single one by its caret.
    bool changed = multi ? selected_count() != pressed_count : now != pressed_caret;
    bool mouse = is_mouse_button(message);
    if (changed) {
      if (mouse && recording()) macro_record(this, MACRO_SELCHANGE, nullptr, "$$", item_text(now), "MOUSE");
      // Moving from item 2 to item 5 sends 0x00020005; with no earlier caret the high word is
      // 0xFFFF.
      LPARAM what = multi ? static_cast<LPARAM>(0xFFFFFFFFu) : MAKELPARAM(now, pressed_caret);
      SendMessage(parent, MSG_LIST_SELCHANGE, static_cast<WPARAM>(id), what);
    } else if (mouse) {
      SendMessage(parent, MSG_LIST_CLICK, static_cast<WPARAM>(id), message);
    } else {
      SendMessage(parent, MSG_LIST_KEY, static_cast<WPARAM>(id), static_cast<LPARAM>(wParam));
    }
  }
  // The notices go out before this store, so a parent handling one should not expect the new
  // choice in the bound variable yet. The object must also survive them, as its members are used
  // here.
  if (flags & CF_D) exchange(0);
  // The next step is measured from here: an arrow key's press reports the change, and its release,
  // finding none, reports a plain key.
  pressed_caret = now;
  pressed_count = selected_count();
  return r;
}

LRESULT SELECTOR::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND parent = GetParent(window);
  switch (message) {
    case WM_SYSCOMMAND:
      if (swallow_syscommand(wParam, MSG_CTRL_SYSCMD)) return 0;
      break;
    case WM_SETCURSOR:
      if (flags & CF_PROMPT) SendMessage(parent, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window), get_id());
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Recorded before the list handles the press, so that after_step can compare at the release.
      pressed_caret = caret_index();
      pressed_count = selected_count();
      break;
    case WM_SETFOCUS: {
      // The default runs first, so that the list has the focus when caret_index looks; the parent
      // is told before a refused focus goes back to the window that had it.
      LRESULT r = default_proc(window, message, wParam, lParam);
      pressed_caret = caret_index();
      SendMessage(parent, MSG_LIST_FOCUS, static_cast<WPARAM>(get_id()), reinterpret_cast<LPARAM>(window));
      if (flags & CF_REFUSES_FOCUS) SetFocus(reinterpret_cast<HWND>(wParam));
      return r;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
      // The parent hears of these keys before the list acts on them, and on both press and
      // release.
      if ((wParam == VK_TAB && (flags & CF_T)) || (wParam == VK_SPACE && (flags & CF_SPACE)) ||
          (wParam == VK_RETURN && (flags & CF_R)))
        SendMessage(parent, MSG_CTRL_KEY, static_cast<WPARAM>(get_id()), static_cast<LPARAM>(wParam));
      return after_step(window, message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return after_step(window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (recording()) macro_record(this, MACRO_SELDCLICK, nullptr, "");
      if (flags & CF_DBLCLK)
        SendMessage(parent, MSG_CTRL_DBLCLK, static_cast<WPARAM>(get_id()), static_cast<LPARAM>(wParam));
      if (flags & CF_E) SendMessage(parent, MSG_FORM_COMMAND, static_cast<WPARAM>(get_id()), 1);
      break;
    case WM_NCPAINT: {
      if (flags & CF_NATIVE_3D) break;
      LONG style = GetWindowLong(window, GWL_STYLE);
      if (style & (WS_VSCROLL | WS_HSCROLL)) {
        // The bars by the default, without the plain border.
        SetWindowLong(window, GWL_STYLE, style & ~static_cast<LONG>(WS_BORDER));
        default_proc(window, message, wParam, lParam);
        SetWindowLong(window, GWL_STYLE, style);
      }
      IBOX box;
      box_in_parent(box);
      --box.x2;
      --box.y2;
      // The box is in the parent's coordinates, hence the parent's DC.
      HDC dc = GetDC(parent);
      draw_3d_border(dc, box, nullptr, static_cast<DWORD>(style), true);
      ReleaseDC(parent, dc);
      return 0;
    }
    default:
      break;
  }
  return default_proc(window, message, wParam, lParam);
}
