// The window device.
#include "graphics/sgdvc.h"

#include <cmath>
#include <cstdlib>

#include "foundation/coord.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/cursors.h"
#include "winframe/messages.h"
#include "winframe/winclass.h"

namespace {

// The C++ remainder keeps the sign of v, so it is shifted and reduced again: -3 with m 8 gives 5.
int nonnegative_mod(int64_t v, int m) { return int(((v % m) + m) % m); }

// The client box keeps the client rectangle's own values, right and bottom
// one past the last pixel, so that x2 - x1 is the width the device size and
// fit_to_box take. These are its crossings to a RECT and to the pixels.
IBOX client_box_of(const RECT& r) { return IBOX::raw(r.left, r.top, r.right, r.bottom); }
RECT client_rect_of(const IBOX& box) { return RECT{box.x1, box.y1, box.x2, box.y2}; }
IBOX client_pixels(const IBOX& box)
{
  // Clipping and overlap tests want the last pixel itself: a client of 0,0,640,480 becomes
  // 0,0,639,479, and one without area becomes the empty box.
  return box.x2 > box.x1 && box.y2 > box.y1 ? IBOX::raw(box.x1, box.y1, box.x2 - 1, box.y2 - 1) : IBOX_EMPTY;
}

}  // namespace

SGDVC::SGDVC(HWND parent, int child_id, const IBOX& client, int border_flag, int32_t resolution)
    : BASEWIN(nullptr), GDIDVC(nullptr, paper_colour, 0, resolution)
{
  DWORD style = WS_CHILD | (border_flag ? WS_BORDER : 0);
  // The box passed in includes its last pixel, hence the added 1.
  const int w = int(coord::clamp(int64_t(client.x2) - client.x1 + 1));
  const int h = int(coord::clamp(int64_t(client.y2) - client.y1 + 1));
  hwnd = CreateWindowEx(0, class_name_nodc(), "", style, client.x1, client.y1, w, h, parent,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(child_id)), appln_data.instance, nullptr);
  // The pointer is stored as a BASEWIN because that base may lie at another address than the whole
  // object, so it must be read back as the same type. Messages sent during CreateWindowEx arrive
  // before it is set.
  if (hwnd) SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(this)));
  own_window = 1;
  dc = ref_dc = hwnd ? GetDC(hwnd) : nullptr;
  init_device(border_flag, resolution);
  // Sent after init_device, so the receiver finds a device with its scale and size in place.
  if (hwnd) SendMessage(hwnd, MSG_FRAME_CREATED, 0, 0);
}

SGDVC::SGDVC(HWND window, HDC device_context, int border_flag, int32_t resolution)
    : BASEWIN(window), GDIDVC(device_context, paper_colour, 0, resolution)
{
  // The window and its DC belong to the caller, and the destructor will leave both alone.
  own_window = 0;
  if (dc) {
    // The mapping is reset to plain pixels because this class does its own scaling.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
  }
  init_device(border_flag, resolution);
}

SGDVC* SGDVC::create_window(HWND parent, int child_id, const IBOX& client, int border_flag, int32_t resolution)
{
  // The caller owns the object. It is returned even when the window could not be made, with hwnd
  // and dc null.
  return new SGDVC(parent, child_id, client, border_flag, resolution);
}

SGDVC* SGDVC::attach(HWND window, HDC device_context, int border_flag, int32_t resolution)
{
  return new SGDVC(window, device_context, border_flag, resolution);
}

void SGDVC::init_device(int border_flag, int32_t resolution)
{
  border = border_flag;
  update_depth = 0;
  zoom_limit = 3;
  if (dc) SetPolyFillMode(dc, WINDING);
  set_resolution(resolution, resolution, 0, 0, 0);
  // The reversed box counts as empty, so the window is not moved and just its present client size
  // is read.
  set_window_rect(1, 1, -1, -1, 0);
}

