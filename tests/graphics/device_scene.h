#pragma once
// One scene of world drawing for the export devices: lines, a filled box,
// circles, an arc, a polygon with a hole, a closed Bezier path, and texts in
// the stroke font and in a TrueType face. The page is 2 by 1.5 inches.
#include "foundation/ibox.h"
#include "foundation/polygon.h"
#include "foundation/ptrarray.h"
#include "graphics/gfxdvc.h"
#include "graphics/gstyle.h"
#include "graphics/pathdata.h"
#include "graphics/tstyle.h"

inline constexpr int32_t SCENE_INCH = 2540000;
inline const IBOX SCENE_PAGE = IBOX::raw(0, 0, 2 * SCENE_INCH, 3 * SCENE_INCH / 2);

inline PATHDATA scene_path()
{
  PATHDATA p;
  const int32_t u = SCENE_INCH / 10;
  p.append_point({12 * u, 2 * u});
  BEZIERPTS c;
  c.init(12 * u, 2 * u, 14 * u, 0, 17 * u, 4 * u, 15 * u, 6 * u);
  p.append_bezier(c);
  p.append_point({12 * u, 5 * u});
  p.close();
  return p;
}

// Draws the scene in world units; the device's page must be begun.
inline void draw_scene(GFXDVC& d)
{
  const int32_t u = SCENE_INCH / 10;  // a tenth of an inch
  GSTYLE thin, wide, filled;
  thin.init_fill(0, 0x000000, -1);
  wide.init_fill(SCENE_INCH / 50, 0x800000, -1);
  filled.init_fill(SCENE_INCH / 100, 0x000080, 0x00C0C0);
  d.draw_line(u, u, 19 * u, u, thin, 0);
  d.draw_line(u, 2 * u, 6 * u, 7 * u, wide, 0);
  d.draw_box(7 * u, 2 * u, 10 * u, 5 * u, filled, 0);
  d.draw_circle(4 * u, 11 * u, 2 * u, thin, 0);
  d.draw_circle(9 * u, 11 * u, u, filled, 0);
  d.draw_arc(15 * u, 10 * u, 17 * u, 10 * u, 15 * u, 12 * u, 2 * u, 2 * u, wide, 0);

  IPOINT outer[4] = {{11 * u, 7 * u}, {19 * u, 7 * u}, {19 * u, 9 * u}, {11 * u, 9 * u}};
  IPOINT inner[4] = {{14 * u, 15 * u / 2}, {16 * u, 15 * u / 2}, {16 * u, 17 * u / 2}, {14 * u, 17 * u / 2}};
  POLYGON world_outer = POLYGON::from_points(outer, 4);
  POLYGON device_outer;
  d.polygon_to_device(device_outer, world_outer);
  POLYGON hole = POLYGON::from_points(inner, 4);
  PTRARRAY holes;
  holes.insert(&hole);
  d.fill_polygon_holes(device_outer, holes, 0x008000);
  holes.count = 0;  // the hole is not the array's

  PATHDATA path = scene_path();
  d.draw_path(path, filled, 0);

  TSTYLE stroke, truetype;
  stroke.init(VECTOR_FONT, 2 * u, 3 * u / 2, 0x000000, TS_VISIBLE | TS_STROKE_FONT);
  truetype.init("DejaVu Sans", 2 * u, 3 * u / 2, 0x800080, TS_VISIBLE);
  PLACEMENT at = PLACEMENT_IDENTITY;
  at.origin = {u, 13 * u};
  d.draw_text(at, 0, "TALO", stroke, -1, 0);
  at.origin = {10 * u, 13 * u};
  d.draw_text(at, 0, "Text", truetype, -1, 0);
}
