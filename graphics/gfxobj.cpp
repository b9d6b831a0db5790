/*
 * Supplies what the graphic classes share: default answers to hit tests, handles and editing, the
 * record and text forms, and the factories that read objects back. A factory picks the class from
 * a type code or keyword, makes an empty object and lets its virtual loader fill it; a unique_ptr
 * holds it meanwhile, so a refused or throwing load frees it. The default loaders and writers see
 * the class fields as one flat image of little-endian 32-bit words, which put_fields fills and
 * fits and get_fields check and take back. Text input is rescaled from file units after loading,
 * which the record factories do not do.
 */
#include "graphics/gfxobj.h"

#include <cctype>
#include <cstdarg>
#include <strings.h>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/ptrarray.h"
#include "foundation/reccursor.h"
#include "foundation/sortarray.h"
#include "foundation/stream.h"
#include "graphics/gfxpoly.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/gfxtext.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"

int32_t text_format_version = TEXT_FORMAT_CURRENT;

namespace {

void message_to_frame(char kind, const char* text)
{
  switch (kind) {
    case 'E':
      show_error("%s", text);
      break;
    case 'I':
      show_info("%s", text);
      break;
    case 'H':
      show_help("%s", text);
      break;
    default:
      alert_error("%s", text);
      break;
  }
}

// The largest field image of any class: a polyline of 256 points.
constexpr int32_t MAX_FIELD_BYTES = 4 + 8 * GFXPOLYLINE_MAX_POINTS;

// Indexed by type code, so the order must follow GFX_LINE = 0 to GFX_MARKER = 8.
const char* const keywords[] = {"LINE", "BOX", "CIRCLE", "BEZIER", "TEXT", "POLYLINE", "SYMBOL", "PATH", "MARKER"};

}  // namespace

GFX_MESSAGE_HOOK gfx_message_hook = message_to_frame;

// Text beyond 255 characters is cut. The hook receives a pointer into this call's stack buffer, so
// a replacement hook must copy whatever it wants to keep.
void gfx_message(char kind, const char* format, ...)
{
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gfx_message_hook(kind, text);
}

GFXHANDLE* add_handle(PTRARRAY& list, int32_t number, const IPOINT& position, int32_t colour, int32_t cursor)
{
  void* block = std::calloc(1, sizeof(GFXHANDLE));
  if (!block) out_of_memory_handler();
  auto* h = new (block) GFXHANDLE;
  h->number = number;
  h->position = position;
  h->colour = colour;
  h->cursor = cursor;
  list.insert(h);
  return h;
}

// The product needs 64 bits: 2000000 * 2540 / 1000 gives 5080000, though the product 5080000000
// exceeds 32 bits. Division truncates toward zero, so 7 and -7 halved become 3 and -3. The
// quotient itself must fit 32 bits.
int32_t rescaled(int32_t value, int32_t a, int32_t b)
{
  if (b == 0) return value;
  return int32_t(int64_t(value) * a / b);
}

void corrupt_record(int type, int version, int64_t size, int64_t bytes)
{
  ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: type %d version %d size %lld in %lld bytes", type, version,
                       static_cast<long long>(size), static_cast<long long>(bytes));
}

const char* gfx_keyword(int type) { return type >= 0 && type <= GFX_MARKER ? keywords[type] : ""; }

GFXOBJ::GFXOBJ() { style.flags = GS_FOLLOW_ALL | GS_BIND; }

GFXOBJ::GFXOBJ(GSTYLEDEF* entry) { style.from_global(entry); }

GFXOBJ::~GFXOBJ() = default;

GFXOBJ* GFXOBJ::shrink_to_size() { return this; }

// Rejects far points with the stored reach box alone and makes the virtual hit_shape call just for
// the rest. Reach starts as the whole plane, which rejects nothing, so a class that never calls
// keep_reach is still measured correctly.
int GFXOBJ::hit_test(IPOINT point, int32_t& limit) const
{
  // Below -1 nothing measured hits either; texts hit whatever the limit.
  if (beyond_limit(point, reach, limit < -1 ? -1 : limit)) return 0;
  return hit_shape(point, limit);
}

