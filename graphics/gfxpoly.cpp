/*
 * Implements two many-point shapes: the polyline, which keeps its own points, and the path, which
 * leaves geometry, hit tests and handles to a PATHDATA. A polyline separates the points it stores
 * from the count in use: drawing, bounds and hit tests go by the count, while records and the
 * reach box cover all stored points. Its geometry changes therefore end with keep_reach, whereas a
 * path bypasses the reach box and relies on path.box being current. Paths stored as records or
 * text use their own layouts instead of the common field image.
 */
#include "graphics/gfxpoly.h"

#include <algorithm>
#include <memory>

#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "graphics/gfxdvc.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"

namespace {

// Paths in text and records: at most what the stored count holds.
constexpr int32_t PATH_TEXT_MAX = 32767;

}  // namespace

// Polyline.

GFXPOLYLINE::GFXPOLYLINE()
{
  type = GFX_POLYLINE;
  resize_points(GFXPOLYLINE_MAX_POINTS);
}

// Discards the old points and sets the object size to match: 3 points give 36 + 4 + 24 = 64. The
// caller must then set count and the coordinates and call keep_reach.
void GFXPOLYLINE::resize_points(int32_t n)
{
  // A fresh vector, so a polyline cut down from the 256 of a new one does
  // not keep 2 KB of room it no longer stores.
  points = std::vector<IPOINT>(size_t(n));
  size = uint32_t(GFX_BASE_SIZE + 4 + 8 * n);
}

// Points past the 256th are dropped. The source must not lie in this polyline's own vector,
// because resize_points replaces that before the copy.
void GFXPOLYLINE::set_points(const IPOINT* from, int32_t n)
{
  if (n > GFXPOLYLINE_MAX_POINTS) n = GFXPOLYLINE_MAX_POINTS;
  resize_points(n);
  std::copy(from, from + n, points.begin());
  count = n;
  keep_reach();
}

// Unlike reach_box, this takes only the points in use and adds half the pen width, as it describes
// the drawn line.
IBOX& GFXPOLYLINE::bounds(IBOX& out) const
{
  out = IBOX_EMPTY;
  for (int32_t i = 0; i < count; ++i) out.extend(points[i]);
  out.inflate(half_pen());
  return out;
}

// Every stored point, in use or not, so the count may change alone.
IBOX GFXPOLYLINE::reach_box() const
{
  if (points.empty()) return IBOX_EMPTY;
  IBOX out = span_of(points[0], points[0]);
  for (const IPOINT& p : points) out.extend(p);
  return out;
}

// Each hit lowers limit, so later segments must be at least as near and limit ends as the smallest
// distance. With limit 10 and segments at 7, 9 and 3, it goes to 7, skips the 9 and ends at 3.
// Fewer than two points give no segment and no hit.
int GFXPOLYLINE::hit_shape(IPOINT point, int32_t& limit) const
{
  int hit = 0;
  for (int32_t k = 0; k + 1 < count; ++k)
    if (!beyond_limit(point, span_of(points[k], points[k + 1]), limit))
      hit |= hit_at(point_segment_distance(SEGMENT{points[k], points[k + 1]}, point), limit);
  return hit;
}

void GFXPOLYLINE::transform(const PLACEMENT& placement)
{
  for (int32_t i = 0; i < count; ++i) points[i].transform_by(placement);
  keep_reach();
}

void GFXPOLYLINE::draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const
{
  // Guards the read of points[0]; a single point passes but draws nothing, as the loop needs a
  // second one.
  if (count < 1) return;
  IPOINT a = points[0];
  a.transform_by(placement);
  for (int32_t k = 1; k < count; ++k) {
    IPOINT b = points[k];
    b.transform_by(placement);
    device.draw_line(a.x, a.y, b.x, b.y, style, flags);
    a = b;
  }
}

int GFXPOLYLINE::add_to_path(PATHDATA& path, const PLACEMENT& placement) const
{
  if (count < 2) return 0;
  // The fixed array is large enough because the loaders and set_points keep count within 256.
  IPOINT turned[GFXPOLYLINE_MAX_POINTS];
  for (int32_t i = 0; i < count; ++i) {
    turned[i] = points[i];
    turned[i].transform_by(placement);
  }
  return path.append_polyline(turned, count);
}

