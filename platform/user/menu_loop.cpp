// The modal menu loop: a window's bar, its system menu or a tracked popup,
// driven by the ordinary queue (so journal playback drives it as it drives
// everything else). Keys and pointer input go to the menus; every other
// message is dispatched as usual. The owner hears WM_INITMENU once,
// WM_INITMENUPOPUP before each popup opens, WM_MENUSELECT for each highlight
// and (0, 0xFFFF) when the menus close, then the chosen command is posted;
// WM_ENTERIDLE whenever the loop is about to wait for input.
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace {
struct LEVEL {
  HMENU menu = nullptr;
  HWND window = nullptr;  // null for the bar
};

enum class ENTRY { bar, popup };

struct LOOP {
  HWND owner = nullptr;
  HWND tracker = nullptr;
  ENTRY entry = ENTRY::bar;
  bool system = false;  // the items are the system menu's
  std::vector<LEVEL> levels;
  bool ended = false;
  bool chosen = false;
  UINT command = 0;
  bool by_mouse = false;
  POINT point{};
  bool alt_pressed = false;  // Alt went down inside the loop with nothing after it
};

LOOP* running = nullptr;

MENU_REC* rec(const LEVEL& l) { return menu_from(l.menu); }

bool greyed(const MENU_ITEM& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0; }

bool bar_level(const LOOP& loop, std::size_t depth) { return loop.entry == ENTRY::bar && depth == 0; }

void redraw(const LOOP& loop, std::size_t depth)
{
  const LEVEL& l = loop.levels[depth];
  if (l.window)
    InvalidateRect(l.window, nullptr, FALSE);
  else
    DrawMenuBar(loop.owner);
}

// Every menu of the loop still exists and its owner too.
bool intact(const LOOP& loop)
{
  if (loop.ended || !IsWindow(loop.owner)) return false;
  return std::all_of(loop.levels.begin(), loop.levels.end(), [](const LEVEL& l) { return rec(l) != nullptr; });
}

void light(LOOP& loop, std::size_t depth, int pos, bool mouse)
{
  MENU_REC* m = rec(loop.levels[depth]);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size()) || m->lit == pos) return;
  m->lit = pos;
  redraw(loop, depth);
  const MENU_ITEM& item = m->items[pos];
  UINT flags = (item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_BITMAP | MF_OWNERDRAW)) | MF_HILITE;
  if (mouse) flags |= MF_MOUSESELECT;
  if (loop.system) flags |= MF_SYSMENU;
  UINT low = (item.flags & MF_POPUP) ? static_cast<UINT>(pos) : item.id;
  send_to(loop.owner, WM_MENUSELECT, MAKEWPARAM(low, flags), reinterpret_cast<LPARAM>(loop.levels[depth].menu));
}

// Closes the popups deeper than `depth`; their highlights go.
void close_below(LOOP& loop, std::size_t depth)
{
  while (loop.levels.size() > depth + 1) {
    LEVEL l = loop.levels.back();
    loop.levels.pop_back();
    if (MENU_REC* m = rec(l)) m->lit = -1;
    if (l.window) DestroyWindow(l.window);
  }
}

// Where a popup opened from item `pos` of level `depth` goes, and what it must not cover.
POINT popup_place(const LOOP& loop, std::size_t depth, int pos, RECT* beside)
{
  const LEVEL& l = loop.levels[depth];
  if (!l.window) {
    std::vector<RECT> items = menu_bar_layout(loop.owner);
    WND* w = wnd_from(loop.owner);
    POINT o = w ? window_origin_screen(w) : POINT{0, 0};
    RECT r = pos < static_cast<int>(items.size()) ? items[pos] : RECT{0, 0, 0, 0};
    *beside = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    return POINT{beside->left, beside->bottom};
  }
  SIZE size;
  std::vector<RECT> items = popup_layout(l.menu, &size);
  RECT wr{};
  GetWindowRect(l.window, &wr);
  RECT r = pos < static_cast<int>(items.size()) ? items[pos] : RECT{0, 0, 0, 0};
  *beside = RECT{wr.left, wr.top + r.top, wr.right, wr.top + r.bottom};
  return POINT{wr.right - 3, wr.top + r.top - 2};
}

