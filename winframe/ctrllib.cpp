/*
 * Sets up the colours, pens, face brush and fonts shared through `ctrl_lib`, and paints 3D
 * borders, bevels, disabled text and check faces with them. init_controls picks the old or the new
 * look from the system version, and the painters follow that choice through the flags and colours
 * it leaves behind. Calling it with a font also replaces the fonts; calling it with null leaves
 * them alone. It belongs before any painting, and done_controls gives the GDI objects back. Boxes
 * arrive with inclusive corners and become the exclusive RECTs of GDI before drawing.
 */
#include "winframe/ctrllib.h"

#include <cstring>

#include "foundation/config.h"
#include "foundation/sysutil.h"
#include "platform/res/res.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "winframe/appldata.h"
#include "winframe/button.h"
#include "winframe/form.h"
#include "winframe/logfont_bytes.h"
#include "winframe/winclass.h"
#include "winframe/offscreen.h"

CTRLLIB ctrl_lib;

namespace {
// Deletes the brush and pens only while the flag says they are held, so a first set-up or a second
// release does nothing. The handles keep their old values: init_controls overwrites them at once
// and done_controls clears them.
void release_brush_and_pens()
{
  if (!ctrl_lib.own_brush_and_pens) return;
  DeleteObject(ctrl_lib.face_brush);
  DeleteObject(ctrl_lib.dark_shadow_pen);
  DeleteObject(ctrl_lib.shadow_pen);
  DeleteObject(ctrl_lib.light_pen);
  DeleteObject(ctrl_lib.highlight_pen);
  ctrl_lib.own_brush_and_pens = false;
}

void release_fonts()
{
  // The five control fonts start as aliases of base_font, so each is deleted only when it differs
  // from it. The base itself then goes exactly once, after the comparisons.
  HFONT base = ctrl_lib.base_font;
  for (HFONT* f : {&ctrl_lib.list_font, &ctrl_lib.button_font, &ctrl_lib.static_font, &ctrl_lib.pretty_font,
                   &ctrl_lib.edit_font}) {
    if (*f && *f != base) DeleteObject(*f);
    *f = nullptr;
  }
  if (base) DeleteObject(base);
  if (ctrl_lib.multiline_font) DeleteObject(ctrl_lib.multiline_font);
  ctrl_lib.base_font = ctrl_lib.multiline_font = nullptr;
}

// A stored LOGFONT replaces the whole copy; anything else leaves it.
void read_font_setting(const char* name, LOGFONT* font)
{
  std::uint8_t bytes[LOGFONT_BYTES];
  if (config_get_binary(nullptr, name, bytes, sizeof bytes) == LOGFONT_BYTES) logfont_from_bytes(bytes, font);
}

// The ring just outside the inclusive box: a box from 10 to 19 gives 9 to 21, which covers pixels
// 9 to 20.
RECT outer_rect(const IBOX& b) { return RECT{b.x1 - 1, b.y1 - 1, b.x2 + 2, b.y2 + 2}; }
// The box itself as an exclusive RECT: 10 to 19 gives 10 to 20.
RECT box_rect(const IBOX& b) { return RECT{b.x1, b.y1, b.x2 + 1, b.y2 + 1}; }
}  // namespace