SGDVC::~SGDVC()
{
  // The stencils go first, because delete_stencil may still need stencil_dc to deselect a bitmap.
  // The DC then gets its original bitmap back before it is deleted.
  for (ELLIPSE_ENTRY& e : ellipse_cache) delete_stencil(e.stencil), e.stencil = nullptr;
  for (ROUNDRECT_ENTRY& e : roundrect_cache) delete_stencil(e.stencil), e.stencil = nullptr;
  if (stencil_dc) {
    SelectObject(stencil_dc, stencil_dc_bitmap);
    DeleteDC(stencil_dc);
  }
  // The window may already have been destroyed, for instance along with its parent, so IsWindow is
  // asked first.
  if (own_window && hwnd && IsWindow(hwnd)) {
    if (dc) ReleaseDC(hwnd, dc);
    // Clearing the slot before DestroyWindow keeps the messages it sends from finding an object
    // that is being torn down.
    SetWindowLongPtr(hwnd, 0, 0);
    DestroyWindow(hwnd);
  }
  dc = ref_dc = nullptr;
  hwnd = nullptr;
}

// ---- messages ----

LRESULT SGDVC::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SETCURSOR: {
      HWND frame = appln_data.frame_window;
      if (frame) SendMessage(frame, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window), 0);
      if (cursor_hook) cursor_hook(*this);
      // The frame has the last word on the cursor; without a frame, 1 reports the message as
      // handled.
      return frame ? SendMessage(frame, WM_SETCURSOR, wParam, lParam) : 1;
    }
    case WM_ERASEBKGND: {
      // The DC that comes with the message is clipped to what is being
      // painted; clearing the whole window would wipe what a scroll kept.
      HDC erase_dc = reinterpret_cast<HDC>(wParam);
      if (!erase_dc || erase_dc == dc) {
        clear();
        return 1;
      }
      RECT r = client_rect_of(client_rect);
      HBRUSH brush = CreateSolidBrush(COLORREF(background_colour));
      FillRect(erase_dc, &r, brush);
      DeleteObject(brush);
      // The device's own DC is left as clear() would leave it, unclipped and in copy mode, though
      // the filling went through the other DC.
      if (dc) {
        SelectClipRgn(dc, nullptr);
        SetROP2(dc, R2_COPYPEN);
      }
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint validates the region, so it must run even while updates are held back, or
      // Windows would keep sending WM_PAINT.
      BeginPaint(window, &ps);
      IBOX painted = rect_to_ibox(ps.rcPaint);
      if (update_depth) {
        // Between begin_update and end_update the area is just collected; the outermost end_update
        // can invalidate it again.
        invalid_box.unite(painted);
      } else if (!painted.is_empty()) {
        IBOX world;
        client_to_world_box(world, painted);
        // One unit of margin makes up for rounding in the conversion from pixels. The cursor and
        // overlay are redrawn after the hook so they end up on top of the drawing.
        world.inflate(1);
        if (redraw_hook) redraw_hook(*this, world);
        redraw_cross_cursor(window);
        if (overlay) overlay->redraw();
      }
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// ---- transform and page ----

int SGDVC::fit_to_box(IBOX box, int32_t origin_x, int32_t origin_y)
{
  if (box.is_empty()) return 0;
  const int64_t cw = int64_t(client_rect.x2) - client_rect.x1, ch = int64_t(client_rect.y2) - client_rect.y1;
  const int64_t bw = int64_t(box.x2) - box.x1, bh = int64_t(box.y2) - box.y1;
  int64_t n, d;
  // The tighter side decides; doubles keep the products from overflowing. A client of 800 x 600
  // and a box of 4000 x 2000 compare 1.6 million with 2.4 million, so the width decides and the
  // scale is 800 / 4000.
  if (double(cw) * double(bh) > double(ch) * double(bw)) {
    n = ch;
    d = bh;
  } else {
    n = cw;
    d = bw;
  }
  // A box of one point still shows at the finest zoom.
  if (d <= 0) d = 1;
  const int64_t limit = zoom_limit > 0 ? zoom_limit : 1;
  // With the limit at 3 a pixel covers at least three units while d / limit is 1 or more. A box
  // 1200 wide in a client 800 wide gets n = 400 instead of 800. For a tiny box the division can
  // reach 0, which is raised to 1.
  if (d / limit < n) n = d / limit;
  if (n < 1) n = 1;
  clear();
  set_scale(coord::clamp(n), coord::clamp(n), coord::clamp(d), 0, 0);
  set_origin(origin_x, origin_y);
  if (dc) SetROP2(dc, R2_COPYPEN);
  return 1;
}

void SGDVC::begin_page(const IBOX& box, const IPOINT& world_origin) { fit_to_box(box, world_origin.x, world_origin.y); }

void SGDVC::size_to_client(IPOINT& out, int32_t width, int32_t height)
{
  // A size takes the scales alone, without the two origins that point_to_client applies.
  out = {coord::truncate(scale_x * width / divisor), coord::truncate(scale_y * height / divisor)};
}

void SGDVC::point_to_client(IPOINT& out, int32_t x, int32_t y)
{
  // The subtraction is done in doubles, so a coordinate far from the origin cannot overflow before
  // scaling.
  out = {coord::add(device_origin.x, coord::truncate(scale_x * (double(x) - origin.x) / divisor)),
         coord::add(device_origin.y, coord::truncate(scale_y * (double(y) - origin.y) / divisor))};
}

void SGDVC::client_to_world_box(IBOX& out, IBOX client)
{
  IPOINT a, b;
  device_to_world(a, client.x1, client.y1);
  device_to_world(b, client.x2, client.y2);
  out = IBOX(a, b);
}

void SGDVC::world_to_screen(IPOINT& out, int32_t x, int32_t y)
{
  point_to_client(out, x, y);
  POINT p{out.x, out.y};
  if (hwnd) ClientToScreen(hwnd, &p);
  out = {p.x, p.y};
}

// ---- window area ----

void SGDVC::refresh_client()
{
  // Without a window the zeroed rectangle stays, giving a client area of no size.
  RECT r{};
  if (hwnd) GetClientRect(hwnd, &r);
  window_rect = client_rect = client_box_of(r);
}

void SGDVC::set_window_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int repaint)
{
  IBOX box = IBOX::raw(x1, y1, x2, y2);
  // An empty box skips the move, while the client size is still read and handed on below.
  if (!box.is_empty() && hwnd)
    move(x1, y1, int(coord::clamp(int64_t(x2) - x1 + 1)), int(coord::clamp(int64_t(y2) - y1 + 1)),
         repaint ? 0 : SWP_NOREDRAW);
  if (dc) SelectClipRgn(dc, nullptr);
  RECT r{};
  if (hwnd) GetClientRect(hwnd, &r);
  window_rect = client_rect = client_box_of(r);
  set_device_size(r.right - r.left, r.bottom - r.top);
}

