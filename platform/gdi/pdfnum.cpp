// Fixed-point formatting by integer arithmetic: a page holds hundreds of
// thousands of numbers, and printf's float path costs several times more.
#include "platform/gdi/pdfnum.h"

#include <cmath>

namespace gdi {

void pdf_number(std::string& out, double v, int decimals)
{
  static const long long SCALE[] = {1, 10, 100, 1000, 10000};
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  if (!std::isfinite(v)) v = 0;
  if (v > 1e9) v = 1e9;
  if (v < -1e9) v = -1e9;
  const long long scale = SCALE[decimals];
  long long m = std::llround(v * static_cast<double>(scale));
  if (m == 0) {
    out += '0';
    return;
  }
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = end;
  const bool negative = m < 0;
  if (negative) m = -m;
  long long whole = m / scale, part = m % scale;
  if (part) {
    int digits = decimals;
    while (part % 10 == 0) {  // trailing zeros go
      part /= 10;
      --digits;
    }
    for (; digits > 0; --digits) {
      *--p = static_cast<char>('0' + part % 10);
      part /= 10;
    }
    *--p = '.';
  }
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (negative) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

void pdf_rgb(std::string& out, COLORREF c)
{
  pdf_number(out, GetRValue(c) / 255.0, 3);
  out += ' ';
  pdf_number(out, GetGValue(c) / 255.0, 3);
  out += ' ';
  pdf_number(out, GetBValue(c) / 255.0, 3);
}

}  // namespace gdi
