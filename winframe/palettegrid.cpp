// PALETTEGRID: the popup's grid of colour cells, painted once into a picture;
// the cell under the pointer is ringed, a click selects it.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "winframe/colour.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

namespace {
// Rounds up, so a part-filled last row counts as a row: 10 colours in 8 columns give 17 / 8 = 2,
// and 0 colours give 0. The column count must be at least 1, which the constructor sees to.
int rows_of(int count, int columns) { return (count + columns - 1) / columns; }

// '*' takes the pointer and then the count; otherwise a count, with the pointer after it when above 0.
void read_group(FORM* form, const std::string& f, const COLORREF** colours, int* count)
{
  // Without a form there is nowhere to take a pointer from, so the group keeps its pointer and
  // count as they were, whatever number the text gives.
  if (!form) return;
  if (f == "*") {
    *colours = form->next_pointer<const COLORREF>();
    *count = static_cast<int>(form->next_value());
    return;
  }
  *count = std::atoi(f.c_str());
  if (*count > 0) *colours = form->next_pointer<const COLORREF>();
}
}  // namespace

PALETTEGRID::PALETTEGRID(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  if (const char* p = parse_control_text(text)) {
    // The bound variable stands ahead of the colour arguments in the form's list, so it has to be
    // taken before the first '*' is read.
    if ((flags & (CF_D | CF_U)) && form) var = form->next_pointer<COLORREF>();
    std::string f = take_field(p);
    columns = f == "*" && form ? static_cast<int>(form->next_value()) : std::atoi(f.c_str());
    read_group(form, take_field(p), &custom, &custom_count);
    read_group(form, take_field(p), &standard, &standard_count);
    f = take_field(p);
    if (form && f == "*") {
      // A '*' here takes the colour and then the count, while a number in the text is itself the
      // count and takes just the colour.
      paper = static_cast<COLORREF>(form->next_value());
      paper_count = static_cast<int>(form->next_value());
    } else {
      paper_count = std::atoi(f.c_str());
      if (paper_count > 0 && form) paper = static_cast<COLORREF>(form->next_value());
    }
  }
  // No template asks for none; a row of one cell is the least that draws.
  columns = std::max(columns, 1);
  // A count without its array drops to 0, which keeps the painting loops and hit tests from
  // reading through a null pointer.
  if (!custom) custom_count = 0;
  if (!standard) standard_count = 0;
  standard_top = 3;
  // The groups stack downwards. With 8 columns, 10 standard and 16 custom colours, custom_top is 2
  // * 16 + 6 = 38 and paper_top is 38 + 2 * 16 + 3 = 73. paint_picture places the cells by these
  // tops, so they are set before it runs.
  custom_top = rows_of(standard_count, columns) * 16 + 6;
  paper_top = custom_top + rows_of(custom_count, columns) * 16 + 3;
  paint_picture();
  subclass();
}

PALETTEGRID::~PALETTEGRID()
{
  unsubclass();
  if (picture) DeleteObject(picture);
}

void PALETTEGRID::size(IBOX* box) const
{
  // The lowest group present sets the height. With 8 columns and 16 standard colours alone, h is 3
  // + 32 - 6 = 29 and the box ends at 129, 32.
  int h = 0;
  if (paper_count)
    h = paper_top + 10;
  else if (custom_count)
    h = custom_top + rows_of(custom_count, columns) * 16 - 6;
  else if (standard_count)
    h = standard_top + rows_of(standard_count, columns) * 16 - 6;
  *box = IBOX::raw(0, 0, columns * 16 + 1, h + 3);
}

IBOX PALETTEGRID::cell_box(int top, int index) const
{
  // Cells sit 16 pixels apart. With 8 columns and a top of 3, index 10 is row 1, column 2, so its
  // box runs from 35, 19 to 46, 30.
  int r = index / columns, c = index % columns;
  return IBOX::raw(c * 16 + 3, top + r * 16, c * 16 + 14, top + r * 16 + 11);
}

IBOX PALETTEGRID::paper_box() const { return IBOX::raw(3, paper_top, columns * 16 - 2, paper_top + 11); }

bool PALETTEGRID::in_section(int top, int count, POINT p) const
{
  int rows = rows_of(count, columns);
  // The limits are the outer edges of the first and last cells, so the gaps between cells count as
  // inside, and so do the empty places of a part-filled last row.
  return count > 0 && p.x >= 3 && p.x <= columns * 16 - 2 && p.y >= top && p.y <= top + rows * 16 - 5;
}