void SGDVC::scroll(IPOINT& out, int32_t dx, int32_t dy)
{
  const IPOINT before = device_origin;
  pan(out, dx, dy);
  // The window is shifted by the distance device_origin really moved, which keeps the old pixels
  // in line with what is drawn next.
  if (hwnd) ScrollWindow(hwnd, device_origin.x - before.x, device_origin.y - before.y, nullptr, nullptr);
  refresh_client();
}

void SGDVC::clear()
{
  if (!dc) return;
  // The clip region has to go first, or the fill would not reach beyond it.
  SelectClipRgn(dc, nullptr);
  RECT r = client_rect_of(client_rect);
  HBRUSH brush = CreateSolidBrush(COLORREF(background_colour));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  SetROP2(dc, R2_COPYPEN);
}

void SGDVC::erase_area(const IBOX& world)
{
  if (!dc) return;
  SetROP2(dc, R2_COPYPEN);
  // The old clip is lifted before filling. For an empty area it stays lifted; otherwise the erased
  // box becomes the new clip, so that a redraw is confined to it.
  SelectClipRgn(dc, nullptr);
  if (world.is_empty()) return;
  IPOINT a, b;
  point_to_client(a, world.x1, world.y1);
  point_to_client(b, world.x2, world.y2);
  IBOX box(a, b);
  if (box.overlaps(client_pixels(client_rect))) {
    RECT r = ibox_to_rect(box);
    HBRUSH brush = CreateSolidBrush(COLORREF(background_colour));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  // The base version is named because box is already in pixels; this class's own version would
  // convert it as world coordinates.
  GDIDVC::set_clip_box(box);
}

void SGDVC::set_clip_box(IBOX world)
{
  IBOX box = IBOX_EMPTY;
  if (!world.is_empty()) {
    IPOINT a, b;
    point_to_client(a, world.x1, world.y1);
    point_to_client(b, world.x2, world.y2);
    box = IBOX(a, b);
    // Cutting the box to the client pixels keeps the clip inside the window.
    box.intersect(client_pixels(client_rect));
  }
  if (dc) SetROP2(dc, R2_COPYPEN);
  GDIDVC::set_clip_box(box);
}

void SGDVC::begin_update()
{
  // Calls nest, and the outermost one starts with an empty collection.
  if (update_depth++ == 0) invalid_box = IBOX_EMPTY;
}

void SGDVC::end_update(int invalidate_flag)
{
  // A surplus call is ignored, so the depth cannot go below zero.
  if (update_depth <= 0) return;
  if (--update_depth == 0 && !invalid_box.is_empty() && invalidate_flag && hwnd) {
    RECT r = ibox_to_rect(invalid_box);
    InvalidateRect(hwnd, &r, FALSE);
  }
}

// ---- grid ----

void SGDVC::draw_grid(const IPOINT* grid_origin, int32_t a, int32_t k, int rop, int32_t colour)
{
  // The spacing is a / k units, which allows fractions; a spacing of zero would divide by zero
  // below.
  if (a == 0 || !dc) return;
  if (k == 0) k = 1;
  const IPOINT P = grid_origin ? *grid_origin : IPOINT{0, 0};
  IBOX V;
  visible_box(V);
  // The first index comes from the visible corner: with a 100, k 4 and a corner 130 units past the
  // grid origin it is 130 * 4 / 100 = 5, the point at 125.
  const int64_t i0 = (int64_t(V.x1) - P.x) * k / a, j0 = (int64_t(V.y1) - P.y) * k / a;
  const int64_t ni = (int64_t(V.x2) - V.x1) * k / a + 1, nj = (int64_t(V.y2) - V.y1) * k / a + 1;
  SetROP2(dc, rop);
  for (int64_t j = j0; j <= j0 + nj; ++j) {
    // Positions are worked out from the index instead of by adding steps, so rounding does not
    // build up: a 100 and k 3 give 0, 33, 66, 100.
    const int32_t y =
        coord::add(device_origin.y, coord::truncate(scale_y * (double(j * a / k) + P.y - origin.y) / divisor));
    for (int64_t i = i0; i <= i0 + ni; ++i) {
      const int32_t x =
          coord::add(device_origin.x, coord::truncate(scale_x * (double(i * a / k) + P.x - origin.x) / divisor));
      SetPixel(dc, x, y, COLORREF(colour));
    }
  }
}

// ---- stencils ----

STENCIL* SGDVC::make_stencil(int32_t width, int32_t height, int32_t hot_x, int32_t hot_y)
{
  if (!dc || width <= 0 || height <= 0) return nullptr;
  // One bit per pixel, with the width rounded up to a multiple of 8, so 13 becomes 16.
  HBITMAP bitmap = CreateBitmap((width + 7) / 8 * 8, height, 1, 1, nullptr);
  if (!bitmap) return nullptr;
  if (!stencil_dc) {
    stencil_dc = CreateCompatibleDC(dc);
    if (!stencil_dc) {
      DeleteObject(bitmap);
      return nullptr;
    }
    // The bitmap that came with the DC is remembered, as it must be selected again before a
    // stencil or the DC is deleted.
    stencil_dc_bitmap = GetCurrentObject(stencil_dc, OBJ_BITMAP);
  }
  SelectObject(stencil_dc, bitmap);
  // White is the unset state; stencil_span marks pixels in black.
  PatBlt(stencil_dc, 0, 0, (width + 7) / 8 * 8, height, WHITENESS);
  return new STENCIL{dc, bitmap, width, height, hot_x, hot_y};
}

void SGDVC::delete_stencil(STENCIL* s)
{
  if (!s) return;
  // GDI does not delete a bitmap that is still selected into a DC, so the original one is put back
  // first.
  if (stencil_dc && GetCurrentObject(stencil_dc, OBJ_BITMAP) == reinterpret_cast<HGDIOBJ>(s->bitmap))
    SelectObject(stencil_dc, stencil_dc_bitmap);
  DeleteObject(s->bitmap);
  delete s;
}

void SGDVC::stencil_span(STENCIL& s, int32_t a, int32_t b, int32_t row, bool set)
{
  SelectObject(stencil_dc, s.bitmap);
  HGDIOBJ old = SelectObject(stencil_dc, GetStockObject(set ? BLACK_PEN : WHITE_PEN));
  const int y = row + s.hot_y;
  MoveToEx(stencil_dc, a + s.hot_x, y, nullptr);
  LineTo(stencil_dc, b + s.hot_x + 1, y);  // both ends are in the span
  SelectObject(stencil_dc, old);
}

void SGDVC::stencil_ellipse(STENCIL& s, int32_t rx, int32_t ry, bool set)
{
  // A zero radius marks the centre pixel when setting and does nothing when clearing, so a blob
  // without a hole stays whole.
  if (rx == 0 || ry == 0) {
    if (set) stencil_span(s, 0, 0, 0, true);
    return;
  }
  rx = std::abs(rx);
  ry = std::abs(ry);
  const int64_t c = int64_t(ry) * ry / rx;
  int64_t x = 0, e = 2 - 2 * int64_t(ry);
  int64_t y = ry;
  // An integer walk goes from the top of the ellipse to its middle row, with e deciding whether x,
  // y or both move, and fills the rows above and below the centre alike. With both radii 1 it
  // marks the centre pixel of rows -1 and 1, then -1 to 1 on row 0, a plus sign.
  while (y >= 0) {
    stencil_span(s, int32_t(-x), int32_t(x), int32_t(-y), set);
    stencil_span(s, int32_t(-x), int32_t(x), int32_t(y), set);
    const int64_t f = x + 1, g = 2 * f * c;
    if (e < 0 && 2 * e + 2 * y <= 0) {
      x = f;
      e += g / rx + 1;
    } else if (e <= 0 || 2 * e - (2 * x * c) / rx < 2) {
      x = f;
      e += g / rx - 2 * y + 4;
      --y;
    } else {
      e += 3 - 2 * y;
      --y;
    }
  }
}

void SGDVC::stencil_chamfered(STENCIL& s, int32_t hw, int32_t hh, int32_t corner_x, int32_t corner_y)
{
  for (int32_t i = 0; i <= hh; ++i) {
    int32_t half = hw;
    // Near the top and bottom the half width shrinks linearly. With hw and hh 10 and both corners
    // 4, row 10 gets 6, row 8 gets 8 and row 6 the full 10. A corner_y of 0 does not reach the
    // division.
    if (hh - i < corner_y) half = int32_t(hw + int64_t(corner_x) * (hh - i) / corner_y - corner_x);
    stencil_span(s, -half, half, -i, true);
    stencil_span(s, -half, half, i, true);
  }
}

void SGDVC::stamp(const STENCIL& s, int32_t x, int32_t y, int32_t colour)
{
  SelectObject(stencil_dc, s.bitmap);
  const int m = GetROP2(dc);
  const int left = x - s.hot_x, top = y - s.hot_y;
  const COLORREF old_text = GetTextColor(dc), old_bk = GetBkColor(dc);
  // Normal drawing takes two passes. The first ANDs the stencil in and blacks out the shape; the
  // second ORs the colour into it. Set pixels are black and take the text colour, and unset ones
  // take the background colour, which is black in the second pass and so changes nothing.
  if (m != R2_MASKPEN && m != R2_MERGEPEN && m != R2_XORPEN) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, left, top, s.width, s.height, stencil_dc, 0, 0, SRCAND);
  }
  SetTextColor(dc, COLORREF(colour));
  SetBkColor(dc, RGB(0, 0, 0));
  const DWORD rop = m == R2_MASKPEN ? SRCAND : m == R2_XORPEN ? SRCINVERT : SRCPAINT;
  BitBlt(dc, left, top, s.width, s.height, stencil_dc, 0, 0, rop);
  // The DC's own colours are put back, as other drawing shares it.
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_bk);
}

