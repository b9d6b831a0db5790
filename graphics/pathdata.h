#pragma once
// A chain of straight segments and cubic curves: the outline of a path object,
// what enter_path builds point by point, and what the devices stroke and fill.
// Each point has a two-byte entry: its kind (0 start, 1 straight, 2 curve) and,
// at the first point of a run of equal kind, the run's length.
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/polygon.h"
#include "foundation/valarray.h"
#include "graphics/bezierpts.h"

class BYTEBUF;
class PTRARRAY;
class RECCURSOR;
struct GFXHANDLE;
struct PLACEMENT;
struct SNAPQUERY;

struct PATHENTRY {
  uint8_t kind = 0;
  uint8_t run = 1;
};

enum : uint8_t {
  PATH_START = 0,
  PATH_LINE = 1,
  PATH_CURVE = 2,
};

// Bit 0 of the state: the path holds at least one curve.
inline constexpr uint16_t PATH_HAS_CURVE = 0x0001;

// Size of the stored block's header: count, zero, box, state.
inline constexpr int32_t PATH_BLOCK_HEADER = 22;

class PATHDATA {
 public:
  PATHDATA();

  void assign(const PATHDATA& other);
  void copy_of(const PATHDATA& other);
  void clear();

  int append_point(const IPOINT& p);
  int append_segment(const SEGMENT& segment);
  int append_bezier(const BEZIERPTS& curve);
  int append_polyline(const IPOINT* points, int32_t n);
  void close();

  int insert_handle(int32_t segment, const IPOINT& point, int curve);
  int delete_handle(int32_t index);
  int move_handle(int32_t number, const IPOINT& position);

  // One handle per point from index 1 (the closing point stands for point
  // 0), numbered by the list's count + 1; whether the list holds any.
  int make_handles(PTRARRAY& list) const;
  // Delete (action 2, with Alt) or insert (action 3) a handle; 1 when the
  // path changed. Refusals are told in the prompt area.
  int edit_handle(const GFXHANDLE& handle, const IPOINT& point, int32_t tolerance, int action, uint16_t key_flags);

  void expand_runs();
  void merge_runs();
  int normalise();

  void update_box();
  void flatten(VALARRAY<IPOINT>& array, int32_t tolerance) const;
  void to_polygon(POLYGON& out, int32_t tolerance) const;

  int32_t hit_test(const IPOINT& point, int32_t& limit) const;
  // Offers every segment and curve chord to the query (flags as for the
  // foundation's snapping); the number of the last segment that was taken.
  int32_t snap(uint16_t& flags, SNAPQUERY& query, const IPOINT& target, int32_t distance) const;
  int32_t find_vertex(const IPOINT& point) const;
  void transform(const PLACEMENT& placement);

  void append_block(BYTEBUF& buffer) const;
  // Reads and checks a stored block; a block that is not a consistent path
  // raises ERR_STREAM_DATA and leaves the path empty.
  void parse_block(RECCURSOR& cursor);

  int32_t count() const { return points.count; }
  bool is_closed() const { return points.count > 1 && points[0] == points[points.count - 1]; }
  const IPOINT& point(int32_t i) const { return points[i]; }
  const PATHENTRY& entry(int32_t i) const { return entries[i]; }

  IBOX box = IBOX_EMPTY;
  uint16_t state = 0;
  VALARRAY<IPOINT> points;
  VALARRAY<PATHENTRY> entries;

 private:
  void add(const IPOINT& p, uint8_t kind, uint8_t run);
  void insert_at(int32_t index, const IPOINT& p, uint8_t kind, uint8_t run);
  void remove_at(int32_t index, int32_t n);
  BEZIERPTS curve_at(int32_t first_control) const;
};
