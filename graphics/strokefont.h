#pragma once
// The built-in stroke font "Vector Font": 96 fixed-pitch glyphs for the codes
// 0x20 to 0x7F. Each point byte holds the column (bits 0-2, x = W * c / 8),
// the row (bits 4-6, y = (8 - r) * H / 10), pen up after the point (bit 3)
// and the last point of the glyph (bit 7). An entry that starts with 0xFF
// draws nothing.
#include <cstdint>

inline constexpr int STROKE_FIRST_CODE = 0x20;
inline constexpr int STROKE_GLYPH_COUNT = 96;
inline constexpr int STROKE_GLYPH_BYTES = 16;
inline constexpr uint8_t STROKE_PEN_UP = 0x08;
inline constexpr uint8_t STROKE_LAST = 0x80;

inline constexpr const char* STROKE_FONT_NAME = "Vector Font";

// The glyph of a character code, or null for a code without one.
const uint8_t* stroke_glyph(int code);