int init_controls(const LOGFONT* font)
{
  OSVERSION v{};
  std::int32_t platform = get_os_version(&v);
  // Major version 4 gets LIB_NEW_LOOK and LIB_FRAME_ASIDE, plus LIB_WIN95 on that platform; any
  // other version gets the old look. The assignment drops every flag set before, including those
  // of an earlier set-up.
  ctrl_lib.flags = v.major == 4 ? (platform == OS_WIN95 ? 0x100C : 0x1004) : 0;
  ctrl_lib.flags |= LIB_SET_UP;
  register_winframe_resources();
  // init_controls may run again when the system colours change, so the class is registered only if
  // it is not there yet.
  if (!GetClassInfo(nullptr, TABCTRL_CLASS, nullptr)) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = wincallback;
    wc.cbWndExtra = 4;
    wc.hIcon = LoadIcon(appln_data.instance, "APPLARGEICON");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = TABCTRL_CLASS;
    RegisterClass(&wc);
  }
  bool new_look = (ctrl_lib.flags & LIB_NEW_LOOK) != 0;
  // The old look has no separate dark shadow or light colour: black and the face colour stand in,
  // so the painters need no second set of rules.
  ctrl_lib.dark_shadow = new_look ? GetSysColor(COLOR_3DDKSHADOW) : 0;
  ctrl_lib.shadow = GetSysColor(COLOR_BTNSHADOW);
  ctrl_lib.face = GetSysColor(COLOR_BTNFACE);
  ctrl_lib.light = new_look ? GetSysColor(COLOR_3DLIGHT) : GetSysColor(COLOR_BTNFACE);
  ctrl_lib.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  // In the old look a grey that is black or equal to the face cannot show text as disabled.
  // 0xFFFFFFFF marks it as unusable and sends draw_disabled_text to dithering. The new look
  // embosses instead and does not draw with this colour.
  ctrl_lib.grey_text = new_look ? 0 : (grey == 0 || grey == ctrl_lib.face ? 0xFFFFFFFF : grey);
  // A repeated set-up releases what the last one made.
  release_brush_and_pens();
  ctrl_lib.face_brush = CreateSolidBrush(ctrl_lib.face);
  ctrl_lib.dark_shadow_pen = CreatePen(PS_SOLID, 0, ctrl_lib.dark_shadow);
  ctrl_lib.shadow_pen = CreatePen(PS_SOLID, 0, ctrl_lib.shadow);
  ctrl_lib.light_pen = CreatePen(PS_SOLID, 0, ctrl_lib.light);
  ctrl_lib.highlight_pen = CreatePen(PS_SOLID, 0, ctrl_lib.highlight);
  ctrl_lib.own_brush_and_pens = true;
  // Without a font only the colours, brush and pens are renewed; the existing fonts must survive
  // because controls still hold their handles.
  if (!font) return 1;
  release_fonts();
  ctrl_lib.base_font = CreateFontIndirect(font);
  // All of these share one handle until a setting gives one its own font; release_fonts depends on
  // that sharing.
  ctrl_lib.list_font = ctrl_lib.button_font = ctrl_lib.static_font = ctrl_lib.pretty_font = ctrl_lib.edit_font =
      ctrl_lib.base_font;
  LOGFONT copy = *font;  // the caller's LOGFONT stays as it was
  read_font_setting("MultilineEditFont", &copy);
  ctrl_lib.multiline_font = CreateFontIndirect(&copy);
  // Read over the same copy, so without a stored PrettyTextFont the values used for the multi-line
  // font carry over.
  read_font_setting("PrettyTextFont", &copy);
  // A zero height leaves pretty_font as the alias of base_font.
  if (copy.lfHeight != 0) ctrl_lib.pretty_font = CreateFontIndirect(&copy);
  return 1;
}

void done_controls()
{
  release_brush_and_pens();
  // Cleared because release_brush_and_pens leaves the handles standing; with a null brush
  // fill_face falls back to the system one.
  ctrl_lib.face_brush = nullptr;
  ctrl_lib.dark_shadow_pen = ctrl_lib.shadow_pen = ctrl_lib.light_pen = ctrl_lib.highlight_pen = nullptr;
  UnregisterClass(TABCTRL_CLASS, nullptr);
  release_fonts();
  ctrl_lib.flags = 0;
}

// The font chooser answers Cancel until the common dialogs exist.
void choose_edit_font()
{
  LOGFONT f{};
  // The current font fills the LOGFONT that the chooser starts from, so without a multi-line font
  // there is nothing to edit.
  if (!ctrl_lib.multiline_font || GetObject(ctrl_lib.multiline_font, sizeof f, &f) == 0) return;
  CHOOSEFONT cf;
  cf.lStructSize = 60;
  cf.hwndOwner = appln_data.frame_window;
  cf.lpLogFont = &f;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_ENABLEHOOK;
  cf.nSizeMin = 4;
  cf.nSizeMax = 256;
  cf.lpfnHook = commdlghookfn;
  if (!ChooseFont(&cf)) return;
  std::uint8_t bytes[LOGFONT_BYTES];
  logfont_to_bytes(f, bytes);
  // Stored under the name init_controls reads, so the choice lasts into the next set-up. The old
  // handle is deleted just after this, so a control using it needs a fresh WM_SETFONT, as EDITBOX
  // sends after Ctrl+F.
  config_put_binary(nullptr, "MultilineEditFont", bytes, LOGFONT_BYTES);
  DeleteObject(ctrl_lib.multiline_font);
  ctrl_lib.multiline_font = CreateFontIndirect(&f);
}

