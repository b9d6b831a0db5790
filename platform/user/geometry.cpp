// Window geometry: frame sizes, rectangles and coordinate mapping,
// SetWindowPos and ShowWindow, hit searches, system metrics and colours.
#include <algorithm>
#include <cstring>

#include "platform/user/wm.h"

namespace {
// Holds the geometry of windows: rect is in the parent's client coordinates (the screen's for a
// top window), and client is relative to the window's own outer corner. The mapping functions add
// these up along the parent chain. MoveWindow, BringWindowToTop, restoring in ShowWindow and size
// reports from the display all go through SetWindowPos, which updates client area, z-order,
// surface and repainting in that order and sends the messages. The backend deals only in the area
// inside wm_insets, and moving_from_backend keeps a change it reported from being sent back to it.
auto& moving_from_backend = wm_state.moving_from_backend;

// The thickest frame is tested first and wins. WS_CAPTION contains the WS_DLGFRAME bit, so a
// captioned window without a sizing frame gets 3.
int frame_width(DWORD style, DWORD ex_style)
{
  if (style & WS_THICKFRAME) return 4;
  if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) return 3;
  if (style & WS_BORDER) return 1;
  return 0;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a plain border
// alone does not count.
bool decorated(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME); }
}  // namespace

// ---- frames

void wm_insets(DWORD style, DWORD ex_style, RECT* out)
{
  *out = RECT{0, 0, 0, 0};
  // Children and undecorated top windows keep zero insets: their whole rectangle lies on the
  // surface.
  if (style & WS_CHILD) return;
  if (!decorated(style)) return;
  int f = frame_width(style, ex_style);
  *out = RECT{f, f, f, f};
  // A captioned window with a sizing frame gets 4 on three sides and 4 + 18 = 22 at the top.
  if ((style & WS_CAPTION) == WS_CAPTION) out->top += GetSystemMetrics(SM_CYCAPTION);
}

// Adds up everything between the outer edge and the client area, whether the window manager or the
// program draws it. wm_insets covers only the first part, so the two differ by menu, edges and
// scroll bars.
void nc_insets(DWORD style, DWORD ex_style, bool menu, bool child, RECT* out)
{
  int f = frame_width(style, ex_style);
  *out = RECT{f, f, f, f};
  if ((style & WS_CAPTION) == WS_CAPTION) out->top += GetSystemMetrics(SM_CYCAPTION);
  // A child has no menu bar, so the flag is ignored for it.
  if (menu && !child) out->top += GetSystemMetrics(SM_CYMENU);
  // The two edge styles add up: both together take 3 pixels on each side.
  int edge = (ex_style & WS_EX_CLIENTEDGE) ? 2 : 0;
  if (ex_style & WS_EX_STATICEDGE) edge += 1;
  out->left += edge;
  out->top += edge;
  out->right += edge;
  out->bottom += edge;
  if (style & WS_VSCROLL) out->right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) out->bottom += GetSystemMetrics(SM_CYHSCROLL);
}

