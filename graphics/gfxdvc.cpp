/*
 * Maps world coordinates to device units and hands the converted shapes to virtual operations that
 * a concrete device overrides. The transform is state built up in order: set_resolution, then
 * set_scale, which reads the resolution, then set_origin and set_device_size, which begin_page
 * calls for a page. From then on a world offset is multiplied by scale, divided by divisor and
 * added to device_origin. Zooming changes divisor and origin, panning changes device_origin. The
 * draw functions convert their points and call the matching operation, while text also has its
 * overbar marks stripped and its justification worked out first.
 */
#include "graphics/gfxdvc.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/coord.h"
#include "graphics/gstyle.h"
#include "graphics/pathdata.h"
#include "graphics/tstyle.h"

TEXT_MEASURE_HOOK text_measure_hook = nullptr;

int ARCRECORD::quadrant() const
{
  // A radius_x of 0 counts as negative, so only a value of at least 1 selects quadrants 0 and 3.
  if (radius_x >= 1) return radius_y > 0 ? 0 : 3;
  return radius_y > 0 ? 1 : 2;
}

// Scale and divisor both start as the resolution, so their ratio is 1 and one world unit is one
// device unit until set_scale runs. The divisor stays at this constructor value when
// set_resolution later stores other figures.
GFXDVC::GFXDVC(PIXEL_CALLBACK pixel, LINE_CALLBACK line, WIDELINE_CALLBACK wide_line, int32_t resolution)
    : pixel_fn(pixel), line_fn(line), wide_line_fn(wide_line)
{
  resolution_x = resolution_y = resolution;
  scale_x = scale_y = resolution;
  magnitude_x = magnitude_y = std::fabs(double(resolution));
  divisor = saved_divisor = resolution;
  view_placement = PLACEMENT_IDENTITY;
}

// Only stores the figures: scale_x, scale_y and the pen steps keep their old values until
// set_scale runs again. Clearing origin_dirty also means the next set_origin leaves device_origin
// alone, even after a pan.
void GFXDVC::set_resolution(int32_t res_x, int32_t res_y, int16_t base_rot, int16_t up, int16_t centre)
{
  resolution_x = res_x;
  resolution_y = res_y;
  base_rotation = base_rot;
  y_up = up;
  centred = centre;
  origin_dirty = 0;
}

// Splits the view into signed per-axis scales plus axes_swapped for the point transform, and the
// same turn and mirror as view_placement for text orientation. For example, rotation 900 with base
// 0, y_up 0 and no mirror swaps the axes and ends with flips 3, so world +x runs towards negative
// device y and world +y towards negative device x.
void GFXDVC::set_scale(int32_t numerator_x, int32_t numerator_y, int32_t denominator, int16_t rot, int16_t mirror)
{
  rotation = rot;
  mirror_bits = mirror;
  int d = (int(rot) - int(base_rotation)) % 3600;
  // Bit 1 negates the scale of device x and bit 2 that of device y.
  int flips = 0;
  // Only quarter turns are meaningful; classify them whatever their sign.
  switch ((d + 3600) % 3600) {
    case 1800:
      axes_swapped = 0;
      flips = 3;
      break;
    case 900:
      axes_swapped = 1;
      flips = 1;
      break;
    case 2700:
      axes_swapped = 1;
      flips = 2;
      break;
    default:
      axes_swapped = 0;
      break;
  }
  view_placement = PLACEMENT_IDENTITY;
  view_placement.toggle_mirror(unsigned(mirror) & 3);
  view_placement.rotation = int16_t((int(view_placement.rotation) + d) % 3600);
  // A device whose y runs downwards needs one more y flip. It goes into both flips and
  // view_placement, because points use the first and text orientation the second.
  if (y_up == 0) {
    flips ^= 2;
    view_placement.toggle_mirror(2);
  }
  double a = double(numerator_x) * resolution_x / double(denominator);
  double b = double(numerator_y) * resolution_y / double(denominator);
  // Mirroring belongs to the world axes, so it is applied before a and b are assigned to device
  // axes; flips belong to the device axes and come after.
  if (mirror & 1) a = -a;
  if (mirror & 2) b = -b;
  // On a quarter turn device y runs along world x, so scale_y takes the world x factor. Code that
  // uses the scales must swap its operands in the same way.
  if (axes_swapped) {
    scale_y = a;
    scale_x = b;
  } else {
    scale_x = a;
    scale_y = b;
  }
  if (flips & 1) scale_x = -scale_x;
  if (flips & 2) scale_y = -scale_y;
  magnitude_x = std::fabs(scale_x);
  magnitude_y = std::fabs(scale_y);
  // The pen step depends on the resolution and pen_size, not on the scale, and never drops below
  // one device unit. With a resolution of 300 and a pen_size of 25400 it is 3. Set pen_size before
  // calling this.
  double vx = resolution_x * pen_size / 2540000.0;
  double vy = resolution_y * pen_size / 2540000.0;
  pen_step_x = vx <= 1 ? 1 : coord::truncate(vx);
  pen_step_y = vy <= 1 ? 1 : coord::truncate(vy);
}

