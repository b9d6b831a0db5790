// Painting: update regions, WM_PAINT generation, BeginPaint/EndPaint with
// WM_ERASEBKGND, window DCs over the backing images, and presentation.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace {
// Records what each window must repaint, hands out DCs that draw into the image of its top-level
// window, and sends changed pixels to the display. Invalidation adds to a window's update region,
// take_paint turns that into WM_PAINT, BeginPaint empties the region and gives a DC clipped to it,
// and EndPaint marks the area on the top-level window for present_windows_now. Update regions are
// in client coordinates, DC areas and pending areas in those of the surface. DCs to be released
// are listed in open_dcs, while a window's own DC stays with the window.
auto& open_dcs = wm_state.lasting.open_dcs;
auto& screen_surface = wm_state.lasting.screen_surface;
auto& last_diff_tick = wm_state.last_diff_tick;
constexpr DWORD diff_interval_ms = 15;

HDC open_dc(SURFACE* s, POINT origin, RECT clip) { return gdi_open_surface_dc(s, origin, clip); }

// Opens a DC that ReleaseDC or EndPaint closes, kept on the list that moves
// with its window.
HDC open_listed_dc(SURFACE* s, POINT origin, RECT clip, HWND hwnd, bool whole_window)
{
  HDC dc = open_dc(s, origin, clip);
  if (dc) open_dcs.push_back(OPEN_DC{dc, hwnd, false, whole_window, clip});
  return dc;
}

RECT window_area_in_surface(const WND* w)
{
  POINT o = surface_origin_of_window(w);
  RECT r{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  // A child shows no further than its parent's visible client area; a top-level window is cut by
  // its surface alone.
  if (!is_top(w)) {
    if (const WND* p = wnd_from(w->parent)) r = rect_intersect(r, visible_client_in_surface(p));
  }
  const WND* t = top_of(const_cast<WND*>(w));
  if (t && t->surface) r = rect_intersect(r, RECT{0, 0, t->surface->width, t->surface->height});
  return r;
}

POINT client_origin_in_surface(const WND* w)
{
  POINT o = surface_origin_of_window(w);
  return POINT{o.x + w->client.left, o.y + w->client.top};
}

// A pending frame counts here for children only; find_paint decides about top-level windows.
bool needs_paint(const WND* w) { return !w->update.empty() || w->internal_paint || (w->frame_pending && !is_top(w)); }

HWND find_paint(HWND hwnd, HWND filter)
{
  WND* w = wnd_from(hwnd);
  // Returning here leaves out the whole subtree, so children of a hidden or minimized window get
  // no WM_PAINT.
  if (!w || !(w->style & WS_VISIBLE) || (is_top(w) && (w->style & WS_MINIMIZE))) return nullptr;
  if (is_top(w) && w->frame_pending) {
    RECT in;
    wm_insets(w->style, w->ex_style, &in);
    if (in.left == 0 && in.top == 0) {
      // An undecorated popup draws its own border.
    } else {
      // A decorated window's frame is not drawn by this layer, so the flag is dropped and does not
      // cause a WM_PAINT by itself.
      w->frame_pending = false;
    }
  }
  if (needs_paint(w) || (is_top(w) && w->frame_pending)) {
    // A window outside the filter does not end the search: its children may still match. A parent
    // comes before its children.
    if (window_in_filter(hwnd, filter)) return hwnd;
  }
  for (HWND k : w->children)
    if (HWND f = find_paint(k, filter)) return f;
  return nullptr;
}

WND* top_with_surface(WND* w)
{
  WND* t = top_of(w);
  return (t && t->surface) ? t : nullptr;
}
}  // namespace