void PALETTEGRID::paint_picture()
{
  RECT client;
  GetClientRect(hwnd, &client);
  HDC wdc = GetDC(hwnd);
  if (!wdc) return;
  HDC dc = CreateCompatibleDC(wdc);
  // Made from the window's DC because a new memory DC holds a monochrome bitmap. The minimum of 1
  // asks for a real bitmap even when the client area is empty.
  picture = CreateCompatibleBitmap(wdc, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
  HGDIOBJ old = SelectObject(dc, picture);
  FillRect(dc, &client, ctrl_lib.face_brush);
  auto cell = [&](const IBOX& b, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    draw_3d_border(dc, b, brush, 0, true);
    DeleteObject(brush);
  };
  for (int i = 0; i < standard_count; ++i) cell(cell_box(standard_top, i), standard[i]);
  for (int i = 0; i < custom_count; ++i) cell(cell_box(custom_top, i), custom[i]);
  if (paper_count) {
    IBOX b = paper_box();
    cell(b, paper);
    HGDIOBJ f = ctrl_lib.static_font ? SelectObject(dc, ctrl_lib.static_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, paper ^ 0xFFFFFF);
    RECT r = ibox_to_rect(b);
    DrawText(dc, "(Paper)", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (f) SelectObject(dc, f);
  }
  // A bitmap can be selected into one DC at a time, so it is let go here for WM_PAINT to select
  // later.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(hwnd, wdc);
}

void PALETTEGRID::ring(const IBOX& b, bool hot)
{
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HPEN face = CreatePen(PS_SOLID, 1, ctrl_lib.face);
  HGDIOBJ old_pen = SelectObject(dc, hot ? GetStockObject(BLACK_PEN) : reinterpret_cast<HGDIOBJ>(face));
  // Rectangle leaves out its right and bottom edges, hence + 4 against - 3 for an even ring. A hot
  // cell gets a black outline with a white one inside it; otherwise both are drawn in the face
  // colour, which wipes the ring.
  Rectangle(dc, b.x1 - 3, b.y1 - 3, b.x2 + 4, b.y2 + 4);
  SelectObject(dc, hot ? GetStockObject(WHITE_PEN) : reinterpret_cast<HGDIOBJ>(face));
  Rectangle(dc, b.x1 - 2, b.y1 - 2, b.x2 + 3, b.y2 + 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(face);
  ReleaseDC(hwnd, dc);
}

LRESULT PALETTEGRID::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, picture);
      RECT r;
      GetClientRect(window, &r);
      BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      EndPaint(window, &ps);
      // The copy took the ring away; the next move draws it again.
      hot_custom = hot_standard = hot_paper = -1;
      return 0;
    }
    case WM_NCPAINT:
      return 0;
    case WM_GETDLGCODE:
      return 0x20;
    case WM_MOUSEMOVE: {
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      int hs = -1, hc = -1, hp = -1;
      // The inverse of cell_box: with 8 columns and a top of 3, the point 40, 20 gives column 2
      // and row 1, so index 10.
      if (in_section(standard_top, standard_count, p))
        hs = (p.x - 3) / 16 + ((p.y - standard_top) / 16) * columns;
      else if (in_section(custom_top, custom_count, p))
        hc = (p.x - 3) / 16 + ((p.y - custom_top) / 16) * columns;
      else if (paper_count && p.x >= 3 && p.x <= columns * 16 - 2 && p.y >= paper_top && p.y <= paper_top + 11)
        hp = 1;
      else
        return DefWindowProc(window, message, wParam, lParam);
      if (hs == hot_standard && hc == hot_custom && hp == hot_paper) return 0;
      // One cell is hot at a time: the old ring goes whichever group it was in.
      if (hot_standard >= 0) ring(cell_box(standard_top, hot_standard), false);
      if (hot_custom >= 0) ring(cell_box(custom_top, hot_custom), false);
      if (hot_paper >= 0) ring(paper_box(), false);
      hot_standard = hs, hot_custom = hc, hot_paper = hp;
      if (hs >= 0) ring(cell_box(standard_top, hs), true);
      if (hc >= 0) ring(cell_box(custom_top, hc), true);
      if (hp >= 0) ring(paper_box(), true);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // A click takes the cell that the last move made hot and does not look at its own position.
      // In a part-filled last row the hot index can lie past the count, so it is checked before
      // the array is read.
      if (hot_custom >= 0 && hot_custom < custom_count)
        selected = custom[hot_custom];
      else if (hot_standard >= 0 && hot_standard < standard_count)
        selected = standard[hot_standard];
      else if (hot_paper >= 0)
        selected = COLOUR_PAPER;
      else
        return 0;
      if (flags & CF_E)
        SendMessage(reinterpret_cast<HWND>(GetWindowLongPtr(window, GWLP_HWNDPARENT)), MSG_FORM_COMMAND,
                    static_cast<WPARAM>(get_id()), 1);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void PALETTEGRID::exchange(int direction)
{
  if (!(flags & (CF_D | CF_U)) || direction != 0 || !var) return;
  // Until something has been picked, the caller's variable keeps its value.
  if (selected != COLOUR_NONE) *var = selected;
}
