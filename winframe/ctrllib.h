// The control library: the 3D colours, pens, face brush and fonts that every
// framework control and form shares, and the 3D painters. init_controls sets
// it up (again, without a font, when the system colours change).
#pragma once

#include "foundation/ibox.h"
#include "platform/gdi/gdi.h"

// Library flags.
constexpr DWORD LIB_NO_GROW = 0x1;
constexpr DWORD LIB_FRAME_ASIDE = 0x4;  // the form frame painter stands aside
constexpr DWORD LIB_WIN95 = 0x8;
constexpr DWORD LIB_NATIVE_3D = 0x10;
constexpr DWORD LIB_NEW_LOOK = 0x1000;
constexpr DWORD LIB_SET_UP = 0x2000;

struct CTRLLIB {
  DWORD flags = 0;
  COLORREF dark_shadow = 0, shadow = 0, face = 0, light = 0, highlight = 0;
  COLORREF grey_text = 0;  // 0xFFFFFFFF: unusable
  HBRUSH face_brush = nullptr;
  HPEN dark_shadow_pen = nullptr, shadow_pen = nullptr, light_pen = nullptr, highlight_pen = nullptr;
  HFONT base_font = nullptr;
  HFONT list_font = nullptr, button_font = nullptr, static_font = nullptr, pretty_font = nullptr, edit_font = nullptr;
  HFONT multiline_font = nullptr;
  bool own_brush_and_pens = false;
};
extern CTRLLIB ctrl_lib;

// The window class of the tab strip.
constexpr const char* TABCTRL_CLASS = "TABCTRL";

int init_controls(const LOGFONT* font);
void done_controls();
// The multi-line edit font, chosen by the user (stored as "MultilineEditFont").
void choose_edit_font();

// box inclusive. The new look: two rings, the outer one just outside the box.
void draw_3d_border(HDC dc, const IBOX& box, HBRUSH fill, DWORD style, bool sunken);
// 'b' sunken, 'B' sunken filled black, 'w'/'W' raised, 'g' a groove, 'G' a groove filled with the face.
void draw_bevel_box(HDC dc, const IBOX& box, int letter, HBRUSH fill);
void draw_diamond(HDC dc, const IBOX& box, HBRUSH fill);
// Alignment: 1 centre, 2 right; 4 centre vertically, 8 bottom; 0x8000 dithered.
void draw_disabled_text(HDC dc, HFONT font, int left, int top, int right, int bottom, const char* text, UINT align);
// Dithers the one-bit image in `mono` (w x h) with "GRAYBITMAP" and copies
// its black pixels to (x, y) in the colour.
void dither_mono_copy(HDC dc, HDC mono, int x, int y, int w, int h, COLORREF colour);
void draw_button_bevel(HDC dc, const IBOX& box, int inset, int state, bool two_pixel);
bool paint_dialog_frame(HWND window, bool paint_frame, bool active);
void fill_face(HWND window, HDC dc);

// The check box and radio button face of the button classes (options: the
// button options of winframe/button.h).
void draw_check_face(HWND window, bool checked, bool radio, bool pressed, DWORD options);