void invalidate_client(WND* w, const RECT* rect, bool erase, bool children)
{
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT r = rect ? rect_intersect(*rect, client) : client;
  // Leaving before the flag below is set means an empty area does not request an erase either.
  if (rect_empty(r)) return;
  w->update.add(r);
  // The flag is only ever raised here, so a later call without erase does not cancel an earlier
  // request.
  if (erase) w->erase_pending = true;
  if (!children) return;
  for (HWND k : w->children) {
    WND* c = wnd_from(k);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    // A control's border may lie two pixels outside its box, drawn through this
    // window's DC, so a child that near the area paints again too.
    RECT grown = c->rect;
    InflateRect(&grown, 2, 2);
    RECT in = rect_intersect(r, grown);
    if (rect_empty(in)) continue;
    // From this window's client coordinates to the child's: with the child at 50 and its client
    // area 2 further in, 60 becomes 8. An area that touches just the child's border falls outside
    // its client area and adds nothing there, but the frame is still marked below.
    OffsetRect(&in, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
    invalidate_client(c, &in, erase, true);
    // The frame of a child under the area is drawn again too.
    c->frame_pending = true;
  }
}

void validate_client(WND* w, const RECT* rect)
{
  if (!rect) {
    w->update.clear();
  } else {
    w->update.subtract(*rect);
  }
  // The flags go once nothing is left to paint; a partial validation keeps the pending erase for
  // the rest.
  if (w->update.empty()) {
    w->erase_pending = false;
    w->internal_paint = false;
  }
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
  if (!hwnd) {
    // A null window means every top-level window, with its children.
    for (HWND t : top_windows())
      if (WND* w = wnd_from(t)) invalidate_client(w, nullptr, erase != FALSE, true);
    return TRUE;
  }
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  invalidate_client(w, rect, erase != FALSE, true);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  validate_client(w, rect);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  // This is the bounding box, so two small areas far apart are reported as one large one. Nothing
  // is validated, and the erase argument is ignored.
  RECT b = w->update.bounds();
  if (rect) *rect = b;
  return !w->update.empty();
}

BOOL UpdateWindow(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  if (visible_chain(w) && needs_paint(w)) {
    send_to(hwnd, WM_PAINT, 0, 0);
    // The handler may have destroyed the window, so the handle is passed on and looked up again,
    // and w is not used after the send.
    finish_paint_message(hwnd);
    // What was painted shows now, not at the next queue call: a form started
    // during playback is seen before the played input reaches it.
    present_windows_now(false);
  }
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  // Children are included unless RDW_NOCHILDREN is given; with both flags, RDW_ALLCHILDREN wins.
  bool children = (flags & RDW_ALLCHILDREN) || !(flags & RDW_NOCHILDREN);
  if (flags & RDW_INVALIDATE) invalidate_client(w, rect, (flags & RDW_ERASE) != 0, children);
  // Coming after the invalidation, this wins for the given rectangle when both flags are set.
  if (flags & RDW_VALIDATE) validate_client(w, rect);
  if (flags & RDW_FRAME) w->frame_pending = true;
  if (flags & RDW_INTERNALPAINT) w->internal_paint = true;
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(hwnd);
    if (children) {
      std::vector<HWND> kids;
      // Painting may have destroyed the window or changed its children, so the record is looked up
      // again and the list copied.
      if (WND* again = wnd_from(hwnd)) kids = again->children;
      for (HWND k : kids) RedrawWindow(k, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
  }
  return TRUE;
}

bool take_paint(HWND filter, MSG* out)
{
  std::vector<HWND> tops = top_windows();
  for (HWND t : tops) {
    // The update region is left as it is: the same window is found again until BeginPaint or a
    // validation clears it.
    if (HWND h = find_paint(t, filter)) {
      *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), cursor_pos()};
      return true;
    }
  }
  return false;
}

