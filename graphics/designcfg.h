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

  // Back to the values of a new design.
  void reset() { *this = DESIGNCFG(); }
};

// The open design's configuration.
DESIGNCFG& design_config();
