/*
 * Implements the line, box, circle and Bezier objects, plus an arc that is converted to Bezier
 * control points as it is built or read. Each shape keeps its own coordinates, draws without
 * altering them, and offers numbered handles where make_handles and move_handle have to agree on
 * the numbers. bounds adds half the pen width, while reach_box covers the bare geometry.
 * put_fields and get_fields pack and unpack the same offsets, and older, narrow and text forms are
 * converted to the current fields. Methods here that change the geometry call keep_reach once the
 * new values are in place.
 */
#include "graphics/gfxshapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/circle.h"
#include "foundation/coord.h"
#include "foundation/ptrarray.h"
#include "foundation/reccursor.h"
#include "foundation/coordio.h"
#include "graphics/designcfg.h"
#include "graphics/gfxdvc.h"
#include "graphics/pathdata.h"
#include "platform/base/lebytes.h"

namespace {

// Takes eight bytes, x at offset 0 and y at 4. The cast to uint32_t keeps the bits of a negative
// value, and get_point casts them back.
void put_point(uint8_t* p, const IPOINT& point)
{
  put_le32(p, uint32_t(point.x));
  put_le32(p + 4, uint32_t(point.y));
}

IPOINT get_point(const uint8_t* p) { return IPOINT{int32_t(get_le32(p)), int32_t(get_le32(p + 4))}; }

// A legacy 16-bit point of a narrow record, through the legacy factors.
IPOINT legacy_point(const uint8_t* p)
{
  // The int16_t cast restores the sign before the factor is applied: the bytes FE FF count as -2,
  // not 65534.
  return IPOINT{int16_t(get_le16(p)) * legacy_x_factor, int16_t(get_le16(p + 2)) * legacy_y_factor};
}

int32_t handle_colour() { return design_config().handle_colour; }

// A box side from two edges; stored files may hold edges further apart than
// 32 bits reach, and the side then wraps as it always did instead of overflowing.
int32_t side(int32_t from, int32_t to) { return int32_t(uint32_t(to) - uint32_t(from)); }

// Takes one narrow record that must be exactly length bytes long.
const uint8_t* take_narrow(RECCURSOR& cursor, int64_t length)
{
  // take(-1) takes the whole record, so its length is the distance from its start to where the
  // cursor now stands.
  const uint8_t* r = cursor.take(-1);
  const int64_t got = cursor.position() - r;
  if (got != length) corrupt_record(int(get_le16(r + 2)), 0, got, length);
  return r;
}

}  // namespace

ARCFIELDS arc_from_bytes(const uint8_t* p)
{
  ARCFIELDS a;
  // The order of the pointers is the stored order: cx at offset 0, cy at 4, and so on to ry at 28.
  // Reordering them would change how old records are read.
  int32_t* v[] = {&a.cx, &a.cy, &a.sx, &a.sy, &a.ex, &a.ey, &a.rx, &a.ry};
  for (int i = 0; i < 8; ++i) *v[i] = int32_t(get_le32(p + 4 * i));
  return a;
}

// Line.

GFXLINE::GFXLINE()
{
  type = GFX_LINE;
  // FIELD_BYTES is also what fits and get_fields insist on, so a change to put_fields has to
  // change it too.
  size = GFX_BASE_SIZE + FIELD_BYTES;
}

GFXLINE::GFXLINE(const SEGMENT& s, GSTYLEDEF* entry) : GFXOBJ(entry), segment(s)
{
  type = GFX_LINE;
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
}

IBOX& GFXLINE::bounds(IBOX& out) const
{
  out = IBOX(segment.a, segment.b);
  out.inflate(half_pen());
  return out;
}

IBOX GFXLINE::reach_box() const { return span_of(segment.a, segment.b); }

int GFXLINE::hit_shape(IPOINT point, int32_t& limit) const
{
  return hit_at(point_segment_distance(segment, point), limit);
}

// Number 0 is the start and 1 the end; move_handle picks the point to replace by the same numbers.
int GFXLINE::make_handles(PTRARRAY& list) const
{
  add_handle(list, 0, segment.a, handle_colour(), CURSOR_ALL);
  add_handle(list, 1, segment.b, handle_colour(), CURSOR_ALL);
  return 1;
}

