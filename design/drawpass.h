#pragma once
// How sheet objects turn a drawing mode into the draw-flags word of the
// device calls, and the junction-dot setting. Modes are passes: 0 normal
// (the styles' own colours), 1 paper, 2 paper XOR drag (the XOR drag colour,
// no brush), 3 contrast, 5 highlight (tagged); -1 draws nothing. Each entry
// keeps its own top byte of flags. The editor calls refresh_pass_colours
// whenever the paper, drag or highlight colour changes.
#include <cstdint>

enum DOT_SHAPE : int32_t {
  DOT_SQUARE = 0,
  DOT_ROUND = 1,
  DOT_DIAMOND = 2,
};

struct SHEET_DRAWING {
  // As refreshed from the default paper 0xD0E0E0, drag 0xFF00FF and highlight 0x0000FF.
  int32_t pass_colours[8] = {0, 0x01D0E0E0, 0x112FE01F, 0x01000000, 0, 0x010000FF, 0, 0};
  int32_t dot_shape = DOT_ROUND;
  int32_t dot_size = 50800;
};

extern SHEET_DRAWING sheet_drawing;

// Entry 1 paper, 2 paper ^ drag, 3 black on light paper else 0xC0C0C0, 5 highlight.
void refresh_pass_colours(int32_t paper, int32_t drag, int32_t highlight);
// The draw flags of a mode: DRAW_NOTHING for -1 and for modes outside the table.
int32_t pass_flags(int mode);

struct GSTYLEDEF;

// Positions of the sheet objects' entries in the global graphics-style list.
enum : int {
  GSTYLE_ENTRY_2D_GRAPHIC = 10,
  GSTYLE_ENTRY_WIRE_DOT = 11,
  GSTYLE_ENTRY_WIRE = 12,
  GSTYLE_ENTRY_BUS_WIRE = 13,
};
// The global graphics-style entry at a position, or null when the list is shorter.
GSTYLEDEF* global_gstyle_entry(int index);
