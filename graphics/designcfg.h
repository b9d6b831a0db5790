#pragma once
// The members of the design configuration that graphics and sheet objects
// read: the editor's design configuration reader fills this record from the
// open design (and a new design resets it), and writes it back from here.
#include <cstdint>

#include "graphics/tstyle.h"

// The current defaults for new 2D texts, updated from a new text when the
// user accepts its first edit.
struct TEXTDEFAULTS {
  char face[TSTYLE_FACE_SIZE] = "Default Font";
  uint16_t style_flags = 0;  // TS_BOLD, TS_UNDERLINE, TS_ITALIC, TS_STRIKEOUT
  int32_t height = 254000;
  int32_t width = 203200;
  uint16_t justification = 0x1004;

  void set_face(const char* text);
};

// Junction-dot shapes.
enum DOT_SHAPE : int32_t {
  DOT_SQUARE = 0,
  DOT_ROUND = 1,
  DOT_DIAMOND = 2,
};

struct DESIGNCFG {
  // Hidden text (in braces) shows as "<TEXT>" on screen while set.
  int16_t show_hidden = 0;
  // The colour "<TEXT>" is drawn in when the caller gives no colour.
  int32_t hidden_colour = 0x808080;
  // Drag handles: ordinary ones, and Bezier control points.
  int32_t handle_colour = 0x000000;
  int32_t control_handle_colour = 0x00FFFF;
  // Justification of new labels.
  uint16_t label_justification = 0x1004;
  TEXTDEFAULTS text;
  // The draw-flags words of the drawing passes: 0 normal (the styles' own
  // colours), 1 paper, 2 paper XOR drag (no brush), 3 contrast, 5 highlight.
  // Each keeps its own top byte of flags; refresh_pass_colours sets the rest.
  // As refreshed from the paper 0xD0E0E0, drag 0xFF00FF and highlight 0x0000FF.
  int32_t pass_colours[8] = {0, 0x01D0E0E0, 0x112FE01F, 0x01000000, 0, 0x010000FF, 0, 0};
  int32_t dot_shape = DOT_ROUND;
  int32_t dot_size = 50800;

  // Entry 1 paper, 2 paper ^ drag, 3 black on light paper else 0xC0C0C0,
  // 5 highlight. The editor calls it whenever one of the three changes.
  void refresh_pass_colours(int32_t paper, int32_t drag, int32_t highlight);

  // Back to the values of a new design.
  void reset() { *this = DESIGNCFG(); }
};

// The open design's configuration.
DESIGNCFG& design_config();

// The draw flags of a drawing mode: -1 (and a mode outside the table) draws nothing.
int32_t pass_flags(int mode);