void draw_3d_border(HDC dc, const IBOX& b, HBRUSH fill, DWORD style, bool sunken)
{
  RECT outer = outer_rect(b), inner = box_rect(b);
  // Light falls from the top left: a raised border has its bright colours there, and a sunken one
  // swaps each pair.
  COLORREF out_tl = sunken ? ctrl_lib.shadow : ctrl_lib.highlight;
  COLORREF out_br = sunken ? ctrl_lib.highlight : ctrl_lib.shadow;
  COLORREF in_tl = sunken ? ctrl_lib.dark_shadow : ctrl_lib.light;
  COLORREF in_br = sunken ? ctrl_lib.light : ctrl_lib.dark_shadow;
  if (sunken && !(style & WS_HSCROLL) && (ctrl_lib.flags & LIB_NEW_LOOK)) {
    draw_sunken_edge(dc, outer);  // the one painter of client edges
  } else {
    draw_bevel_ring(dc, outer, out_tl, out_br);
    draw_bevel_ring(dc, inner, in_tl, in_br);
    if (style & WS_HSCROLL) {
      // The inner bottom edge gives way to the scroll bar.
      HBRUSH face = CreateSolidBrush(ctrl_lib.face);
      // One pixel row between the two corners of the inner ring: for an inner RECT of 10 to 20 it
      // covers pixels 11 to 18 of row 19.
      RECT bottom{inner.left + 1, inner.bottom - 1, inner.right - 1, inner.bottom};
      FillRect(dc, &bottom, face);
      DeleteObject(face);
    }
  }
  if (fill) {
    // Only the area inside the inner ring is filled, so the border stays whole: a box of 10 to 19
    // fills pixels 11 to 18.
    RECT in{b.x1 + 1, b.y1 + 1, b.x2, b.y2};
    FillRect(dc, &in, fill);
  }
}

void draw_bevel_box(HDC dc, const IBOX& b, int letter, HBRUSH fill)
{
  RECT r = box_rect(b);
  char c = static_cast<char>(letter & 0xFF);
  HBRUSH brush = fill;
  // The caller's brush always wins. Without one, only 'B' and 'G' bring their own fill, and the
  // other letters draw just the ring.
  if (!brush && c == 'B') brush = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (!brush && c == 'G') brush = ctrl_lib.face_brush;
  switch (c) {
    case 'b':
    case 'B':
      if (brush) FillRect(dc, &r, brush);
      draw_bevel_ring(dc, r, ctrl_lib.shadow, ctrl_lib.highlight);
      break;
    case 'w':
    case 'W':
      if (brush) FillRect(dc, &r, brush);
      draw_bevel_ring(dc, r, ctrl_lib.highlight, ctrl_lib.shadow);
      break;
    case 'g':
    case 'G': {
      if (brush) FillRect(dc, &r, brush);
      // A groove is two rings one pixel apart, the lit one shifted down and right. The dark one is
      // drawn last and wins where they cross.
      RECT dark{r.left, r.top, r.right - 1, r.bottom - 1};
      RECT lit{r.left + 1, r.top + 1, r.right, r.bottom};
      draw_bevel_ring(dc, lit, ctrl_lib.highlight, ctrl_lib.highlight);
      draw_bevel_ring(dc, dark, ctrl_lib.shadow, ctrl_lib.shadow);
      break;
    }
    default:
      break;
  }
}

void draw_diamond(HDC dc, const IBOX& b, HBRUSH fill) { draw_bevel_diamond(dc, box_rect(b), fill); }

// Works on `mono` itself, so the caller's image is dithered afterwards. If the pattern bitmap does
// not load, the image is copied undithered.
void dither_mono_copy(HDC dc, HDC mono, int x, int y, int w, int h, COLORREF colour)
{
  if (HBITMAP grey = LoadBitmap(appln_data.instance, "GRAYBITMAP")) {
    HBRUSH pattern = CreatePatternBrush(grey);
    HGDIOBJ old_brush = SelectObject(mono, pattern);
    constexpr DWORD DEST_OR_PATTERN = 0xFA0089;
    // OR with the pattern turns black image pixels white wherever the pattern is white, which
    // thins the image out; white pixels stay white.
    PatBlt(mono, 0, 0, w, h, DEST_OR_PATTERN);
    SelectObject(mono, old_brush);
    DeleteObject(pattern);
    DeleteObject(grey);
  }
  // Black pixels take the colour; white ones leave the destination alone.
  COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0)), old_back = SetBkColor(dc, RGB(255, 255, 255));
  // A one-bit source takes the text colour for its black pixels and the background colour for its
  // white ones. This first pass ANDs black into the image's pixels and leaves the rest; the second
  // ORs the colour into those cleared pixels. Without the first pass the colour would mix with
  // what was there.
  BitBlt(dc, x, y, w, h, mono, 0, 0, SRCAND);
  SetTextColor(dc, colour);
  SetBkColor(dc, RGB(0, 0, 0));
  BitBlt(dc, x, y, w, h, mono, 0, 0, SRCPAINT);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_back);
}