// Does not compare with the incoming limit: a point inside the bounds hits even when limit is
// negative, and limit then becomes 0.
int GFXOBJ::hit_shape(IPOINT point, int32_t& limit) const
{
  IBOX box;
  if (!bounds(box).contains(point)) return 0;
  limit = 0;
  return 1;
}

int GFXOBJ::origin(PLACEMENT& out) const
{
  IBOX box;
  out = PLACEMENT{bounds(box).centre(), 0, 0};
  return 0;
}

int GFXOBJ::make_handles(PTRARRAY&) const { return 0; }

int GFXOBJ::edit_handle(const GFXHANDLE&, IPOINT, int32_t, int action, uint16_t)
{
  if (action != HANDLE_DELETE) gfx_message('E', "Operation not supported on this graphic object!");
  return 0;
}

int GFXOBJ::match_reference(const char*, PLACEMENT*) const { return 0; }

int GFXOBJ::move_handle(const GFXHANDLE&) { return 0; }

int GFXOBJ::edit()
{
  gfx_message('E', "This graphic object cannot be edited.");
  return 0;
}

// The list receives a new, independent copy already moved into the caller's frame; this object
// stays unchanged.
void GFXOBJ::explode(SORTARRAY&, PTRARRAY& out, const PLACEMENT& placement) const
{
  GFXOBJ* copy = clone(0);
  copy->transform(placement);
  out.insert(copy);
}

int GFXOBJ::add_to_path(PATHDATA&, const PLACEMENT&) const { return 0; }

void GFXOBJ::replace_symbol(SYMBOLDEF*, SYMBOLDEF*) {}

void GFXOBJ::register_style(SORTARRAY&, SORTARRAY& styles) const
{
  if (style.parent) styles.insert(style.parent->name, style.parent);
}

void GFXOBJ::reserved(int32_t, int32_t, int32_t) {}

// Only the first 15 characters of kind reach the title, in lower case. The result is 1 whatever
// the user does in the dialog.
int GFXOBJ::edit_style(const char* kind, int with_fill)
{
  char lower[16] = {};
  for (int i = 0; kind[i] && i < 15; ++i) lower[i] = char(std::tolower(static_cast<unsigned char>(kind[i])));
  char title[64];
  std::snprintf(title, sizeof title, "Edit %s's graphic style", lower);
  GSTYLE::edit(style, title, global_gstyles(), with_fill);
  return 1;
}

// Record form.

uint8_t* GFXOBJ::begin_record(BYTEBUF& buffer, int32_t& start, uint32_t stored_size) const
{
  // Kept as an offset, not a pointer, because later appends can move the buffer's storage.
  start = buffer.size();
  buffer.append(GFX_RECORD_HEADER);
  style.append_block(buffer);
  // Taken only after the style block is appended, for the same reason. Bytes 0 to 3 stay open
  // until end_record knows the full length.
  uint8_t* p = buffer.begin() + start;
  put_le32(p + 4, stored_size);
  p[8] = uint8_t(type);
  p[9] = GFX_RECORD_VERSION;
  return p;
}

void GFXOBJ::end_record(BYTEBUF& buffer, int32_t start)
{
  put_le32(buffer.begin() + start, uint32_t(buffer.size() - start));
}

// Two sizes go into the record: the object size, 36 plus the field bytes, and the record length,
// which also covers the header and the style block. An object with 16 field bytes stores 52 as its
// object size.
void GFXOBJ::store_record(BYTEBUF& buffer) const
{
  int32_t start = 0;
  const int32_t n = field_bytes();
  begin_record(buffer, start, uint32_t(GFX_BASE_SIZE + n));
  put_fields(buffer.append(n));
  end_record(buffer, start);
}