void GFXDVC::set_origin(int32_t x, int32_t y)
{
  origin = saved_origin = {x, y};
  // After a pan the device origin is off centre; a new world origin puts it back in the middle of
  // the area.
  if (origin_dirty) {
    device_origin = centred ? IPOINT{0, 0} : device_area.centre();
    origin_dirty = 0;
  }
}

void GFXDVC::set_device_size(int32_t width, int32_t height)
{
  if (centred) {
    // Halving truncates towards zero, so a centred width of 101 gives the range -50 to 51, with
    // the origin at 0.
    int32_t x1 = (-width) / 2, y1 = (-height) / 2;
    device_area = IBOX::raw(x1, y1, coord::add(x1, width), coord::add(y1, height));
    device_origin = {0, 0};
  } else {
    device_area = IBOX::raw(0, 0, width, height);
    device_origin = {width / 2, height / 2};
  }
}

void GFXDVC::set_aspect(float ax, float ay)
{
  aspect_on = (ax != 1.0f || ay != 1.0f) ? 1 : 0;
  // The factors end up per device axis, so a base rotation of a quarter turn exchanges them.
  // base_rotation must therefore be set first.
  if (base_rotation % 1800 == 0) {
    aspect_x = ax;
    aspect_y = ay;
  } else {
    aspect_x = ay;
    aspect_y = ax;
  }
}

void GFXDVC::zoom_about(int32_t x, int32_t y, double new_divisor, double limit, double* out_divisor)
{
  // Above the limit the divisor grows in proportion: magnitude_x 600 with limit 300 turns 1000
  // into 2000. The caller learns the divisor really used through out_divisor.
  if (limit >= 1 && magnitude_x > limit) new_divisor = std::trunc(magnitude_x * new_divisor / limit);
  if (out_divisor) *out_divisor = new_divisor;
  divisor = new_divisor;
  origin.x = coord::truncate((double(saved_origin.x) - x) * new_divisor / saved_divisor);
  origin.y = coord::truncate((double(saved_origin.y) - y) * new_divisor / saved_divisor);
}

void GFXDVC::restore_view()
{
  origin = saved_origin;
  divisor = saved_divisor;
}

// Shifts device_origin and leaves the world origin as it is, so the move is remembered through
// origin_dirty until set_origin recentres. The result is the world point now at the middle of the
// visible area.
void GFXDVC::pan(IPOINT& out, int32_t dx, int32_t dy)
{
  device_origin.x = coord::sub(device_origin.x, coord::truncate(scale_x * dx / divisor));
  device_origin.y = coord::sub(device_origin.y, coord::truncate(scale_y * dy / divisor));
  origin_dirty = 1;
  IBOX box;
  visible_box(box);
  out = box.centre();
}

