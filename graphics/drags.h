#pragma once
// Rubber-band drags: the editor's placement modes hand the mouse to one of
// these until the user has entered a segment, box, circle, arc or path. The
// shape follows the pointer in an XOR pen on the window device (drag colour
// XOR paper colour, so it shows in the drag colour on paper), the pointer is
// confined to the window, and nothing is left on screen afterwards. The right
// button or Escape cancels. Nothing here changes the design.
#include <cstdint>

#include "foundation/circle.h"
#include "foundation/ibox.h"
#include "foundation/segment.h"
#include "graphics/bezierpts.h"

class PATHDATA;
class SGDVC;
class TRACKER;

// 1 for a segment of two different points.
int drag_line(SEGMENT& out, SGDVC& window, TRACKER& tracker);
// 1 when the box is not a single point; the other button and Escape end it like a release.
int drag_box(IBOX& out, SGDVC& window, TRACKER& tracker, int use_right);
// 1 for a radius above 0.
int drag_circle(CIRCLE& out, SGDVC& window, TRACKER& tracker);
// The arc as draw_arc takes it; 1 when start and end differ in x and in y.
// With adjust, a second phase trims the arc from its centre.
int drag_arc(ARCFIELDS& out, SGDVC& window, TRACKER& tracker, int adjust);
// Points and curves (Ctrl) appended to the path until a click on its first
// point, or on a vertex of the closing path; 1 unless cancelled.
int enter_path(PATHDATA& path, SGDVC& window, TRACKER& tracker, const PATHDATA* closing, const IPOINT* start);

// A rectangle with eight square handles that the user drags to resize or
// move it, within minimum and maximum sizes (an axis whose minimum equals
// its maximum is not limited). Handles: 0 (x1, y1), 1 (mid, y1), 2 (x2, y1),
// 3 (x2, mid), 4 (x2, y2), 5 (mid, y2), 6 (x1, y2), 7 (x1, mid).
class HANDLEBOX {
 public:
  void set_box(const IBOX& box);
  // 0..7 for a handle, 8 inside the box, -1 for neither.
  int hit_test(const IPOINT& point) const;
  // The box and the handles, in XOR.
  void draw(SGDVC& window) const;
  IBOX& drag(IBOX& out, TRACKER& tracker, SGDVC& window);

  int32_t handle_size = 0;
  int32_t min_width = 0, min_height = 0, max_width = 0, max_height = 0;
  int32_t colour = 0;
  IBOX box;
  IBOX handles[8];
};