void finish_paint_message(HWND hwnd)
{
  auto hold = wnd_hold(hwnd);
  WND* w = hold.get();
  if (!w || w->dead || is_top(w) || !w->frame_pending) return;
  // A procedure that validated without BeginPaint still owes its frame; left
  // pending, it would bring WM_PAINT back for ever.
  if (!w->update.empty() || w->internal_paint) return;
  w->frame_pending = false;
  send_to(hwnd, WM_NCPAINT, 1, 0);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
  // The messages sent below can destroy the window. The hold keeps the record readable, and the
  // dead flag tells when to stop.
  auto hold = wnd_hold(hwnd);
  WND* w = hold.get();
  if (!w || !ps) return nullptr;
  std::memset(ps, 0, sizeof *ps);
  caret_suspend(hwnd);
  bool frame_drawn = false;
  if (w->frame_pending) {
    // Cleared before WM_NCPAINT goes out, so a frame requested by the handler stays pending.
    w->frame_pending = false;
    RECT in;
    wm_insets(w->style, w->ex_style, &in);
    // Frames of children and of popups without insets are drawn by this layer; other top-level
    // windows skip WM_NCPAINT here.
    frame_drawn = !is_top(w) || (in.left == 0 && in.top == 0);
    if (frame_drawn) send_to(hwnd, WM_NCPAINT, 1, 0);
    if (w->dead) return nullptr;
  } else if (is_top(w) && (w->style & (WS_VSCROLL | WS_HSCROLL))) {
    // A decorated window's bars lie in its backing image, below the manager's frame.
    draw_window_bars(hwnd);
    if (w->dead) return nullptr;
  }
  // So does its menu bar.
  if (!frame_drawn && is_top(w) && w->id) {
    draw_menu_bar(hwnd);
    if (w->dead) return nullptr;
  }
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT rc = rect_intersect(w->update.bounds(), client);
  bool erase = w->erase_pending;
  // The region is emptied before the erase and before the caller draws, so whatever is invalidated
  // meanwhile brings another WM_PAINT and is not lost.
  w->update.clear();
  w->erase_pending = false;
  w->internal_paint = false;

  HDC dc = nullptr;
  WND* top = top_with_surface(w);
  POINT origin = client_origin_in_surface(w);
  RECT clip = visible_client_in_surface(w);
  RECT paint_clip = rc;
  // rc stays in client coordinates for rcPaint; this copy moves to the surface. With the client
  // origin at (10, 30), an area (0, 0, 20, 20) becomes (10, 30, 30, 50) before clipping.
  OffsetRect(&paint_clip, origin.x, origin.y);
  paint_clip = rect_intersect(paint_clip, clip);
  if (top) {
    if (w->own_dc) {
      dc = w->own_dc;
      // The window's own DC is narrowed to the update area for this paint; EndPaint widens it
      // again.
      gdi_set_surface_dc_area(dc, top->surface.get(), origin, paint_clip);
    } else {
      dc = open_listed_dc(top->surface.get(), origin, paint_clip, hwnd, false);
    }
  }
  ps->hdc = dc;
  ps->rcPaint = rc;
  // fErase: the background still needs erasing (asked for, and WM_ERASEBKGND did not).
  ps->fErase = FALSE;
  // A nonzero answer means the handler erased, so fErase is the reverse of it.
  if (erase) ps->fErase = send_to(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
  WND* w = wnd_from(hwnd);
  if (!ps) return FALSE;
  caret_resume(hwnd);
  if (!w) {
    // The window went while painting: its DC is closed with it.
    return TRUE;
  }
  WND* top = top_with_surface(w);
  POINT origin = client_origin_in_surface(w);
  RECT area = ps->rcPaint;
  OffsetRect(&area, origin.x, origin.y);
  area = rect_intersect(area, visible_client_in_surface(w));
  if (ps->hdc && ps->hdc == w->own_dc) {
    // Back to the whole visible client area, as the program may go on drawing through this DC
    // outside WM_PAINT.
    if (top) gdi_set_surface_dc_area(ps->hdc, top->surface.get(), origin, visible_client_in_surface(w));
  } else if (ps->hdc) {
    auto it = std::find_if(open_dcs.begin(), open_dcs.end(), [&](const OPEN_DC& o) { return o.dc == ps->hdc; });
    // A DC no longer on the list is not closed here, which avoids closing it twice.
    if (it != open_dcs.end()) {
      open_dcs.erase(it);
      gdi_close_surface_dc(ps->hdc);
    }
  }
  // The whole paint rectangle is marked, however little of it was drawn.
  if (top) mark_present(top, area);
  return TRUE;
}

HDC GetDC(HWND hwnd)
{
  if (!hwnd || is_desktop(hwnd)) {
    // The screen has no real image here: a single white pixel stands in, made on first use, and
    // drawing outside it is clipped.
    if (screen_surface.width == 0) screen_surface.resize(1, 1, RGB(255, 255, 255));
    return open_listed_dc(&screen_surface, POINT{0, 0}, RECT{0, 0, 1, 1}, nullptr, false);
  }
  WND* w = wnd_from(hwnd);
  if (!w) return nullptr;
  // The own DC is not put on the list, and each call returns the same one.
  if (w->own_dc) return w->own_dc;
  WND* top = top_with_surface(w);
  if (!top) return nullptr;
  return open_listed_dc(top->surface.get(), client_origin_in_surface(w), visible_client_in_surface(w), hwnd, false);
}

HDC GetWindowDC(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return GetDC(hwnd);
  WND* top = top_with_surface(w);
  if (!top) return nullptr;
  // Origin and area are those of the whole window, so the frame can be drawn as well.
  return open_listed_dc(top->surface.get(), surface_origin_of_window(w), window_area_in_surface(w), hwnd, true);
}

int ReleaseDC(HWND hwnd, HDC dc)
{
  if (!dc) return 0;
  // An own DC stays open; releasing it just reports success.
  if (WND* w = wnd_from(hwnd); w && w->own_dc == dc) return 1;
  auto it = std::find_if(open_dcs.begin(), open_dcs.end(), [&](const OPEN_DC& o) { return o.dc == dc; });
  if (it == open_dcs.end()) return 0;
  // The entry is copied because erasing it invalidates the iterator, and its window and area are
  // needed afterwards.
  OPEN_DC o = *it;
  open_dcs.erase(it);
  gdi_close_surface_dc(dc);
  // The window recorded at opening counts, not the one the caller passed.
  if (WND* w = wnd_from(o.hwnd))
    if (WND* top = top_with_surface(w)) mark_present(top, o.area);
  return 1;
}

HWND WindowFromDC(HDC dc)
{
  // Listed DCs are looked up first. Own DCs are not on that list, so the window trees are walked
  // for them.
  for (const OPEN_DC& o : open_dcs)
    if (o.dc == dc) return o.hwnd;
  for (HWND t : top_windows()) {
    std::vector<HWND> stack{t};
    while (!stack.empty()) {
      HWND h = stack.back();
      stack.pop_back();
      WND* w = wnd_from(h);
      if (!w) continue;
      if (w->own_dc == dc) return h;
      stack.insert(stack.end(), w->children.begin(), w->children.end());
    }
  }
  return nullptr;
}

void update_dc_areas(WND* w)
{
  if (!w) return;
  WND* top = top_with_surface(w);
  // An own DC is opened once the window is created and its top-level window has a surface; later
  // calls only move it.
  if (top && (w->cls->wc.style & CS_OWNDC) && !w->own_dc && w->created) {
    w->own_dc = open_dc(top->surface.get(), client_origin_in_surface(w), visible_client_in_surface(w));
  } else if (top && w->own_dc) {
    gdi_set_surface_dc_area(w->own_dc, top->surface.get(), client_origin_in_surface(w), visible_client_in_surface(w));
  }
  for (OPEN_DC& o : open_dcs) {
    if (o.hwnd != w->hwnd || !top) continue;
    // The stored area has to follow too, since ReleaseDC and present_windows_now read it.
    o.area = o.window ? window_area_in_surface(w) : visible_client_in_surface(w);
    gdi_set_surface_dc_area(o.dc, top->surface.get(),
                            o.window ? surface_origin_of_window(w) : client_origin_in_surface(w), o.area);
  }
  std::vector<HWND> kids = w->children;
  // DC areas are in surface coordinates, so a move of the parent shifts those of all its
  // descendants.
  for (HWND k : kids) update_dc_areas(wnd_from(k));
}

void paint_forget(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (w && w->own_dc) {
    gdi_close_surface_dc(w->own_dc);
    w->own_dc = nullptr;
  }
  // Closes the listed DCs of this one window and leaves its children's alone. ReleaseDC or
  // EndPaint called later with such a handle finds no entry.
  for (auto it = open_dcs.begin(); it != open_dcs.end();) {
    if (it->hwnd == hwnd) {
      gdi_close_surface_dc(it->dc);
      it = open_dcs.erase(it);
    } else {
      ++it;
    }
  }
}

// The pending area is one rectangle: (0, 0, 10, 10) and (90, 90, 100, 100) together make (0, 0,
// 100, 100).
void mark_present(WND* top, const RECT& area) { top->pending_present = rect_union(top->pending_present, area); }

// Pixels drawn through DCs that stay open (persistent DCs, DCs not yet
// released) show when they differ from what was presented.
namespace {
void diff_open_areas(WND* top, std::vector<RECT>& areas)
{
  // Without a shown copy there is nothing to compare with.
  if (!top->shown) return;
  SURFACE& s = *top->surface;
  for (RECT a : areas) {
    a = rect_intersect(a, RECT{0, 0, s.width, s.height});
    if (rect_empty(a)) continue;
    // Only the span of rows is narrowed, not the columns. Changes in rows 12 and 40 mark rows 12
    // up to 41, the bottom being exclusive.
    int first = -1, last = -1;
    std::size_t bytes = static_cast<std::size_t>(a.right - a.left) * sizeof(COLORREF);
    for (int y = a.top; y < a.bottom; ++y) {
      if (std::memcmp(s.row(y) + a.left, top->shown->row(y) + a.left, bytes) != 0) {
        if (first < 0) first = y;
        last = y;
      }
    }
    if (first >= 0) top->pending_present = rect_union(top->pending_present, RECT{a.left, first, a.right, last + 1});
  }
}

void collect_own_areas(WND* w, WND* top, std::vector<RECT>& areas)
{
  // An own DC may be drawn through at any time without a release to mark the area, so it is
  // compared at each diff.
  if (w->own_dc) areas.push_back(visible_client_in_surface(w));
  for (HWND k : w->children)
    if (WND* c = wnd_from(k)) collect_own_areas(c, top, areas);
}
}  // namespace

void present_windows_now(bool force_diff)
{
  DISPLAY_BACKEND* b = backend_if_started();
  if (!b) return;
  DWORD now = GetTickCount();
  // Comparing pixels is costly, so without force it runs at most every 15 ms. Unsigned subtraction
  // survives the wrap of the tick count: from 0xFFFFFFF8 to 8 is 16.
  bool diff = force_diff || (now - last_diff_tick) >= diff_interval_ms;
  if (diff) last_diff_tick = now;
  for (HWND t : top_windows()) {
    WND* top = wnd_from(t);
    // A window the backend does not have yet keeps its pending area for later.
    if (!top || !top->surface || !top->in_backend) continue;
    if (diff) {
      std::vector<RECT> areas;
      collect_own_areas(top, top, areas);
      // The list covers all windows, so only DCs below this top-level window are taken.
      for (const OPEN_DC& o : open_dcs)
        if (WND* w = wnd_from(o.hwnd); w && top_of(w) == top) areas.push_back(o.area);
      diff_open_areas(top, areas);
    }
    RECT area = rect_intersect(top->pending_present, RECT{0, 0, top->surface->width, top->surface->height});
    top->pending_present = RECT{0, 0, 0, 0};
    if (rect_empty(area)) continue;
    if (!top->shown) {
      top->shown = std::make_unique<SURFACE>();
      top->shown->resize(top->surface->width, top->surface->height);
      // A new shown copy holds no valid pixels, so the first presentation covers the whole
      // surface.
      area = RECT{0, 0, top->surface->width, top->surface->height};
    }
    std::size_t bytes = static_cast<std::size_t>(area.right - area.left) * sizeof(COLORREF);
    for (int y = area.top; y < area.bottom; ++y)
      std::memcpy(top->shown->row(y) + area.left, top->surface->row(y) + area.left, bytes);
    if ((top->style & WS_VISIBLE) && !(top->style & WS_MINIMIZE)) b->present(t, *top->surface, area);
  }
}

void present_windows() { present_windows_now(false); }

namespace {
BOOL scroll_window(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip_rect)
{
  WND* w = wnd_from(hwnd);
  if (!w) return FALSE;
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT area = scroll ? rect_intersect(*scroll, client) : client;
  if (clip_rect) area = rect_intersect(area, *clip_rect);
  if (rect_empty(area)) return TRUE;
  WND* top = top_with_surface(w);
  if (top) {
    POINT o = client_origin_in_surface(w);
    RECT s = area;
    OffsetRect(&s, o.x, o.y);
    s = rect_intersect(s, visible_client_in_surface(w));
    SURFACE& img = *top->surface;
    int width = s.right - s.left, height = s.bottom - s.top;
    // Source and target overlap, so the pixels are copied out first; moving them in place could
    // overwrite rows not yet read.
    std::vector<COLORREF> copy(static_cast<std::size_t>(std::max(0, width)) *
                               static_cast<std::size_t>(std::max(0, height)));
    for (int y = 0; y < height; ++y)
      std::memcpy(&copy[static_cast<std::size_t>(y) * width], img.row(s.top + y) + s.left,
                  static_cast<std::size_t>(width) * sizeof(COLORREF));
    for (int y = 0; y < height; ++y) {
      int ty = s.top + y + dy;
      // Pixels that would land outside the area are dropped. With dy = -16, the top 16 rows vanish
      // and row 16 lands on row 0.
      if (ty < s.top || ty >= s.bottom) continue;
      for (int x = 0; x < width; ++x) {
        int tx = s.left + x + dx;
        if (tx < s.left || tx >= s.right) continue;
        img.row(ty)[tx] = copy[static_cast<std::size_t>(y) * width + x];
      }
    }
    mark_present(top, s);
  }
  // Pending updates move with the pixels; what was uncovered is painted again.
  UPDATE_REGION moved;
  for (const RECT& r : w->update.rects()) {
    RECT in = rect_intersect(r, area);
    if (rect_empty(in)) continue;
    OffsetRect(&in, dx, dy);
    moved.add(rect_intersect(in, area));
  }
  // The old updates must be removed before the moved ones go in, or this would take those out as
  // well. Updates outside the area stay where they were.
  w->update.subtract(area);
  for (const RECT& r : moved.rects()) w->update.add(r);
  UPDATE_REGION uncovered;
  uncovered.add(area);
  RECT shifted = area;
  OffsetRect(&shifted, dx, dy);
  // What the shifted area no longer covers: scrolling (0, 0, 100, 100) by dy = -20 leaves (0, 80,
  // 100, 100) to be painted.
  uncovered.subtract(shifted);
  for (const RECT& r : uncovered.rects()) invalidate_client(w, &r, true, true);
  // Child windows move only when the caller gave no scroll rectangle.
  if (!scroll) {
    // SetWindowPos can run handlers that change the list of children, so a copy is walked.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
      WND* c = wnd_from(k);
      if (!c) continue;
      SetWindowPos(k, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  return TRUE;
}
}  // namespace

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip_rect)
{
  caret_suspend(hwnd);
  // scroll_window returns from several places; calling it from here makes each of them pass
  // through caret_resume.
  BOOL r = scroll_window(hwnd, dx, dy, scroll, clip_rect);
  caret_resume(hwnd);
  return r;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- frames of child windows and undecorated popups, drawn by the layer

void draw_child_frame(WND* w)
{
  WND* top = top_with_surface(w);
  if (!top) return;
  HDC dc = GetWindowDC(w->hwnd);
  if (!dc) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  auto ring = [&](int inset, COLORREF top_left, COLORREF bottom_right) {
    draw_bevel_ring(dc, RECT{inset, inset, width - inset, height - inset}, top_left, bottom_right);
  };
  int inset = 0;
  if (w->style & (WS_THICKFRAME | WS_DLGFRAME) || (w->ex_style & WS_EX_DLGMODALFRAME)) {
    // The frame is 4 pixels thick for a sizing border and 3 for a dialog frame; the caption starts
    // inside it.
    int f = (w->style & WS_THICKFRAME) ? 4 : 3;
    ring(0, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    for (int i = 1; i < f; ++i) ring(i, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    // This goes over ring 1, which the loop has just filled with the face colour, so it must come
    // after it.
    ring(1, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    inset = f;
  } else if (w->style & WS_BORDER) {
    ring(0, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    inset = 1;
  }
  // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME, so the whole mask is compared; either bit
  // alone is no caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int ch = GetSystemMetrics(SM_CYCAPTION);
    // The colour follows the top-level window: a child's caption looks active while its top-level
    // window is the active one.
    COLORREF c = GetActiveWindow() == top->hwnd ? GetSysColor(COLOR_ACTIVECAPTION) : GetSysColor(COLOR_INACTIVECAPTION);
    HBRUSH b = CreateSolidBrush(c);
    RECT bar{inset, inset, width - inset, inset + ch};
    FillRect(dc, &bar, b);
    DeleteObject(b);
  }
  if (w->ex_style & WS_EX_CLIENTEDGE) {
    // client.left is the client area's offset within the window, and the sunken edge takes the two
    // pixels just outside it: an offset of 5 puts the edge at 3.
    int e = w->client.left - 2;
    draw_sunken_edge(dc, RECT{e, e, width - e, height - e});
  } else if (w->ex_style & WS_EX_STATICEDGE) {
    ring(w->client.left - 1, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  // Releasing also marks the window's area for presentation, so the new frame reaches the display.
  ReleaseDC(w->hwnd, dc);
}