// Undoes point_to_device in reverse order: device origin, aspect, then scale. Truncation makes the
// round trip inexact: with scale 3 and divisor 10 an offset of 5 becomes 1 device unit and comes
// back as 3.
void GFXDVC::device_to_world(IPOINT& out, int32_t px, int32_t py) const
{
  double u = double(px) - device_origin.x;
  double v = double(py) - device_origin.y;
  if (aspect_on) {
    u = std::trunc(u / double(aspect_x));
    v = std::trunc(v / double(aspect_y));
  }
  double x, y;
  if (axes_swapped) {
    x = std::trunc(divisor * v / scale_y);
    y = std::trunc(divisor * u / scale_x);
  } else {
    x = std::trunc(divisor * u / scale_x);
    y = std::trunc(divisor * v / scale_y);
  }
  out = {coord::truncate(x + origin.x), coord::truncate(y + origin.y)};
}

bool GFXDVC::is_legible(int, int32_t height, int32_t width)
{
  IPOINT s;
  size_to_device(s, width, height);
  // Sizes carry the sign of the scale, hence the absolute values; widening to 64 bits keeps
  // INT_MIN from overflowing.
  return std::abs(int64_t(s.x)) >= 4 && std::abs(int64_t(s.y)) >= 4;
}

// Both arguments are read as the world orientation and overwritten with the device one. It relies
// on the view_placement that set_scale built.
void GFXDVC::orientation_to_device(int16_t* rot, uint16_t* mirror) const
{
  PLACEMENT p;
  p.rotation = *rot;
  p.mirror = *mirror;
  p.compose(view_placement);
  *rot = p.rotation;
  *mirror = p.mirror;
}

int32_t GFXDVC::device_width(int32_t length) const { return coord::truncate(magnitude_x * length / divisor); }

int32_t GFXDVC::device_height(int32_t length) const { return coord::truncate(magnitude_y * length / divisor); }

int32_t GFXDVC::pen_colour(const GSTYLE& style) const { return masked(int32_t(style.pen_colour)); }

int32_t GFXDVC::flag_colour(int32_t colour, int32_t flags, int32_t bit) const
{
  // Erase is a value of its own, not a set of bits: it has them all.
  if (flags == DRAW_ERASE && background_colour != -1) return background_colour;
  // DRAW_ERASE is negative with nearly all bits set, so without the sign test an erase on a device
  // with no background would take its colour from the flags word. It falls through to the plain
  // colour instead.
  if (flags >= 0 && (flags & bit)) return masked(flags & 0xFFFFFF);
  return masked(colour);
}

// ---- base operations of the page and the transform ----

void GFXDVC::begin_document() {}

// Needs the scale to be set already, since the device size comes from the magnitudes. set_origin
// goes first because it may recentre device_origin on the previous area, which set_device_size
// then replaces. An empty box leaves the device area empty, which visible_box reports as
// unbounded.
void GFXDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  if (!box.is_empty()) {
    IPOINT c = box.centre();
    set_origin(c.x, c.y);
    double w = double(box.x2) - box.x1, h = double(box.y2) - box.y1;
    // The magnitudes belong to device axes, so on a quarter turn the world height determines the
    // device width.
    if (axes_swapped) std::swap(w, h);
    set_device_size(coord::truncate(magnitude_x * w / divisor), coord::truncate(magnitude_y * h / divisor));
  } else {
    set_origin(world_origin.x, world_origin.y);
    device_area = IBOX_EMPTY;
    device_origin = {0, 0};
  }
}

int16_t GFXDVC::page_done() { return 1; }
void GFXDVC::end_page() {}
void GFXDVC::end_document() {}
int16_t GFXDVC::is_screen() { return 0; }
int16_t GFXDVC::is_plotter() { return 0; }