// Replaces the common loader because the first value is a count, which must not be scaled as a
// coordinate. A record of 24 bytes holds 7 values: the count and 3 points.
void GFXPOLYLINE::load_narrow_record(RECCURSOR& cursor)
{
  const uint8_t* r = cursor.take(-1);
  const int64_t length = cursor.position() - r;
  const int64_t values = (length - GFX_NARROW_FIELDS) / 2;
  const int64_t stored = (values - 1) / 2;
  if (length < GFX_NARROW_FIELDS + 2 || (length - GFX_NARROW_FIELDS) % 4 != 2 || stored > GFXPOLYLINE_MAX_POINTS)
    corrupt_record(NARROW_POLYLINE, 0, length, length);
  const int32_t n = int16_t(get_le16(r + GFX_NARROW_FIELDS));
  // The count may be below the number of stored points, but never above it, or loops over count
  // would run past the vector.
  if (n < 0 || n > stored) corrupt_record(NARROW_POLYLINE, 0, length, length);
  resize_points(int32_t(stored));
  count = n;
  const uint8_t* p = r + GFX_NARROW_FIELDS + 2;
  for (int64_t i = 0; i < stored; ++i, p += 4)
    points[size_t(i)] = IPOINT{int16_t(get_le16(p)) * legacy_x_factor, int16_t(get_le16(p + 2)) * legacy_y_factor};
  keep_reach();
}

// Works on the points directly, since the common version would scale the count word too.
void GFXPOLYLINE::rescale(int32_t a, int32_t b)
{
  for (int32_t i = 0; i < count; ++i) points[i] = IPOINT{rescaled(points[i].x, a, b), rescaled(points[i].y, a, b)};
  keep_reach();
}

// A count word plus whole points of 8 bytes: 4 bytes is an empty polyline, 28 bytes is 3 points,
// 30 is refused.
int GFXPOLYLINE::fits(int32_t n) const { return n >= 4 && (n - 4) % 8 == 0 && (n - 4) / 8 <= GFXPOLYLINE_MAX_POINTS; }

void GFXPOLYLINE::put_fields(uint8_t* out) const
{
  put_le32(out, uint32_t(count));
  const int32_t k = stored_points();
  for (int32_t i = 0; i < k; ++i) {
    put_le32(out + 4 + 8 * i, uint32_t(points[i].x));
    put_le32(out + 8 + 8 * i, uint32_t(points[i].y));
  }
}

int GFXPOLYLINE::get_fields(const uint8_t* in, int32_t n)
{
  if (!fits(n)) return 0;
  const int32_t k = (n - 4) / 8;
  const int32_t c = int32_t(get_le32(in));
  // Checked before resize_points, so a refused image leaves the polyline as it was.
  if (c < 0 || c > k) return 0;
  resize_points(k);
  count = c;
  for (int32_t i = 0; i < k; ++i)
    points[size_t(i)] = IPOINT{int32_t(get_le32(in + 4 + 8 * i)), int32_t(get_le32(in + 8 + 8 * i))};
  keep_reach();
  return 1;
}

// Path.

GFXPATH::GFXPATH()
{
  type = GFX_PATH;
  size = SIZE;
}

GFXPATH::GFXPATH(const PATHDATA& p, GSTYLEDEF* entry) : GFXOBJ(entry)
{
  type = GFX_PATH;
  size = SIZE;
  path.copy_of(p);
}

// The base copy brings style, type and size; the path data is duplicated separately through
// copy_of.
GFXPATH::GFXPATH(const GFXPATH& other) : GFXOBJ(other) { path.copy_of(other.path); }

IBOX& GFXPATH::bounds(IBOX& out) const
{
  out = path.box;
  out.inflate(half_pen());
  return out;
}

// Overrides the whole test, not just hit_shape, because nothing in this class updates the reach
// box when handles or transforms move the path.
int GFXPATH::hit_test(IPOINT point, int32_t& limit) const { return path.hit_test(point, limit) != 0; }

int GFXPATH::make_handles(PTRARRAY& list) const { return path.make_handles(list); }

int GFXPATH::edit_handle(const GFXHANDLE& handle, IPOINT point, int32_t tolerance, int action, uint16_t key_flags)
{
  return path.edit_handle(handle, point, tolerance, action, key_flags);
}

int GFXPATH::move_handle(const GFXHANDLE& handle) { return path.move_handle(handle.number, handle.position); }

void GFXPATH::transform(const PLACEMENT& placement) { path.transform(placement); }

void GFXPATH::draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const
{
  // Turns a temporary copy so that drawing leaves the stored path untouched.
  PATHDATA turned;
  turned.copy_of(path);
  turned.transform(placement);
  device.draw_path(turned, style, flags);
  turned.clear();
}

