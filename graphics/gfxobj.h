#pragma once
// The 2D graphic objects of designs and symbols: lines, boxes, circles,
// Bezier curves and arcs, texts, polylines, paths, and references to symbols
// and markers. A sheet's graphic holder owns exactly one; a symbol definition
// owns its members. Design, section, undo and library files hold them as byte
// records (wide, or narrow in libraries older than version 300) and symbol
// texts hold them as one text line each.
//
// Object size: 36 plus the bytes of the class fields as a record stores them.
// Each class writes and reads its fields one by one (put_fields, get_fields);
// the common record, text and rescaling code work on that field image.
#include <cstdint>
#include <cstdio>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/objpool.h"
#include "foundation/placement.h"
#include "graphics/gstyle.h"

class BYTEBUF;
class GFXDVC;
class PATHDATA;
class PTRARRAY;
class RECCURSOR;
class SORTARRAY;
class SYMBOLDEF;
struct GSTYLEDEF;

// Type codes, stored in records as one byte.
enum : uint16_t {
  GFX_LINE = 0,
  GFX_BOX = 1,
  GFX_CIRCLE = 2,
  GFX_BEZIER = 3,  // an arc too, once read
  GFX_TEXT = 4,
  GFX_POLYLINE = 5,
  GFX_SYMBOL = 6,
  GFX_PATH = 7,
  GFX_MARKER = 8,
};

// Kinds of the narrow records of old libraries.
enum : uint16_t {
  NARROW_LINE = 0x20,
  NARROW_BOX = 0x21,
  NARROW_CIRCLE = 0x22,
  NARROW_ARC = 0x23,
  NARROW_TEXT = 0x24,
  NARROW_SYMBOL = 0x25,
  NARROW_POLYLINE = 0x26,
};

// The record header ahead of the style block: length, object size, type, version.
inline constexpr int32_t GFX_RECORD_HEADER = 10;
// Bytes of the object size that are not class fields.
inline constexpr int32_t GFX_BASE_SIZE = 36;
// Where the class fields start in records of versions 0 and 1.
inline constexpr int32_t GFX_OLD_FIELDS = 16;
// Where the 16-bit values start in a narrow record.
inline constexpr int32_t GFX_NARROW_FIELDS = 10;
inline constexpr uint8_t GFX_RECORD_VERSION = 2;

// edit_handle actions, as the editor passes them.
enum : int {
  HANDLE_DELETE = 2,       // right button on a handle
  HANDLE_INSERT_HELD = 3,  // left button on the object, button still held
  HANDLE_INSERT = 4,       // left button on the object
};

// Key flags of edit_handle (the pump's shift_state).
inline constexpr uint16_t KEY_CTRL = 0x2000;
inline constexpr uint16_t KEY_ALT = 0x4000;

// System cursors shown over handles.
enum : int32_t {
  CURSOR_ALL = 32640,
  CURSOR_NWSE = 32642,
  CURSOR_NESW = 32643,
  CURSOR_WE = 32644,
  CURSOR_NS = 32645,
};

// One drag handle. Made with malloc (add_handle), so a PTRARRAY's clear
// releases it.
struct GFXHANDLE {
  int32_t number = 0;
  IPOINT position;  // in the object's frame when made
  int32_t user[4];  // the editor's own words; makers leave them unset
  int32_t colour = 0;
  int32_t cursor = CURSOR_ALL;
};

// Appends a new handle record to the list; the caller owns it.
GFXHANDLE* add_handle(PTRARRAY& list, int32_t number, const IPOINT& position, int32_t colour, int32_t cursor);

// The version of the text form being read: older layouts of boxes and curves
// below 300, of texts below 210, of symbol references below 200. A reader
// of an older file sets it; writers always write the current layout.
extern int32_t text_format_version;
inline constexpr int32_t TEXT_FORMAT_CURRENT = 300;