void GFXDVC::visible_box(IBOX& out)
{
  if (device_area.is_empty()) {
    out = IBOX::raw(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    return;
  }
  IPOINT a, b;
  device_to_world(a, device_area.x1, device_area.y1);
  device_to_world(b, device_area.x2, device_area.y2);
  out = IBOX(a, b);
}

// Converts an extent, not a position: no origin or aspect is applied, and the results can be
// negative.
void GFXDVC::size_to_device(IPOINT& out, int32_t width, int32_t height)
{
  if (axes_swapped) {
    out.x = coord::truncate(scale_x * height / divisor);
    out.y = coord::truncate(scale_y * width / divisor);
  } else {
    out.x = coord::truncate(scale_x * width / divisor);
    out.y = coord::truncate(scale_y * height / divisor);
  }
}

void GFXDVC::point_to_device(IPOINT& out, int32_t x, int32_t y)
{
  // Subtracting as doubles avoids integer overflow for far-apart points. With origin.x 100, x 350,
  // scale_x 600, divisor 1000 and device_origin.x 50, the offset 250 becomes 150 and the result
  // 200.
  double dx = double(x) - origin.x;
  double dy = double(y) - origin.y;
  double px, py;
  if (axes_swapped) {
    px = std::trunc(scale_x * dy / divisor);
    py = std::trunc(scale_y * dx / divisor);
  } else {
    px = std::trunc(scale_x * dx / divisor);
    py = std::trunc(scale_y * dy / divisor);
  }
  if (aspect_on) {
    px = std::trunc(px * double(aspect_x));
    py = std::trunc(py * double(aspect_y));
  }
  out = {coord::truncate(px + device_origin.x), coord::truncate(py + device_origin.y)};
}

void GFXDVC::select_bitmap(const char*, const IBOX&, int32_t, int32_t) {}
void GFXDVC::draw_bitmap(int32_t, int32_t, int32_t, int32_t, int32_t) {}

// ---- world-level drawing ----

void GFXDVC::draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const GSTYLE& style, int32_t flags)
{
  if (flags == DRAW_NOTHING) return;
  SEGMENT s;
  point_to_device(s.a, x1, y1);
  point_to_device(s.b, x2, y2);
  line(s, style, flags);
}

void GFXDVC::draw_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const GSTYLE& style, int32_t flags)
{
  if (flags == DRAW_NOTHING) return;
  IPOINT a, b;
  point_to_device(a, x1, y1);
  point_to_device(b, x2, y2);
  rectangle(IBOX(a, b), style, flags);
}

void GFXDVC::draw_circle(int32_t cx, int32_t cy, int32_t radius, const GSTYLE& style, int32_t flags)
{
  if (flags == DRAW_NOTHING) return;
  ARCRECORD r;
  point_to_device(r.centre, cx, cy);
  // Magnitudes rather than signed scales, so that a mirrored or turned view cannot make a radius
  // negative.
  double rx = std::trunc(magnitude_x * radius / divisor);
  double ry = std::trunc(radius * magnitude_y / divisor);
  // Print compensation stretches radii as it stretches points.
  if (aspect_on) {
    rx = std::trunc(rx * double(aspect_x));
    ry = std::trunc(ry * double(aspect_y));
  }
  r.radius_x = coord::truncate(rx);
  r.radius_y = coord::truncate(ry);
  ellipse(r, style, flags);
}