int GFXPATH::add_to_path(PATHDATA& target, const PLACEMENT& placement) const
{
  // A whole path can only start a target, not extend one; a target that already has content is
  // left unchanged.
  if (target.count() != 0) return 0;
  target.copy_of(path);
  target.transform(placement);
  return 1;
}

void GFXPATH::rescale(int32_t a, int32_t b)
{
  for (int32_t i = 0; i < path.points.count; ++i)
    path.points[i] = IPOINT{rescaled(path.points[i].x, a, b), rescaled(path.points[i].y, a, b)};
  IBOX& box = path.box;
  // An empty box is skipped, because scaling its corners would treat them as real coordinates.
  if (!box.is_empty())
    box = IBOX(rescaled(box.x1, a, b), rescaled(box.y1, a, b), rescaled(box.x2, a, b), rescaled(box.y2, a, b));
}

void GFXPATH::store_record(BYTEBUF& buffer) const
{
  int32_t start = 0;
  // The object size is the constant SIZE whatever the number of points; load_record insists on
  // that same value.
  begin_record(buffer, start, SIZE);
  path.append_block(buffer);
  end_record(buffer, start);
}

void GFXPATH::load_record(RECCURSOR& cursor)
{
  const uint8_t* h = cursor.take(GFX_RECORD_HEADER);
  if (get_le32(h + 4) != SIZE || h[8] != GFX_PATH) corrupt_record(h[8], h[9], get_le32(h + 4), cursor.remaining());
  style.parse_block(cursor, global_gstyles());
  path.parse_block(cursor);
  type = GFX_PATH;
  size = SIZE;
}

void GFXPATH::write_text(FILE* file) const
{
  // Both lists are cut to the shorter length, as read_text refuses a line whose two counts differ.
  const int32_t n = std::min(path.points.count, path.entries.count);
  std::fprintf(file, "PATH %d", n);
  for (int32_t i = 0; i < n; ++i) std::fprintf(file, " %d %d", path.points[i].x, path.points[i].y);
  std::fprintf(file, " %d", n);
  for (int32_t i = 0; i < n; ++i) std::fprintf(file, " %d %d", path.entries[i].kind, path.entries[i].run);
  std::fputc('\n', file);
}

// Everything is read into local data first, so a refused line leaves the object's path unchanged.
// Each point takes 10 bytes of the block: 8 for x and y, 2 for its entry's kind and run.
int GFXPATH::read_text(FILE* file)
{
  int n = 0;
  if (std::fscanf(file, " %d", &n) != 1 || n < 0 || n > PATH_TEXT_MAX) return 0;
  // The line becomes a stored path block, which the block reader checks.
  BYTEBUF block(4 + PATH_BLOCK_HEADER + 10 * n, 1);
  block.append(4);
  uint8_t* head = block.append(PATH_BLOCK_HEADER);
  put_le16(head, uint32_t(n));
  put_le32(head + 4, 1), put_le32(head + 8, 1), put_le32(head + 12, uint32_t(-1)), put_le32(head + 16, uint32_t(-1));
  uint8_t* p = block.append(8 * n);
  for (int i = 0; i < 2 * n; ++i) {
    int v = 0;
    if (std::fscanf(file, " %d", &v) != 1) return 0;
    put_le32(p + 4 * i, uint32_t(v));
  }
  int m = 0;
  if (std::fscanf(file, " %d", &m) != 1 || m != n) return 0;
  uint8_t* e = block.append(2 * n);
  for (int i = 0; i < 2 * n; ++i) {
    int v = 0;
    // Kind and run are stored as one byte each, so larger values are refused rather than cut.
    if (std::fscanf(file, " %d", &v) != 1 || v < 0 || v > 255) return 0;
    e[i] = uint8_t(v);
  }
  // The leading four bytes act as a record's length, which is known only now; the cursor steps
  // over them before parse_block starts.
  put_le32(block.begin(), uint32_t(block.size()));
  RECCURSOR cursor(block);
  cursor.take(4);
  PATHDATA read;
  // A block the parser rejects raises an error; the trap turns it into a refused line.
  if (ERRTRAP::protect([&] { read.parse_block(cursor); })) return 0;
  // The text carries no state word, so the curve flag is rebuilt from the entries, and the box
  // from the points that were read.
  read.state = 0;
  for (int32_t i = 0; i < read.entries.count; ++i)
    if (read.entries[i].kind == PATH_CURVE) read.state |= PATH_HAS_CURVE;
  read.update_box();
  path.copy_of(read);
  return 1;
}