void GFXOBJ::load_record(RECCURSOR& cursor)
{
  const uint8_t* h = cursor.peek(GFX_RECORD_HEADER);
  const int version = h[9];
  // Versions 0 and 1 have no style block to parse here; the whole record is taken at once and
  // get_old_fields finds the fields by fixed offset.
  if (version < 2) {
    const uint8_t* r = cursor.take(-1);
    const int64_t length = cursor.position() - r;
    if (length < GFX_OLD_FIELDS || !get_old_fields(r, length, version))
      corrupt_record(r[8], version, int64_t(get_le32(r + 4)), length);
    type = r[8];
    return;
  }
  cursor.take(GFX_RECORD_HEADER);
  const int64_t stored = get_le32(h + 4);
  const int record_type = h[8];
  style.parse_block(cursor, global_gstyles());
  const int64_t n = stored - GFX_BASE_SIZE;
  // The range tests come before fits so that the narrowing to 32 bits cannot change n. A stored
  // size of 52 asks for 16 field bytes; one below 36 makes n negative and is refused.
  if (n < 0 || n > cursor.remaining() || !fits(int32_t(n)))
    corrupt_record(record_type, version, stored, cursor.remaining());
  const uint8_t* fields = cursor.take(n);
  if (!get_fields(fields, int32_t(n))) corrupt_record(record_type, version, stored, n);
  type = uint16_t(record_type);
}

int GFXOBJ::get_old_fields(const uint8_t* record, int64_t length, int)
{
  // Old records count 12 bytes besides the fields, not 36. A stored size of 28 gives d = 16, so
  // the record must hold at least 16 + 16 = 32 bytes.
  const int64_t d = int64_t(get_le32(record + 4)) - 12;
  if (d < 0 || d > length - GFX_OLD_FIELDS || !fits(int32_t(d))) return 0;
  return get_fields(record + GFX_OLD_FIELDS, int32_t(d));
}

// Widens the 16-bit values to the 32-bit field image and loads that. A record of 18 bytes holds
// (18 - 10) / 2 = 4 values, hence 16 image bytes. Suits only classes whose fields are purely x, y
// pairs; others must override it.
void GFXOBJ::load_narrow_record(RECCURSOR& cursor)
{
  const uint8_t* r = cursor.take(-1);
  const int64_t length = cursor.position() - r;
  const int64_t values = (length - GFX_NARROW_FIELDS) / 2;
  const uint16_t kind = uint16_t(get_le16(r + 2));
  if (length < GFX_NARROW_FIELDS || (length - GFX_NARROW_FIELDS) % 2 || values * 4 > MAX_FIELD_BYTES ||
      !fits(int32_t(values * 4)))
    corrupt_record(kind, 0, length, length);
  uint8_t image[MAX_FIELD_BYTES];
  for (int64_t i = 0; i < values; ++i) {
    // The cast to int16_t restores the sign before widening. Even positions are x values and odd
    // ones y, each with its own factor.
    const int32_t v = int16_t(get_le16(r + GFX_NARROW_FIELDS + 2 * i));
    put_le32(image + 4 * i, uint32_t(v * (i % 2 ? legacy_y_factor : legacy_x_factor)));
  }
  if (!get_fields(image, int32_t(values * 4))) corrupt_record(kind, 0, length, length);
}

void GFXOBJ::rescale(int32_t a, int32_t b)
{
  // Every field of the classes that keep this one is a coordinate.
  uint8_t image[MAX_FIELD_BYTES];
  const int32_t n = field_bytes();
  put_fields(image);
  for (int32_t i = 0; i + 4 <= n; i += 4) put_le32(image + i, uint32_t(rescaled(int32_t(get_le32(image + i)), a, b)));
  get_fields(image, n);
}

// Text form.

void GFXOBJ::write_text(FILE* file) const
{
  uint8_t image[MAX_FIELD_BYTES];
  const int32_t n = field_bytes() / 4;
  put_fields(image);
  std::fprintf(file, "%s %d", gfx_keyword(type), n);
  for (int32_t i = 0; i < n; ++i) std::fprintf(file, " %d", int32_t(get_le32(image + 4 * i)));
  std::fputc('\n', file);
}

