// The 3D painters that every part of the program draws its controls and
// panes with, so that one look comes from one place.
#include <cstring>
#include <string>

#include "platform/base/constants.h"
#include "platform/gdi/gdi.h"

namespace {
// Right and bottom are exclusive. An empty or inverted box returns before a brush is made, which
// the ring painter relies on for boxes one pixel wide or high.
void fill(HDC dc, int l, int t, int r, int b, COLORREF c)
{
  if (r <= l || b <= t) return;
  HBRUSH brush = CreateSolidBrush(c);
  RECT box{l, t, r, b};
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

COLORREF sys(int index) { return GetSysColor(index); }

// A negative d shrinks the rectangle, which is how nested frames step inwards.
void grow(RECT& r, int d) { r.left -= d, r.top -= d, r.right += d, r.bottom += d; }

void shift(RECT& r, int dx, int dy) { r.left += dx, r.right += dx, r.top += dy, r.bottom += dy; }

// A diamond's edge from (x0, y0) one pixel per step towards (x1, y1).
void diagonal(HDC dc, int x0, int y0, int x1, int y1, COLORREF c)
{
  // Both axes move on each step, and the walk ends when either one reaches its target. If x0
  // equals x1 the step is -1, but the loop still stops after the first pixel.
  int dx = x1 > x0 ? 1 : -1, dy = y1 > y0 ? 1 : -1;
  for (int x = x0, y = y0;; x += dx, y += dy) {
    SetPixel(dc, x, y, c);
    if (x == x1 || y == y1) break;
  }
}
}  // namespace

// Draws a one-pixel frame just inside b and leaves the interior alone. The top and left strips
// stop one pixel short, so the top right and bottom left corners take the bottom_right colour; a 1
// by 1 box shows that colour alone.
void draw_bevel_ring(HDC dc, const RECT& b, COLORREF top_left, COLORREF bottom_right)
{
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return;
  fill(dc, b.left, b.top, b.right - 1, b.top + 1, top_left);
  fill(dc, b.left, b.top, b.left + 1, b.bottom - 1, top_left);
  fill(dc, b.left, b.bottom - 1, b.right, b.bottom, bottom_right);
  fill(dc, b.right - 1, b.top, b.right, b.bottom, bottom_right);
}

// Uses up two pixels on each side of the box, so content has to start two pixels in.
void draw_sunken_edge(HDC dc, const RECT& box)
{
  draw_bevel_ring(dc, box, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
  RECT in{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  draw_bevel_ring(dc, in, sys(COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT));
}

// The pressed looks draw a single ring, so the second pixel inwards keeps what was painted there
// before. The raised looks draw two rings, the light colours at the top left.
void draw_button_bevel_rings(HDC dc, const RECT& box, bool pressed, bool two_pixel)
{
  RECT in{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  if (two_pixel) {
    if (pressed) {
      draw_bevel_ring(dc, box, sys(COLOR_BTNSHADOW), sys(COLOR_BTNSHADOW));
      return;
    }
    draw_bevel_ring(dc, box, sys(COLOR_3DLIGHT), sys(COLOR_3DDKSHADOW));
    draw_bevel_ring(dc, in, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
    return;
  }
  if (pressed) {
    draw_bevel_ring(dc, box, sys(COLOR_BTNSHADOW), sys(COLOR_BTNFACE));
    return;
  }
  draw_bevel_ring(dc, box, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_3DDKSHADOW));
  draw_bevel_ring(dc, in, sys(COLOR_BTNFACE), sys(COLOR_BTNSHADOW));
}

void draw_bevel_diamond(HDC dc, const RECT& box, HBRUSH fill_brush)
{
  // SetPixel needs the last pixel itself, hence the -1. A 12-pixel box at 0 gives r = 11 and cx =
  // cy = 5, so its right and lower halves are one pixel longer than the left and upper ones.
  int l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
  int cx = (l + r) / 2, cy = (t + b) / 2;
  // A null brush leaves the interior unpainted. The null pen keeps Polygon from drawing an
  // outline, since the edges are drawn afterwards in their own colours.
  if (fill_brush) {
    POINT pts[4] = {{cx, t}, {r, cy}, {cx, b}, {l, cy}};
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ old_brush = SelectObject(dc, fill_brush);
    Polygon(dc, pts, 4);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
  }
  // Upper sides in the shadows (the dark one inside), lower sides in the highlight.
  diagonal(dc, l, cy, cx, t, sys(COLOR_BTNSHADOW));
  diagonal(dc, cx, t, r, cy, sys(COLOR_BTNSHADOW));
  diagonal(dc, l + 1, cy, cx, t + 1, sys(COLOR_3DDKSHADOW));
  diagonal(dc, cx, t + 1, r - 1, cy, sys(COLOR_3DDKSHADOW));
  diagonal(dc, l, cy, cx, b, sys(COLOR_BTNHIGHLIGHT));
  diagonal(dc, cx, b, r, cy, sys(COLOR_BTNHIGHLIGHT));
}

// The highlight copy goes down first, one pixel right and down, and the shadow copy over it, so
// the light shows only where the dark letters leave it uncovered. The text colour and background
// mode are put back at the end.
void draw_embossed_text(HDC dc, const char* text, RECT box, UINT format)
{
  int old_mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, sys(COLOR_BTNHIGHLIGHT));
  RECT lit = box;
  shift(lit, 1, 1);
  DrawText(dc, text, -1, &lit, format);
  SetTextColor(dc, sys(COLOR_BTNSHADOW));
  DrawText(dc, text, -1, &box, format);
  SetTextColor(dc, old);
  SetBkMode(dc, old_mode);
}

void draw_push_frame(HDC dc, const RECT& box, UINT look)
{
  // PUSH_DEFAULT wins over PUSH_FRAME. Each black ring moves the bevel one pixel inwards, so a
  // default button has its bevel two pixels inside the box.
  int frame = (look & PUSH_DEFAULT) ? 2 : (look & PUSH_FRAME) ? 1 : 0;
  RECT r = box;
  for (int i = 0; i < frame; ++i) {
    draw_bevel_ring(dc, r, 0, 0);
    grow(r, -1);
  }
  draw_button_bevel_rings(dc, r, (look & PUSH_PRESSED) != 0, (look & PUSH_TWO_PIXEL) != 0);
}

// Paints face, caption, focus rectangle and frame in that order; the frame comes last so that a
// caption too wide for the button cannot cover it.
void draw_push_button(HDC dc, const RECT& box, const char* text, HFONT font, UINT look)
{
  HBRUSH face = CreateSolidBrush(sys(COLOR_BTNFACE));
  FillRect(dc, &box, face);
  DeleteObject(face);
  HGDIOBJ old_font = SelectObject(dc, font ? reinterpret_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  // DT_CALCRECT measures with the selected font and draws nothing, so the font has to be selected
  // before this.
  RECT measure{0, 0, 0, 0};
  DrawText(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
  int w = measure.right - measure.left, h = measure.bottom - measure.top;
  // A 30-pixel caption in a 75-pixel button starts (75 - 30) / 2 = 22 pixels in. A caption wider
  // than the button gets a negative offset and sticks out on both sides.
  int x = box.left + (box.right - box.left - w) / 2, y = box.top + (box.bottom - box.top - h) / 2;
  if ((look & PUSH_PRESSED) && !(look & PUSH_KEEP_PLACE)) ++x, ++y;
  RECT content{x, y, x + w, y + h};
  if (look & PUSH_DISABLED) {
    draw_embossed_text(dc, text, content, DT_SINGLELINE);
  } else {
    SetTextColor(dc, sys(COLOR_BTNTEXT));
    SetBkColor(dc, sys(COLOR_BTNFACE));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &content, DT_SINGLELINE);
    SetBkMode(dc, old_mode);
  }
  if (look & PUSH_FOCUS) {
    RECT f = content;
    grow(f, 2);
    DrawFocusRect(dc, &f);
  }
  SelectObject(dc, old_font);
  draw_push_frame(dc, box, look);
}

void paint_check_face(HDC dc, const RECT& client, const char* text, HFONT font, const CHECK_FACE& f)
{
  HBRUSH face = CreateSolidBrush(sys(COLOR_BTNFACE));
  FillRect(dc, &client, face);
  // The box is placed first because a right-aligned caption is positioned from x.
  int size = f.radio ? 12 : 10;
  int x = f.left_text ? client.right - 2 - size : client.left + 1;
  int y = client.top + (client.bottom - client.top - size) / 2;
  // Pressed and disabled boxes take the button face as their ground, and then ground is the same
  // brush as face rather than a second one.
  bool ground_face = f.pressed || !f.enabled;
  HBRUSH ground = ground_face ? face : CreateSolidBrush(sys(COLOR_WINDOW));
  if (f.radio) {
    RECT box{x, y, x + size, y + size};
    draw_bevel_diamond(dc, box, ground);
    if (f.check && f.enabled) {
      HBRUSH mark = CreateSolidBrush(sys(COLOR_WINDOWTEXT));
      // An inset of three leaves a 6-pixel diamond inside the 12-pixel one; the -1 terms turn
      // exclusive edges into last pixels.
      RECT in{x + 3, y + 3, x + size - 3, y + size - 3};
      int cx = (in.left + in.right - 1) / 2, cy = (in.top + in.bottom - 1) / 2;
      POINT pts[4] = {{cx, in.top}, {in.right - 1, cy}, {cx, in.bottom - 1}, {in.left, cy}};
      HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
      HGDIOBJ old_brush = SelectObject(dc, mark);
      Polygon(dc, pts, 4);
      SelectObject(dc, old_brush);
      SelectObject(dc, old_pen);
      DeleteObject(mark);
    }
  } else {
    // The rings lie one pixel outside the 10-pixel box, the mark two inside.
    RECT edge{x - 1, y - 1, x + size + 1, y + size + 1};
    draw_sunken_edge(dc, edge);
    // The inner sunken ring already covers the outermost pixels of the 10-pixel box, so the ground
    // starts one pixel in.
    RECT in{x + 1, y + 1, x + size - 1, y + size - 1};
    FillRect(dc, &in, ground);
    HBITMAP mark = f.enabled ? f.mark : f.disabled_mark;
    if (f.check && mark && (f.enabled || !f.hide_disabled_mark)) {
      HDC src = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(src, mark);
      // For a monochrome mark, BitBlt paints 0 bits in the destination's text colour and 1 bits in
      // its background colour, so both must be set before the copy.
      COLORREF old_text = SetTextColor(dc, sys(COLOR_WINDOWTEXT));
      COLORREF old_bk = SetBkColor(dc, ground_face ? sys(COLOR_BTNFACE) : sys(COLOR_WINDOW));
      BitBlt(dc, x + 2, y + 2, 7, 7, src, 0, 0, SRCCOPY);
      SetTextColor(dc, old_text);
      SetBkColor(dc, old_bk);
      SelectObject(src, old);
      DeleteDC(src);
    }
  }
  // When both names hold one brush it must be deleted once.
  if (ground != face) DeleteObject(ground);
  DeleteObject(face);

  HGDIOBJ old_font = SelectObject(dc, font ? reinterpret_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  RECT measure{0, 0, 0, 0};
  DrawText(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
  int w = measure.right - measure.left, h = measure.bottom - measure.top;
  // A right-aligned caption ends four pixels left of the box. With the box on the left, the
  // caption starts 18 pixels in for a radio button and 16 for a check box.
  int tx = f.left_text ? (f.right_align ? x - 4 - w : client.left + 1) : client.left + size + 6;
  int ty = client.top + (client.bottom - client.top - h) / 2;
  RECT tr{tx, ty, tx + w, ty + h};
  if (!f.enabled && f.emboss_disabled) {
    draw_embossed_text(dc, text, tr, DT_SINGLELINE);
  } else {
    SetTextColor(dc, f.enabled ? sys(COLOR_BTNTEXT) : sys(COLOR_GRAYTEXT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &tr, DT_SINGLELINE);
    SetBkMode(dc, old_mode);
  }
  if (f.focus && !f.no_focus_rect) {
    RECT fr = tr;
    grow(fr, 1);
    DrawFocusRect(dc, &fr);
  }
  SelectObject(dc, old_font);
}