// Grows a wanted client rectangle to the window around it. For {0,0,200,100} with caption, sizing
// frame and menu the top inset is 4 + 18 + 19 = 41, which gives {-4,-41,204,104}.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style)
{
  if (!rect) return FALSE;
  RECT in;
  nc_insets(style, ex_style, menu != FALSE, (style & WS_CHILD) != 0, &in);
  // Scroll bars are not part of the adjustment, as in Win32.
  if (style & WS_VSCROLL) in.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// ---- where things are

bool is_top(const WND* w) { return w && !(w->style & WS_CHILD); }

// Climbs to the first window without WS_CHILD. The result is null for null, and also when a parent
// on the way is no longer found.
WND* top_of(WND* w)
{
  while (w && !is_top(w)) w = wnd_from(w->parent);
  return w;
}

HWND top_hwnd(HWND hwnd)
{
  WND* t = top_of(wnd_from(hwnd));
  return t ? t->hwnd : nullptr;
}

// Works in turns with client_origin_screen, one step up the parents per pair of calls. With a top
// window at (100,50) and its client at (4,22), a child at (10,10) lands at (114,82).
POINT window_origin_screen(const WND* w)
{
  if (is_top(w)) return POINT{w->rect.left, w->rect.top};
  const WND* p = wnd_from(w->parent);
  POINT o = p ? client_origin_screen(p) : POINT{0, 0};
  return POINT{o.x + w->rect.left, o.y + w->rect.top};
}

POINT client_origin_screen(const WND* w)
{
  POINT o = window_origin_screen(w);
  return POINT{o.x + w->client.left, o.y + w->client.top};
}

// The part of a top window that the backend shows: {100,50,300,200} with insets 4, 22, 4, 4 gives
// {104,72,296,196}. display_window_configured does the reverse.
RECT shown_area(const WND* top)
{
  RECT in;
  wm_insets(top->style, top->ex_style, &in);
  return RECT{top->rect.left + in.left, top->rect.top + in.top, top->rect.right - in.right,
              top->rect.bottom - in.bottom};
}

POINT surface_origin_of_window(const WND* w)
{
  if (is_top(w)) {
    RECT in;
    wm_insets(w->style, w->ex_style, &in);
    // The surface begins inside the window manager's frame, so the outer corner lies at negative
    // coordinates, such as (-4,-22). A client at (4,22) then starts at (0,0), and a menu of 19
    // moves it down to (0,19), leaving room on the surface for the menu.
    return POINT{-in.left, -in.top};
  }
  const WND* p = wnd_from(w->parent);
  if (!p) return POINT{0, 0};
  POINT o = surface_origin_of_window(p);
  return POINT{o.x + p->client.left + w->rect.left, o.y + p->client.top + w->rect.top};
}

// Clips the client area by that of every ancestor and last by the surface. Siblings lying on top
// are not taken into account.
RECT visible_client_in_surface(const WND* w)
{
  POINT o = surface_origin_of_window(w);
  RECT r{o.x + w->client.left, o.y + w->client.top, o.x + w->client.right, o.y + w->client.bottom};
  const WND* p = is_top(w) ? nullptr : wnd_from(w->parent);
  if (p) r = rect_intersect(r, visible_client_in_surface(p));
  const WND* t = top_of(const_cast<WND*>(w));
  // A top window may not have its surface yet; then only the ancestors clip.
  if (t && t->surface) r = rect_intersect(r, RECT{0, 0, t->surface->width, t->surface->height});
  return r;
}

// Every window up to the top one must be visible, and the top one not minimised. A chain that
// breaks off before a top window counts as not visible.
bool visible_chain(const WND* w)
{
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (is_top(w)) return !(w->style & WS_MINIMIZE);
    w = wnd_from(w->parent);
  }
  return false;
}

void recalc_client(WND* w)
{
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  NCCALCSIZE_PARAMS p{};
  p.rgrc[0] = r;
  // The window answers in its parent's coordinates, as in Win32.
  OffsetRect(&p.rgrc[0], w->rect.left, w->rect.top);
  // With wParam FALSE the message carries a plain RECT: the window's rectangle goes in and the
  // client rectangle comes back in the same place.
  send_to(w->hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&p.rgrc[0]));
  w = wnd_from(w->hwnd);
  if (!w) return;
  RECT c = p.rgrc[0];
  // Back to coordinates relative to the window's corner, the form client is kept in. That is why a
  // plain move needs no new calculation.
  OffsetRect(&c, -w->rect.left, -w->rect.top);
  // A window smaller than its frame can get an inverted answer; it becomes an empty client area
  // instead of a negative size.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  w->client = c;
}

