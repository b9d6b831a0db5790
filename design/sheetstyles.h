#pragma once
// The global graphics-style entries that sheet objects bind to, by their
// position in the global list.

struct GSTYLEDEF;

enum : int {
  GSTYLE_ENTRY_2D_GRAPHIC = 10,
  GSTYLE_ENTRY_WIRE_DOT = 11,
  GSTYLE_ENTRY_WIRE = 12,
  GSTYLE_ENTRY_BUS_WIRE = 13,
};
// The global graphics-style entry at a position, or null when the list is shorter.
GSTYLEDEF* global_gstyle_entry(int index);