class GFXOBJ {
 public:
  // Style cleared, following its parent in everything and bound to the next style applied.
  GFXOBJ();
  explicit GFXOBJ(GSTYLEDEF* entry);
  GFXOBJ(const GFXOBJ&) = default;
  GFXOBJ& operator=(const GFXOBJ&) = delete;
  virtual ~GFXOBJ();
  // Objects of a class lie together, so walks over big drawings stream.
  static void* operator new(std::size_t size) { return pooled_new(size); }
  static void operator delete(void* p, std::size_t size) noexcept { pooled_delete(p, size); }

  // A copy; exact 0 keeps a text editable (room for a full text).
  virtual GFXOBJ* clone(int exact) const = 0;
  // The object at its stored size (always this object here).
  virtual GFXOBJ* shrink_to_size();
  // The world box of the drawn object.
  virtual IBOX& bounds(IBOX& out) const = 0;
  // A class that measures a distance d hits when d <= limit and stores d
  // into limit; -1 accepts any distance where a class says so. A point
  // beyond the reach (more than limit + 1 outside it) misses at once;
  // others are measured by hit_shape. Every class takes this same first
  // step, so a walk over many objects of mixed classes is not slowed by
  // calls that go to a different class each time.
  virtual int hit_test(IPOINT point, int32_t& limit) const;
  // The centre of the bounds, unturned; 0. Objects with a placement answer it and 1.
  virtual int origin(PLACEMENT& out) const;
  virtual int make_handles(PTRARRAY& list) const;
  // Action 2 is ignored; others tell the user the object has no such editing.
  virtual int edit_handle(const GFXHANDLE& handle, IPOINT point, int32_t tolerance, int action, uint16_t key_flags);
  // True for symbol and marker references of that name (any name for null).
  virtual int match_reference(const char* name, PLACEMENT* out) const;
  virtual int move_handle(const GFXHANDLE& handle);
  virtual void transform(const PLACEMENT& placement) = 0;
  virtual void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const = 0;
  virtual int edit();
  // Copies the object out, turned by the placement; keep is a SORTARRAY of
  // KEEPENTRY records, out a list of new objects.
  virtual void explode(SORTARRAY& keep, PTRARRAY& out, const PLACEMENT& placement) const;
  // Whether the piece joined the path.
  virtual int add_to_path(PATHDATA& path, const PLACEMENT& placement) const;
  virtual void replace_symbol(SYMBOLDEF* old_definition, SYMBOLDEF* new_definition);
  // Collects the definitions and global graphics styles the object uses.
  virtual void register_style(SORTARRAY& symbols, SORTARRAY& styles) const;

  // The record form (version 2). A record that fits neither its class nor
  // its bytes raises error 210 and changes nothing the caller keeps.
  virtual void store_record(BYTEBUF& buffer) const;
  virtual void load_record(RECCURSOR& cursor);
  virtual void load_narrow_record(RECCURSOR& cursor);
  // Every coordinate becomes value × a / b (64-bit product, truncated).
  virtual void rescale(int32_t a, int32_t b);
  // The text form, after the keyword; 0 refuses the line.
  virtual int read_text(FILE* file);
  virtual void write_text(FILE* file) const;
  virtual void reserved(int32_t a, int32_t b, int32_t c);

  // The class fields as a record stores them. fits: whether n field bytes
  // make an object of the class; get_fields takes exactly those n bytes
  // (0 when their content does not fit the class) and sets the object size.
  virtual int32_t field_bytes() const { return int32_t(size) - GFX_BASE_SIZE; }
  virtual int fits(int32_t n) const = 0;
  virtual void put_fields(uint8_t* out) const = 0;
  virtual int get_fields(const uint8_t* in, int32_t n) = 0;
  // Records of versions 0 and 1: the whole record; base: D bytes of the
  // current layout at offset 16.
  virtual int get_old_fields(const uint8_t* record, int64_t length, int version);

  // The box the shape's measured pieces lie in (the whole plane for a class
  // that keeps none); keep_reach stores it. A change of the geometry must
  // be followed by keep_reach, or hit tests would miss the moved shape.
  virtual IBOX reach_box() const { return WHOLE_PLANE; }
  void keep_reach() { reach = reach_box(); }
  static constexpr IBOX WHOLE_PLANE = IBOX::raw(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);