int first_item(const MENU_REC* m, int from, int step)
{
  int n = static_cast<int>(m->items.size());
  for (int k = 0, i = from; k < n; ++k, i += step) {
    i = (i % n + n) % n;
    if (!(m->items[i].flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

// Opens the popup of item `pos` at level `depth` (closing anything deeper), its
// first item lit when asked. False when the item opens nothing.
bool open_popup(LOOP& loop, std::size_t depth, int pos, bool light_first)
{
  MENU_REC* m = rec(loop.levels[depth]);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return false;
  const MENU_ITEM& item = m->items[pos];
  if (!(item.flags & MF_POPUP) || greyed(item) || !menu_from(item.popup)) return false;
  HMENU popup = item.popup;
  close_below(loop, depth);
  send_to(loop.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(pos, loop.system ? 1 : 0));
  if (!intact(loop) || !menu_from(popup)) return false;
  RECT beside;
  POINT at = popup_place(loop, depth, pos, &beside);
  menu_from(popup)->lit = -1;
  HWND w = open_popup_window(popup, loop.owner, at, &beside);
  if (!w) return false;
  loop.levels.push_back(LEVEL{popup, w});
  if (light_first) light(loop, loop.levels.size() - 1, first_item(menu_from(popup), 0, 1), false);
  return true;
}

void end(LOOP& loop) { loop.ended = true; }

void choose(LOOP& loop, const MENU_ITEM& item, bool mouse, POINT pt)
{
  loop.chosen = true;
  loop.command = item.id;
  loop.by_mouse = mouse;
  loop.point = pt;
  end(loop);
}

// Enter on item `pos` of level `depth`, or a mnemonic that names it alone.
void activate(LOOP& loop, std::size_t depth, int pos)
{
  MENU_REC* m = rec(loop.levels[depth]);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return;
  MENU_ITEM item = m->items[pos];
  if (greyed(item) || (item.flags & MF_SEPARATOR)) return;
  if (item.flags & MF_POPUP)
    open_popup(loop, depth, pos, true);
  else
    choose(loop, item, false, POINT{0, 0});
}

// The level keys act on: the deepest popup, or the bar with no popup open.
std::size_t key_level(const LOOP& loop) { return loop.levels.size() - 1; }

void walk_bar(LOOP& loop, int step)
{
  bool was_open = loop.levels.size() > 1;
  close_below(loop, 0);
  MENU_REC* bar = rec(loop.levels[0]);
  int pos = first_item(bar, bar->lit + step, step);
  light(loop, 0, pos, false);
  if (was_open) open_popup(loop, 0, pos, true);
}

void on_mnemonic(LOOP& loop, unsigned char ch)
{
  std::size_t depth = key_level(loop);
  MENU_REC* m = rec(loop.levels[depth]);
  char want = static_cast<char>(std::tolower(ch));
  std::vector<int> hits;
  for (std::size_t i = 0; i < m->items.size(); ++i)
    if (!(m->items[i].flags & MF_SEPARATOR) && menu_mnemonic(m->items[i].text) == want)
      hits.push_back(static_cast<int>(i));
  if (hits.empty()) {
    if (ch > ' ') MessageBeep(0);
    return;
  }
  if (hits.size() == 1) {
    light(loop, depth, hits[0], false);
    if (intact(loop)) activate(loop, depth, hits[0]);
    return;
  }
  // A shared mnemonic moves on to the next item that has it.
  auto next = std::upper_bound(hits.begin(), hits.end(), m->lit);
  light(loop, depth, next == hits.end() ? hits[0] : *next, false);
}

void on_key_down(LOOP& loop, UINT vk, LPARAM lParam)
{
  std::size_t depth = key_level(loop);
  MENU_REC* m = rec(loop.levels[depth]);
  if (vk == VK_MENU) {
    if (!(lParam & (1 << 30))) loop.alt_pressed = true;
    return;
  }
  loop.alt_pressed = false;
  switch (vk) {
    case VK_F10:
      end(loop);
      return;
    case VK_ESCAPE:
      if (loop.levels.size() > 1)
        close_below(loop, depth - 1);
      else
        end(loop);
      return;
    case VK_UP:
    case VK_DOWN: {
      int step = vk == VK_DOWN ? 1 : -1;
      if (bar_level(loop, depth)) {
        open_popup(loop, 0, m->lit, true);
        return;
      }
      int from = m->lit < 0 ? (step > 0 ? 0 : -1) : m->lit + step;
      light(loop, depth, first_item(m, from, step), false);
      return;
    }
    case VK_LEFT:
      if (loop.levels.size() > (loop.entry == ENTRY::bar ? 2u : 1u))
        close_below(loop, depth - 1);
      else if (loop.entry == ENTRY::bar)
        walk_bar(loop, -1);
      return;
    case VK_RIGHT:
      if (!bar_level(loop, depth) && m->lit >= 0 && (m->items[m->lit].flags & MF_POPUP) &&
          open_popup(loop, depth, m->lit, true))
        return;
      if (loop.entry == ENTRY::bar) walk_bar(loop, 1);
      return;
    case VK_RETURN:
      activate(loop, depth, m->lit);
      return;
    default:
      return;
  }
}

void on_key(LOOP& loop, const MSG& msg)
{
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      TranslateMessage(&msg);
      on_key_down(loop, static_cast<UINT>(msg.wParam), msg.lParam);
      return;
    case WM_SYSKEYUP:
      // Alt pressed and let go inside the loop leaves menu mode.
      if (msg.wParam == VK_MENU && loop.alt_pressed) end(loop);
      return;
    case WM_CHAR:
    case WM_SYSCHAR:
      loop.alt_pressed = false;
      on_mnemonic(loop, static_cast<unsigned char>(msg.wParam));
      return;
    default:
      return;
  }
}

// The level and item under a point on the screen, deepest first; false when
// the point is on no menu of the loop.
bool hit(const LOOP& loop, POINT pt, std::size_t* depth, int* pos)
{
  for (std::size_t d = loop.levels.size(); d-- > 0;) {
    const LEVEL& l = loop.levels[d];
    if (!l.window && !bar_level(loop, d)) continue;
    if (l.window) {
      RECT wr{};
      GetWindowRect(l.window, &wr);
      if (!PtInRect(&wr, pt)) continue;
      *depth = d;
      *pos = popup_item_at(l.window, pt);
      return true;
    }
    int item = menu_bar_item_at(loop.owner, pt);
    if (item >= 0 && !(rec(l)->items[item].flags & MF_SEPARATOR)) {
      *depth = d;
      *pos = item;
      return true;
    }
  }
  return false;
}

void on_mouse(LOOP& loop, const MSG& msg)
{
  UINT what = msg.message;
  if (what >= WM_NCMOUSEMOVE && what <= WM_NCMBUTTONDBLCLK) what += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
  bool down = what == WM_LBUTTONDOWN || what == WM_RBUTTONDOWN || what == WM_LBUTTONDBLCLK ||
              what == WM_RBUTTONDBLCLK || what == WM_MBUTTONDOWN;
  bool up = what == WM_LBUTTONUP || what == WM_RBUTTONUP;
  if (what != WM_MOUSEMOVE && !down && !up) return;
  std::size_t depth = 0;
  int pos = -1;
  bool on_menu = hit(loop, msg.pt, &depth, &pos);
  if (!on_menu) {
    // A click elsewhere closes the menus and goes no further.
    if (down) end(loop);
    return;
  }
  if (pos < 0) return;
  MENU_REC* m = rec(loop.levels[depth]);
  const MENU_ITEM& item = m->items[pos];
  if (bar_level(loop, depth)) {
    bool open = loop.levels.size() > 1;
    if (down && m->lit == pos && open) {
      end(loop);  // a second click on the open item closes it
      return;
    }
    if (m->lit == pos && (open || what == WM_MOUSEMOVE)) return;
    if (what == WM_MOUSEMOVE && !open) return;
    close_below(loop, 0);
    light(loop, 0, pos, true);
    if (intact(loop) && !open_popup(loop, 0, pos, false) && up && !greyed(item) && !(item.flags & MF_POPUP))
      choose(loop, rec(loop.levels[0])->items[pos], true, msg.pt);
    return;
  }
  if (up) {
    if (!greyed(item) && !(item.flags & MF_POPUP)) choose(loop, item, true, msg.pt);
    return;
  }
  if (m->lit == pos && loop.levels.size() > depth + 1) return;
  close_below(loop, depth);
  light(loop, depth, pos, true);
  if (intact(loop)) open_popup(loop, depth, pos, false);
}

bool is_key(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool is_mouse(UINT m)
{
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

void run(LOOP& loop)
{
  while (intact(loop)) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!intact(loop)) break;
      send_to(loop.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(loop.levels.back().window));
      if (!intact(loop)) break;
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      continue;
    }
    if (!intact(loop)) {
      // Taking it ended the loop (WM_CANCELMODE from a hook): it goes where it
      // would have gone without the menus.
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      break;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      end(loop);
    } else if (is_key(msg.message)) {
      on_key(loop, msg);
    } else if (is_mouse(msg.message)) {
      on_mouse(loop, msg);
    } else {
      DispatchMessage(&msg);
    }
  }
}

// Whatever way the loop ends, a throw included, it leaves no popup, grab,
// capture or highlight behind. Nothing here calls the program's procedures.
struct LOOP_SCOPE {
  LOOP& loop;
  explicit LOOP_SCOPE(LOOP& l) : loop(l) { running = &l; }
  ~LOOP_SCOPE()
  {
    running = nullptr;
    for (LEVEL& l : loop.levels) {
      if (MENU_REC* m = rec(l)) m->lit = -1;
      if (l.window && IsWindow(l.window)) DestroyWindow(l.window);
    }
    bool bar = loop.entry == ENTRY::bar && !loop.levels.empty();
    loop.levels.clear();
    if (DISPLAY_BACKEND* b = backend_if_started()) b->grab_input(nullptr);
    if (wm_state.capture == loop.tracker) wm_state.capture = nullptr;
    if (loop.tracker && IsWindow(loop.tracker)) DestroyWindow(loop.tracker);
    if (bar && IsWindow(loop.owner)) DrawMenuBar(loop.owner);
  }
};

void finish(LOOP& loop)
{
  if (IsWindow(loop.owner)) send_to(loop.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
}

void deliver(const LOOP& loop)
{
  if (!loop.chosen || !IsWindow(loop.owner)) return;
  if (loop.system)
    PostMessage(loop.owner, WM_SYSCOMMAND, loop.command, loop.by_mouse ? MAKELPARAM(loop.point.x, loop.point.y) : 0);
  else
    PostMessage(loop.owner, WM_COMMAND, MAKEWPARAM(loop.command, 0), 0);
}

// Sets up the loop, lets `start` open its first menus, runs it and closes.
template <typename START>
void menu_session(LOOP& loop, HMENU first, START start)
{
  LOOP_SCOPE scope(loop);
  loop.levels.push_back(LEVEL{first, nullptr});
  loop.tracker = make_menu_tracker(loop.owner);
  if (loop.tracker) SetCapture(loop.tracker);
  if (DISPLAY_BACKEND* b = backend_if_started()) b->grab_input(loop.owner);
  send_to(loop.owner, WM_INITMENU, reinterpret_cast<WPARAM>(first), 0);
  if (intact(loop)) start();
  run(loop);
  finish(loop);
}
}  // namespace

HWND menu_loop_owner() { return running ? running->owner : nullptr; }

void menu_cancel_mode(HWND hwnd)
{
  if (running && running->owner == hwnd) {
    end(*running);
  }
}

void menu_key_entry(HWND top, WPARAM ch)
{
  WND* w = wnd_from(top);
  if (running || !w) return;
  LOOP loop;
  loop.owner = top;
  if (ch == ' ') {
    if (!(w->style & WS_SYSMENU)) return;
    HMENU sys = GetSystemMenu(top, FALSE);
    RECT wr{};
    GetWindowRect(top, &wr);
    POINT at = client_origin_screen(w);
    at.x = wr.left;
    loop.entry = ENTRY::popup;
    loop.system = true;
    menu_session(loop, sys, [&] {
      send_to(top, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, 1));
      if (!intact(loop)) return;
      HWND pw = open_popup_window(sys, top, at, nullptr);
      loop.levels[0].window = pw;
      light(loop, 0, first_item(menu_from(sys), 0, 1), false);
    });
    deliver(loop);
    return;
  }
  HMENU bar = GetMenu(top);
  MENU_REC* m = menu_from(bar);
  if (!m || m->items.empty()) {
    if (ch) MessageBeep(0);
    return;
  }
  std::vector<int> hits;
  for (std::size_t i = 0; i < m->items.size(); ++i)
    if (ch && menu_mnemonic(m->items[i].text) == static_cast<char>(std::tolower(static_cast<int>(ch))))
      hits.push_back(static_cast<int>(i));
  if (ch && hits.empty()) {
    MessageBeep(0);
    return;
  }
  loop.entry = ENTRY::bar;
  menu_session(loop, bar, [&] {
    if (!ch) {
      light(loop, 0, first_item(m, 0, 1), false);
    } else if (hits.size() > 1) {
      light(loop, 0, hits[0], false);
    } else {
      light(loop, 0, hits[0], false);
      if (intact(loop)) activate(loop, 0, hits[0]);
    }
  });
  deliver(loop);
}

void menu_mouse_entry(HWND top, POINT screen)
{
  if (running || !wnd_from(top)) return;
  int pos = menu_bar_item_at(top, screen);
  HMENU bar = GetMenu(top);
  MENU_REC* m = menu_from(bar);
  if (pos < 0 || !m || (m->items[pos].flags & MF_SEPARATOR)) return;
  LOOP loop;
  loop.owner = top;
  loop.entry = ENTRY::bar;
  menu_session(loop, bar, [&] {
    light(loop, 0, pos, true);
    if (intact(loop)) open_popup(loop, 0, pos, false);
  });
  deliver(loop);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
  MENU_REC* m = menu_from(menu);
  if (!m) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  if (running || !IsWindow(owner)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  LOOP loop;
  loop.owner = owner;
  loop.entry = ENTRY::popup;
  loop.system = m->system != nullptr;
  menu_session(loop, menu, [&] {
    send_to(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, loop.system ? 1 : 0));
    if (!intact(loop)) return;
    SIZE size;
    popup_layout(menu, &size);
    POINT at{x, y};
    if (flags & TPM_RIGHTALIGN)
      at.x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
      at.x -= size.cx / 2;
    loop.levels[0].window = open_popup_window(menu, owner, at, nullptr);
    if (!loop.levels[0].window) end(loop);
  });
  if (flags & TPM_RETURNCMD) return loop.chosen ? static_cast<BOOL>(loop.command) : 0;
  deliver(loop);
  return loop.chosen ? TRUE : FALSE;
}
