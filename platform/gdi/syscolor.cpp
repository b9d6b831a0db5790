// The system colours, with the classic grey defaults, and their brushes.
#include "platform/gdi/internal.h"

using namespace gdi;

namespace {

constexpr int COLOURS = 25;

constexpr COLORREF DEFAULTS[COLOURS] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3D dark shadow
    RGB(223, 223, 223),  // 3D light
    RGB(0, 0, 0),        // tool-tip text
    RGB(255, 255, 225),  // tool-tip background
};

}  // namespace

COLORREF GetSysColor(int index)
{
  if (index < 0 || index >= COLOURS) return 0;
  return DEFAULTS[index];
}

HBRUSH GetSysColorBrush(int index)
{
  static HBRUSH brushes[COLOURS] = {};
  if (index < 0 || index >= COLOURS) return nullptr;
  if (!brushes[index]) {
    brushes[index] = CreateSolidBrush(DEFAULTS[index]);
    if (BRUSH* b = brush_from(brushes[index])) b->stock = true;
  }
  return brushes[index];
}
