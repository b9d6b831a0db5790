// Windows: creation and destruction, relations, window longs, properties, text.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/kernel/window_registry.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/menu.h"
#include "platform/user/wm.h"

namespace {
auto& default_position = wm_state.default_position;

// Bit 61 alone, 0x2000000000000000: a marker that GetDesktopWindow returns and is_desktop compares
// with.
const HWND desktop_handle = reinterpret_cast<HWND>(std::uintptr_t{1} << 61);

void parent_notify(WND* w, UINT event)
{
  if (!w || is_top(w) || (w->ex_style & WS_EX_NOPARENTNOTIFY)) return;
  // Event in the low word, child id in the high word: WM_CREATE (1) from child 5 gives 0x00050001.
  // Id, handle and parent are read before the first send, since a handler may destroy the child.
  WPARAM wp = MAKEWPARAM(static_cast<int>(event), static_cast<int>(w->id));
  HWND child = w->hwnd;
  HWND p = w->parent;
  // Every ancestor hears of it, until a window that asked not to tell its own parent.
  while (WND* pw = wnd_from(p)) {
    send_to(pw->hwnd, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(child));
    // The handler may have destroyed this ancestor, so it is looked up again before its style and
    // parent are read.
    pw = wnd_from(p);
    if (!pw || is_top(pw) || (pw->ex_style & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

// Takes the handle out of the list that holds it, top-level or parent's; w->parent keeps its old
// value, and SetParent sets the new one afterwards.
void unlink(WND* w)
{
  if (is_top(w)) {
    auto& t = top_windows();
    t.erase(std::remove(t.begin(), t.end(), w->hwnd), t.end());
  } else if (WND* p = wnd_from(w->parent)) {
    p->children.erase(std::remove(p->children.begin(), p->children.end(), w->hwnd), p->children.end());
  }
}

// The last step of a window's life, also used when WM_NCCREATE refuses. Timers, caret, input,
// painting and queued messages drop the handle while it still resolves; wnd_free comes last, as
// the steps before it read the WND.
void cleanup(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return;
  timers_forget(hwnd);
  caret_forget(hwnd);
  input_forget(hwnd);
  paint_forget(hwnd);
  remove_messages_for(hwnd);
  unlink(w);
  if (is_top(w)) {
    // in_backend is set only when the backend made its window, so a creation that failed earlier
    // asks it to destroy nothing.
    if (w->in_backend && backend_if_started()) backend_if_started()->destroy_window(hwnd);
    registry_remove_window(local_handle_value(hwnd));
  }
  // Pairs with the increment in CreateWindowEx.
  if (w->cls) --w->cls->windows;
  wnd_free(hwnd);
}

// First pass of DestroyWindow: WM_DESTROY goes from the parent down, so a parent still finds its
// children alive when it hears of it.
void send_destroy_tree(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return;
  // Set before the message, so that a DestroyWindow call from within the handler returns at once
  // instead of starting a second destruction.
  w->destroying = true;
  send_to(hwnd, WM_DESTROY, 0, 0);
  w = wnd_from(hwnd);
  if (!w) return;
  // Taken after the message, so children the handler removed are not visited, and copied because
  // further handlers may change the list.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) send_destroy_tree(k);
}

// Second pass, from the bottom up: each child is freed before its parent gets WM_NCDESTROY. For a
// parent P with one child C the two passes send WM_DESTROY to P, then C, then WM_NCDESTROY to C,
// then P.
void ncdestroy_tree(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) ncdestroy_tree(k);
  if (!wnd_from(hwnd)) return;
  send_to(hwnd, WM_NCDESTROY, 0, 0);
  // A top-level window's menu and its system menu go with it.
  if (WND* gone = wnd_from(hwnd); gone && is_top(gone)) {
    // For a top-level window the id field holds the menu handle. It is cleared first, so the
    // window no longer names a menu that is being destroyed.
    HMENU menu = reinterpret_cast<HMENU>(gone->id);
    gone->id = 0;
    if (menu && IsMenu(menu)) DestroyMenu(menu);
    GetSystemMenu(hwnd, TRUE);
  }
  cleanup(hwnd);
}

auto& atom_names = wm_state.lasting.atom_names;

// Property names are compared without case; an atom stands for its string.
std::string prop_key(LPCSTR name)
{
  std::string key;
  if (IS_INTRESOURCE(name)) {
    ATOM a = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    auto it = atom_names.find(a);
    // A name found once comes from here without asking the atom table again.
    if (it != atom_names.end()) return it->second;
    char buf[256];
    if (GlobalGetAtomName(a, buf, sizeof buf) > 0) {
      key = buf;
    } else {
      // An atom without a name gets a key made of its number: 49152 becomes "#49152".
      key = std::to_string(a);
      key.insert(key.begin(), '#');
    }
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    atom_names[a] = key;
    return key;
  }
  key = name;
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Points into the live list, not a copy, so it must not be kept across anything that changes the
// window tree. Null when a child's parent no longer exists.
std::vector<HWND>* sibling_list(WND* w)
{
  if (is_top(w)) return &top_windows();
  WND* p = wnd_from(w->parent);
  return p ? &p->children : nullptr;
}
}  // namespace

// Builds the WND, links it into the tree, then sends the creation messages in a fixed order:
// WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, the notice to the parent, and last the showing. Any
// handler may destroy the window; the shared pointer w keeps the record readable, so w->dead is
// tested after each step that can run one, and null is returned.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
  auto cls = find_class(class_name);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool child = (style & WS_CHILD) != 0;
  // A child must have a living parent. For other windows the argument names an owner and may be
  // null.
  WND* pw = parent ? wnd_from(parent) : nullptr;
  if (child && !pw) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Neither child nor popup means an overlapped window, which has a caption whether asked for or
  // not.
  if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;

  auto w = std::make_shared<WND>();
  w->cls = cls;
  // The window stays hidden through the creation messages; ShowWindow makes it visible at the end.
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  w->instance = instance;
  w->proc = cls->wc.lpfnWndProc;
  w->extra_size = cls->wc.cbWndExtra;
  // The spare LONG_PTR at the end is needed: the pointer-sized accessors admit an index with only
  // 4 bytes left but copy 8. With 4 extra bytes, index 0 touches bytes 0 to 7 of the 12 held here.
  w->extra.assign(static_cast<std::size_t>(cls->wc.cbWndExtra) + sizeof(LONG_PTR), 0);
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    w->owner = pw ? top_hwnd(parent) : nullptr;
    // One field, two uses: a child's id, or a top-level window's menu handle. Code reading it must
    // know which kind of window it has.
    w->id = reinterpret_cast<LONG_PTR>(menu);
  }
  // x alone decides for both coordinates and width for both sizes; CW_USEDEFAULT in y or height by
  // itself is not looked at.
  if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) {
    if (child) {
      if (x == CW_USEDEFAULT) x = y = 0;
      if (width == CW_USEDEFAULT) width = height = 0;
    } else {
      if (x == CW_USEDEFAULT) {
        // Cascades in steps of 24: 0, 24 and so on up to 168, then the ninth window starts at 0
        // again.
        x = y = 24 * (default_position++ % 8);
      }
      if (width == CW_USEDEFAULT) {
        width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
      }
    }
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  w->rect = RECT{x, y, x + width, y + height};
  w->normal_rect = w->rect;
  RECT in;
  nc_insets(w->style, ex_style, !child && menu, child, &in);
  // The client rectangle is relative to the window's own corner. The max keeps it from turning
  // inside out: with insets of 4, width 100 gives 4 to 96, but width 5 gives 4 to 4, an empty
  // area.
  w->client = RECT{in.left, in.top, std::max(static_cast<int>(in.left), width - static_cast<int>(in.right)),
                   std::max(static_cast<int>(in.top), height - static_cast<int>(in.bottom))};

  HWND hwnd = wnd_new(w);
  if (!hwnd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  ++cls->windows;
  // Lists run from front to back. A new child goes behind its siblings, a new top-level window in
  // front, after which the topmost ones are put back first.
  if (child)
    pw->children.push_back(hwnd);
  else
    top_windows().insert(top_windows().begin(), hwnd), keep_topmost_first();

  CREATESTRUCT cs{param,       instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
                  window_name, class_name, ex_style};
  // WS_CAPTION is made of two bits, so it is compared whole; a plain test would also accept a
  // window with just a border.
  if (!child && ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME))) {
    MINMAXINFO mmi{};
    get_min_max(w.get(), &mmi);
    if (w->dead) return nullptr;
    // std::clamp is undefined when its upper bound is below the lower, so the maximum is raised to
    // the minimum first: limits of 200 and 150 give exactly 200.
    int cx = std::clamp(width, static_cast<int>(mmi.ptMinTrackSize.x),
                        std::max(static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x)));
    int cy = std::clamp(height, static_cast<int>(mmi.ptMinTrackSize.y),
                        std::max(static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y)));
    // Only a sizable window takes the clamped size; one with just a caption has been asked for its
    // limits but keeps the size it was given. The CREATESTRUCT must follow, so that handlers see
    // the real size.
    if (style & WS_THICKFRAME) {
      w->rect.right = w->rect.left + cx;
      w->rect.bottom = w->rect.top + cy;
      cs.cx = cx;
      cs.cy = cy;
    }
  }
  // Zero refuses the window. It then gets WM_NCDESTROY but no WM_DESTROY, as WM_CREATE was never
  // sent; the lookup covers a handler that has already destroyed it.
  if (!send_to(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (wnd_from(hwnd)) {
      send_to(hwnd, WM_NCDESTROY, 0, 0);
      cleanup(hwnd);
    }
    return nullptr;
  }
  if (w->dead) return nullptr;
  w->created = true;
  recalc_client(w.get());
  if (w->dead) return nullptr;
  // Only a top-level window has an image, a backend window and a registry entry here.
  if (!child) {
    resize_surface(w.get());
    if (DISPLAY_BACKEND* b = &display()) {
      BACKEND_WINDOW bw;
      bw.hwnd = hwnd;
      bw.class_name = cls->name.c_str();
      bw.title = w->text.c_str();
      bw.client = shown_area(w.get());
      bw.style = w->style;
      bw.ex_style = ex_style;
      bw.owner = w->owner;
      bw.dialog = cls->name == WC_DIALOG;
      w->in_backend = b->create_window(bw);
      if (w->in_backend && cls->wc.hIcon) show_window_icon(hwnd, cls->wc.hIcon);
    }
    registry_add_window(local_handle_value(hwnd), cls->name.c_str());
  }
  update_dc_areas(w.get());
  // Unlike a refusal of WM_NCCREATE, -1 here goes through the full DestroyWindow, so the window
  // gets both WM_DESTROY and WM_NCDESTROY.
  if (send_to(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (wnd_from(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  if (w->dead) return nullptr;
  send_size_hints(w.get());
  if (w->dead) return nullptr;
  send_to(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (w->dead) return nullptr;
  // The client corner is stored relative to the window's: rect.left 100 and client.left 4 give
  // 104.
  POINT co{w->rect.left + w->client.left, w->rect.top + w->client.top};
  send_to(hwnd, WM_MOVE, 0, MAKELPARAM(co.x, co.y));
  if (w->dead) return nullptr;
  parent_notify(w.get(), WM_CREATE);
  if (w->dead) return nullptr;
  if (style & WS_VISIBLE) {
    // WS_MINIMIZE is tested last and wins when both bits are set. Both are then cleared, so that
    // ShowWindow starts from a normal window.
    int cmd = SW_SHOW;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    // Only the plain SW_SHOW is exchanged for the form without activation; maximized and minimized
    // commands stay as they are.
    if ((ex_style & WS_EX_NOACTIVATE) && cmd == SW_SHOW) cmd = SW_SHOWNA;
    ShowWindow(hwnd, cmd);
  }
  return w->dead ? nullptr : hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
  // The hold keeps the record readable through all the handlers below, so dead and destroying can
  // be tested after each step that may run one.
  auto hold = wnd_hold(hwnd);
  WND* w = hold.get();
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  // Owned windows go before their owner. They are gathered first because each destruction changes
  // the top-level list being walked.
  std::vector<HWND> owned;
  for (HWND t : top_windows())
    if (WND* tw = wnd_from(t); tw && tw->owner == hwnd) owned.push_back(t);
  for (HWND t : owned) DestroyWindow(t);
  if (w->dead || w->destroying) return TRUE;
  parent_notify(w, WM_DESTROY);
  if (w->dead || w->destroying) return TRUE;
  // Hidden while it is still whole. A child is hidden without touching the activation; a top-level
  // window leaves SWP_NOACTIVATE out.
  if (w->style & WS_VISIBLE)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (is_top(w) ? 0u : SWP_NOACTIVATE));
  if (w->dead || w->destroying) return TRUE;
  // The focus is dealt with before WM_DESTROY goes out, while the whole tree still exists.
  focus_forget(hwnd);
  send_destroy_tree(hwnd);
  ncdestroy_tree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
  // A foreign handle belongs to another process, so the shared registry answers for it, not this
  // process's table.
  if (is_foreign(hwnd)) return registry_window_alive(foreign_pid(hwnd), foreign_local(hwnd));
  return wnd_from(hwnd) != nullptr;
}

// Every window from this one up to its top-level window must have WS_VISIBLE: a child with the bit
// set inside a hidden parent counts as hidden.
BOOL IsWindowVisible(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (is_top(w)) return TRUE;
    w = wnd_from(w->parent);
  }
  return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  // Looks at the window's own bit only; a disabled parent does not make its children report as
  // disabled.
  return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  BOOL was_disabled = (w->style & WS_DISABLED) != 0;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    send_to(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    // Sent while the window is still enabled, so it can end a mode such as a capture. The handler
    // may destroy it, hence the new lookup.
    send_to(hwnd, WM_CANCELMODE, 0, 0);
    w = wnd_from(hwnd);
    if (!w) return FALSE;
    w->style |= WS_DISABLED;
    // The focus may lie on a descendant, which would go on getting keys inside a disabled window.
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
    send_to(hwnd, WM_ENABLE, FALSE, 0);
  }
  return was_disabled;
}

// A window is not its own child, and ownership does not count: the walk follows parents and stops
// at the top-level window.
BOOL IsChild(HWND parent, HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  while (w && !is_top(w)) {
    if (w->parent == parent) return TRUE;
    w = wnd_from(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return nullptr;
  if (!is_top(w)) return w->parent;
  // An overlapped window reports null even when it has an owner; GetWindow with GW_OWNER still
  // gives that one.
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND hwnd, HWND new_parent)
{
  WND* w = wnd_from(hwnd);
  WND* np = wnd_from(new_parent);
  // A new parent inside the window's own subtree would close a ring, and the walks up through the
  // parents would not end.
  if (!w || !np || is_top(w) || hwnd == new_parent || IsChild(hwnd, new_parent)) return nullptr;
  HWND old = w->parent;
  bool visible = (w->style & WS_VISIBLE) != 0;
  // Hiding runs handlers that may destroy either window, so both are looked up again before the
  // lists are changed.
  if (visible) ShowWindow(hwnd, SW_HIDE);
  w = wnd_from(hwnd);
  np = wnd_from(new_parent);
  if (!w || !np) return nullptr;
  unlink(w);
  w->parent = new_parent;
  // The moved window comes in front of its new siblings, unlike a newly created child, which goes
  // behind them.
  np->children.insert(np->children.begin(), hwnd);
  update_dc_areas(w);
  if (visible) ShowWindow(hwnd, SW_SHOWNA);
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
  WND* w = wnd_from(hwnd);
  if (!w) return nullptr;
  if (relation == GW_OWNER) return is_top(w) ? w->owner : nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  std::vector<HWND>* list = sibling_list(w);
  if (!list || list->empty()) return nullptr;
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST:
      return list->front();
    case GW_HWNDLAST:
      return list->back();
    // Next means further back and previous further to the front; both give null at the end of the
    // list.
    case GW_HWNDNEXT:
      return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd)
{
  if (!hwnd) return top_windows().empty() ? nullptr : top_windows().front();
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() { return desktop_handle; }

HWND GetDlgItem(HWND dialog, int id)
{
  WND* w = wnd_from(dialog);
  if (!w) return nullptr;
  // Searches direct children only. The first match from the front wins when ids repeat.
  for (HWND k : w->children)
    if (WND* kw = wnd_from(k); kw && static_cast<int>(kw->id) == id) return k;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  // A top-level window's id field holds its menu handle, so it must not be given out as a control
  // id.
  return (w && !is_top(w)) ? static_cast<int>(w->id) : 0;
}

namespace {
// Visits each child before that child's own children. False means the callback asked to stop, and
// it passes up through all levels to end the whole walk.
bool enum_tree(HWND parent, WNDENUMPROC proc, LPARAM l)
{
  WND* w = wnd_from(parent);
  if (!w) return true;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    // The list is a copy, so a callback may have destroyed windows still waiting in it.
    if (!wnd_from(k)) continue;
    if (!proc(k, l)) return false;
    if (!enum_tree(k, proc, l)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
  if (!proc) return FALSE;
  // The result is dropped: a callback that stops early still gives TRUE.
  enum_tree(parent, proc, lParam);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
  if (!proc) return FALSE;
  // A copy, as the callback may create, destroy or reorder windows.
  std::vector<HWND> own = top_windows();
  for (HWND h : own)
    if (wnd_from(h) && !proc(h, lParam)) return TRUE;
  for (const WINDOW_ENTRY& e : registry_other_windows())
    if (!proc(foreign_handle(e.pid, e.local_handle), lParam)) return TRUE;
  return TRUE;
}

HWND FindWindow(LPCSTR class_name, LPCSTR window_name)
{
  for (HWND h : top_windows()) {
    WND* w = wnd_from(h);
    if (!w) continue;
    // A null class or title matches anything, so with both null the frontmost window is returned.
    if (class_name && strcasecmp(w->cls->name.c_str(), class_name) != 0) continue;
    if (window_name && w->text != window_name) continue;
    return h;
  }
  if (window_name) return nullptr;  // other processes' titles are not shared
  for (const WINDOW_ENTRY& e : registry_other_windows())
    if (!class_name || strcasecmp(e.class_name.c_str(), class_name) == 0) return foreign_handle(e.pid, e.local_handle);
  return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id)
{
  DWORD pid = 0;
  if (is_foreign(hwnd)) {
    if (IsWindow(hwnd)) pid = static_cast<DWORD>(foreign_pid(hwnd));
  } else if (wnd_from(hwnd)) {
    pid = static_cast<DWORD>(getpid());
  }
  if (process_id) *process_id = pid;
  // There is one thread per process here, so its id is 1 for a living window, own or foreign, and
  // 0 otherwise.
  return pid ? 1 : 0;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
  if (!buffer || size <= 0) return 0;
  std::string name;
  if (is_foreign(hwnd)) {
    for (const WINDOW_ENTRY& e : registry_other_windows())
      if (e.pid == foreign_pid(hwnd) && e.local_handle == foreign_local(hwnd)) name = e.class_name;
    if (name.empty()) return 0;
  } else {
    WND* w = wnd_from(hwnd);
    if (!w) return 0;
    name = w->cls->name;
  }
  // One byte is kept for the terminating zero: "Button" with size 4 gives "But" and returns 3.
  std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// ---- window longs

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
  WND* w = wnd_from(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(is_top(w) ? w->owner : w->parent);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      // Goes through the signed LONG, so the top bit is extended: style 0x80000000 comes back as
      // 0xFFFFFFFF80000000.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
    case GWLP_USERDATA:
      return w->user_data;
    default:
      // Four bytes left are enough to pass, though eight are copied; the spare bytes added in
      // CreateWindowEx hold the rest.
      if (index >= 0 && index + 4 <= w->extra_size) {
        LONG_PTR v = 0;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
  WND* w = wnd_from(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the switch changes anything, as it is what the caller gets back.
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT:
      // For a child nothing is changed here; a new parent is set by SetParent.
      if (is_top(w)) {
        HWND owner = top_hwnd(reinterpret_cast<HWND>(value));
        // An owner that the window itself owns would close a ring: destroying
        // either would go round it for ever.
        if (owner && (owner == hwnd || owned_by(owner, hwnd))) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return 0;
        }
        w->owner = owner;
        // Owned windows stay in front of their owner.
        auto& list = top_windows();
        auto self = std::find(list.begin(), list.end(), hwnd);
        auto above = std::find(list.begin(), list.end(), owner);
        // A greater iterator lies further back. If the window is behind its new owner it moves to
        // just in front: A, owner, window becomes A, window, owner.
        if (owner && self != list.end() && above != list.end() && self > above) {
          list.erase(self);
          // The owner is searched for again because the erase made the earlier iterators invalid.
          list.insert(std::find(list.begin(), list.end(), owner), hwnd);
        }
        if (w->in_backend && backend_if_started()) backend_if_started()->set_owner(hwnd, owner);
        keep_topmost_first();  // an owner's band is its owned windows' band
      }
      break;
    case GWLP_ID:
      w->id = value;
      break;
    case GWL_STYLE: {
      DWORD keep = WS_CHILD | WS_VISIBLE;  // changed only by their own calls
      // These two bits keep their present values whatever the caller passes: a visible window
      // stays visible even when the new style lacks WS_VISIBLE.
      w->style = (static_cast<DWORD>(value) & ~keep) | (w->style & keep);
      break;
    }
    case GWL_EXSTYLE:
      w->ex_style = static_cast<DWORD>(value);
      break;
    case GWLP_USERDATA:
      w->user_data = value;
      break;
    default:
      if (index >= 0 && index + 4 <= w->extra_size) {
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index)
{
  // Offsets from 0 up read exactly 4 of the extra bytes; negative indexes name fields and are cut
  // down to 32 bits.
  if (index >= 0) {
    WND* w = wnd_from(hwnd);
    if (!w || index + 4 > w->extra_size) return 0;
    LONG v = 0;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
  if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
    SetLastError(ERROR_INVALID_PARAMETER);  // pointers do not fit: use SetWindowLongPtr
    return 0;
  }
  if (index >= 0) {
    WND* w = wnd_from(hwnd);
    if (!w || index + 4 > w->extra_size) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    LONG old = 0;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

WORD GetWindowWord(HWND hwnd, int index)
{
  WND* w = wnd_from(hwnd);
  // Two bytes must fit: with 4 extra bytes the last valid index is 2. An odd index works too, as
  // memcpy needs no alignment.
  if (!w || index < 0 || index + 2 > w->extra_size) return 0;
  WORD v = 0;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
  WND* w = wnd_from(hwnd);
  if (!w || index < 0 || index + 2 > w->extra_size) return 0;
  WORD old = 0;
  std::memcpy(&old, w->extra.data() + index, sizeof old);
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (!proc) return 0;
  return proc(hwnd, message, wParam, lParam);
}

// ---- properties

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
  WND* w = wnd_from(hwnd);
  if (!w || !name) return FALSE;
  // An empty string is refused; the atom test comes first because an atom must not be read through
  // as a pointer.
  if (!IS_INTRESOURCE(name) && !*name) return FALSE;
  std::string key = prop_key(name);
  for (auto& p : w->props)
    if (p.first == key) {
      // One entry per key: setting a name again replaces the handle, and the old one is neither
      // returned nor freed here.
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
  WND* w = wnd_from(hwnd);
  // With no properties there is nothing to find, so the key is not built.
  if (!w || !name || w->props.empty()) return nullptr;
  std::string key = prop_key(name);
  for (auto& p : w->props)
    if (p.first == key) return p.second;
  return nullptr;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
  WND* w = wnd_from(hwnd);
  if (!w || !name) return nullptr;
  std::string key = prop_key(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE h = it->second;
      w->props.erase(it);
      // Returns at once, since the erase makes the iterator invalid. The handle passes back to the
      // caller.
      return h;
    }
  return nullptr;
}

// ---- text

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
  if (!wnd_from(hwnd)) return FALSE;
  // Text goes by message, so the window's own procedure decides how it is kept; a control may hold
  // it differently.
  return send_to(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the caller has a terminated string even if the window is gone or leaves
  // WM_GETTEXT unanswered.
  buffer[0] = 0;
  if (!wnd_from(hwnd)) return 0;
  return static_cast<int>(send_to(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
  if (!wnd_from(hwnd)) return 0;
  return static_cast<int>(send_to(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

bool is_desktop(HWND hwnd) { return hwnd == desktop_handle; }
