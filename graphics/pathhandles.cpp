// The handles through which the user reshapes a path object.
#include <algorithm>

#include "foundation/ptrarray.h"
#include "foundation/snapquery.h"
#include "graphics/designcfg.h"
#include "graphics/gfxobj.h"
#include "graphics/pathdata.h"

// With a list that comes in empty, each handle's number equals its point index, which is what
// delete_handle and move_handle take.
int PATHDATA::make_handles(PTRARRAY& list) const
{
  const int32_t n = std::min(points.count, entries.count);
  const DESIGNCFG& config = design_config();
  int32_t i = 1;
  while (i < n) {
    const PATHENTRY run = entries[i];
    const int32_t length = run.run < 1 ? 1 : run.run;
    for (int32_t k = 0; k < length && i + k < n; ++k) {
      // In a curve run every third point lies on the path and the two before it are controls. The
      // colour chosen here is what edit_handle later goes by when it refuses to delete a control,
      // so the two colours must differ.
      const bool control = run.kind == PATH_CURVE && (k + 1) % 3 != 0;
      add_handle(list, list.count + 1, points[i + k], control ? config.control_handle_colour : config.handle_colour,
                 CURSOR_ALL);
    }
    i += length;
  }
  return list.count > 0;
}

int PATHDATA::edit_handle(const GFXHANDLE& handle, const IPOINT& point, int32_t tolerance, int action,
                          uint16_t key_flags)
{
  if (action == HANDLE_DELETE) {
    if (!(key_flags & KEY_ALT)) {
      gfx_message('I', "Use ALT+right click to delete handle.");
      return 0;
    }
    if (handle.colour == design_config().control_handle_colour) {
      gfx_message('E', "Cannot delete Bezier control handle!");
      return 0;
    }
    // The closing point counts too: a triangle has 4 points, so a path needs at least 5 to lose a
    // corner.
    if (points.count > 4) return delete_handle(handle.number);
    gfx_message('E', "Path must retain at least three handles!");
    return 0;
  }
  if (action == HANDLE_INSERT_HELD) {
    SNAPQUERY query{point, point};
    uint16_t flags = 0;
    const int32_t segment = snap(flags, query, point, tolerance);
    // Segment 0 means that nothing was taken; Ctrl asks for a curve instead of a corner.
    if (segment) return insert_handle(segment, query.best, (key_flags & KEY_CTRL) != 0);
  }
  return 0;
}
