// COLOURBOX, the plain swatch, and COLOURBTN, the swatch button with an
// arrow; both open the palette popup and, through "other...", ChooseColor.
#include <cctype>
#include <cstdlib>
#include <string>

#include "foundation/scanner.h"
#include "platform/user/commdlg.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/colour.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/sysutil_win.h"
#include "winframe/offscreen.h"

namespace {
// '*' the next argument; "0x" hexadecimal; else a signed decimal ('-' alone gives 0).
COLORREF read_colour(FORM* form, const std::string& f)
{
  if (f == "*") return form ? static_cast<COLORREF>(form->next_value()) : 0;
  const char* p = f.c_str();
  // A COLORREF keeps red in its low byte, so "0xFF" and "255" both read as pure red, and
  // "0xFF0000" as pure blue.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    std::uint32_t v = 0;
    return scan_hex(&p, &v) ? v : 0;
  }
  std::int32_t v = 0;
  // The sign matters because the markers are negative numbers cast to COLORREF: "-1" becomes
  // COLOUR_NONE and "-2" COLOUR_PAPER.
  return scan_int(&p, &v) ? static_cast<COLORREF>(v) : 0;
}

// The first field of a swatch's text: with D or U the bound variable (the
// form's next pointer, read for the colour shown), else the colour itself.
COLORREF read_initial(FORM* form, const char*& p, DWORD flags, COLORREF*& var)
{
  // The field is taken off the text even when the form supplies a variable instead, so that the
  // fields after it keep their places.
  std::string f = take_field(p);
  if ((flags & (CF_D | CF_U)) && form) {
    var = form->next_pointer<COLORREF>();
    return var ? *var : 0;
  }
  return read_colour(form, f);
}

// The end of a popup: the colour it gave, or through "other..." the chooser's; false when nothing changed.
bool take_popup(HWND control, COLORREF* colour, COLORREF paper, int paper_count, bool hook, bool always_display,
                bool* from_chooser)
{
  COLORREF chosen;
  int code = run_palette_popup(control, &chosen, paper, paper_count);
  *from_chooser = false;
  if (code == 172 && chosen != COLOUR_NONE) {
    *colour = chosen;
    return true;
  }
  // Cancel (2), no end code (-1) and a cell without a colour all end here, with *colour untouched.
  if (code != 173) return false;
  CHOOSECOLOR cc;
  cc.lStructSize = 36;
  cc.hwndOwner = GetParent(control);
  // The paper marker is no RGB value, so the chooser starts from the paper colour itself;
  // CC_RGBINIT makes it use rgbResult as its first choice.
  cc.rgbResult = *colour == COLOUR_PAPER ? paper : *colour;
  cc.lpCustColors = custom_colours;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (hook) {
    cc.hInstance = appln_data.instance;
    cc.lpfnHook = commdlghookfn;
    cc.Flags |= CC_ENABLEHOOK;
  }
  if (!ChooseColor(&cc)) return false;
  *colour = always_display ? display_colour(cc.rgbResult) : cc.rgbResult;
  *from_chooser = true;
  // ChooseColor has edited custom_colours in place through lpCustColors, so the array already
  // holds what is to be written.
  save_custom_colours();
  return true;
}

// The default for a COLOURBTN whose text does not settle it: colours are mapped to displayable
// ones at a count of 256 or fewer, and kept exact above that.
bool default_sco() { return dc_colour_count(nullptr) <= 256; }

// A colour the user changed: into the variable with D, to the parent with L, and shown.
void announce(BASECTRL* control, COLORREF colour)
{
  // The variable is written before the parent hears of the change, so a handler that reads it
  // finds the new colour. The handle is fetched first, so that nothing after SendMessage goes
  // through the control object.
  HWND h = control->hwnd;
  if (control->flags & CF_D) control->exchange(0);
  if (control->flags & CF_L)
    SendMessage(reinterpret_cast<HWND>(GetWindowLongPtr(h, GWLP_HWNDPARENT)), MSG_COLOUR_CHANGED,
                static_cast<WPARAM>(control->get_id()), static_cast<LPARAM>(colour));
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}
}  // namespace

// ---- COLOURBOX

COLOURBOX::COLOURBOX(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  subclass();
  load_custom_colours();
  COLORREF initial = 0;
  if (const char* p = parse_control_text(text)) {
    initial = read_initial(form, p, flags, var);
    // The letters add up as bits, in either case: "LC" or "lc" gives 3.
    for (char c : take_field(p)) {
      char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (u == 'L')
        pstyle |= 1;
      else if (u == 'C')
        pstyle |= 2;
      else
        alert_error("Unknown palette flag [%c]!\n", c);
    }
  }
  colour = display_colour(initial);
}