  int get_type(uint16_t& out) const
  {
    out = type;
    return 1;
  }
  // The shapes' edit: the graphics style dialog.
  int edit_style(const char* kind, int with_fill);

  static GFXOBJ* create_from_record(RECCURSOR& cursor);
  static GFXOBJ* create_from_narrow_record(RECCURSOR& cursor);
  static GFXOBJ* create_from_text(FILE* file);
  // The empty object of a type code (3 with old_arc: an arc); null for another code.
  static GFXOBJ* make_empty(int type, int old_arc);

  uint32_t size = 0;
  uint16_t type = 0;

 private:
  // Beside the vtable pointer, in the object's first cache line.
  IBOX reach = WHOLE_PLANE;

 public:
  GSTYLE style;

 protected:
  // Inside the bounds: a hit at distance 0.
  virtual int hit_shape(IPOINT point, int32_t& limit) const;
  // The header and style block of a version-2 record, the record's first
  // bytes reserved; the writer then appends its fields and calls end_record.
  uint8_t* begin_record(BYTEBUF& buffer, int32_t& start, uint32_t stored_size) const;
  static void end_record(BYTEBUF& buffer, int32_t start);
  // Half the pen width, for the bounds of stroked shapes.
  int32_t half_pen() const { return style.pen_width / 2; }
  // Reads the count and values of the common text line into the field image.
  int read_values(FILE* file);
};

// A hit at distance d: when d <= limit, limit becomes d and the result is 1.
inline int hit_at(int32_t d, int32_t& limit)
{
  if (d > limit) return 0;
  limit = d;
  return 1;
}

// The box two points span.
inline IBOX span_of(const IPOINT& a, const IPOINT& b)
{
  return IBOX::raw(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y);
}

// Whether the point lies more than margin outside x1..x2, y1..y2 along an
// axis. Without branches: which side a far point lies on is random, and a
// branch for each would be mispredicted over big drawings.
inline bool farther_than(const IPOINT& point, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t margin)
{
  auto larger = [](int64_t a, int64_t b) { return a < b ? b : a; };
  return larger(larger(point.x - x2, x1 - point.x), larger(point.y - y2, y1 - point.y)) > margin;
}

// Limits from here on are always measured.
inline constexpr int32_t HUGE_LIMIT = 1 << 30;

// Whether the point lies more than limit + 1 outside the box (x1 <= x2,
// y1 <= y2) along an axis. Every distance a hit test measures to a shape
// inside the box, rounded or truncated, then exceeds the limit, so the test
// can answer 0 without measuring; the one unit to spare covers the rounding.
inline bool beyond_limit(const IPOINT& point, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t limit)
{
  // Distances saturate at the largest coordinate: huge limits are measured.
  return limit < HUGE_LIMIT && farther_than(point, x1, y1, x2, y2, int64_t(limit) + 1);
}
inline bool beyond_limit(const IPOINT& point, const IBOX& box, int32_t limit)
{
  return beyond_limit(point, box.x1, box.y1, box.x2, box.y2, limit);
}

// Coordinates through rescale: 64-bit product, truncating division; b 0 keeps the value.
int32_t rescaled(int32_t value, int32_t a, int32_t b);

// A record that fits neither its class nor its bytes: error 210.
[[noreturn]] void corrupt_record(int type, int version, int64_t size, int64_t bytes);

// The keyword of a type code ("LINE" .. "MARKER"), or "".
const char* gfx_keyword(int type);

// How graphic objects talk to the user: 'E' an error and 'I' an
// information in the frame's prompt area, 'H' a help text there, 'A' an
// error alert box. Tests catch them here.
using GFX_MESSAGE_HOOK = void (*)(char kind, const char* text);
extern GFX_MESSAGE_HOOK gfx_message_hook;
void gfx_message(char kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
