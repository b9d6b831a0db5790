// Realised fonts: a LOGFONT matched to an installed face through fontconfig
// and scaled for a device height, with its metrics, advances and glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi {

struct GLYPH {
  int left = 0;  // from the pen position to the bitmap's left column
  int top = 0;   // from the baseline up to the bitmap's top row
  int width = 0;
  int rows = 0;
  int ink_left = 0, ink_right = 0;  // the columns [ink_left, ink_right) holding ink
  std::vector<BYTE> bits;           // one byte per pixel, nonzero = ink
};

// A character's unhinted outline along the line, in 1/64 pixel.
struct DESIGN {
  int advance = 0;
  int ink_left = 0;   // from the pen position
  int ink_width = 0;  // 0 for a blank character
};

struct FONTINST {
  void* face = nullptr;  // FT_Face
  void* size = nullptr;  // FT_Size
  std::string family;
  std::string file;  // the face's font file and its index there
  int index = 0;
  bool synth_bold = false;
  bool synth_italic = false;
  double em_x = 0, em_y = 0;  // pixels
  int ascent = 0, descent = 0, height = 0;
  int internal_leading = 0, external_leading = 0;
  int avg_width = 0, max_width = 0;
  int underline_pos = 0, underline_size = 1;  // pixels below the baseline
  int strike_pos = 0, strike_size = 1;        // pixels above the baseline
  bool fixed_pitch = false;
  int advances[256];
  DESIGN designs[256];
  std::vector<GLYPH> glyphs;  // unrotated, by character
  std::vector<bool> have_glyph;
  // Whether the lightly hinted glyph at a phase keeps the hinted one's
  // strokes: 0 not known yet, 1 yes, -1 no.
  std::vector<signed char> light_ok;
  // Fitted origins of lines drawn lately, by text and starting phase: views
  // redraw the same labels again and again.
  std::unordered_map<std::string, std::vector<int>> fitted;
  std::uint64_t last_use = 0;

  int advance(unsigned char c);
  const DESIGN& design(unsigned char c);
  // The glyph with its origin PHASE / PHASES of a pixel right of a whole
  // pixel; a HINTED one is fully hinted and only drawn at whole pixels.
  const GLYPH& glyph(unsigned char c, int phase, bool hinted = false);
  GLYPH render(unsigned char c, double angle, int phase, bool hinted = false) const;  // angle counter-clockwise
};

// Upright glyphs are rendered at this many positions within a pixel.
constexpr int PHASES = 4;

// The font as the DC would draw it: its height turned to device pixels. The
// result stays valid until the next call.
FONTINST* realise_font(const DC& dc, const FONT* font);
unsigned unicode_of(unsigned char c);  // Windows-1252

}  // namespace gdi