void resize_surface(WND* w)
{
  if (!is_top(w)) return;
  RECT a = shown_area(w);
  int width = std::max(0, static_cast<int>(a.right - a.left));
  int height = std::max(0, static_cast<int>(a.bottom - a.top));
  // At an unchanged size the surface and its pixels are kept.
  if (w->surface && w->surface->width == width && w->surface->height == height) return;
  auto s = std::make_unique<SURFACE>();
  s->resize(width, height, RGB(255, 255, 255));
  if (w->surface) {
    // The part common to both sizes is copied from the top left, so only new areas need painting.
    // Rows are copied one by one because the two widths may differ.
    int cw = std::min(width, w->surface->width);
    int ch = std::min(height, w->surface->height);
    for (int y = 0; y < ch; ++y)
      std::memcpy(s->row(y), w->surface->row(y), static_cast<std::size_t>(cw) * sizeof(COLORREF));
  }
  w->surface = std::move(s);
  w->shown.reset();
  // The whole new surface has to be presented, including the copied pixels.
  w->pending_present = RECT{0, 0, width, height};
}

// ---- mapping

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
  // The desktop has no client rectangle of its own here; it answers with the screen size.
  if (is_desktop(hwnd) && rect) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  WND* w = wnd_from(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
  if (is_desktop(hwnd)) return GetClientRect(hwnd, rect);
  WND* w = wnd_from(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A child's rect is relative to its parent, so the corner comes from the chain and only the size
  // from rect.
  POINT o = window_origin_screen(w);
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
  WND* w = wnd_from(hwnd);
  if (!w || !point) return FALSE;
  POINT o = client_origin_screen(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
  WND* w = wnd_from(hwnd);
  if (!w || !point) return FALSE;
  POINT o = client_origin_screen(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null window stands for the screen, with origin (0,0). All points move by the same distance:
// from a client at (104,72) to one at (114,82) it is (-10,-10). If a handle is unknown, the points
// stay unchanged and 0 is returned.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
  POINT a{0, 0}, b{0, 0};
  if (from) {
    WND* w = wnd_from(from);
    if (!w) return 0;
    a = client_origin_screen(w);
  }
  if (to) {
    WND* w = wnd_from(to);
    if (!w) return 0;
    b = client_origin_screen(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The horizontal shift is in the low word and the vertical one in the high word.
  return MAKELPARAM(dx, dy);
}

// ---- searches by point

namespace {
// Right and bottom edges lie outside, so windows side by side never share a pixel.
bool point_in(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible, enabled child of `w` under the screen point.
HWND descend(WND* w, POINT screen)
{
  for (;;) {
    POINT c = client_origin_screen(w);
    POINT local{screen.x - c.x, screen.y - c.y};
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // A point on the frame, outside the client area, belongs to the window itself and not to a
    // child.
    if (!point_in(client, local)) return w->hwnd;
    WND* next = nullptr;
    // children is kept front first, so the first hit is the one on top. Hidden and disabled
    // children are passed over, and the point falls to a sibling below or to this window.
    for (HWND ch : w->children) {
      WND* k = wnd_from(ch);
      if (!k || !(k->style & WS_VISIBLE) || (k->style & WS_DISABLED)) continue;
      if (point_in(k->rect, local)) {
        next = k;
        break;
      }
    }
    if (!next) return w->hwnd;
    w = next;
  }
}
}  // namespace

// A window that answered HTTRANSPARENT lets the point through to what lies
// beneath it: a later sibling under the point, or else its parent.
HWND window_beneath(HWND hwnd, POINT screen)
{
  WND* w = wnd_from(hwnd);
  if (!w || is_top(w)) return nullptr;
  WND* p = wnd_from(w->parent);
  if (!p) return nullptr;
  POINT c = client_origin_screen(p);
  POINT local{screen.x - c.x, screen.y - c.y};
  auto it = std::find(p->children.begin(), p->children.end(), hwnd);
  if (it != p->children.end()) {
    // Starts after the window itself, as only later siblings lie beneath it.
    for (++it; it != p->children.end(); ++it) {
      WND* k = wnd_from(*it);
      if (k && (k->style & WS_VISIBLE) && !(k->style & WS_DISABLED) && point_in(k->rect, local))
        return descend(k, screen);
    }
  }
  return p->hwnd;
}

HWND WindowFromPoint(POINT screen)
{
  for (HWND h : top_windows()) {
    WND* t = wnd_from(h);
    if (!t || !(t->style & WS_VISIBLE) || (t->style & WS_MINIMIZE)) continue;
    RECT r;
    GetWindowRect(h, &r);
    // A disabled top window is returned itself, without a search of its children, so it still
    // covers the windows behind it.
    if (point_in(r, screen)) return (t->style & WS_DISABLED) ? h : descend(t, screen);
  }
  return nullptr;
}

// Looks at direct children only and, unlike descend, also finds hidden and disabled ones. A point
// outside the client area gives null; one that hits no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT client)
{
  WND* w = wnd_from(parent);
  if (!w) return nullptr;
  RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  if (!point_in(cr, client)) return nullptr;
  for (HWND ch : w->children) {
    WND* k = wnd_from(ch);
    if (k && point_in(k->rect, client)) return ch;
  }
  return parent;
}

// ---- moving and showing

namespace {
void invalidate_parent_area(WND* w, const RECT& rect_in_parent)
{
  WND* p = wnd_from(w->parent);
  if (!p) return;
  RECT r = rect_in_parent;
  invalidate_client(p, &r, true, true);
}

}  // namespace

// Owned windows stay above their owner, as their owner rises.
bool owned_by(HWND h, HWND owner)
{
  // The limit of 64 steps ends the search even if the owners form a circle.
  for (int guard = 0; guard < 64; ++guard) {
    WND* w = wnd_from(h);
    if (!w || !w->owner) return false;
    if (w->owner == owner) return true;
    h = w->owner;
  }
  return false;
}

namespace {
// Topmost: the window or one of its owners is WS_EX_TOPMOST.
bool in_topmost_band(HWND h)
{
  for (int guard = 0; h && guard < 64; ++guard) {
    WND* w = wnd_from(h);
    if (!w) return false;
    if (w->ex_style & WS_EX_TOPMOST) return true;
    h = w->owner;
  }
  return false;
}
}  // namespace

// Moves topmost windows to the front and keeps the order within both groups: A, T1, B, T2 becomes
// T1, T2, A, B.
void keep_topmost_first()
{
  auto& list = top_windows();
  std::stable_partition(list.begin(), list.end(), in_topmost_band);
}

// The window goes to the front with its owned windows before it, in the order they had. Raising W
// in X, P, W, Q, where W owns P and Q, gives P, Q, W, X. The owned ones are collected first,
// because erasing while walking the list would upset the loop. Topmost windows then move ahead
// again.
void raise_top(HWND hwnd)
{
  auto& list = top_windows();
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  std::vector<HWND> owned;
  for (HWND h : list)
    if (owned_by(h, hwnd)) owned.push_back(h);
  for (HWND h : owned) list.erase(std::remove(list.begin(), list.end(), h), list.end());
  list.insert(list.begin(), hwnd);
  list.insert(list.begin(), owned.begin(), owned.end());
  keep_topmost_first();
}

namespace {
// HWND_TOPMOST and HWND_NOTOPMOST set and clear the style, for the window and
// the windows it owns, and tell the display.
void set_topmost(WND* w, bool topmost)
{
  std::vector<HWND> change{w->hwnd};
  for (HWND h : top_windows())
    if (owned_by(h, w->hwnd)) change.push_back(h);
  for (HWND h : change) {
    WND* o = wnd_from(h);
    if (!o) continue;
    bool was = (o->ex_style & WS_EX_TOPMOST) != 0;
    if (topmost)
      o->ex_style |= WS_EX_TOPMOST;
    else
      o->ex_style &= ~WS_EX_TOPMOST;
    // The backend hears only of real changes, and only for windows it knows.
    if (was != topmost && o->in_backend && backend_if_started()) backend_if_started()->set_topmost(h, topmost);
  }
}
}  // namespace

namespace {
void place_in_z(WND* w, HWND after)
{
  std::vector<HWND>* list = nullptr;
  if (is_top(w)) {
    list = &top_windows();
  } else if (WND* p = wnd_from(w->parent)) {
    list = &p->children;
  }
  if (!list) return;
  // Taken out first, so the window is never in the list twice.
  list->erase(std::remove(list->begin(), list->end(), w->hwnd), list->end());
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    if (is_top(w)) {
      // HWND_TOP raises within the present band; the other two also change the style.
      if (after != HWND_TOP) set_topmost(w, after == HWND_TOPMOST);
      raise_top(w->hwnd);
      return;
    }
    // Children have no topmost band and no owned windows to bring along, so going to the front is
    // enough.
    list->insert(list->begin(), w->hwnd);
  } else if (after == HWND_BOTTOM) {
    list->push_back(w->hwnd);
  } else {
    auto it = std::find(list->begin(), list->end(), after);
    // The list runs front to back, so the place after `after` is just below it. If that window is
    // not in the list, the front is used.
    list->insert(it == list->end() ? list->begin() : it + 1, w->hwnd);
  }
  // Keeps topmost windows first even when a window was put among them.
  if (is_top(w)) keep_topmost_first();
}
}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
  // The hold keeps the record alive while handlers run; w->dead tells whether the window was
  // destroyed meanwhile.
  auto hold = wnd_hold(hwnd);
  WND* w = hold.get();
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS wp{hwnd, insert_after, x, y, cx, cy, flags};
  // The present position and size replace the arguments that the flags switch off, so the handler
  // of WM_WINDOWPOSCHANGING sees real numbers and the code below needs no special case.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  // The handler may change wp, flags included. From here on wp counts, not the arguments.
  if (!(flags & SWP_NOSENDCHANGING)) send_to(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (w->dead) return FALSE;
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;

  RECT old_rect = w->rect;
  RECT old_client = w->client;
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  RECT new_rect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  // Judged by the rectangles and not by the flags: a call that repeats the present position is no
  // move.
  bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
  bool sized = (new_rect.right - new_rect.left) != (old_rect.right - old_rect.left) ||
               (new_rect.bottom - new_rect.top) != (old_rect.bottom - old_rect.top);
  w->rect = new_rect;
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    recalc_client(w);
    if (w->dead) return FALSE;
  } else {
    w->client = old_client;
  }
  if (!(wp.flags & SWP_NOZORDER)) place_in_z(w, wp.hwndInsertAfter);
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool visible = (w->style & WS_VISIBLE) != 0;

  if (is_top(w)) {
    resize_surface(w);
    if (w->in_backend && backend_if_started()) {
      // When the backend reported this change itself, it is not told to move the window again.
      if ((moved || sized) && !moving_from_backend) backend_if_started()->move_window(hwnd, shown_area(w));
      if (visible != was_visible)
        backend_if_started()->show_window(hwnd, visible && !(w->style & WS_MINIMIZE), !(wp.flags & SWP_NOACTIVATE));
    }
  }

  // What must be painted again.
  int old_cw = old_client.right - old_client.left, old_ch = old_client.bottom - old_client.top;
  int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
  UINT cs = w->cls->wc.style;
  // A window that has just appeared has nothing valid on the surface, so everything is painted.
  if (visible && !was_visible) {
    invalidate_client(w, nullptr, true, true);
    w->frame_pending = true;
  } else if (visible && !(wp.flags & SWP_NOREDRAW)) {
    // Children share the top window's surface, so a moved child must be painted at its new place.
    // A top window takes its surface along and needs no painting for a move alone.
    if ((moved && !is_top(w)) || (wp.flags & SWP_FRAMECHANGED) || ((cs & CS_HREDRAW) && cw != old_cw) ||
        ((cs & CS_VREDRAW) && ch != old_ch)) {
      invalidate_client(w, nullptr, true, true);
      w->frame_pending = true;
    } else if (sized) {
      // Only the new area is painted. Growing from 100x80 to 150x90 gives the strips
      // {100,0,150,90} and {0,80,150,90}.
      RECT right_strip{old_cw, 0, cw, ch};
      RECT bottom_strip{0, old_ch, cw, ch};
      invalidate_client(w, &right_strip, true, true);
      invalidate_client(w, &bottom_strip, true, true);
      w->frame_pending = true;
    }
  }
  if (!is_top(w) && !(wp.flags & SWP_NOREDRAW)) {
    if (was_visible && (!visible || moved || sized)) {
      UPDATE_REGION uncovered;
      uncovered.add(old_rect);
      // What the child no longer covers is the parent's to paint: moved 10 to the right from
      // {0,0,50,50}, it leaves {0,0,10,50}. A hidden child leaves its whole old rectangle.
      if (visible) uncovered.subtract(w->rect);
      for (const RECT& r : uncovered.rects()) invalidate_parent_area(w, r);
    }
  }
  if (moved || sized || visible != was_visible) update_dc_areas(w);
  // A window of fixed size has equal minimum and maximum hints, so they must follow each new size.
  if (sized && is_top(w) && !(w->style & WS_THICKFRAME)) send_size_hints(w);
  // A hidden window must not keep the focus, the capture or the activation.
  if (!visible && was_visible) focus_forget(hwnd);

  if (is_top(w) && visible && !(wp.flags & SWP_NOACTIVATE) && !(w->ex_style & WS_EX_NOACTIVATE) &&
      !(w->style & WS_DISABLED) && GetActiveWindow() != hwnd && !moving_from_backend)
    activate_window(hwnd, WA_ACTIVE);
  // The change itself was made, so a window destroyed during activation still counts as success.
  if (w->dead) return TRUE;

  WINDOWPOS done{hwnd,        wp.hwndInsertAfter,           w->rect.left,
                 w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
                 wp.flags};
  // The flags tell the handler what really changed, whatever the caller asked for.
  if (!moved) done.flags |= SWP_NOMOVE;
  if (!sized) done.flags |= SWP_NOSIZE;
  send_to(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

// Fills in the defaults first, and the window may then change them. On a 1280x1024 screen with a
// sizing frame of 4 the maximised size is 1288x1032 at (-4,-4), so the frame lies just off the
// screen.
void get_min_max(WND* w, MINMAXINFO* mmi)
{
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int f = frame_width(w->style, w->ex_style);
  mmi->ptMaxSize = POINT{sw + 2 * f, sh + 2 * f};
  mmi->ptMaxPosition = POINT{-f, -f};
  mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  send_to(w->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(mmi));
}

void send_size_hints(WND* w)
{
  if (!w->in_backend || !backend_if_started() || !is_top(w)) return;
  if (!(w->style & WS_THICKFRAME)) {
    // A window without a sizing frame keeps its size under the window manager too.
    if (!decorated(w->style)) return;
    RECT a = shown_area(w);
    // The same size serves as minimum and maximum.
    SIZE s{std::max(1, static_cast<int>(a.right - a.left)), std::max(1, static_cast<int>(a.bottom - a.top))};
    backend_if_started()->set_size_hints(w->hwnd, s, s);
    return;
  }
  MINMAXINFO mmi{};
  get_min_max(w, &mmi);
  if (!wnd_from(w->hwnd)) return;
  RECT in;
  wm_insets(w->style, w->ex_style, &in);
  // The track sizes include the frame and the backend's do not. The default minimum of 112x27 with
  // a caption and sizing frame becomes 104x1; less than 1 is never passed on.
  int dx = in.left + in.right, dy = in.top + in.bottom;
  backend_if_started()->set_size_hints(w->hwnd,
                                       SIZE{std::max(1, static_cast<int>(mmi.ptMinTrackSize.x - dx)),
                                            std::max(1, static_cast<int>(mmi.ptMinTrackSize.y - dy))},
                                       SIZE{std::max(1, static_cast<int>(mmi.ptMaxTrackSize.x - dx)),
                                            std::max(1, static_cast<int>(mmi.ptMaxTrackSize.y - dy))});
}

namespace {
// Owned windows are hidden while their owner is minimised and come back with it.
void show_owned(HWND owner, bool show)
{
  // Collected first, since the messages below may change the window list.
  std::vector<HWND> owned;
  for (HWND t : top_windows())
    if (WND* o = wnd_from(t); o && o->owner == owner) owned.push_back(t);
  for (HWND t : owned) {
    WND* o = wnd_from(t);
    if (!o) continue;
    bool visible = (o->style & WS_VISIBLE) != 0;
    // When hiding, windows already hidden are skipped and stay unmarked. When showing, only marked
    // ones return, so a window hidden for another reason stays hidden.
    if (show ? !o->hidden_with_owner : !visible) continue;
    o->hidden_with_owner = !show;
    send_to(t, WM_SHOWWINDOW, show ? TRUE : FALSE, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
    if (!wnd_from(t)) continue;
    SetWindowPos(t, nullptr, 0, 0, 0, 0,
                 (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
}  // namespace

BOOL ShowWindow(HWND hwnd, int command)
{
  auto hold = wnd_hold(hwnd);
  WND* w = hold.get();
  if (!w) return FALSE;
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  if (command != SW_HIDE && is_top(w) && !w->hints_on_show) {
    // A window's minimum size often depends on state bound after creation
    // (a frame object behind its first long), so ask again before it appears.
    w->hints_on_show = true;
    send_size_hints(w);
    if (!wnd_from(hwnd)) return FALSE;
  }
  UINT flags = SWP_NOZORDER;
  bool activate = is_top(w);
  switch (command) {
    case SW_HIDE:
      // The result tells whether the window was visible before, not whether the call succeeded.
      if (!was_visible) return FALSE;
      send_to(hwnd, WM_SHOWWINDOW, FALSE, 0);
      if (!wnd_from(hwnd)) return TRUE;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // normal_rect is saved only from the normal state. Minimising a maximised window therefore
      // keeps the earlier normal rectangle for a later restore.
      if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal_rect = w->rect;
      // A minimised window keeps WS_VISIBLE and its rect; only the backend's window is hidden.
      w->style |= WS_MINIMIZE | WS_VISIBLE;
      w->style &= ~WS_MAXIMIZE;
      if (w->in_backend && backend_if_started()) backend_if_started()->show_window(hwnd, false, false);
      focus_forget(hwnd);
      if (is_top(w)) show_owned(hwnd, false);
      send_to(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      return was_visible;
    case SW_SHOWMAXIMIZED: {
      if (!is_top(w)) break;
      if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal_rect = w->rect;
      MINMAXINFO mmi{};
      get_min_max(w, &mmi);
      if (!wnd_from(hwnd)) return FALSE;
      bool shown_before = was_visible && !(w->style & WS_MINIMIZE);
      w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      if (!was_visible) send_to(hwnd, WM_SHOWWINDOW, TRUE, 0);
      if (!wnd_from(hwnd)) return FALSE;
      // A minimised window still has WS_VISIBLE, so SetWindowPos sees no change of visibility and
      // would not show it; the backend has to be told here.
      if (!shown_before && w->in_backend && backend_if_started() && was_visible)
        backend_if_started()->show_window(hwnd, true, true);
      SetWindowPos(hwnd, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED);
      return was_visible;
    }
    // Both leave the activation alone, but only SW_SHOWNOACTIVATE also restores a minimised or
    // maximised window.
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      activate = false;
      break;
    default:
      break;
  }
  bool restore = (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWNOACTIVATE) &&
                 (w->style & (WS_MINIMIZE | WS_MAXIMIZE));
  // WM_SHOWWINDOW goes out only on the change from hidden to visible. The handler may destroy the
  // window, so it is looked up again.
  if (!was_visible) {
    send_to(hwnd, WM_SHOWWINDOW, TRUE, 0);
    w = wnd_from(hwnd);
    if (!w) return FALSE;
  }
  if (!activate) flags |= SWP_NOACTIVATE;
  if (restore) {
    bool was_min = (w->style & WS_MINIMIZE) != 0;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    // As with maximising, a minimised window is already marked visible, and SetWindowPos alone
    // would not show it again.
    if (was_min && w->in_backend && backend_if_started() && was_visible)
      backend_if_started()->show_window(hwnd, true, activate);
    RECT n = w->normal_rect;
    SetWindowPos(hwnd, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top,
                 flags | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    // Owned windows were hidden only by minimising, so leaving the maximised state does not touch
    // them.
    if (was_min && wnd_from(hwnd)) show_owned(hwnd, true);
  } else {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  }
  return was_visible;
}

BOOL IsIconic(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// The X11 window manager moved or resized a window.
void display_window_iconified(HWND hwnd, bool iconic)
{
  WND* w = wnd_from(hwnd);
  // A report that only repeats the known state is dropped, so no second WM_SIZE is sent.
  if (!w || !is_top(w) || iconic == ((w->style & WS_MINIMIZE) != 0)) return;
  if (iconic) {
    if (!(w->style & WS_MAXIMIZE)) w->normal_rect = w->rect;
    w->style |= WS_MINIMIZE;
    show_owned(hwnd, false);
    if (wnd_from(hwnd)) send_to(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    return;
  }
  // WS_MAXIMIZE is left as it was, and the window keeps its rectangle.
  w->style &= ~WS_MINIMIZE;
  send_to(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (wnd_from(hwnd)) show_owned(hwnd, true);
}

void display_window_configured(HWND hwnd, const RECT& area)
{
  WND* w = wnd_from(hwnd);
  if (!w || !is_top(w)) return;
  RECT in;
  wm_insets(w->style, w->ex_style, &in);
  // The backend reports the area inside the frame; adding the insets gives the full window, so
  // {104,72,296,196} becomes {100,50,300,200}.
  RECT r{area.left - in.left, area.top - in.top, area.right + in.right, area.bottom + in.bottom};
  // Equal rectangles end here, which stops the echo of a move that came from SetWindowPos.
  if (r.left == w->rect.left && r.top == w->rect.top && r.right == w->rect.right && r.bottom == w->rect.bottom) return;
  // While this is set, SetWindowPos neither sends the move back to the backend nor activates the
  // window.
  moving_from_backend = true;
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  moving_from_backend = false;
}

// ---- metrics and colours

int GetSystemMetrics(int index)
{
  // Used until a backend has started and can give the real size.
  SIZE screen{1280, 1024};
  if (DISPLAY_BACKEND* b = backend_if_started()) screen = b->screen_size();
  switch (index) {
    case SM_CXSCREEN:
      return screen.cx;
    case SM_CYSCREEN:
      return screen.cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 16;
    case SM_CYCAPTION:
      return 18;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXFULLSCREEN:
      return screen.cx;
    case SM_CYFULLSCREEN:
      // The screen height less the caption height of 18.
      return screen.cy - 18;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXMAXTRACK:
    case SM_CXMAXIMIZED:
      // The 8 is a sizing frame of 4 on both sides, the same size get_min_max gives a maximised
      // window with such a frame.
      return screen.cx + 8;
    case SM_CYMAXTRACK:
    case SM_CYMAXIMIZED:
      return screen.cy + 8;
    default:
      return 0;
  }
}

// ---- rectangles

BOOL SetRect(RECT* r, int left, int top, int right, int bottom)
{
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dst, const RECT* src)
{
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || rect_empty(*r); }
BOOL EqualRect(const RECT* a, const RECT* b)
{
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL PtInRect(const RECT* r, POINT p) { return r && point_in(*r, p); }
// Returns FALSE when the two do not overlap; dst is written all the same.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b)
{
  if (!dst || !a || !b) return FALSE;
  *dst = rect_intersect(*a, *b);
  return !rect_empty(*dst);
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b)
{
  if (!dst || !a || !b) return FALSE;
  *dst = rect_union(*a, *b);
  // An empty result is always stored as all zeros.
  if (rect_empty(*dst)) *dst = RECT{0, 0, 0, 0};
  return !rect_empty(*dst);
}
BOOL OffsetRect(RECT* r, int dx, int dy)
{
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Each side moves, so the width grows by twice dx: {10,10,20,20} by 2 and 2 gives {8,8,22,22}.
// Negative values shrink it.
BOOL InflateRect(RECT* r, int dx, int dy)
{
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