void GFXDVC::draw_arc(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t rx, int32_t ry,
                      const GSTYLE& style, int32_t flags)
{
  if (flags == DRAW_NOTHING) return;
  ARCRECORD r;
  point_to_device(r.centre, cx, cy);
  const double s = scale_x, t = scale_y, D = divisor;
  double ax = aspect_on ? aspect_x : 1.0, ay = aspect_on ? aspect_y : 1.0;
  // Offsets and radii scale as points do, compensation included, so the
  // arc keeps meeting lines drawn to its ends.
  auto along_x = [&](double v) { return coord::truncate(std::trunc(std::trunc(s * v / D) * ax)); };
  auto along_y = [&](double v) { return coord::truncate(std::trunc(std::trunc(t * v / D) * ay)); };
  double dsx = double(sx) - cx, dsy = double(sy) - cy, dex = double(ex) - cx, dey = double(ey) - cy;
  // Unlike a circle's, these radii keep the sign of the scale, because ARCRECORD::quadrant reads
  // it. Radii of 100, 100 under scales 1 and -1 with divisor 1 become 100, -100, which is quadrant
  // 3.
  if (axes_swapped) {
    r.start = {coord::add(r.centre.x, along_x(dsy)), coord::add(r.centre.y, along_y(dsx))};
    r.end = {coord::add(r.centre.x, along_x(dey)), coord::add(r.centre.y, along_y(dex))};
    r.radius_x = along_x(ry);
    r.radius_y = along_y(rx);
  } else {
    r.start = {coord::add(r.centre.x, along_x(dsx)), coord::add(r.centre.y, along_y(dsy))};
    r.end = {coord::add(r.centre.x, along_x(dex)), coord::add(r.centre.y, along_y(dey))};
    r.radius_x = along_x(rx);
    r.radius_y = along_y(ry);
  }
  arc(r, style, flags);
}

void GFXDVC::draw_bezier(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                         const GSTYLE& style, int32_t flags)
{
  if (flags == DRAW_NOTHING) return;
  IPOINT p[4];
  point_to_device(p[0], x0, y0);
  point_to_device(p[1], x1, y1);
  point_to_device(p[2], x2, y2);
  point_to_device(p[3], x3, y3);
  bezier(p, style, flags);
}

void GFXDVC::draw_polyline(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags)
{
  // The count is checked before the cast to size_t, where a negative value would become a huge
  // allocation. The converted points live only until polyline returns.
  if (flags == DRAW_NOTHING || n <= 0) return;
  std::vector<IPOINT> dev(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) point_to_device(dev[size_t(i)], points[i].x, points[i].y);
  polyline(dev.data(), n, style, flags);
}

void GFXDVC::draw_polygon(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags)
{
  if (flags == DRAW_NOTHING || n <= 0) return;
  std::vector<IPOINT> dev(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) point_to_device(dev[size_t(i)], points[i].x, points[i].y);
  polygon(dev.data(), n, style, flags);
}

void GFXDVC::draw_path(const PATHDATA& world, const GSTYLE& style, int32_t flags)
{
  if (flags == DRAW_NOTHING) return;
  const int32_t n = world.count();
  // A closed path goes to the device whole. Its copy keeps the entries and has only its points
  // replaced, so the box must be recomputed before use.
  if (world.is_closed()) {
    PATHDATA dev;
    dev.copy_of(world);
    for (int32_t i = 0; i < n; ++i) {
      IPOINT p;
      point_to_device(p, world.points[i].x, world.points[i].y);
      dev.points[i] = p;
    }
    dev.update_box();
    path(dev, style, flags);
    return;
  }
  // i is the next point to reach and i - 1 the current position. With six points, a line entry of
  // run 2 at index 1 draws points 0 to 2 and moves i to 3; a curve there uses points 2 to 5 and
  // moves i to 6, ending the loop.
  int32_t i = 1;
  while (i < n) {
    const PATHENTRY& e = world.entries[i];
    if (e.kind == PATH_LINE) {
      // A run never reaches past the last point of a checked path; clip it
      // anyway so a hand-built one cannot read beyond the points.
      int32_t m = e.run + 1;
      if (m > n - (i - 1)) m = n - (i - 1);
      draw_polyline(&world.points[i - 1], m, style, flags);
      // A run of 0 or less still advances by one, otherwise the loop would never end.
      i += e.run > 0 ? e.run : 1;
    } else {
      // A curve needs three points after the current one; with fewer left, drawing stops.
      if (i + 2 >= n) break;
      const IPOINT* p = &world.points[i - 1];
      draw_bezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, style, flags);
      i += 3;
    }
  }
}