COLOURBOX::~COLOURBOX() { unsubclass(); }

// Direction 1 loads the variable into the control and repaints; any other value stores the
// control's colour. Without flag D or U, or without a variable, nothing happens.
void COLOURBOX::exchange(int direction)
{
  if (!(flags & (CF_D | CF_U)) || !var) return;
  if (direction == 1) {
    colour = *var;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  } else {
    *var = colour;
  }
}

void COLOURBOX::open()
{
  bool from_chooser;
  // No paper cell and no hook here, and a colour from the chooser is mapped for the display. The
  // popup writes straight into the member, so announce finds it already set.
  if (take_popup(hwnd, &colour, 0, 0, false, true, &from_chooser)) announce(this, colour);
  SetFocus(hwnd);
}

void COLOURBOX::paint()
{
  // Shared by WM_PAINT and WM_NCPAINT, so it fetches its own device context for the whole client
  // area instead of using the one from BeginPaint.
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  bool enabled = IsWindowEnabled(hwnd);
  FillRect(dc, &r, enabled ? reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : ctrl_lib.face_brush);
  if (enabled) {
    // A white margin of two pixels stays round the swatch, and the focus frame runs inside it: in
    // a 40 by 20 client area the swatch spans 2 to 38 across and the frame 1 to 39.
    InflateRect(&r, -2, -2);
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
    if (GetFocus() == hwnd) {
      InflateRect(&r, 1, 1);
      DrawFocusRect(dc, &r);
    }
  }
  ReleaseDC(hwnd, dc);
  // The whole client area is drawn by now, so a call from WM_NCPAINT leaves no update pending that
  // would paint it again.
  ValidateRect(hwnd, nullptr);
  // The border is drawn on the parent's device context, in the parent's coordinates, hence the box
  // from box_in_parent.
  if (!(flags & CF_NATIVE_3D)) {
    HWND parent = GetParent(hwnd);
    IBOX box;
    box_in_parent(box);
    box.x2 -= 1, box.y2 -= 1;
    if (HDC pdc = GetDC(parent)) {
      draw_3d_border(pdc, box, nullptr, 0, true);
      ReleaseDC(parent, pdc);
    }
  }
}

LRESULT COLOURBOX::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_GETDLGCODE:
      // Characters, but not a push button's code: Enter stays the form's OK.
      return DLGC_WANTCHARS;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
      return 0;
    case WM_CHAR:
      if (wParam != ' ') return DefWindowProc(window, message, wParam, lParam);
      open();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      open();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      paint();
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCPAINT:
      paint();
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// ---- COLOURBTN

COLOURBTN::COLOURBTN(FORM* form, HWND window, const char* text) : BUTTON(window)
{
  SetWindowLong(window, GWL_STYLE, GetWindowLong(window, GWL_STYLE) | static_cast<LONG>(WS_BORDER));
  load_custom_colours();
  // Set before the text is read, so that the third field can override it.
  sco = default_sco();
  COLORREF initial = 0;
  if (const char* p = parse_control_text(text)) {
    initial = read_initial(form, p, flags, var);
    std::string f = take_field(p);
    // A '-' with no digit behind it means no paper cell, while "-5" goes on to read_colour as a
    // number. An 'A' copies the paper colour as it is now; a later change of program_paper_colour
    // does not reach this button by itself.
    if (!f.empty() && f[0] == '-' && !std::isdigit(static_cast<unsigned char>(f.size() > 1 ? f[1] : 0)))
      pcolour = COLOUR_NONE;
    else if (!f.empty() && std::toupper(static_cast<unsigned char>(f[0])) == 'A')
      pcolour = program_paper_colour;
    else if (!f.empty())
      pcolour = read_colour(form, f);
    f = take_field(p);
    char s = f.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
    if (s == '*' && form)
      sco = static_cast<std::uint16_t>(form->next_value() & 0xFFFF);
    else if (s == 'A')
      sco = 1;
    else if (s == 'N')
      sco = 0;
  }
  // This has to follow the third field, because shown() depends on sco.
  colour = shown(initial);
  inflate(1);
  subclass();
}

COLOURBTN::~COLOURBTN() { unsubclass(); }

// Works without control text: flag D makes later changes write to the variable, which must outlive
// the binding. Its present colour is shown at once.
void COLOURBTN::bind(COLORREF* variable)
{
  flags |= CF_D;
  var = variable;
  exchange(1);
}

void COLOURBTN::exchange(int direction)
{
  if (!(flags & (CF_D | CF_U)) || !var) return;
  if (direction == 1) {
    colour = shown(*var);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  } else {
    *var = shown(colour);
  }
}

