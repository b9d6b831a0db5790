// What the colour controls share: the palettes, the custom colours in the
// settings, the display colour, and the "PALETTEPOPUP" form.
#include "winframe/colour.h"

#include <cstdio>

#include "foundation/config.h"
#include "foundation/sysutil.h"
#include "winframe/form.h"
#include "winframe/sysutil_win.h"

// A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red and 0xFF0000 is
// blue.
const COLORREF standard_palette[STANDARD_COLOUR_COUNT] = {
    0x000000, 0x000080, 0x8080FF, 0x0000FF, 0x0060C0, 0x0080FF, 0x008080, 0x00C0C0,
    0x00FFFF, 0x008000, 0x00C000, 0x00FF00, 0x808000, 0xC0C000, 0xFFFF00, 0x800000,
    0xC00000, 0xFF0000, 0x800080, 0xC000C0, 0xFF00FF, 0x808080, 0xC0C0C0, 0xFFFFFF,
};
COLORREF custom_colours[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                               0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
COLORREF program_paper_colour = 0xFFFFFF;

namespace {
constexpr const char* custom_key = "Custom Colours";
int loaded_count = 0;
}  // namespace

int load_custom_colours()
{
  // Zero stands for both "not loaded" and "nothing found", so the settings are read again on each
  // call until at least one colour parses.
  if (loaded_count != 0) return loaded_count;
  for (int i = 0; i < 16; ++i) {
    char name[4], text[31];
    std::snprintf(name, sizeof name, "%d", i);
    if (config_get_string(custom_key, name, text, sizeof text) <= 0) continue;
    text[sizeof text - 1] = 0;
    const char* p = text;
    COLORREF c;
    // A missing or unreadable entry leaves that slot's colour as it was and is not counted.
    if (parse_colour(&p, &c)) {
      custom_colours[i] = c;
      ++loaded_count;
    }
  }
  return loaded_count;
}

int save_custom_colours()
{
  // Each value is overwritten where it is: a failed write loses only itself.
  int written = 0;
  for (int i = 0; i < 16; ++i) {
    char name[4], text[COLOUR_TEXT_SIZE];
    std::snprintf(name, sizeof name, "%d", i);
    format_colour(text, custom_colours[i], true);
    if (config_put_string(custom_key, name, text)) ++written;
  }
  return written;
}

// Just the copy in memory is reset. With the count at 0, the next load_custom_colours reads the
// stored values again.
void reset_custom_colours()
{
  loaded_count = 0;
  for (COLORREF& c : custom_colours) c = 0xFFFFFF;
}

COLORREF display_colour(COLORREF colour)
{
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // Without a display context the colour comes back unchanged.
  if (!dc) return colour;
  COLORREF nearest = GetNearestColor(dc, colour);
  DeleteDC(dc);
  return nearest;
}

int palette_popup_handler(FORM* form, UINT message, WPARAM, LPARAM)
{
  if (message != MSG_FORM_INIT) return 0;
  auto* grid = dynamic_cast<PALETTEGRID*>(form->control_by_name("PALETTE"));
  BASECTRL* other = form->control_by_name("OTHER");
  BASECTRL* cancel = form->control_by_name("CANCEL");
  // The cast also gives null when PALETTE is not a PALETTEGRID, and the layout is then left alone.
  if (!grid || !other || !cancel) return 0;
  IBOX g;
  grid->size(&g);
  int gw = g.x2, gh = g.y2;
  IBOX cb;
  cancel->box_in_parent(cb);
  int w = cb.x2 - cb.x1 + 1, h = cb.y2 - cb.y1 + 1;
  // x and y are taken in the order in which run_palette_popup puts them in `place`, so the two
  // reads must not be swapped.
  int x = static_cast<int>(form->next_value()), y = static_cast<int>(form->next_value());
  RECT r{0, 0, gw + 4, gh + h + 7};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLong(form->hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(form->hwnd, GWL_EXSTYLE)));
  // AdjustWindowRectEx moves the left and top edges below zero to make room for the frame.
  // Subtracting them puts the outer corner at x, y: left -3 and x 100 shift by 103.
  OffsetRect(&r, x - r.left, y - r.top);
  fit_rect_to_screen(&r);
  form->form_flags &= ~FF_CENTRED;
  MoveWindow(form->hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  MoveWindow(grid->hwnd, 2, 2, gw, gh, TRUE);
  // With gw 120 and w 50, CANCEL spans 71 to 120 and OTHER 2 to 68, two pixels apart.
  MoveWindow(cancel->hwnd, gw - w + 1, gh + 6, w, h, TRUE);
  MoveWindow(other->hwnd, 2, gh + 6, gw - w - 3, h, TRUE);
  return 0;
}

// Returns the result of run_modal, or -1 if the popup window could not be created. `chosen` is set
// to COLOUR_NONE first, so it holds a defined value even then.
int run_palette_popup(HWND control, COLORREF* chosen, COLORREF paper, int paper_count)
{
  *chosen = COLOUR_NONE;
  RECT r;
  GetWindowRect(control, &r);
  IBOX box = rect_to_ibox(r);
  // Arguments are taken by position, so their order is part of the form's contract. `args` is
  // declared before `popup` and so outlives it.
  FORMARGS args{FORMARG::pointer(chosen),
                FORMARG::pointer(custom_colours),
                FORMARG::integer(16),
                FORMARG::pointer(standard_palette),
                FORMARG::integer(STANDARD_COLOUR_COUNT),
                FORMARG::integer(static_cast<std::intptr_t>(paper)),
                FORMARG::integer(paper_count)};
  FORM popup(control, "PALETTEPOPUP", false, palette_popup_handler, &args);
  // Places the popup just under the control: a box with x1 100 and y2 220 gives 99, 222.
  FORMARGS place{FORMARG::integer(box.x1 - 1), FORMARG::integer(box.y2 + 2)};
  int code = popup.hwnd ? popup.run_modal(&place) : -1;
  return code;
}
