// Brushes of the system colours, made once and never deleted.
#include "platform/gdi/internal.h"

using namespace gdi;

namespace {
constexpr int COLOURS = 25;  // COLOR_SCROLLBAR .. COLOR_INFOBK
}

// The system colours of a standard grey desktop scheme.
COLORREF GetSysColor(int index)
{
  static const COLORREF colours[COLOURS] = {
      RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
  // The fallback 0 equals RGB(0, 0, 0), so a caller cannot tell a bad index from a colour that is
  // really black, such as index 6.
  if (index < 0 || index >= COLOURS) return 0;
  return colours[index];
}

HBRUSH GetSysColorBrush(int index)
{
  // One slot per colour, filled on first request, so repeated calls for an index share one handle.
  // A slot left null by a failed creation is tried again on the next call.
  static HBRUSH brushes[COLOURS] = {};
  if (index < 0 || index >= COLOURS) return nullptr;
  if (!brushes[index]) {
    brushes[index] = CreateSolidBrush(GetSysColor(index));
    if (BRUSH* b = brush_from(brushes[index])) b->stock = true;
  }
  return brushes[index];
}