namespace {

// The working text of draw_text and text_box: bit 7 or lone '$' marks taken
// out of the characters and kept, one byte per character, in the bars.
bool strip_bars(const char* text, int32_t text_flags, std::vector<char>& chars, std::vector<uint8_t>& bars)
{
  chars.clear();
  bars.clear();
  const std::size_t n = std::strlen(text) + 1;
  chars.reserve(n);
  bars.reserve(n);
  bool any = false;
  if (text_flags & TEXT_BIT7_BARS) {
    for (const char* p = text; *p; ++p) {
      uint8_t c = uint8_t(*p);
      chars.push_back(char(c & 0x7F));
      bars.push_back(c);
      if (c & 0x80) any = true;
    }
  } else if (text_flags & TEXT_DOLLAR_BARS) {
    // A lone '$' switches the bar on or off and '$$' stands for one '$'. "A$B$C" gives "ABC" with
    // bit 7 set only in the byte for B.
    bool on = false;
    for (const char* p = text; *p; ++p) {
      if (*p == '$') {
        if (p[1] == '$') {
          ++p;
        } else {
          on = !on;
          any = true;
          continue;
        }
      }
      chars.push_back(*p);
      bars.push_back(uint8_t((uint8_t(*p) & 0x7F) | (on ? 0x80 : 0)));
    }
  } else {
    // Here bars receives nothing but the terminator and the result is false, so the caller must
    // not index bars by character.
    for (const char* p = text; *p; ++p) chars.push_back(*p);
  }
  chars.push_back(0);
  bars.push_back(0);
  return any;
}

// The characters strip_bars leaves, counted without making them.
int32_t stripped_length(const char* text, int32_t text_flags)
{
  // Must follow the same rules as strip_bars, or boxes and drawn text disagree: "A$B$$" counts 3.
  if ((text_flags & TEXT_BIT7_BARS) || !(text_flags & TEXT_DOLLAR_BARS)) return int32_t(std::strlen(text));
  int32_t n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '$' && p[1] != '$') continue;
    if (*p == '$') ++p;
    ++n;
  }
  return n;
}

}  // namespace

void GFXDVC::draw_text(PLACEMENT placement, int32_t text_flags, const char* text, const TSTYLE& style,
                       int32_t pen_width, int32_t flags)
{
  if (flags == DRAW_NOTHING || !(style.flags & TS_VISIBLE) || !text) return;
  if (pen_width == -1) pen_width = style.height / 10;
  int16_t rot = placement.rotation;
  uint16_t mirror = placement.mirror;
  // Readable text does not take over the placement's mirroring. Where placement and view together
  // mirror an axis, the justification on that axis is switched instead, and the text is drawn with
  // the view's own mirror bits.
  if (readable_text) {
    PLACEMENT toggled = placement;
    toggled.toggle_mirror(unsigned(mirror_bits) & 3);
    if (toggled.mirror & 1) text_flags ^= TEXT_RIGHT;
    if (toggled.mirror & 2) text_flags ^= TEXT_TOP;
    // The toggle above can add TEXT_RIGHT to a centred text, giving code 3, which justify_axis
    // treats as no change. Clearing the bit keeps it centred; the next line does the same
    // vertically.
    if (text_flags & TEXT_HCENTRE) text_flags &= ~TEXT_RIGHT;
    if (text_flags & TEXT_VCENTRE) text_flags &= ~TEXT_TOP;
    rot = toggled.rotation;
    mirror = uint16_t(mirror_bits & 3);
  }
  std::vector<char> chars;
  std::vector<uint8_t> bars;
  bool barred = strip_bars(text, text_flags, chars, bars);
  IPOINT offset{0, 0};
  // The offset is taken from the stripped characters, so bar marks add no width. It is in the
  // text's own axes until transform carries it to the placement, and only then is it converted to
  // device units.
  text_offset(style, text_flags, chars.data(), offset);
  offset.transform(placement.origin, rot, mirror);
  IPOINT anchor;
  point_to_device(anchor, offset.x, offset.y);
  this->text(anchor, rot, mirror, chars.data(), barred ? bars.data() : nullptr, style, pen_width, flags);
}

