// Numbers as a PDF content stream holds them: fixed point with at most a few
// decimals, trailing zeros dropped, never an exponent, whatever the locale.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace gdi {

// Appends v rounded to `decimals` (0-4) places; NaN and infinities write 0,
// magnitudes are held to 1e9.
void pdf_number(std::string& out, double v, int decimals = 2);
// Appends a colour's red, green and blue, each 0 to 1.
void pdf_rgb(std::string& out, COLORREF c);

}  // namespace gdi