// Moves the end that the number names and leaves the other in place. Other numbers change neither
// end and return 0.
int GFXLINE::move_handle(const GFXHANDLE& handle)
{
  if (handle.number == 0) segment.a = handle.position;
  if (handle.number == 1) segment.b = handle.position;
  keep_reach();
  return handle.number == 0 || handle.number == 1;
}

void GFXLINE::transform(const PLACEMENT& placement)
{
  segment.a.transform_by(placement);
  segment.b.transform_by(placement);
  keep_reach();
}

void GFXLINE::draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const
{
  // Works on a copy, since draw must leave the stored segment where it is.
  SEGMENT s = segment;
  s.a.transform_by(placement);
  s.b.transform_by(placement);
  device.draw_line(s.a.x, s.a.y, s.b.x, s.b.y, style, flags);
}

int GFXLINE::add_to_path(PATHDATA& path, const PLACEMENT& placement) const
{
  SEGMENT s = segment;
  s.a.transform_by(placement);
  s.b.transform_by(placement);
  return path.append_segment(s);
}

void GFXLINE::put_fields(uint8_t* out) const
{
  put_point(out, segment.a);
  put_point(out + 8, segment.b);
}

int GFXLINE::get_fields(const uint8_t* in, int32_t n)
{
  // The length is checked before the first read: two points of eight bytes make up the 16.
  if (n != FIELD_BYTES) return 0;
  segment.a = get_point(in);
  segment.b = get_point(in + 8);
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
  return 1;
}

// Box.

GFXBOX::GFXBOX()
{
  type = GFX_BOX;
  size = GFX_BASE_SIZE + FIELD_BYTES;
}

GFXBOX::GFXBOX(const IBOX& box, GSTYLEDEF* entry) : GFXOBJ(entry)
{
  type = GFX_BOX;
  size = GFX_BASE_SIZE + FIELD_BYTES;
  set_box(box);
}

// Keeps the first corner as origin and the signed sides to the second. Corners (10, 20) and (30,
// 50) give origin (10, 20), width 20 and height 30; given in the opposite order with IBOX::raw
// they give origin (30, 50), width -20 and height -30. An earlier rotation or mirror is dropped.
void GFXBOX::set_box(const IBOX& box)
{
  placement = PLACEMENT{IPOINT{box.x1, box.y1}, 0, 0};
  width = side(box.x1, box.x2);
  height = side(box.y1, box.y2);
  keep_reach();
}

IBOX& GFXBOX::bounds(IBOX& out) const
{
  out = IBOX(0, 0, width, height);
  out.transform_by(placement);
  out.inflate(half_pen());
  return out;
}

// A turned box reaches beyond the span of two opposite corners, so all four are taken in: the span
// of c[0] and c[2] first, then the other two.
IBOX GFXBOX::reach_box() const
{
  IBOX box = local_box();
  IPOINT c[4];
  box.corners_by(placement, c);
  IBOX out = span_of(c[0], c[2]);
  out.extend(c[1]);
  out.extend(c[3]);
  return out;
}

// Measures the distance to the four edges, not to the interior. The modulo closes the outline from
// c[3] back to c[0], and the loop tests all edges because each call is handed the same limit by
// reference.
int GFXBOX::hit_shape(IPOINT point, int32_t& limit) const
{
  IBOX box = local_box();
  IPOINT c[4];
  box.corners_by(placement, c);
  int hit = 0;
  for (int i = 0; i < 4; ++i) hit |= hit_at(point_segment_distance(SEGMENT{c[i], c[(i + 1) % 4]}, point), limit);
  return hit;
}

// Handles 0 to 3 are the corners in order round the box, 4 and 5 the middles of the edges at y 0
// and y height, 6 and 7 those at x 0 and x width. The positions are set up in the box's own frame
// and then placed. move_handle depends on this numbering.
int GFXBOX::make_handles(PTRARRAY& list) const
{
  const struct {
    int32_t x, y, cursor;
  } at[8] = {{0, 0, CURSOR_NESW},        {width, 0, CURSOR_NWSE},       {width, height, CURSOR_NESW},
             {0, height, CURSOR_NWSE},   {width / 2, 0, CURSOR_NS},     {width / 2, height, CURSOR_NS},
             {0, height / 2, CURSOR_WE}, {width, height / 2, CURSOR_WE}};
  for (int i = 0; i < 8; ++i) {
    IPOINT p{at[i].x, at[i].y};
    p.transform_by(placement);
    add_handle(list, i, p, handle_colour(), at[i].cursor);
  }
  return 1;
}