void GFXDVC::text_box(IBOX& out, const TSTYLE& style, int32_t text_flags, const char* text)
{
  out = IBOX::raw(0, 0, 0, 0);
  int32_t h = style.height, w = style.width;
  if (!text) text = "";
  if ((style.flags & TS_STROKE_FONT) || !text_measure_hook) {
    // Every stroke character is the style's width: only the count matters.
    w = coord::clamp(int64_t(stripped_length(text, text_flags)) * style.width);
  } else {
    std::vector<char> chars;
    std::vector<uint8_t> bars;
    strip_bars(text, text_flags, chars, bars);
    text_measure_hook(style, chars.data(), int32_t(chars.size() - 1), h, w);
  }
  // The box runs from the anchor's offset for its size; code 3 leaves that axis empty.
  if ((text_flags & 3) != 3) {
    justify_axis(out.x1, w, text_flags & 3);
    out.x2 = coord::add(out.x1, w);
  }
  if ((text_flags & 12) != 12) {
    // Shifting by two turns TEXT_TOP and TEXT_VCENTRE into the codes 1 and 2 used for the
    // horizontal axis.
    justify_axis(out.y1, h, (text_flags >> 2) & 3);
    out.y2 = coord::add(out.y1, h);
  }
}

void GFXDVC::fill_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
  // Tested before masking, which would turn -1 into an ordinary colour, white under the default
  // mask.
  if (colour == -1) return;
  IPOINT a, b;
  point_to_device(a, x1, y1);
  point_to_device(b, x2, y2);
  fill_rect(IBOX(a, b), masked(colour));
}

void GFXDVC::fill_rotated_box(IBOX box, const PLACEMENT* placement, int32_t colour)
{
  if (colour == -1) return;
  colour = masked(colour);
  IPOINT corners[4];
  PLACEMENT p = placement ? *placement : PLACEMENT_IDENTITY;
  box.corners_by(p, corners);
  // The test must follow corners_by. A box that is not empty here is filled as an upright
  // rectangle; otherwise the four corners are filled as a polygon.
  if (!box.is_empty()) {
    IPOINT a, b;
    point_to_device(a, box.x1, box.y1);
    point_to_device(b, box.x2, box.y2);
    fill_rect(IBOX(a, b), colour);
    return;
  }
  POLYGON world = POLYGON::from_points(corners, 4);
  POLYGON dev;
  polygon_to_device(dev, world);
  fill_convex_polygon(dev, colour);
}

void GFXDVC::erase_box(IBOX box)
{
  if (background_colour == -1) return;
  // The background is never masked: a monochrome erase must not come out black.
  if (box.is_empty()) {
    // device_area is already in device units, so it goes to fill_rect without conversion.
    fill_rect(device_area, background_colour);
    return;
  }
  IPOINT a, b;
  point_to_device(a, box.x1, box.y1);
  point_to_device(b, box.x2, box.y2);
  fill_rect(IBOX(a, b), background_colour);
}

void GFXDVC::polygon_to_device(POLYGON& out, const POLYGON& world)
{
  // The result is built apart and assigned last, so out may be the same polygon as world.
  POLYGON fresh;
  fresh.set_capacity(world.count());
  for (int32_t i = 0; i < world.count(); ++i) {
    IPOINT p;
    point_to_device(p, world[i].x, world[i].y);
    fresh.append(p);
  }
  fresh.update_bounds();
  out.assign(fresh);
}
