/*
 * Turns a cursor description into an X cursor, creating each one on first use and returning the
 * cached one afterwards. A null description gives an invisible cursor, a nonzero system id a shape
 * from the X cursor font, and anything else is built from its two bit planes. The cached cursors
 * belong to X11_CURSORS and are freed in its destructor, so callers must not free them and the
 * display must still be open at that point.
 */
#include "platform/display/x11_cursor.h"

#include <X11/cursorfont.h>

#include <vector>

#include "platform/base/constants.h"

namespace {

struct FONT_CURSOR {
  int system_id;
  unsigned shape;
};

// The nearest shapes of the X cursor font.
const FONT_CURSOR font_cursors[] = {
    {32512, XC_left_ptr},             // IDC_ARROW
    {32513, XC_xterm},                // IDC_IBEAM
    {32514, XC_watch},                // IDC_WAIT
    {32515, XC_crosshair},            // IDC_CROSS
    {32516, XC_sb_up_arrow},          // IDC_UPARROW
    {32640, XC_fleur},                // IDC_SIZE
    {32641, XC_icon},                 // IDC_ICON
    {32642, XC_bottom_right_corner},  // IDC_SIZENWSE
    {32643, XC_bottom_left_corner},   // IDC_SIZENESW
    {32644, XC_sb_h_double_arrow},    // IDC_SIZEWE
    {32645, XC_sb_v_double_arrow},    // IDC_SIZENS
    {32646, XC_fleur},                // IDC_SIZEALL
    {32648, XC_X_cursor},             // IDC_NO
    {32649, XC_hand2},                // IDC_HAND
    {32650, XC_watch},                // IDC_APPSTARTING
    {32651, XC_question_arrow},       // IDC_HELP
};

// Reads one pixel with the leftmost in the highest bit: x = 10 is in byte 1 of its row, shifted
// right by 5. Pixels beyond the end of the plane read as 0, so a short or empty plane is no error.
bool plane_bit(const std::vector<BYTE>& plane, int stride, int x, int y)
{
  std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x / 8);
  if (at >= plane.size()) return false;
  return (plane[at] >> (7 - x % 8)) & 1;
}

}  // namespace

X11_CURSORS::~X11_CURSORS()
{
  for (auto& [id, c] : system_cursors) XFreeCursor(dpy, c);
  for (auto& [key, c] : image_cursors) XFreeCursor(dpy, c);
  if (blank) XFreeCursor(dpy, blank);
}

Cursor X11_CURSORS::cursor(const CURSOR_SHAPE* shape)
{
  if (!shape) return make_blank_cursor();
  if (shape->system_id != 0) {
    auto found = system_cursors.find(shape->system_id);
    if (found != system_cursors.end()) return found->second;
    // An id that is not in the table gets the arrow, and is cached under its own id like the
    // others.
    unsigned font_shape = XC_left_ptr;
    for (const auto& row : font_cursors)
      if (row.system_id == shape->system_id) font_shape = row.shape;
    Cursor c = XCreateFontCursor(dpy, font_shape);
    system_cursors[shape->system_id] = c;
    return c;
  }
  // The key holds everything the picture depends on, so equal images share a cursor even when they
  // come from different CURSOR_SHAPE objects. Size and hot spot are part of it because the same
  // plane bytes can stand for differently shaped cursors.
  std::string key = std::to_string(shape->width) + "x" + std::to_string(shape->height) + "@" +
                    std::to_string(shape->hot.x) + "," + std::to_string(shape->hot.y) + ":";
  key.append(shape->and_plane.begin(), shape->and_plane.end());
  key.push_back('|');
  key.append(shape->xor_plane.begin(), shape->xor_plane.end());
  auto found = image_cursors.find(key);
  if (found != image_cursors.end()) return found->second;
  Cursor c = make_image_cursor(*shape);
  image_cursors[key] = c;
  return c;
}

// Win32 planes (most significant bit first, rows of 16-bit words) become an X
// source and mask (least significant bit first, rows of bytes). X has no
// inverting pixel, so inverted pixels show black.
Cursor X11_CURSORS::make_image_cursor(const CURSOR_SHAPE& shape)
{
  // A width or height below 1 becomes 1, so the bitmaps are never empty.
  int w = shape.width > 0 ? shape.width : 1;
  int h = shape.height > 0 ? shape.height : 1;
  // The two row sizes differ: a width of 17 takes 4 bytes per row in the Win32 planes but 3 in the
  // X bitmaps.
  int win_stride = ((w + 15) / 16) * 2;
  int x_stride = (w + 7) / 8;
  std::vector<char> source(static_cast<std::size_t>(x_stride) * static_cast<std::size_t>(h), 0);
  std::vector<char> mask(source.size(), 0);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      bool a = plane_bit(shape.and_plane, win_stride, x, y);
      bool b = plane_bit(shape.xor_plane, win_stride, x, y);
      // Only AND 1 with XOR 0 is transparent. AND 0 shows black for XOR 0 and white for XOR 1, and
      // the inverting pair 1, 1 is shown as well.
      bool shown = !a || b;
      bool dark = a == b;  // black (0, 0) and inverted (1, 1)
      std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(x_stride) + static_cast<std::size_t>(x / 8);
      if (shown) mask[at] = static_cast<char>(mask[at] | (1 << (x % 8)));
      // A set source bit takes the foreground colour, which is passed as black below; a pixel with
      // only its mask bit set comes out white.
      if (shown && dark) source[at] = static_cast<char>(source[at] | (1 << (x % 8)));
    }
  }
  Window root = DefaultRootWindow(dpy);
  Pixmap src = XCreateBitmapFromData(dpy, root, source.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  Pixmap msk = XCreateBitmapFromData(dpy, root, mask.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  XColor black{}, white{};
  white.red = white.green = white.blue = 0xFFFF;
  white.flags = black.flags = DoRed | DoGreen | DoBlue;
  // X rejects a hot spot outside the bitmap, so it is moved to the nearest edge: with a width of
  // 32, x = 40 becomes 31.
  int hx = shape.hot.x < 0 ? 0 : (shape.hot.x >= w ? w - 1 : shape.hot.x);
  int hy = shape.hot.y < 0 ? 0 : (shape.hot.y >= h ? h - 1 : shape.hot.y);
  Cursor c = XCreatePixmapCursor(dpy, src, msk, &black, &white, static_cast<unsigned>(hx), static_cast<unsigned>(hy));
  // The server keeps what it needs for the cursor, so both bitmaps can go at once.
  XFreePixmap(dpy, src);
  XFreePixmap(dpy, msk);
  return c;
}

Cursor X11_CURSORS::make_blank_cursor()
{
  if (blank) return blank;
  // One cleared pixel serves as both source and mask; with no mask bit set, nothing is drawn and
  // the colour does not matter.
  char zero[1] = {0};
  Window root = DefaultRootWindow(dpy);
  Pixmap empty = XCreateBitmapFromData(dpy, root, zero, 1, 1);
  XColor black{};
  blank = XCreatePixmapCursor(dpy, empty, empty, &black, &black, 0, 0);
  XFreePixmap(dpy, empty);
  return blank;
}