// Takes the new position back into the box's frame, moves just the edges that the handle owns, and
// rebuilds origin and sides. With origin (100, 100), no turn, width 50 and height 40, dragging
// handle 0 to (110, 105) gives the local point (10, 5), so the origin becomes (110, 105) and the
// sides 40 and 35. The opposite corner stays at (150, 140). Dragging past the opposite edge makes
// a side negative.
int GFXBOX::move_handle(const GFXHANDLE& handle)
{
  if (handle.number < 0 || handle.number > 7) return 0;
  IPOINT p = handle.position;
  p.untransform(placement.origin, placement.rotation, placement.mirror);
  int32_t x1 = 0, y1 = 0, x2 = width, y2 = height;
  switch (handle.number) {
    case 0:
      x1 = p.x, y1 = p.y;
      break;
    case 1:
      x2 = p.x, y1 = p.y;
      break;
    case 2:
      x2 = p.x, y2 = p.y;
      break;
    case 3:
      x1 = p.x, y2 = p.y;
      break;
    case 4:
      y1 = p.y;
      break;
    case 5:
      y2 = p.y;
      break;
    case 6:
      x1 = p.x;
      break;
    default:
      x2 = p.x;
      break;
  }
  // The new first corner, turned into the box's frame, is the new origin.
  IPOINT corner{x1, y1};
  // This needs the old placement, so the corner is transformed before the origin is overwritten.
  corner.transform_by(placement);
  placement.origin = corner;
  width = side(x1, x2);
  height = side(y1, y2);
  keep_reach();
  return 1;
}

// Moving, turning or mirroring goes into the placement alone; width and height stay as they are in
// the box's own frame.
void GFXBOX::transform(const PLACEMENT& p)
{
  placement.compose(p);
  keep_reach();
}

void GFXBOX::draw(const PLACEMENT& given, GFXDVC& device, int32_t flags) const
{
  const PLACEMENT composed = placement.composed(given);
  IBOX box = IBOX::raw(0, 0, width, height);
  IPOINT c[4];
  box.corners_by(composed, c);
  // A box that is not empty after corners_by goes to the device in one call. Otherwise the outline
  // is drawn edge by edge from the corners in c.
  if (!box.is_empty()) {
    device.draw_box(box.x1, box.y1, box.x2, box.y2, style, flags);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    const IPOINT& a = c[i];
    const IPOINT& b = c[(i + 1) % 4];
    device.draw_line(a.x, a.y, b.x, b.y, style, flags);
  }
}

// The box is a complete closed outline of its own, so it joins only a path that has nothing in it
// yet and otherwise returns 0.
int GFXBOX::add_to_path(PATHDATA& path, const PLACEMENT& given) const
{
  if (path.count() != 0) return 0;
  IBOX box = IBOX::raw(0, 0, width, height);
  IPOINT c[4];
  box.corners_by(placement.composed(given), c);
  for (const IPOINT& p : c) path.append_point(p);
  path.close();
  return 1;
}

void GFXBOX::load_narrow_record(RECCURSOR& cursor)
{
  // The 18 bytes are 10 of header and two points of 4 bytes each, at offsets 10 and 14.
  const uint8_t* r = take_narrow(cursor, 18);
  const IPOINT a = legacy_point(r + 10);
  const IPOINT b = legacy_point(r + 14);
  set_box(IBOX::raw(a.x, a.y, b.x, b.y));
  size = GFX_BASE_SIZE + FIELD_BYTES;
}

void GFXBOX::rescale(int32_t a, int32_t b)
{
  // The sides are lengths held apart from the placement, so they have to be scaled along with its
  // origin.
  placement.rescale(a, b);
  width = rescaled(width, a, b);
  height = rescaled(height, a, b);
  keep_reach();
}

int GFXBOX::read_text(FILE* file)
{
  // Older text holds a count, which must be 4, and then the two corners instead of placement and
  // sides.
  if (text_format_version >= TEXT_FORMAT_CURRENT) return read_values(file);
  int n = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (std::fscanf(file, " %d %d %d %d %d", &n, &x1, &y1, &x2, &y2) != 5 || n != 4) return 0;
  set_box(IBOX::raw(x1, y1, x2, y2));
  return 1;
}