int GFXOBJ::read_values(FILE* file)
{
  int n = 0;
  // n is bounded before it is multiplied by 4, so the product cannot overflow and the values read
  // below stay inside the image.
  if (std::fscanf(file, " %d", &n) != 1 || n < 0 || n > MAX_FIELD_BYTES / 4 || !fits(n * 4)) return 0;
  uint8_t image[MAX_FIELD_BYTES];
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (std::fscanf(file, " %d", &v) != 1) return 0;
    put_le32(image + 4 * i, uint32_t(v));
  }
  return get_fields(image, n * 4);
}

int GFXOBJ::read_text(FILE* file) { return read_values(file); }

// Factories.

GFXOBJ* GFXOBJ::make_empty(int code, int old_arc)
{
  switch (code) {
    case GFX_LINE:
      return new GFXLINE;
    case GFX_BOX:
      return new GFXBOX;
    case GFX_CIRCLE:
      return new GFXCIRCLE;
    case GFX_BEZIER:
      // Type code 3 covers both curves and arcs; old_arc alone decides which class is built.
      return old_arc ? new GFXARC : new GFXBEZIER;
    case GFX_TEXT:
      return new GFXTEXT;
    case GFX_POLYLINE:
      return new GFXPOLYLINE;
    case GFX_SYMBOL:
      return new GFXSYMBOL(0);
    case GFX_PATH:
      return new GFXPATH;
    case GFX_MARKER:
      return new GFXSYMBOL(1);
    default:
      return nullptr;
  }
}

GFXOBJ* GFXOBJ::create_from_record(RECCURSOR& cursor)
{
  if (cursor.wide() != 1) return create_from_narrow_record(cursor);
  const uint8_t* h = cursor.peek(GFX_RECORD_HEADER);
  // Only the header is peeked at here, because load_record reads the record again from its start.
  // Version 0 marks a type 3 record as an arc.
  std::unique_ptr<GFXOBJ> object(make_empty(h[8], h[9] == 0));
  if (!object) return nullptr;
  object->load_record(cursor);
  return object.release();
}

GFXOBJ* GFXOBJ::create_from_narrow_record(RECCURSOR& cursor)
{
  const uint8_t* h = cursor.peek(4);
  std::unique_ptr<GFXOBJ> object;
  switch (get_le16(h + 2)) {
    case NARROW_LINE:
      object.reset(new GFXLINE);
      break;
    case NARROW_BOX:
      object.reset(new GFXBOX);
      break;
    case NARROW_CIRCLE:
      object.reset(new GFXCIRCLE);
      break;
    case NARROW_ARC:
      object.reset(new GFXARC);
      break;
    case NARROW_TEXT:
      object.reset(new GFXTEXT);
      break;
    case NARROW_SYMBOL:
      object.reset(new GFXSYMBOL(0));
      break;
    case NARROW_POLYLINE:
      object.reset(new GFXPOLYLINE);
      break;
    default:
      return nullptr;
  }
  object->load_narrow_record(cursor);
  return object.release();
}

GFXOBJ* GFXOBJ::create_from_text(FILE* file)
{
  static const struct {
    const char* word;
    int type;
    int arc;
  } table[] = {{"LINE", GFX_LINE, 0},     {"BOX", GFX_BOX, 0},    {"CIRCLE", GFX_CIRCLE, 0},
               {"BEZIER", GFX_BEZIER, 0}, {"ARC", GFX_BEZIER, 1}, {"POLYLINE", GFX_POLYLINE, 0},
               {"PATH", GFX_PATH, 0},     {"TEXT", GFX_TEXT, 0},  {"SYMBOL", GFX_SYMBOL, 0},
               {"MARKER", GFX_MARKER, 0}};
  char word[32];
  if (std::fscanf(file, " %31s", word) != 1) return nullptr;
  for (const auto& entry : table) {
    if (strcasecmp(word, entry.word) != 0) continue;
    std::unique_ptr<GFXOBJ> object(make_empty(entry.type, entry.arc));
    if (!object->read_text(file)) return nullptr;
    // Must follow read_text, since the values are still in file units until then.
    object->rescale(file_unit_factor, program_unit_divisor);
    return object.release();
  }
  return nullptr;
}
