// GRAPHICBTN's face painter: a text, a named, numbered or given bitmap, or a
// colour swatch, centred in a memory bitmap with the button's frame and bevel;
// disabled faces other than embossed text are dithered through "GRAYBITMAP".
#include <cstdlib>
#include <string>

#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/graphicbtn.h"
#include "winframe/offscreen.h"

namespace {
// Picks piece n, counted from 0, of a list separated by '|'. From "Off|On", 1 gives "On" and 2
// gives an empty text, so a state without a face of its own draws nothing.
std::string piece(const std::string& faces, int n)
{
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t bar = faces.find('|', start);
    if (bar == std::string::npos) return "";
    start = bar + 1;
  }
  std::size_t end = faces.find('|', start);
  return faces.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

DWORD button_type(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }

// The face content: what is drawn and how large it is.
struct CONTENT {
  std::string text;
  HBITMAP bitmap = nullptr;
  bool owned = false;  // loaded here, deleted after the paint
  bool swatch = false;
  SIZE size{0, 0};
};

// Draws the content at `at` in black on white into a one-bit image, dithers
// it with the grey pattern and copies it to dc in dc's text and face colours.
void draw_dithered(HDC dc, const CONTENT& c, const RECT& at, HFONT font)
{
  int w = at.right - at.left, h = at.bottom - at.top;
  if (w <= 0 || h <= 0) return;
  HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mdc, mono);
  RECT all{0, 0, w, h};
  FillRect(mdc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (c.swatch) {
    FillRect(mdc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  } else if (c.bitmap) {
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old_src = SelectObject(src, c.bitmap);
    // Copying colour to one bit turns pixels of the source's background colour white and all
    // others black. With the button face colour set here, the bitmap's face-coloured ground counts
    // as empty and only its drawing gets dithered.
    SetBkColor(src, GetSysColor(COLOR_BTNFACE));
    BitBlt(mdc, 0, 0, w, h, src, 0, 0, SRCCOPY);
    SelectObject(src, old_src);
    DeleteDC(src);
  } else {
    HGDIOBJ old_font = SelectObject(mdc, font ? reinterpret_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SetTextColor(mdc, RGB(0, 0, 0));
    SetBkMode(mdc, TRANSPARENT);
    DrawText(mdc, c.text.c_str(), -1, &all, DT_SINGLELINE);
    SelectObject(mdc, old_font);
  }
  dither_mono_copy(dc, mdc, at.left, at.top, w, h, GetTextColor(dc));
  // The image must be out of the device context before it can be deleted.
  SelectObject(mdc, old);
  DeleteDC(mdc);
  DeleteObject(mono);
}
}  // namespace

COLORREF GRAPHICBTN::colour_for(int n, bool pressed) const
{
  // With two colours, state 1 reads entry 2 when released and 3 when pressed. An array that was
  // never sized, or is too short for the state, falls back to the system's button text colour.
  std::size_t i = 0;
  if (options & GB_TWO_COLOURS)
    i = static_cast<std::size_t>(2 * n + (pressed ? 1 : 0));
  else if (options & GB_COLOUR_PER_STATE)
    i = static_cast<std::size_t>(n);
  if (i < colours.size()) return colours[i];
  if (!colours.empty() && !(options & (GB_TWO_COLOURS | GB_COLOUR_PER_STATE))) return colours[0];
  return GetSysColor(COLOR_BTNTEXT);
}

void GRAPHICBTN::paint_face(HWND window, int n, bool pressed)
{
  if (!IsWindowVisible(window)) return;
  RECT client;
  GetClientRect(window, &client);
  // Everything is composed in memory and reaches the window only with show at the end, so the
  // cleared background does not flicker through.
  OFFSCREEN picture(window, OFFSCREEN::CLIENT, client.right, client.bottom);
  if (!picture.ready()) return;
  HDC dc = picture.window_dc(), mem = picture.dc();
  FillRect(mem, &client, ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE));
  bool enabled = IsWindowEnabled(window) != FALSE;
  COLORREF colour = colour_for(n, pressed);
  SetTextColor(mem, colour);
  SetBkColor(mem, GetSysColor(COLOR_BTNFACE));

  UINT look = 0;
  if (pressed) look |= PUSH_PRESSED;
  // A disabled button loses the default frame even while its style still marks it as the default.
  if (enabled && button_type(window) == BS_DEFPUSHBUTTON && !(options & GB_NEVER_DEFAULT)) look |= PUSH_DEFAULT;
  if (options & GB_FRAME) look |= PUSH_FRAME;
  if (options & GB_TWO_PIXEL) look |= PUSH_TWO_PIXEL;
  bool focus = GetFocus() == window && !(options & GB_NO_FOCUS);
  // The pressed face moves one pixel right and down, but only on a button without a bound
  // variable.
  int shift = pressed && !var ? 1 : 0;

  CONTENT c;
  HGDIOBJ old_font = SelectObject(mem, face_font ? reinterpret_cast<HGDIOBJ>(face_font) : GetStockObject(SYSTEM_FONT));
  // The first matching option decides the content, so a swatch beats given bitmaps, these beat
  // numbered ones, and text comes last. Bitmaps from face_bitmaps are borrowed; those loaded here
  // are marked owned and deleted after drawing.
  if (options & GB_SWATCH) {
    c.swatch = true;
  } else if (options & GB_BITMAPS) {
    if (n >= 0 && n < static_cast<int>(face_bitmaps.size())) c.bitmap = face_bitmaps[static_cast<std::size_t>(n)];
  } else if (options & GB_NUMBERED) {
    long number = face_numbers ? face_numbers[n] : std::strtol(face.c_str(), nullptr, 10) + n;
    c.bitmap = LoadBitmap(appln_data.instance, MAKEINTRESOURCE(static_cast<std::uintptr_t>(number)));
    c.owned = true;
  } else {
    std::string faces = face;
    if (faces.empty()) {
      // Window text used as a face is cut to 63 characters.
      char window_text[64];
      GetWindowText(window, window_text, sizeof window_text);
      faces = window_text;
    }
    c.text = piece(faces, n);
    if (options & GB_NAMED_BITMAPS) {
      c.bitmap = c.text.empty() ? nullptr : LoadBitmap(appln_data.instance, c.text.c_str());
      c.owned = true;
    }
  }

  RECT at{0, 0, 0, 0};
  if (c.swatch) {
    // A framed 25 x 25 button gets a swatch from 3 to 22, which is 19 pixels each way.
    int inset = (options & GB_FRAME) ? 3 : 2;
    at = RECT{client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
  } else {
    if (c.bitmap) {
      BITMAP info{};
      GetObject(c.bitmap, sizeof info, &info);
      c.size = SIZE{info.bmWidth, info.bmHeight};
    } else if (!(options & (GB_BITMAPS | GB_NUMBERED | GB_NAMED_BITMAPS))) {
      RECT m{0, 0, 0, 0};
      DrawText(mem, c.text.c_str(), -1, &m, DT_CALCRECT | DT_SINGLELINE);
      c.size = SIZE{m.right - m.left, m.bottom - m.top};
    }
    // Content 9 pixels wide in a client 25 wide starts at 8, or at 9 when shifted. Content larger
    // than the button gets a negative start and is cut on both sides.
    int x = (client.right - c.size.cx) / 2 + shift, y = (client.bottom - c.size.cy) / 2 + shift;
    at = RECT{x, y, x + c.size.cx, y + c.size.cy};
  }
  // A bitmap face whose bitmap is missing does not count as text, so a disabled button then draws
  // no face at all.
  bool is_text = !c.swatch && !c.bitmap && !(options & (GB_BITMAPS | GB_NUMBERED | GB_NAMED_BITMAPS));
  if (!enabled && is_text && (options & (GB_TEXT | BO_EMBOSS_DISABLED)) == (GB_TEXT | BO_EMBOSS_DISABLED)) {
    draw_embossed_text(mem, c.text.c_str(), at, DT_SINGLELINE);
  } else if (!enabled) {
    if (c.swatch || c.bitmap || is_text) draw_dithered(mem, c, at, face_font);
  } else if (c.swatch) {
    HBRUSH fill = CreateSolidBrush(colour);
    FillRect(mem, &at, fill);
    DeleteObject(fill);
  } else if (c.bitmap) {
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, c.bitmap);
    BitBlt(mem, at.left, at.top, c.size.cx, c.size.cy, src, 0, 0, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
  } else {
    int mode = SetBkMode(mem, TRANSPARENT);
    DrawText(mem, c.text.c_str(), -1, &at, DT_SINGLELINE);
    SetBkMode(mem, mode);
  }
  // DrawFocusRect inverts what it covers, so a second call would erase it; since the picture is
  // rebuilt for each paint, it is drawn just once.
  if (focus) {
    RECT f{at.left - 2, at.top - 2, at.right + 2, at.bottom + 2};
    DrawFocusRect(mem, &f);
  }
  // The font is deselected before the memory picture goes away, and a loaded bitmap is deleted
  // only now that drawing and measuring are done.
  SelectObject(mem, old_font);
  if (c.owned && c.bitmap) DeleteObject(c.bitmap);
  // The frame goes on after the face, so content larger than the button cannot cover it.
  draw_push_frame(mem, client, look);
  picture.show();
}