// The 20 bytes are the origin at 0, rotation at 8, mirror at 10, width at 12 and height at 16.
// Rotation and mirror take two bytes each; rotation is read back as signed.
void GFXBOX::put_fields(uint8_t* out) const
{
  put_point(out, placement.origin);
  put_le16(out + 8, uint16_t(placement.rotation));
  put_le16(out + 10, placement.mirror);
  put_le32(out + 12, uint32_t(width));
  put_le32(out + 16, uint32_t(height));
}

int GFXBOX::get_fields(const uint8_t* in, int32_t n)
{
  if (n != FIELD_BYTES) return 0;
  placement.origin = get_point(in);
  placement.rotation = int16_t(get_le16(in + 8));
  placement.mirror = uint16_t(get_le16(in + 10));
  width = int32_t(get_le32(in + 12));
  height = int32_t(get_le32(in + 16));
  keep_reach();
  size = GFX_BASE_SIZE + FIELD_BYTES;
  return 1;
}

int GFXBOX::get_old_fields(const uint8_t* record, int64_t length, int version)
{
  if (version != 0) return GFXOBJ::get_old_fields(record, length, version);
  // The size in the record counts 12 bytes besides the fields, so the four corner values need a
  // size of 28: 28 - 12 = 16. The subtraction is done in 64 bits, so a size below 12 turns
  // negative and is refused.
  const int64_t d = int64_t(get_le32(record + 4)) - 12;
  if (d != 16 || d > length - GFX_OLD_FIELDS) return 0;
  const IPOINT a = get_point(record + GFX_OLD_FIELDS);
  const IPOINT b = get_point(record + GFX_OLD_FIELDS + 8);
  set_box(IBOX::raw(a.x, a.y, b.x, b.y));
  size = GFX_BASE_SIZE + FIELD_BYTES;
  return 1;
}

// An edge equal to the one in before is taken as held, and the opposite edge is put at the limit.
// If x2 stays at 100 and x1 was dragged to 95 with min_w 10, the width 5 is too small and x1
// becomes 90. Heights work the same way. The result goes through set_box, so the box ends up
// unturned.
IBOX& GFXBOX::limit_size(IBOX& out, const IBOX& before, int32_t min_w, int32_t min_h, int32_t max_w, int32_t max_h)
{
  out = IBOX(0, 0, width, height);
  out.transform_by(placement);
  const IBOX b = out;
  // Widened to 64 bits because the distance between two 32-bit edges may not fit in 32.
  const int64_t w = int64_t(b.x2) - b.x1;
  const int64_t h = int64_t(b.y2) - b.y1;
  if (b.x2 == before.x2 && (w < min_w || w > max_w)) out.x1 = w < min_w ? b.x2 - min_w : b.x2 - max_w;
  if (b.x1 == before.x1 && (w < min_w || w > max_w)) out.x2 = w < min_w ? b.x1 + min_w : b.x1 + max_w;
  if (b.y2 == before.y2 && (h < min_h || h > max_h)) out.y1 = h < min_h ? b.y2 - min_h : b.y2 - max_h;
  if (b.y1 == before.y1 && (h < min_h || h > max_h)) out.y2 = h < min_h ? b.y1 + min_h : b.y1 + max_h;
  set_box(out);
  return out;
}

// Circle.

GFXCIRCLE::GFXCIRCLE()
{
  type = GFX_CIRCLE;
  size = GFX_BASE_SIZE + FIELD_BYTES;
}

GFXCIRCLE::GFXCIRCLE(const IPOINT& c, int32_t r, GSTYLEDEF* entry) : GFXOBJ(entry), centre(c), radius(r)
{
  type = GFX_CIRCLE;
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
}