// Different sizes may share a slot, so the caller compares the full key and replaces the entry
// when it differs.
int SGDVC::ellipse_slot(int32_t w, int32_t hw) { return nonnegative_mod(int64_t(w) + hw, SGDVC_CACHE_SIZE); }

int SGDVC::roundrect_slot(int32_t w, int32_t h, int32_t corner_x, int32_t hw)
{
  return nonnegative_mod(int64_t(corner_x) + int64_t(w) * (int64_t(h) + 1) + hw, SGDVC_CACHE_SIZE);
}

void SGDVC::blob_ellipse(const IPOINT& c, int32_t w, int32_t h, int32_t hw, int32_t hh, int32_t colour)
{
  // Large shapes go to the base class, which bounds the size of the cached bitmaps; negative sizes
  // and a null dc go there too.
  if (w >= SGDVC_STENCIL_LIMIT || h >= SGDVC_STENCIL_LIMIT || w < 0 || h < 0 || !dc) {
    GDIDVC::blob_ellipse(c, w, h, hw, hh, colour);
    return;
  }
  ELLIPSE_ENTRY& e = ellipse_cache[ellipse_slot(w, hw)];
  if (!(e.stencil && e.width == w && e.height == h && e.hole_width == hw && e.hole_height == hh)) {
    delete_stencil(e.stencil);
    // Both ends of a span are drawn, hence the extra pixel: a width of 10 has its centre at 5 and
    // covers 0 to 10.
    e = {w, h, hw, hh, make_stencil(w + 1, h + 1, w / 2, h / 2)};
    // The entry then holds a null stencil, which fails the test above, so the next call tries
    // again.
    if (!e.stencil) return;
    stencil_ellipse(*e.stencil, w / 2, h / 2, true);
    // The hole is cleared after the fill. The colour is no part of the key, since stamp applies it
    // afterwards.
    stencil_ellipse(*e.stencil, hw / 2, hh / 2, false);
  }
  stamp(*e.stencil, c.x, c.y, colour);
}

