/*
 * Builds, edits, measures and stores a chain of points held in two parallel arrays, one of
 * coordinates and one of kinds with run lengths. A segment is numbered by the index of its first
 * point after the one it starts from, so 0 can mean none. The append methods leave the box alone
 * until close or normalise rebuilds it. Inserting or deleting a handle splits the runs, changes
 * both arrays and ends with normalise, which merges the runs again. A stored block is checked in
 * full before its points are taken in.
 */
#include "graphics/pathdata.h"

#include <algorithm>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/placement.h"
#include "foundation/reccursor.h"
#include "foundation/segment.h"
#include "foundation/snapquery.h"
#include "foundation/stream.h"
#include "platform/base/lebytes.h"

namespace {

// The stored count is a signed 16-bit value.
constexpr int32_t MAX_POINTS = 32767;
// The run byte holds at most this many points; longer runs are split.
constexpr int MAX_RUN = 255;

// Gives the point n thirds of the way from x to y, in 64 bits because the difference of two 32-bit
// coordinates can overflow. From 0 to 10 the thirds are 3 and 6, as the division truncates.
IPOINT third(const IPOINT& x, const IPOINT& y, int n)
{
  int64_t dx = (int64_t(y.x) - x.x) * n / 3;
  int64_t dy = (int64_t(y.y) - x.y) * n / 3;
  return IPOINT{int32_t(x.x + dx), int32_t(x.y + dy)};
}

[[noreturn]] void corrupt(const char* what) { ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt path block: %s", what); }

}  // namespace

PATHDATA::PATHDATA()
{
  points.grow_step = 10;
  entries.grow_step = 10;
}

void PATHDATA::assign(const PATHDATA& other)
{
  state = other.state;
  box = other.box;
  points.assign(other.points);
  entries.assign(other.entries);
}

void PATHDATA::copy_of(const PATHDATA& other) { assign(other); }

void PATHDATA::clear()
{
  points = VALARRAY<IPOINT>();
  entries = VALARRAY<PATHENTRY>();
  points.grow_step = 10;
  entries.grow_step = 10;
}

void PATHDATA::add(const IPOINT& p, uint8_t kind, uint8_t run) { insert_at(points.count, p, kind, run); }

void PATHDATA::insert_at(int32_t index, const IPOINT& p, uint8_t kind, uint8_t run)
{
  points.insert(p, index);
  entries.insert(PATHENTRY{kind, run}, index);
}

void PATHDATA::remove_at(int32_t index, int32_t n)
{
  points.remove(index, n);
  entries.remove(index, n);
}

// The curve starts at the point before its first control, so first_control must be at least 1 and
// have two more points after it.
BEZIERPTS PATHDATA::curve_at(int32_t first_control) const
{
  return BEZIERPTS{points[first_control - 1], points[first_control], points[first_control + 1],
                   points[first_control + 2]};
}

int PATHDATA::append_point(const IPOINT& p)
{
  if (points.count == 0) {
    add(p, PATH_START, 1);
    return 1;
  }
  // A closed path takes no more points, and a repeat of the last point is dropped. A point equal
  // to the first is accepted and closes the path.
  if (is_closed() || p == points[points.count - 1] || points.count >= MAX_POINTS) return 0;
  add(p, PATH_LINE, 1);
  return 1;
}

int PATHDATA::append_segment(const SEGMENT& segment)
{
  if (points.count == 0) add(segment.a, PATH_START, 1);
  if (is_closed() || points.count >= MAX_POINTS) return 0;
  const IPOINT& last = points[points.count - 1];
  if (segment.a == last) {
    add(segment.b, PATH_LINE, 1);
  } else if (segment.b == last) {
    add(segment.a, PATH_LINE, 1);
  } else {
    return 0;
  }
  return 1;
}

int PATHDATA::append_bezier(const BEZIERPTS& curve)
{
  if (points.count == 0) add(curve.p0, PATH_START, 1);
  if (is_closed() || points.count + 3 > MAX_POINTS) return 0;
  int added = 1;
  const IPOINT last = points[points.count - 1];
  if (curve.p0 == last) {
    add(curve.p1, PATH_CURVE, 3);
    add(curve.p2, PATH_CURVE, 1);
    add(curve.p3, PATH_CURVE, 1);
  } else if (curve.p3 == last) {
    // The curve touches with its far end, so its points go in backwards to keep the chain
    // continuous.
    add(curve.p2, PATH_CURVE, 3);
    add(curve.p1, PATH_CURVE, 1);
    add(curve.p0, PATH_CURVE, 1);
  } else {
    added = 0;
  }
  // added is 1 exactly when a curve went in, the same bit as PATH_HAS_CURVE.
  state |= uint16_t(added);
  return added;
}

int PATHDATA::append_polyline(const IPOINT* pts, int32_t n)
{
  if (n < 1) return 0;
  if (points.count == 0) add(pts[0], PATH_START, 1);
  if (is_closed() || points.count + n - 1 > MAX_POINTS) return 0;
  const IPOINT last = points[points.count - 1];
  bool forward = pts[0] == last;
  if (!forward && !(pts[n - 1] == last)) return 0;
  if (points.capacity < points.count + n) {
    points.grow_step = std::max(points.grow_step, n);
    entries.grow_step = std::max(entries.grow_step, n);
  }
  for (int32_t k = 1; k < n; ++k) {
    int32_t left = n - k;  // points of the run still to come, this one included
    // Every 255th added point heads a new run: a polyline of 601 points adds 600, with heads of
    // 255, 255 and 90, and the points in between hold 1.
    uint8_t run = (k - 1) % MAX_RUN == 0 ? uint8_t(std::min(left, MAX_RUN)) : 1;
    add(forward ? pts[k] : pts[n - 1 - k], PATH_LINE, run);
  }
  points.grow_step = 10;
  entries.grow_step = 10;
  return 1;
}

void PATHDATA::close()
{
  if (points.count == 0 || is_closed()) return;
  add(points[0], PATH_LINE, 1);
  update_box();
}

// Gives each segment its own head, so that points can be inserted or removed without leaving a
// stale length: a curve run of 6 becomes 3, 1, 1, 3, 1, 1. The old length is read first because
// the loop overwrites it.
void PATHDATA::expand_runs()
{
  int32_t i = 0;
  while (i < entries.count) {
    PATHENTRY& e = entries[i];
    int32_t run = std::max<int32_t>(e.run, 1);
    int32_t end = std::min(i + run, entries.count);
    if (e.kind == PATH_LINE) {
      for (int32_t j = i; j < end; ++j) entries[j].run = 1;
    } else if (e.kind == PATH_CURVE) {
      for (int32_t j = i; j < end; ++j) entries[j].run = (j - i) % 3 == 0 ? 3 : 1;
    }
    i += run;
  }
}

// Folds neighbouring runs of one kind into the first head, up to 255: three lines of 1 become 3,
// 1, 1, while 250 and 10 stay apart. As 255 is a multiple of three, a full curve run still holds
// whole curves.
void PATHDATA::merge_runs()
{
  int32_t current = -1;
  int32_t i = 0;
  while (i < entries.count) {
    PATHENTRY& e = entries[i];
    int32_t run = std::max<int32_t>(e.run, 1);
    if (current >= 0 && e.kind == entries[current].kind && e.kind != PATH_START &&
        entries[current].run + run <= MAX_RUN) {
      entries[current].run = uint8_t(entries[current].run + run);
      e.run = 1;
    } else {
      current = i;
    }
    i += run;
  }
}

// Returns 0 for fewer than three points, or when the runs do not end exactly at the point count;
// the box is then left as it was. State is rebuilt from the run heads.
int PATHDATA::normalise()
{
  merge_runs();
  bool valid = points.count > 2 && entries.count == points.count;
  state = 0;
  if (!valid) return 0;
  int32_t i = 0;
  while (i < entries.count) {
    if (entries[i].kind == PATH_CURVE) state |= PATH_HAS_CURVE;
    i += std::max<int32_t>(entries[i].run, 1);
  }
  if (i != points.count) return 0;
  update_box();
  return 1;
}

// Measured on the flattened outline, so control points lying off the curve do not widen the box.
void PATHDATA::update_box()
{
  box = IBOX_EMPTY;
  VALARRAY<IPOINT> flat;
  flat.grow_step = std::max(2 * points.count, 10);
  flatten(flat, 0);
  for (int32_t i = 0; i < flat.count; ++i) box.extend(flat[i]);
}

void PATHDATA::flatten(VALARRAY<IPOINT>& array, int32_t tolerance) const
{
  int32_t i = 0;
  while (i < entries.count) {
    const PATHENTRY& e = entries[i];
    int32_t run = std::max<int32_t>(e.run, 1);
    int32_t end = std::min(i + run, points.count);
    if (e.kind == PATH_START || e.kind == PATH_LINE) {
      for (int32_t j = i; j < end; ++j) array.insert(points[j]);
    } else if (e.kind == PATH_CURVE) {
      for (int32_t j = i; j + 2 < end && j >= 1; j += 3) curve_at(j).flatten_into(array, tolerance);
    } else {
      return;
    }
    i += run;
  }
}

void PATHDATA::to_polygon(POLYGON& out, int32_t tolerance) const
{
  VALARRAY<IPOINT> flat;
  flat.grow_step = 10;
  flatten(flat, tolerance);
  // A closed path repeats its first point at the end, so the last flattened point is left out.
  out = POLYGON::from_points(flat.items, std::max(flat.count - 1, 0));
}

// Returns the number of the nearest segment, 0 for none, and narrows limit to its distance on the
// way. With limit 10 and distances 8, 5 and 5, limit falls to 8, then 5, and the third segment
// wins because a tie goes to the later one.
int32_t PATHDATA::hit_test(const IPOINT& point, int32_t& limit) const
{
  // Walk no further than both arrays reach, should a caller have let them part.
  const int32_t n = std::min(points.count, entries.count);
  if (n < 2) return 0;
  // An unlimited test (limit -1) takes the nearest segment wherever it is.
  if (limit >= 0) {
    IBOX grown = box;
    grown.inflate(limit);
    if (!grown.contains(point)) return 0;
  }
  int32_t result = 0;
  int32_t b = 1;
  while (b < n) {
    int32_t d;
    int32_t segment = b;
    if (entries[b].kind == PATH_LINE) {
      d = point_segment_distance(SEGMENT{points[b - 1], points[b]}, point);
      b += 1;
    } else {
      if (b + 2 >= n) break;
      d = curve_at(b).distance(point);
      b += 3;
    }
    if (d >= 0 && (limit == -1 || d <= limit)) {
      limit = d;
      result = segment;
    }
  }
  return result;
}

int32_t PATHDATA::snap(uint16_t& flags, SNAPQUERY& query, const IPOINT& target, int32_t distance) const
{
  const int32_t n = std::min(points.count, entries.count);
  IBOX grown = box;
  grown.inflate(distance);
  if (!grown.contains(target) || n < 2) return 0;
  int32_t result = 0;
  int32_t b = 1;
  VALARRAY<IPOINT> chords;
  chords.grow_step = 32;
  while (b < n) {
    int32_t segment = b;
    if (entries[b].kind == PATH_LINE) {
      if (SEGMENT{points[b - 1], points[b]}.try_snap(flags, query, distance)) result = segment;
      b += 1;
    } else {
      if (b + 2 >= n) break;
      chords.count = 0;
      curve_at(b).flatten_into(chords, 0);
      // Each chord reports the curve's first control as its segment, so the result can go straight
      // to insert_handle.
      for (int32_t k = 1; k < chords.count; ++k) {
        if (SEGMENT{chords[k - 1], chords[k]}.try_snap(flags, query, distance)) result = segment;
      }
      b += 3;
    }
  }
  return result;
}

int32_t PATHDATA::find_vertex(const IPOINT& point) const
{
  const int32_t n = std::min(points.count, entries.count);
  int32_t i = 0;
  while (i < n) {
    if (points[i] == point) return i;
    i += std::max<int32_t>(entries[i].run, 1);
  }
  return -1;
}

void PATHDATA::transform(const PLACEMENT& placement)
{
  for (int32_t i = 0; i < points.count; ++i) points[i].transform_by(placement);
  box.transform_by(placement);
}

int PATHDATA::insert_handle(int32_t b, const IPOINT& n, int curve)
{
  if (b < 1 || b >= points.count || points.count + 6 > MAX_POINTS) return 0;
  expand_runs();
  int result = 0;
  const PATHENTRY e = entries[b];
  if (e.kind == PATH_LINE) {
    result = 1;
    if (!curve) {
      insert_at(b, n, PATH_LINE, 1);
    } else {
      // Copied before remove_at shifts the arrays. The line becomes two curves through n with
      // controls at the thirds, so both still look straight: a (0,0), n (30,30) and p (60,0) give
      // (10,10), (20,20), (30,30), (40,20), (50,10), (60,0).
      IPOINT a = points[b - 1];
      IPOINT p = points[b];
      remove_at(b, 1);
      const IPOINT added[6] = {third(a, n, 1), third(a, n, 2), n, third(n, p, 1), third(n, p, 2), p};
      for (int k = 0; k < 6; ++k) insert_at(b + k, added[k], PATH_CURVE, k % 3 == 0 ? 3 : 1);
    }
  } else if (e.kind == PATH_CURVE && e.run == 3 && b + 2 < points.count) {
    result = 1;
    if (!curve) {
      // Two straight segments replace the curve: its first control becomes n, its end stays and
      // the other control goes.
      points[b] = n;
      entries[b] = PATHENTRY{PATH_LINE, 1};
      entries[b + 2] = PATHENTRY{PATH_LINE, 1};
      remove_at(b + 1, 1);
    } else {
      double t = -1.0;
      curve_at(b).closest_parameter(t, n, 1);
      if (t >= 0.0) {
        BEZIERPTS left, right;
        curve_at(b).split_at(t, left, right);
        // The left half reuses the three old places and ends at the split point, from which the
        // right half starts, so the outline keeps its shape.
        points[b] = left.p1;
        points[b + 1] = left.p2;
        points[b + 2] = left.p3;
        insert_at(b + 3, right.p1, PATH_CURVE, 3);
        insert_at(b + 4, right.p2, PATH_CURVE, 1);
        insert_at(b + 5, right.p3, PATH_CURVE, 1);
      }
    }
  }
  normalise();
  return result;
}

int PATHDATA::delete_handle(int32_t a)
{
  if (!is_closed() || a < 0 || a >= points.count) return 0;
  // Entry 0 is only the start mark, so the closing point, which heads or ends a real segment,
  // stands in for it.
  if (a == 0) a = points.count - 1;
  expand_runs();
  int32_t g = 0;
  if (entries[a].kind == PATH_LINE) {
    g = 1;
  } else if (a > 2 && entries[a - 2].kind == PATH_CURVE && entries[a - 2].run == 3) {
    a -= 2;
    g = 3;
  }
  if (g) {
    // c heads the segment after the deleted point, wrapping past the start entry to 1. Its end
    // becomes a straight point and its controls go, so one line joins the neighbours.
    int32_t c = (a + entries[a].run) % points.count;
    if (c == 0) c = 1;
    int32_t d = std::max<int32_t>(entries[c].run, 1);
    int32_t last_of_c = std::min(c + d - 1, points.count - 1);
    entries[last_of_c] = PATHENTRY{PATH_LINE, 1};
    // The higher indices go first, so that the lower ones still hold.
    if (c > a) {
      remove_at(c, d - 1);
      remove_at(a, g);
    } else {
      remove_at(a, g);
      remove_at(c, d - 1);
    }
    // When the closing point was the one removed, point 0 must follow the new last point: deleting
    // handle 0 of A, B, C, D, A leaves D, B, C, D.
    if (points.count > 0) points[0] = points[points.count - 1];
  }
  normalise();
  return 1;
}

int PATHDATA::move_handle(int32_t number, const IPOINT& position)
{
  if (points.count == 0) return 0;
  int32_t i = ((number % points.count) + points.count) % points.count;
  points[i] = position;
  // On a closed path the last point doubles point 0, so both must move or the path would open.
  if (number == points.count - 1) points[0] = position;
  update_box();
  return 1;
}

void PATHDATA::append_block(BYTEBUF& buffer) const
{
  if (points.count > MAX_POINTS) {
    ERRTRAP::throw_error(ERR_STREAM_DATA, "a path of %d points is too long to store", points.count);
  }
  int32_t n = points.count;
  // Each point takes ten bytes, eight for coordinates and two for kind and run: 5 points need 22 +
  // 50 = 72 bytes.
  uint8_t* p = buffer.append(PATH_BLOCK_HEADER + 10 * n);
  put_le16(p, uint32_t(n));
  put_le16(p + 2, 0);
  put_le32(p + 4, uint32_t(box.x1));
  put_le32(p + 8, uint32_t(box.y1));
  put_le32(p + 12, uint32_t(box.x2));
  put_le32(p + 16, uint32_t(box.y2));
  put_le16(p + 20, state);
  uint8_t* q = p + PATH_BLOCK_HEADER;
  for (int32_t i = 0; i < n; ++i, q += 8) {
    put_le32(q, uint32_t(points[i].x));
    put_le32(q + 4, uint32_t(points[i].y));
  }
  for (int32_t i = 0; i < n; ++i, q += 2) {
    q[0] = entries[i].kind;
    q[1] = entries[i].run;
  }
}

void PATHDATA::parse_block(RECCURSOR& cursor)
{
  clear();
  box = IBOX_EMPTY;
  state = 0;
  const uint8_t* h = cursor.take(PATH_BLOCK_HEADER, "path header");
  int32_t n = int16_t(get_le16(h));
  if (n < 0) corrupt("negative point count");
  IBOX stored = IBOX::raw(int32_t(get_le32(h + 4)), int32_t(get_le32(h + 8)), int32_t(get_le32(h + 12)),
                          int32_t(get_le32(h + 16)));
  uint16_t stored_state = uint16_t(get_le16(h + 20));
  if (cursor.remaining() < int64_t(10) * n) corrupt("fewer points than its count");
  const uint8_t* pts = cursor.take(int64_t(8) * n, "path points");
  const uint8_t* ent = cursor.take(int64_t(2) * n, "path point kinds");

  // Check the runs before taking anything in, so a bad block leaves the path empty.
  if (n > 0) {
    if (ent[0] != PATH_START || ent[1] != 1) corrupt("first point is not a start");
    int32_t i = 1;
    while (i < n) {
      uint8_t kind = ent[2 * i];
      uint8_t run = ent[2 * i + 1];
      // A zero run would also keep this loop from advancing.
      if (run < 1) corrupt("empty run");
      if (kind != PATH_LINE && kind != PATH_CURVE) corrupt("unknown segment kind");
      if (kind == PATH_CURVE && run % 3 != 0) corrupt("curve run not a multiple of three");
      i += run;
    }
    if (i != n) corrupt("runs do not end at the point count");
  }

  VALARRAY<IPOINT> read_points;
  VALARRAY<PATHENTRY> read_entries;
  read_points.grow_step = std::max(n, 1);
  read_entries.grow_step = std::max(n, 1);
  for (int32_t i = 0; i < n; ++i) {
    read_points.insert(IPOINT{int32_t(get_le32(pts + 8 * i)), int32_t(get_le32(pts + 8 * i + 4))});
    read_entries.insert(PATHENTRY{ent[2 * i], ent[2 * i + 1]});
  }
  points = read_points;
  entries = read_entries;
  points.grow_step = 10;
  entries.grow_step = 10;
  // Box and state are kept as stored, not worked out again from the points.
  box = stored;
  state = stored_state;
}
