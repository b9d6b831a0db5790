#pragma once
// The global graphics-style entries that sheet objects bind to, by their
// position in the global list.

#include "graphics/stylelist.h"

enum : int {
  GSTYLE_ENTRY_2D_GRAPHIC = 10,
  GSTYLE_ENTRY_WIRE_DOT = 11,
  GSTYLE_ENTRY_WIRE = 12,
  GSTYLE_ENTRY_BUS_WIRE = 13,
};
// The global graphics-style entry at a position, or null when the list is shorter.
inline GSTYLEDEF* global_gstyle_entry(int index)
{
  GSTYLELIST& list = global_gstyles();
  return index >= 0 && index < list.count ? list.at(index) : nullptr;
}
