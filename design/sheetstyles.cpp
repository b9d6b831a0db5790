/*
 * Turns a list position into a global style, bounds-checked before access.
 */
#include "design/sheetstyles.h"

#include "graphics/stylelist.h"

GSTYLEDEF* global_gstyle_entry(int index)
{
  GSTYLELIST& list = global_gstyles();
  return index >= 0 && index < list.count ? list.at(index) : nullptr;
}