void SGDVC::blob_roundrect(const IPOINT& c, int32_t w, int32_t h, int32_t corner_x, int32_t corner_y, int32_t hw,
                           int32_t hh, int32_t colour)
{
  if (w >= SGDVC_STENCIL_LIMIT || h >= SGDVC_STENCIL_LIMIT || w < 0 || h < 0 || !dc) {
    // A large plain rectangle is filled directly; corners, a hole or a null dc send it to the base
    // class.
    if (hw || hh || corner_x || corner_y || !dc) {
      GDIDVC::blob_roundrect(c, w, h, corner_x, corner_y, hw, hh, colour);
    } else {
      RECT r{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
      HBRUSH brush = CreateSolidBrush(COLORREF(colour));
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
    return;
  }
  ROUNDRECT_ENTRY& e = roundrect_cache[roundrect_slot(w, h, corner_x, hw)];
  // The corners belong to the key as well, because they change the outline.
  if (!(e.stencil && e.width == w && e.height == h && e.hole_width == hw && e.hole_height == hh &&
        e.corner_x == corner_x && e.corner_y == corner_y)) {
    delete_stencil(e.stencil);
    e = {w, h, hw, hh, corner_x, corner_y, make_stencil(w + 1, h + 1, w / 2, h / 2)};
    if (!e.stencil) return;
    stencil_chamfered(*e.stencil, w / 2, h / 2, corner_x, corner_y);
    stencil_ellipse(*e.stencil, hw / 2, hh / 2, false);
  }
  stamp(*e.stencil, c.x, c.y, colour);
}