IBOX& GFXCIRCLE::bounds(IBOX& out) const
{
  out = IBOX(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
  out.inflate(half_pen());
  return out;
}

IBOX GFXCIRCLE::reach_box() const
{
  // A point g outside the square of the radius is at least g from the ring
  // (from a negative radius farther). Past a quarter of the coordinate range
  // the distance to the centre saturates before a huge limit does: measured.
  const int64_t r = std::llabs(int64_t(radius));
  // Tested before the box is made: from HUGE_LIMIT on, the answer is the whole plane.
  if (r >= HUGE_LIMIT) return WHOLE_PLANE;
  return IBOX::raw(coord::sub(centre.x, r), coord::sub(centre.y, r), coord::add(centre.x, r), coord::add(centre.y, r));
}

int GFXCIRCLE::hit_shape(IPOINT point, int32_t& limit) const
{
  return hit_at(point_circle_distance(CIRCLE{centre, radius}, point), limit);
}

// The handles sit on the ring where it crosses the axes through the centre, at -y, +x, +y and -x
// in that order.
int GFXCIRCLE::make_handles(PTRARRAY& list) const
{
  add_handle(list, 0, IPOINT{centre.x, centre.y - radius}, handle_colour(), CURSOR_NS);
  add_handle(list, 1, IPOINT{centre.x + radius, centre.y}, handle_colour(), CURSOR_WE);
  add_handle(list, 2, IPOINT{centre.x, centre.y + radius}, handle_colour(), CURSOR_NS);
  add_handle(list, 3, IPOINT{centre.x - radius, centre.y}, handle_colour(), CURSOR_WE);
  return 1;
}

// Handles 0 to 3 act alike: the centre stays and the radius becomes its distance to the new
// position.
int GFXCIRCLE::move_handle(const GFXHANDLE& handle)
{
  radius = centre.distance(handle.position);
  keep_reach();
  return handle.number >= 0 && handle.number <= 3;
}

void GFXCIRCLE::transform(const PLACEMENT& placement)
{
  // A placement shifts, turns and mirrors but does not scale, so the radius needs no change.
  centre.transform_by(placement);
  keep_reach();
}

void GFXCIRCLE::draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const
{
  IPOINT c = centre;
  c.transform_by(placement);
  device.draw_circle(c.x, c.y, radius, style, flags);
}

void GFXCIRCLE::put_fields(uint8_t* out) const
{
  // The 12 bytes are the centre at 0 and the radius at 8.
  put_point(out, centre);
  put_le32(out + 8, uint32_t(radius));
}

int GFXCIRCLE::get_fields(const uint8_t* in, int32_t n)
{
  if (n != FIELD_BYTES) return 0;
  centre = get_point(in);
  radius = int32_t(get_le32(in + 8));
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
  return 1;
}

// Bezier.

GFXBEZIER::GFXBEZIER()
{
  type = GFX_BEZIER;
  size = GFX_BASE_SIZE + FIELD_BYTES;
}

GFXBEZIER::GFXBEZIER(const BEZIERPTS& p, GSTYLEDEF* entry) : GFXOBJ(entry), points(p)
{
  type = GFX_BEZIER;
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
}

IBOX& GFXBEZIER::bounds(IBOX& out) const
{
  points.bounds(out);
  out.inflate(half_pen());
  return out;
}

// The chords stay inside the control points' box.
IBOX GFXBEZIER::reach_box() const { return points.control_box(); }

int GFXBEZIER::hit_shape(IPOINT point, int32_t& limit) const
{
  const IBOX box = points.control_box();
  // The box test comes first so that a far point is turned away without walking the chords. limit
  // / 2 is worked out before the call, so it does not follow a change that hit_chords makes to
  // limit.
  if (farther_than(point, box.x1, box.y1, box.x2, box.y2, limit)) return 0;
  return points.hit_chords(point, limit / 2, limit);
}

// The ends p0 and p3 get the ordinary handle colour, the control points p1 and p2 a colour of
// their own.
int GFXBEZIER::make_handles(PTRARRAY& list) const
{
  const int32_t control = design_config().control_handle_colour;
  add_handle(list, 0, points.p0, handle_colour(), CURSOR_ALL);
  add_handle(list, 1, points.p1, control, CURSOR_ALL);
  add_handle(list, 2, points.p2, control, CURSOR_ALL);
  add_handle(list, 3, points.p3, handle_colour(), CURSOR_ALL);
  return 1;
}

int GFXBEZIER::move_handle(const GFXHANDLE& handle)
{
  // The order of this table ties the handle numbers to the points and has to match make_handles.
  IPOINT* p[] = {&points.p0, &points.p1, &points.p2, &points.p3};
  if (handle.number < 0 || handle.number > 3) return 0;
  *p[handle.number] = handle.position;
  keep_reach();
  return 1;
}

void GFXBEZIER::transform(const PLACEMENT& placement)
{
  // All four points are reached through the address of p0, so p0 to p3 must stay adjacent and in
  // this order in BEZIERPTS.
  transform_points4(&points.p0, placement);
  keep_reach();
}

void GFXBEZIER::draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const
{
  BEZIERPTS b = points;
  transform_points4(&b.p0, placement);
  device.draw_bezier(b.p0.x, b.p0.y, b.p1.x, b.p1.y, b.p2.x, b.p2.y, b.p3.x, b.p3.y, style, flags);
}

int GFXBEZIER::add_to_path(PATHDATA& path, const PLACEMENT& placement) const
{
  BEZIERPTS b = points;
  transform_points4(&b.p0, placement);
  return path.append_bezier(b);
}

// Expects 9 numbers, the first of them 8, then the arc in the order of ARCFIELDS. Anything else
// returns 0 before the points are touched.
int GFXBEZIER::read_arc_text(FILE* file)
{
  int n = 0;
  int v[8];
  if (std::fscanf(file, " %d %d %d %d %d %d %d %d %d", &n, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) !=
          9 ||
      n != 8)
    return 0;
  points.from_arc(ARCFIELDS{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
  return 1;
}

int GFXBEZIER::read_text(FILE* file)
{
  return text_format_version >= TEXT_FORMAT_CURRENT ? read_values(file) : read_arc_text(file);
}

void GFXBEZIER::put_fields(uint8_t* out) const
{
  put_point(out, points.p0);
  put_point(out + 8, points.p1);
  put_point(out + 16, points.p2);
  put_point(out + 24, points.p3);
}

int GFXBEZIER::get_fields(const uint8_t* in, int32_t n)
{
  if (n != FIELD_BYTES) return 0;
  points.p0 = get_point(in);
  points.p1 = get_point(in + 8);
  points.p2 = get_point(in + 16);
  points.p3 = get_point(in + 24);
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
  return 1;
}

// An old arc of eight 32-bit values takes 32 bytes, as many as four control points do, so the
// version and not the size tells them apart.
int GFXBEZIER::get_old_fields(const uint8_t* record, int64_t length, int version)
{
  if (version != 0) return GFXOBJ::get_old_fields(record, length, version);
  const int64_t d = int64_t(get_le32(record + 4)) - 12;
  if (d != FIELD_BYTES || d > length - GFX_OLD_FIELDS) return 0;
  points.from_arc(arc_from_bytes(record + GFX_OLD_FIELDS));
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
  return 1;
}

// Arc.

GFXARC::GFXARC(const ARCFIELDS& arc, GSTYLEDEF* entry) : GFXBEZIER(BEZIERPTS{}, entry)
{
  // The base constructor has run with default points, so keep_reach is called again once the arc
  // is converted.
  points.from_arc(arc);
  keep_reach();
}

void GFXARC::load_record(RECCURSOR& cursor)
{
  const uint8_t* r = cursor.take(-1);
  const int64_t length = cursor.position() - r;
  // Passes version 0 whatever the record says, so the fields are always read as an arc. The length
  // test comes first because get_old_fields reads the size at offset 4.
  if (length < GFX_OLD_FIELDS || !GFXBEZIER::get_old_fields(r, length, 0))
    corrupt_record(length >= 10 ? r[8] : -1, length >= 10 ? r[9] : -1, length >= 8 ? int64_t(get_le32(r + 4)) : 0,
                   length);
  type = GFX_BEZIER;
}

void GFXARC::load_narrow_record(RECCURSOR& cursor)
{
  // The 26 bytes are 10 of header, three points of 4 bytes and two radii of 2. Each radius takes
  // the factor of its own axis.
  const uint8_t* r = take_narrow(cursor, 26);
  const IPOINT c = legacy_point(r + 10);
  const IPOINT s = legacy_point(r + 14);
  const IPOINT e = legacy_point(r + 18);
  const int32_t rx = int16_t(get_le16(r + 22)) * legacy_x_factor;
  const int32_t ry = int16_t(get_le16(r + 24)) * legacy_y_factor;
  points.from_arc(ARCFIELDS{c.x, c.y, s.x, s.y, e.x, e.y, rx, ry});
  size = GFX_BASE_SIZE + FIELD_BYTES;
  keep_reach();
}