bool COLOURBTN::press(int)
{
  paint();
  bool from_chooser;
  COLORREF c = colour;
  if (take_popup(hwnd, &c, pcolour, pcolour != COLOUR_NONE ? 1 : 0, true, sco != 0, &from_chooser)) {
    // A chooser colour was already mapped in take_popup when sco is set; a cell's colour still has
    // to be, except the paper marker, which shown() lets through.
    colour = from_chooser ? c : shown(c);
    announce(this, colour);
  }
  SetFocus(hwnd);
  return false;
}

void COLOURBTN::paint()
{
  if (!IsWindowVisible(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  // Everything is drawn into an off-screen picture of the whole window, frame included, and copied
  // at the end, so the stages of the drawing do not flicker.
  OFFSCREEN picture(hwnd, OFFSCREEN::WHOLE_WINDOW, w, h);
  if (!picture.ready()) return;
  HDC dc = picture.dc();
  RECT all{0, 0, w, h};
  FillRect(dc, &all, ctrl_lib.face_brush);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, 0, 0, w, h);
  bool pressed = (pressing & accepted) != 0 && held_inside();
  draw_button_bevel(dc, IBOX::raw(0, 0, w - 1, h - 1), 1, pressed ? 1 : 0, false);
  // The divider between swatch and arrow: a width of 60 puts it at 40 and the swatch's right edge
  // at 37; a width of 30 puts it at 16.
  int x = w >= 40 ? w - 20 : w - 14;
  SelectObject(dc, ctrl_lib.highlight_pen);
  MoveToEx(dc, x, 5, nullptr);
  LineTo(dc, x, h - 5);
  SelectObject(dc, ctrl_lib.shadow_pen);
  MoveToEx(dc, x + 1, 5, nullptr);
  LineTo(dc, x + 1, h - 5);

  bool enabled = IsWindowEnabled(hwnd);
  RECT swatch{5, 5, x - 3, h - 5};
  // The marker cannot be painted, so the paper's own colour fills the swatch and the word below
  // tells it from an ordinary colour.
  COLORREF fill = colour == COLOUR_PAPER ? pcolour : colour;
  HBRUSH brush = nullptr;
  if (enabled) {
    brush = CreateSolidBrush(fill);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, brush);
  } else {
    SelectObject(dc, ctrl_lib.light_pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
  }
  Rectangle(dc, swatch.left, swatch.top, swatch.right, swatch.bottom);
  if (GetFocus() == hwnd) {
    InflateRect(&swatch, 2, 2);
    DrawFocusRect(dc, &swatch);
  }
  if (enabled && colour == COLOUR_PAPER) {
    HGDIOBJ f = ctrl_lib.static_font ? SelectObject(dc, ctrl_lib.static_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, pcolour ^ 0xFFFFFF);
    SIZE size{};
    GetTextExtentPoint32(dc, "(paper)", 7, &size);
    const char* word = size.cx <= swatch.right - swatch.left ? "(paper)" : "P";
    DrawText(dc, word, -1, &swatch, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (f) SelectObject(dc, f);
  }
  // The arrow is centred between divider and right edge. With w 60 and h 20, x is 40, g is 2, cx
  // is 49 and cy is 10, so its corners are (45, 8), (53, 8) and (49, 12).
  int g = w >= 40 ? 2 : 1, cx = (x + w - 2) / 2, cy = h / 2;
  POINT arrow[3] = {{cx - 2 * g, cy - g}, {cx + 2 * g, cy - g}, {cx, cy + g}};
  HBRUSH arrow_brush = CreateSolidBrush(enabled ? ctrl_lib.dark_shadow : ctrl_lib.shadow);
  SelectObject(dc, arrow_brush);
  SelectObject(dc, enabled ? ctrl_lib.dark_shadow_pen : ctrl_lib.shadow_pen);
  Polygon(dc, arrow, 3);
  SelectObject(dc, enabled ? ctrl_lib.light_pen : ctrl_lib.highlight_pen);
  MoveToEx(dc, cx + 2 * g, cy - g + 1, nullptr);
  LineTo(dc, cx, cy + g + 1);
  MoveToEx(dc, cx + 2 * g + 1, cy - g + 1, nullptr);
  LineTo(dc, cx + 1, cy + g + 1);

  picture.show();
  // The old pen and brush go back first, since GDI does not delete a brush that is still selected
  // into a device context.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(arrow_brush);
  if (brush) DeleteObject(brush);
}

LRESULT COLOURBTN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_GETDLGCODE:
      // Characters, but not a push button's code: Enter stays the form's OK.
      return DLGC_WANTCHARS;
    // Reports the background as erased: paint() covers the whole window, and erasing first would
    // flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
      return 0;
    default:
      return BUTTON::window_proc(window, message, wParam, lParam);
  }
}
