// The LISTBOX class: items with texts and pointer-sized data, single, multiple
// and extended selection, keyboard moves of the caret, sorted insertion, tab
// stops, several columns, and notices to the parent.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/listbox.h"
#include "platform/user/stock.h"

namespace {
// Runs a list control: one LISTBOX record holds the items, selection, caret and anchor, and window
// messages read or change it. listbox_proc finds the record through the window's own storage,
// creates it on WM_CREATE, frees it on WM_NCDESTROY and passes what it does not handle to
// messages. Keys and the mouse go through small setters that repaint only what changed, and
// snapshots taken before and after decide whether LBN_SELCHANGE is due. Single-selection lists
// keep their choice in cursel, the others in the items' selected flags. The indices use -1 for
// none and have to follow their items when the list grows or shrinks.
int count(const LISTBOX& lb) { return static_cast<int>(lb.items.size()); }

bool valid(const LISTBOX& lb, WPARAM i) { return static_cast<std::size_t>(i) < lb.items.size(); }

void notify(LISTBOX& lb, WORD code) { lb_notify(lb, code); }

// The selection, to tell whether an action changed it.
std::vector<bool> snapshot(const LISTBOX& lb)
{
  // One slot more than there are items, so that a single selection of -1 has a place too: cursel
  // -1 sets slot 0 and cursel 3 sets slot 4. Two snapshots compare properly only if no item was
  // added or removed between them.
  std::vector<bool> s(lb.items.size() + 1, false);
  if (!lb_multiple(lb)) {
    s[static_cast<std::size_t>(lb.cursel + 1)] = true;
    return s;
  }
  for (std::size_t i = 0; i < lb.items.size(); ++i) s[i] = lb.items[i].selected;
  return s;
}

// Repaints both the old and the new item, since the focus frame moves from one to the other. An
// index of -1 may be passed for either, because lb_invalidate_item ignores indices outside the
// list. Nothing is scrolled here; callers that need the item in view call lb_show_item afterwards.
void set_caret(LISTBOX& lb, int i)
{
  if (lb.caret == i) return;
  lb_invalidate_item(lb, lb.caret);
  lb.caret = i;
  lb_invalidate_item(lb, lb.caret);
}

void set_cursel(LISTBOX& lb, int i)
{
  if (lb.cursel == i) return;
  lb_invalidate_item(lb, lb.cursel);
  lb.cursel = i;
  lb_invalidate_item(lb, lb.cursel);
}

// Needs an index inside the list, as it is not checked here. An unchanged flag returns early, so
// reselecting a long range does not repaint items that look the same.
void set_selected(LISTBOX& lb, int i, bool on)
{
  LB_ITEM& it = lb.items[static_cast<std::size_t>(i)];
  if (it.selected == on) return;
  it.selected = on;
  lb_invalidate_item(lb, i);
}

// Changes the items between the two ends, in either order, and leaves the rest as they were. The
// ends are cut to the list: with 5 items, 7 down to 3 becomes 3 to 4. In an empty list b becomes
// -1 and the loop does not run.
void select_range(LISTBOX& lb, int a, int b, bool on)
{
  if (a > b) std::swap(a, b);
  a = std::max(a, 0);
  b = std::min(b, count(lb) - 1);
  for (int i = a; i <= b; ++i) set_selected(lb, i, on);
}

// Unlike select_range, this also clears the items outside the range. It walks the whole list, so
// ends beyond the list do no harm.
void select_only_range(LISTBOX& lb, int a, int b)
{
  if (a > b) std::swap(a, b);
  for (int i = 0; i < count(lb); ++i) set_selected(lb, i, i >= a && i <= b);
}

bool prefix_of(const std::string& text, const char* prefix)
{
  std::size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The first item after `start` (wrapping) that matches; LB_ERR when none.
LRESULT find(const LISTBOX& lb, WPARAM start, LPARAM key, bool exact)
{
  int n = count(lb);
  if (n == 0) return LB_ERR;
  // The narrowing to LONG turns a start of -1, passed as an unsigned WPARAM, back into -1. A start
  // outside the list is treated the same way, and the search then begins at item 0.
  int from = static_cast<int>(static_cast<LONG>(start));
  if (from < -1 || from >= n) from = -1;
  for (int k = 1; k <= n; ++k) {
    // The start item itself is tried last. With 4 items and a start of 2 the order is 3, 0, 1, 2;
    // with a start of -1 it is 0, 1, 2, 3.
    int i = (from + k) % n;
    const LB_ITEM& it = lb.items[static_cast<std::size_t>(i)];
    if (!lb_has_strings(lb)) {
      // Without stored texts the key is compared as a number with the item data, and exact makes
      // no difference.
      if (it.data == static_cast<ULONG_PTR>(key)) return i;
      continue;
    }
    const char* s = reinterpret_cast<const char*>(key);
    if (!s) s = "";
    if (exact ? strcasecmp(it.text.c_str(), s) == 0 : prefix_of(it.text, s)) return i;
  }
  return LB_ERR;
}

// Returns the index where the item ended up, or LB_ERR for a position past the end. A list without
// strings keeps the value as item data, and such a list is not sorted even when sorted is true,
// because there is no text to compare.
LRESULT insert(LISTBOX& lb, int at, LPARAM value, bool sorted)
{
  LB_ITEM it;
  if (lb_has_strings(lb)) {
    const char* s = reinterpret_cast<const char*>(value);
    it.text = s ? s : "";
  } else {
    it.data = static_cast<ULONG_PTR>(value);
  }
  int n = count(lb);
  if (sorted && lb_has_strings(lb) &&
      (lb.items.empty() || strcasecmp(lb.items.back().text.c_str(), it.text.c_str()) <= 0)) {
    at = n;  // texts added in order go straight to the end
  } else if (sorted && lb_has_strings(lb)) {
    // upper_bound finds the first text greater than the new one, so equal texts stay in the order
    // they were added: a second "c" put into "a", "c", "e" lands at index 2. It relies on the list
    // being in order already, ignoring case.
    auto pos = std::upper_bound(lb.items.begin(), lb.items.end(), it, [](const LB_ITEM& a, const LB_ITEM& b) {
      return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
    });
    at = static_cast<int>(pos - lb.items.begin());
  } else if (at < 0 || at > n) {
    // With 3 items, position 3 still appends and 4 fails. Negative positions append as well.
    if (at != -1 && at > n) return LB_ERR;
    at = n;
  }
  lb.items.insert(lb.items.begin() + at, it);
  // Items from the insertion point on have moved down by one, so indices pointing at them follow.
  // With cursel 2, inserting at 2 makes it 3, and the same item stays selected. An index of -1 is
  // below any insertion point and stays -1.
  if (lb.cursel >= at) ++lb.cursel;
  if (lb.caret >= at) ++lb.caret;
  if (lb.anchor >= at) ++lb.anchor;
  lb_update_bars(lb);
  if (lb.redraw) InvalidateRect(lb.hwnd, nullptr, TRUE);
  return at;
}

// Returns the number of items left. The selection and anchor become -1 if their own item goes,
// while the caret tries to stay at the same place in the list.
LRESULT remove(LISTBOX& lb, WPARAM index)
{
  if (!valid(lb, index)) return LB_ERR;
  int i = static_cast<int>(index);
  lb.items.erase(lb.items.begin() + i);
  auto shift = [&](int& v) {
    if (v == i)
      v = -1;
    else if (v > i)
      --v;
  };
  shift(lb.cursel);
  shift(lb.anchor);
  // The count is already the reduced one. Removing item 4 of 5 with the caret on it leaves the
  // caret at 3; removing item 2 leaves a caret at 2 on the item that moved up. Removing the only
  // item gives -1.
  if (lb.caret > i || (lb.caret == i && lb.caret >= count(lb))) --lb.caret;
  // Passing the current top again makes lb_set_top limit it to the shorter list, so that no empty
  // rows appear below the last item. It returns early when top is still good, which is why the
  // bars are updated separately.
  lb_set_top(lb, lb.top);
  lb_update_bars(lb);
  if (lb.redraw) InvalidateRect(lb.hwnd, nullptr, TRUE);
  return count(lb);
}

// Measures with the list's own font, or with the one already in the device context when none was
// set. The old font has to be selected back before the context is released.
TEXTMETRIC font_metrics(const LISTBOX& lb)
{
  HDC dc = GetDC(lb.hwnd);
  HGDIOBJ old = lb.font ? SelectObject(dc, lb.font) : nullptr;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(lb.hwnd, dc);
  return tm;
}

// Owner-drawn lists keep their height, which comes from the parent or from LB_SETITEMHEIGHT rather
// than from the font. The minimum of 1 matters because the layout code divides by item_height.
void measure(LISTBOX& lb)
{
  if (!(lb.style & LBS_OWNERDRAWFIXED)) lb.item_height = std::max(1, static_cast<int>(font_metrics(lb).tmHeight));
}

int average_width(const LISTBOX& lb) { return std::max(1, static_cast<int>(font_metrics(lb).tmAveCharWidth)); }

// Shortens the window so that no item is cut off at the bottom. A client height of 100 with items
// of 16 leaves 4 over, and the window loses 4 pixels. The resize brings a nested WM_SIZE, which
// calls this again, but the remainder is then 0 and it stops. A list lower than one item is left
// alone.
void integral_height(LISTBOX& lb)
{
  if ((lb.style & (LBS_NOINTEGRALHEIGHT | LBS_MULTICOLUMN)) || lb.combo) return;
  RECT c, w;
  GetClientRect(lb.hwnd, &c);
  int extra = c.bottom % lb.item_height;
  if (extra == 0 || c.bottom < lb.item_height) return;
  GetWindowRect(lb.hwnd, &w);
  SetWindowPos(lb.hwnd, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A move of the caret by the keyboard or a letter, selecting as the style says.
void move_to(LISTBOX& lb, int target, bool shift, bool ctrl)
{
  int n = count(lb);
  if (n == 0) return;
  target = std::clamp(target, 0, n - 1);
  auto before = snapshot(lb);
  if (!lb_multiple(lb)) {
    set_cursel(lb, target);
  } else if (lb.style & LBS_EXTENDEDSEL) {
    if (shift) {
      // The first Shift move fixes the anchor, at the caret if there is one. Later Shift moves
      // leave it, so the range can grow and shrink: with anchor 2, a target of 5 selects 2 to 5,
      // and a target of 4 then selects 2 to 4.
      if (lb.anchor < 0) lb.anchor = lb.caret >= 0 ? lb.caret : target;
      select_only_range(lb, lb.anchor, target);
    } else if (!ctrl) {
      // With Ctrl alone neither branch runs, so the caret moves and the selection and anchor stay.
      // Ctrl+Space can then toggle the item reached.
      select_only_range(lb, target, target);
      lb.anchor = target;
    }
  }
  set_caret(lb, target);
  lb_show_item(lb, target);
  if (snapshot(lb) != before) notify(lb, LBN_SELCHANGE);
}

}  // namespace

void lb_key_down(LISTBOX& lb, WPARAM vk)
{
  int n = count(lb);
  if (n == 0) return;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  int cur = lb.caret < 0 ? 0 : lb.caret;
  int rows = lb_rows(lb);
  bool columns = (lb.style & LBS_MULTICOLUMN) != 0;
  // A page keeps one row of the old view in sight: with 8 rows it moves 7 items. In several
  // columns a page is one whole column.
  int page = columns ? rows : std::max(1, rows - 1);
  int target;
  switch (vk) {
    case VK_UP:
      target = cur - 1;
      break;
    case VK_DOWN:
      target = cur + 1;
      break;
    case VK_LEFT:
      target = columns ? cur - rows : cur - 1;
      break;
    case VK_RIGHT:
      target = columns ? cur + rows : cur + 1;
      break;
    case VK_PRIOR:
      target = cur - page;
      break;
    case VK_NEXT:
      target = cur + page;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = n - 1;
      break;
    case VK_SPACE:
      // Extended lists need Ctrl for this, while LBS_MULTIPLESEL lists toggle on Space alone. A
      // toggle always changes something, so the notice goes out without comparing snapshots.
      if (lb_multiple(lb) && lb.caret >= 0 && ((lb.style & LBS_MULTIPLESEL) || ctrl)) {
        set_selected(lb, lb.caret, !lb.items[static_cast<std::size_t>(lb.caret)].selected);
        lb.anchor = lb.caret;
        notify(lb, LBN_SELCHANGE);
      }
      return;
    default:
      return;
  }
  // With nothing chosen yet, a move starts at the first item.
  bool none = lb_multiple(lb) ? lb.caret < 0 : lb.cursel < 0;
  // The caret may already be on item 0 from gaining the focus while nothing is selected. Without
  // this, the first Down in a single-selection list would choose item 1 and skip item 0.
  if (none && vk != VK_HOME && vk != VK_END) target = 0;
  // A multiple-selection list moves only its caret.
  if (lb.style & LBS_MULTIPLESEL) {
    set_caret(lb, std::clamp(target, 0, n - 1));
    lb_show_item(lb, lb.caret);
    return;
  }
  move_to(lb, target, shift, ctrl);
}

namespace {

}  // namespace

void lb_letter(LISTBOX& lb, WPARAM ch)
{
  // Control characters and the space are left out; Space is dealt with as a key in lb_key_down.
  if (!lb_has_strings(lb) || ch < 0x21 || count(lb) == 0) return;
  char key[2] = {static_cast<char>(ch), 0};
  // The search starts after the caret, so typing the same letter again steps through the items
  // that begin with it and wraps at the end.
  LRESULT i = find(lb, static_cast<WPARAM>(lb.caret), reinterpret_cast<LPARAM>(key), false);
  if (i == LB_ERR) return;
  if (lb.style & LBS_MULTIPLESEL) {
    set_caret(lb, static_cast<int>(i));
    lb_show_item(lb, lb.caret);
    return;
  }
  move_to(lb, static_cast<int>(i), false, false);
}

namespace {

// Selects at once but holds LBN_SELCHANGE back until button_up, so that a press and the drag after
// it give one notice. Capture keeps mouse moves coming when the pointer leaves the list.
void button_down(LISTBOX& lb, LPARAM lParam, WPARAM keys)
{
  // Taking the focus can itself set the caret and notify the parent, so it comes before the hit
  // test and the snapshot.
  if (GetFocus() != lb.hwnd) SetFocus(lb.hwnd);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool outside = false;
  int i = lb_item_at(lb, p, &outside);
  SetCapture(lb.hwnd);
  lb.tracking = true;
  lb.changed_while_tracking = false;
  // lb_item_at gives a negative index only for an empty list. Tracking has begun by then, and
  // button_up still ends it and releases the capture.
  if (i < 0) return;
  auto before = snapshot(lb);
  bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  if (!lb_multiple(lb)) {
    set_cursel(lb, i);
  } else if (lb.style & LBS_MULTIPLESEL) {
    set_selected(lb, i, !lb.items[static_cast<std::size_t>(i)].selected);
  } else if (shift) {
    if (lb.anchor < 0) lb.anchor = i;
    // Ctrl+Shift adds the range to what is selected; Shift alone replaces the selection with it.
    if (ctrl)
      select_range(lb, lb.anchor, i, true);
    else
      select_only_range(lb, lb.anchor, i);
  } else if (ctrl) {
    set_selected(lb, i, !lb.items[static_cast<std::size_t>(i)].selected);
    lb.anchor = i;
  } else {
    select_only_range(lb, i, i);
    lb.anchor = i;
  }
  set_caret(lb, i);
  lb.changed_while_tracking = snapshot(lb) != before;
}

// Dragging with the button held moves a single or plain extended selection.
void drag(LISTBOX& lb, LPARAM lParam)
{
  if (!lb.tracking || (lb.style & LBS_MULTIPLESEL)) return;
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int i = lb_item_at(lb, p, nullptr);
  // Mouse moves within the caret's item are dropped here, before any snapshot is taken.
  if (i < 0 || i == lb.caret) return;
  auto before = snapshot(lb);
  if (!lb_multiple(lb))
    set_cursel(lb, i);
  else
    select_only_range(lb, lb.anchor < 0 ? i : lb.anchor, i);
  set_caret(lb, i);
  lb_show_item(lb, i);
  // The flag is set and not cleared again here, so a drag that returns to its first item still
  // leads to a notice.
  if (snapshot(lb) != before) lb.changed_while_tracking = true;
}

// Also called when the focus is lost, so a pending LBN_SELCHANGE reaches the parent before
// LBN_KILLFOCUS. ReleaseCapture brings WM_CAPTURECHANGED, which clears only tracking, so the
// change flag is still there for the test that follows.
void button_up(LISTBOX& lb)
{
  if (!lb.tracking) return;
  lb.tracking = false;
  if (GetCapture() == lb.hwnd) ReleaseCapture();
  if (lb.changed_while_tracking) notify(lb, LBN_SELCHANGE);
  lb.changed_while_tracking = false;
}

void scroll(LISTBOX& lb, UINT message, WPARAM wParam)
{
  int code = LOWORD(wParam);
  int rows = lb_rows(lb);
  bool columns = (lb.style & LBS_MULTICOLUMN) != 0;
  if (message == WM_VSCROLL || columns) {
    int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
    // In several columns the list scrolls by whole columns, and the bar counts columns too. With 5
    // rows, a thumb at 3 gives a top index of 15. The targets are not limited here, as lb_set_top
    // does that.
    int unit = columns ? rows : 1;
    int page = columns ? rows : std::max(1, rows - 1);
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    switch (code) {
      case SB_LINEUP:
        lb_set_top(lb, lb.top - unit);
        break;
      case SB_LINEDOWN:
        lb_set_top(lb, lb.top + unit);
        break;
      case SB_PAGEUP:
        lb_set_top(lb, lb.top - page);
        break;
      case SB_PAGEDOWN:
        lb_set_top(lb, lb.top + page);
        break;
      case SB_TOP:
        lb_set_top(lb, 0);
        break;
      case SB_BOTTOM:
        lb_set_top(lb, count(lb));
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        // The thumb position in the message has only 16 bits; GetScrollInfo gives it in full,
        // which matters for long lists.
        GetScrollInfo(lb.hwnd, bar, &si);
        lb_set_top(lb, si.nTrackPos * unit);
        break;
      default:
        break;
    }
    return;
  }
  RECT c;
  GetClientRect(lb.hwnd, &c);
  // The furthest scroll puts the right edge of the extent at the right edge of the client area: an
  // extent of 500 in a width of 200 allows 300.
  int most = std::max(0, lb.horizontal_extent - static_cast<int>(c.right));
  int x = lb.hscroll;
  SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  switch (code) {
    case SB_LINELEFT:
      x -= average_width(lb);
      break;
    case SB_LINERIGHT:
      x += average_width(lb);
      break;
    case SB_PAGELEFT:
      x -= c.right;
      break;
    case SB_PAGERIGHT:
      x += c.right;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      GetScrollInfo(lb.hwnd, SB_HORZ, &si);
      x = si.nTrackPos;
      break;
    default:
      return;
  }
  x = std::clamp(x, 0, most);
  if (x == lb.hscroll) return;
  lb.hscroll = x;
  lb_update_bars(lb);
  InvalidateRect(lb.hwnd, nullptr, TRUE);
}

// Tab stops come in quarters of the average character width and are stored in pixels: 32 units at
// an average width of 8 become 64. Without a count or an array, a single stop of 32 units is
// stored.
LRESULT set_tabs(LISTBOX& lb, WPARAM n, const int* du)
{
  int avg = average_width(lb);
  auto px = [&](int units) { return units * avg / 4; };
  lb.tabs.clear();
  if (n == 0 || !du) {
    lb.tabs.push_back(px(32));
    return TRUE;
  }
  for (WPARAM i = 0; i < n; ++i) lb.tabs.push_back(px(du[i]));
  return TRUE;
}

// Answers the LB_ messages. Those that change the selection or the caret send no notice to the
// parent; notices come from user actions only. Indices arrive unsigned, so valid rejects negative
// ones as very large numbers.
LRESULT messages(LISTBOX& lb, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND hwnd = lb.hwnd;
  int n = count(lb);
  switch (message) {
    case LB_ADDSTRING:
      return insert(lb, -1, lParam, (lb.style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return insert(lb, static_cast<int>(static_cast<LONG>(wParam)), lParam, false);
    case LB_DELETESTRING:
      return remove(lb, wParam);
    case LB_RESETCONTENT:
      lb.items.clear();
      lb.cursel = lb.caret = lb.anchor = -1;
      lb.top = 0;
      lb_update_bars(lb);
      if (lb.redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return n;
    case LB_GETTEXT: {
      if (!valid(lb, wParam)) return LB_ERR;
      const LB_ITEM& it = lb.items[wParam];
      auto* out = reinterpret_cast<char*>(lParam);
      if (!lb_has_strings(lb)) {
        if (out) std::memcpy(out, &it.data, sizeof it.data);
        return sizeof it.data;
      }
      // The terminating zero is copied but not counted in the result, so the caller's buffer needs
      // LB_GETTEXTLEN plus one bytes.
      if (out) std::memcpy(out, it.text.c_str(), it.text.size() + 1);
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN:
      if (!valid(lb, wParam)) return LB_ERR;
      return lb_has_strings(lb) ? static_cast<LRESULT>(lb.items[wParam].text.size()) : sizeof(ULONG_PTR);
    case LB_GETITEMDATA:
      if (!valid(lb, wParam)) return LB_ERR;
      return static_cast<LRESULT>(lb.items[wParam].data);
    case LB_SETITEMDATA:
      if (!valid(lb, wParam)) return LB_ERR;
      lb.items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_SETCURSEL: {
      if (lb_multiple(lb)) return LB_ERR;
      int i = static_cast<int>(static_cast<LONG>(wParam));
      // An index of -1 is the normal way to clear the selection, and it too returns LB_ERR. The
      // caret stays where it was.
      if (i < 0 || i >= n) {
        set_cursel(lb, -1);
        return LB_ERR;
      }
      set_cursel(lb, i);
      set_caret(lb, i);
      lb_show_item(lb, i);
      return i;
    }
    case LB_GETCURSEL:
      return lb_multiple(lb) ? lb.caret : lb.cursel;
    case LB_SETSEL: {
      if (!lb_multiple(lb)) return LB_ERR;
      int i = static_cast<int>(static_cast<LONG>(lParam));
      if (i == -1) {
        select_range(lb, 0, n - 1, wParam != 0);
        return 0;
      }
      if (i < 0 || i >= n) return LB_ERR;
      set_selected(lb, i, wParam != 0);
      return 0;
    }
    case LB_GETSEL:
      if (!valid(lb, wParam)) return LB_ERR;
      return lb_multiple(lb) ? lb.items[wParam].selected : lb.cursel == static_cast<int>(wParam);
    case LB_GETSELCOUNT: {
      if (!lb_multiple(lb)) return LB_ERR;
      return std::count_if(lb.items.begin(), lb.items.end(), [](const LB_ITEM& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!lb_multiple(lb)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int k = 0;
      for (int i = 0; i < n && k < static_cast<int>(wParam); ++i)
        if (lb.items[static_cast<std::size_t>(i)].selected) {
          if (out) out[k] = i;
          ++k;
        }
      return k;
    }
    case LB_SELITEMRANGE:
      if (!lb_multiple(lb)) return LB_ERR;
      select_range(lb, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)),
                   wParam != 0);
      return 0;
    case LB_SELITEMRANGEEX: {
      if (!lb_multiple(lb)) return LB_ERR;
      int a = static_cast<int>(static_cast<LONG>(wParam)), b = static_cast<int>(static_cast<LONG>(lParam));
      // The order of the ends carries the meaning: 2 to 5 selects those items, and 5 to 2
      // deselects them.
      select_range(lb, a, b, a <= b);
      return 0;
    }
    case LB_FINDSTRING:
      return find(lb, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
      return find(lb, wParam, lParam, true);
    case LB_SELECTSTRING: {
      if (lb_multiple(lb)) return LB_ERR;
      LRESULT i = find(lb, wParam, lParam, false);
      if (i == LB_ERR) return LB_ERR;
      set_cursel(lb, static_cast<int>(i));
      set_caret(lb, static_cast<int>(i));
      lb_show_item(lb, static_cast<int>(i));
      return i;
    }
    case LB_GETTOPINDEX:
      return lb.top;
    case LB_SETTOPINDEX:
      if (n > 0 && !valid(lb, wParam)) return LB_ERR;
      lb_set_top(lb, static_cast<int>(wParam));
      return 0;
    case LB_SETTABSTOPS:
      if (!(lb.style & LBS_USETABSTOPS)) return FALSE;
      return set_tabs(lb, wParam, reinterpret_cast<const int*>(lParam));
    case LB_GETHORIZONTALEXTENT:
      return lb.horizontal_extent;
    case LB_SETHORIZONTALEXTENT: {
      lb.horizontal_extent = std::max(0, static_cast<int>(wParam));
      RECT c;
      GetClientRect(hwnd, &c);
      lb.hscroll = std::clamp(lb.hscroll, 0, std::max(0, lb.horizontal_extent - static_cast<int>(c.right)));
      lb_update_bars(lb);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_SETCOLUMNWIDTH:
      lb.column_width = std::max(1, static_cast<int>(wParam));
      lb_update_bars(lb);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETITEMRECT: {
      // Index 0 is accepted in an empty list and gives the place where the first item would be.
      if (!valid(lb, wParam) && !(n == 0 && wParam == 0)) return LB_ERR;
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = lb_item_rect(lb, static_cast<int>(wParam));
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      int i = lb_item_at(lb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
      // The low word is the nearest item and the high word is 1 when the point is not on an item.
      // An empty list gives 0 and 1.
      return MAKELPARAM(std::max(i, 0), outside ? 1 : 0);
    }
    case LB_SETANCHORINDEX:
      if (!valid(lb, wParam)) return LB_ERR;
      lb.anchor = static_cast<int>(wParam);
      return 0;
    case LB_GETANCHORINDEX:
      return lb.anchor;
    case LB_SETCARETINDEX:
      if (!valid(lb, wParam)) return LB_ERR;
      set_caret(lb, static_cast<int>(wParam));
      lb_show_item(lb, lb.caret);
      return 0;
    case LB_GETCARETINDEX:
      return lb.caret < 0 ? 0 : lb.caret;
    case LB_SETITEMHEIGHT:
      // Heights from 1 to 255 are accepted; 0 would break the divisions in the layout code.
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) == 0 || LOWORD(static_cast<std::uintptr_t>(lParam)) > 255)
        return LB_ERR;
      lb.item_height = LOWORD(static_cast<std::uintptr_t>(lParam));
      lb_update_bars(lb);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      return lb.item_height;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
}  // namespace

LISTBOX* listbox_of(HWND hwnd) { return reinterpret_cast<LISTBOX*>(GetWindowLongPtr(hwnd, 0)); }

LISTBOX* lb_create(HWND hwnd, HWND combo)
{
  auto* lb = new LISTBOX;
  lb->hwnd = hwnd;
  lb->combo = combo;
  lb->style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  // The record has to be attached before the rest, because sizing the window below sends messages
  // back to listbox_proc, which looks it up.
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(lb));
  measure(*lb);
  if ((lb->style & LBS_OWNERDRAWFIXED) && !combo) {
    MEASUREITEMSTRUCT mi{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0,
                         0,           static_cast<UINT>(lb->item_height),    0};
    // The structure starts with the current height, so a parent that does not answer leaves it as
    // it was. A combo box's list does not ask here.
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    if (mi.itemHeight > 0) lb->item_height = static_cast<int>(mi.itemHeight);
  }
  lb_update_bars(*lb);
  integral_height(*lb);
  return lb;
}

HWND lb_notify_window(const LISTBOX& lb) { return lb.combo ? lb.combo : GetParent(lb.hwnd); }

// Drawing and colour requests skip the combo box and go to its parent, while lb_notify_window
// sends selection notices to the combo box itself.
HWND lb_owner_window(const LISTBOX& lb) { return lb.combo ? GetParent(lb.combo) : GetParent(lb.hwnd); }

void lb_notify(LISTBOX& lb, WORD code)
{
  if (!(lb.style & LBS_NOTIFY) && !lb.combo) return;
  SendMessage(lb_notify_window(lb), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(lb.hwnd), code),
              reinterpret_cast<LPARAM>(lb.hwnd));
}

bool lb_multiple(const LISTBOX& lb) { return (lb.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Owner-drawn lists store texts only with LBS_HASSTRINGS. This decides whether a value passed to
// add or find an item is read as a string pointer or kept as a plain number.
bool lb_has_strings(const LISTBOX& lb) { return !(lb.style & LBS_OWNERDRAWFIXED) || (lb.style & LBS_HASSTRINGS); }

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  LISTBOX* lb = listbox_of(hwnd);
  if (!lb) {
    // Messages can arrive before WM_CREATE, when there is no record yet, and after WM_NCDESTROY
    // has cleared it.
    if (message != WM_CREATE) return DefWindowProc(hwnd, message, wParam, lParam);
    lb_create(hwnd, nullptr);
    return 0;
  }
  switch (message) {
    case WM_NCDESTROY:
      // Cleared before the delete, so that a later lookup finds no record instead of a freed one.
      SetWindowLongPtr(hwnd, 0, 0);
      delete lb;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETFONT:
      lb->font = reinterpret_cast<HFONT>(wParam);
      measure(*lb);
      lb_update_bars(*lb);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(lb->font);
    case WM_SETREDRAW:
      lb->redraw = wParam != 0;
      // While redraw is off, changes are recorded without repainting items; turning it on brings
      // the bars up to date and repaints everything once.
      if (lb->redraw) {
        lb_update_bars(*lb);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE:
      // A taller list shows more rows, so the old top may now lie too far down and is limited
      // again.
      lb_set_top(*lb, lb->top);
      lb_update_bars(*lb);
      integral_height(*lb);
      return 0;
    case WM_ERASEBKGND:
      // Says the background is done, because lb_paint fills the area itself; erasing it first
      // would flicker.
      return 1;
    case WM_PAINT:
      lb_paint(*lb);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      // Without these, a dialog would use the arrow keys to move between its controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      lb->focused = true;
      // Gaining the focus gives the caret a place, at the selected item if there is one, but
      // selects nothing.
      if (lb->caret < 0 && !lb->items.empty()) lb->caret = lb->cursel >= 0 ? lb->cursel : 0;
      lb_invalidate_item(*lb, lb->caret);
      if (lb->items.empty()) InvalidateRect(hwnd, nullptr, TRUE);
      notify(*lb, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      lb->focused = false;
      lb_invalidate_item(*lb, lb->caret);
      if (lb->items.empty()) InvalidateRect(hwnd, nullptr, TRUE);
      button_up(*lb);
      notify(*lb, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      button_down(*lb, lParam, wParam);
      return 0;
    case WM_MOUSEMOVE:
      drag(*lb, lParam);
      return 0;
    case WM_LBUTTONUP:
      button_up(*lb);
      return 0;
    case WM_CAPTURECHANGED:
      lb->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click only tells; the first click has selected.
      notify(*lb, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN:
      lb_key_down(*lb, wParam);
      return 0;
    case WM_CHAR:
      lb_letter(*lb, wParam);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      scroll(*lb, message, wParam);
      return 0;
    case WM_STYLECHANGED:
      lb->style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
      return 0;
    default:
      return messages(*lb, message, wParam, lParam);
  }
}