void draw_disabled_text(HDC dc, HFONT font, int left, int top, int right, int bottom, const char* text, UINT align)
{
  HGDIOBJ face = font ? reinterpret_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT);
  HGDIOBJ old = SelectObject(dc, face);
  RECT m{0, 0, 0, 0};
  DrawText(dc, text, -1, &m, DT_CALCRECT | DT_SINGLELINE);
  int w = m.right - m.left + 1, h = m.bottom - m.top + 1;
  int x = left, y = top;
  // Later tests win, so right beats centre and bottom beats vertical centre. Text measured 40 wide
  // gives w = 41; between 0 and 100 it starts at 29 centred and at 59 on the right.
  if (align & 1) x = (left + right - w) / 2;
  if (align & 2) x = right - w;
  if (align & 4) y = (top + bottom - h) / 2;
  if (align & 8) y = bottom - h;
  RECT at{x, y, x + w, y + h};
  if ((align & 0x8000) || ctrl_lib.grey_text == 0xFFFFFFFF) {
    // The text goes black on white into a one-bit bitmap, the form dither_mono_copy expects, and
    // is then copied in the text colour `dc` has at that moment.
    HBITMAP bits = CreateBitmap(w, h, 1, 1, nullptr);
    HDC mono = CreateCompatibleDC(dc);
    HGDIOBJ old_bits = SelectObject(mono, bits);
    HGDIOBJ old_face = SelectObject(mono, face);
    RECT all{0, 0, w, h};
    FillRect(mono, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(mono, RGB(0, 0, 0));
    SetBkMode(mono, TRANSPARENT);
    DrawText(mono, text, -1, &all, DT_SINGLELINE);
    SelectObject(mono, old_face);
    dither_mono_copy(dc, mono, x, y, w, h, GetTextColor(dc));
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mono, old_bits);
    DeleteDC(mono);
    DeleteObject(bits);
  } else if (ctrl_lib.flags & LIB_NEW_LOOK) {
    draw_embossed_text(dc, text, at, DT_SINGLELINE);
  } else {
    COLORREF old_colour = SetTextColor(dc, ctrl_lib.grey_text);
    int mode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &at, DT_SINGLELINE);
    SetBkMode(dc, mode);
    SetTextColor(dc, old_colour);
  }
  SelectObject(dc, old);
}

void draw_button_bevel(HDC dc, const IBOX& b, int inset, int state, bool two_pixel)
{
  // The inset shrinks all four sides: a box of 10 to 19 with inset 2 gives a RECT of 12 to 18.
  RECT r{b.x1 + inset, b.y1 + inset, b.x2 + 1 - inset, b.y2 + 1 - inset};
  draw_button_bevel_rings(dc, r, state != 0, two_pixel);
}

bool paint_dialog_frame(HWND window, bool, bool)
{
  // The window manager decorates captioned forms and the platform paints the
  // frames of the others, so in the new look this painter stands aside.
  if (ctrl_lib.flags & LIB_FRAME_ASIDE) return false;
  DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
  if (style & WS_THICKFRAME) return false;
  if (!(style & (WS_DLGFRAME | DS_MODALFRAME | WS_BORDER))) return false;
  return false;
}

void fill_face(HWND window, HDC dc)
{
  RECT r;
  GetClientRect(window, &r);
  FillRect(dc, &r, ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE));
}

// Builds the whole face off screen and shows it in one step, so no half-drawn state appears. The
// caption is cut at 99 characters, and a hidden window is left alone.
void draw_check_face(HWND window, bool checked, bool radio, bool pressed, DWORD options)
{
  if (!IsWindowVisible(window)) return;
  RECT client;
  GetClientRect(window, &client);
  OFFSCREEN picture(window, OFFSCREEN::CLIENT, client.right, client.bottom);
  if (!picture.ready()) return;
  HDC mem = picture.dc();
  char text[100];
  GetWindowText(window, text, sizeof text);
  CHECK_FACE f;
  f.radio = radio;
  f.check = checked ? 1 : 0;
  f.pressed = pressed;
  f.enabled = IsWindowEnabled(window) != FALSE;
  f.focus = GetFocus() == window;
  DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
  f.left_text = (style & BS_LEFTTEXT) != 0;
  f.right_align = (style & 0x40) != 0;
  f.emboss_disabled = (options & BO_EMBOSS_DISABLED) != 0;
  f.hide_disabled_mark = (options & BO_HIDE_DISABLED_MARK) != 0;
  f.no_focus_rect = (options & BO_NO_FOCUS_RECT) != 0;
  f.mark = LoadBitmap(appln_data.instance, "SOLIDCHECK");
  f.disabled_mark = LoadBitmap(appln_data.instance, "LIGHTCHECK");
  auto font = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
  paint_check_face(mem, client, text, font, f);
  picture.show();
  // LoadBitmap hands over bitmaps that the caller must delete, and this runs on every paint, so
  // keeping them would use up GDI handles.
  if (f.mark) DeleteObject(f.mark);
  if (f.disabled_mark) DeleteObject(f.disabled_mark);
}
