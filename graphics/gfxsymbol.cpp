/*
 * Places named symbols in a drawing and keeps the definitions they stand for. A reference holds a
 * placement and a pointer to a definition shared through the symbol cache; it answers by composing
 * its placement with the caller's, or by taking the point back into the definition's frame, and
 * then asking the definition, which goes through its members. Drawing, bounds and hit tests of a
 * definition leave out members that are references, while explode and add_to_path can follow them
 * and use the expanding stack to stop at cycles. Records store a reference by name, and loading
 * binds it again.
 */
#include "graphics/gfxsymbol.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/sortarray.h"
#include "graphics/sgdvc.h"
#include "platform/base/lebytes.h"

namespace {

// The definitions being expanded by explode and add_to_path, outermost
// first: a reference to one of them would never end.
std::vector<const SYMBOLDEF*> expanding;

// Marks a definition as being expanded for as long as the object lives, so early returns unmark it
// too. Call active before creating one, since afterwards the definition finds itself. Objects must
// end in the reverse order of their creation, because the destructor pops the last entry.
struct EXPANSION {
  explicit EXPANSION(const SYMBOLDEF* d) { expanding.push_back(d); }
  ~EXPANSION() { expanding.pop_back(); }
  static bool active(const SYMBOLDEF* d) { return std::find(expanding.begin(), expanding.end(), d) != expanding.end(); }
};

// Draw flags of references in a preview: pen and both brushes in 0xC00000.
constexpr int32_t PREVIEW_REFERENCE_FLAGS = 0x07C00000;
// Narrow definitions carry no units field, so load passes this for their members; wide ones have
// the value in their header.
constexpr int32_t NARROW_UNITS = 25400;

// Symbols nest in symbol texts; deeper than this a line is refused rather
// than read on the stack.
constexpr int MAX_TEXT_NESTING = 32;
// Raised while read_text reads the members of a symbol and lowered again when it leaves.
int text_nesting = 0;

// Copies up to the first NUL, the end of the available bytes or LIBOBJ_NAME_SIZE - 1 characters,
// whichever comes first, and then ends the name. The source needs no NUL; the target needs room
// for LIBOBJ_NAME_SIZE bytes.
void copy_name(char* to, const uint8_t* from, int64_t available)
{
  int64_t n = 0;
  while (n < available && n < LIBOBJ_NAME_SIZE - 1 && from[n]) ++n;
  std::memcpy(to, from, size_t(n));
  to[n] = 0;
}

}  // namespace

// The cast relies on the symbol cache holding nothing but SYMBOLDEF objects.
SYMBOLDEF* find_symbol(const char* name) { return static_cast<SYMBOLDEF*>(symbol_cache().find(name)); }

// References.

GFXSYMBOL::GFXSYMBOL(const PLACEMENT& p, SYMBOLDEF* d) : placement(p), definition(d)
{
  // A definition whose name starts with '$' makes the reference a marker; without a definition it
  // is an ordinary symbol.
  type = d && d->name()[0] == '$' ? GFX_MARKER : GFX_SYMBOL;
  size = SYMBOL_SIZE;
}

GFXSYMBOL::GFXSYMBOL(int marker)
{
  type = marker ? GFX_MARKER : GFX_SYMBOL;
  size = SYMBOL_SIZE;
}

// Gives an empty string instead of null when unbound, so callers can compare, copy and print it
// directly.
const char* GFXSYMBOL::name() const { return definition ? definition->name() : ""; }

IBOX& GFXSYMBOL::bounds(IBOX& out) const
{
  out = IBOX_EMPTY;
  if (definition) definition->bounds(out);
  // An empty box has no corners worth placing and is returned as it is.
  if (!out.is_empty()) out.transform_by(placement);
  return out;
}

int GFXSYMBOL::hit_test(IPOINT point, int32_t& limit) const
{
  if (!definition) return 0;
  // The point moves into the definition's frame, so the members need no transforming. Turning and
  // mirroring keep distances, so limit holds there unchanged.
  point.untransform(placement.origin, placement.rotation, placement.mirror);
  return definition->hit_test(point, limit);
}

int GFXSYMBOL::origin(PLACEMENT& out) const
{
  out = placement;
  return 1;
}

// A null name matches this reference whatever it is called, and out may be null when just the
// match matters.
int GFXSYMBOL::match_reference(const char* wanted, PLACEMENT* out) const
{
  if (wanted && std::strcmp(wanted, name()) != 0) return 0;
  if (out) *out = placement;
  return 1;
}

void GFXSYMBOL::transform(const PLACEMENT& p) { placement.compose(p); }

void GFXSYMBOL::draw(const PLACEMENT& given, GFXDVC& device, int32_t flags) const
{
  if (definition) definition->draw_members(placement.composed(given), device, flags);
}

// The reference stays whole, as a placed copy, if its name is in the keep list, if it has no
// definition or if its definition is already being expanded. Otherwise its members go to out,
// placed by both placements. For a kept name the entry notes the copy, and a later one of the same
// name replaces it.
void GFXSYMBOL::explode(SORTARRAY& keep, PTRARRAY& out, const PLACEMENT& given) const
{
  auto* entry = static_cast<KEEPENTRY*>(keep.find(name()));
  if (entry || !definition || EXPANSION::active(definition)) {
    GFXOBJ* copy = clone(0);
    copy->transform(given);
    if (entry) entry->object = copy;
    out.insert(copy);
    return;
  }
  EXPANSION expansion(definition);
  definition->explode(keep, out, placement.composed(given));
}

int GFXSYMBOL::add_to_path(PATHDATA& path, const PLACEMENT& given) const
{
  if (!definition || EXPANSION::active(definition)) return 0;
  EXPANSION expansion(definition);
  const PLACEMENT composed = placement.composed(given);
  int joined = 0;
  // Each member is offered the path, and one that joins is enough for the result to be nonzero.
  for (int i = 0; i < definition->count(); ++i) joined |= definition->member(i)->add_to_path(path, composed);
  return joined;
}

void GFXSYMBOL::replace_symbol(SYMBOLDEF* old_definition, SYMBOLDEF* new_definition)
{
  if (definition == old_definition) definition = new_definition;
}

void GFXSYMBOL::register_style(SORTARRAY& symbols, SORTARRAY& styles) const
{
  if (definition) definition->register_symbols(symbols, styles);
}

void GFXSYMBOL::store_record(BYTEBUF& buffer) const
{
  // Of the geometry just the placement is written. The definition is represented by its name at
  // offset 28, which bind looks up again on loading.
  uint8_t* p = buffer.append(SYMBOL_RECORD);
  put_le32(p, SYMBOL_RECORD);
  put_le32(p + 4, SYMBOL_SIZE);
  p[8] = uint8_t(type);
  p[9] = GFX_RECORD_VERSION;
  put_le32(p + 16, uint32_t(placement.origin.x));
  put_le32(p + 20, uint32_t(placement.origin.y));
  put_le16(p + 24, uint16_t(placement.rotation));
  put_le16(p + 26, placement.mirror);
  // The name field is zeroed already and keeps a NUL at its end.
  std::memcpy(p + 28, name(), strnlen(name(), LIBOBJ_NAME_SIZE - 1));
}

// Leaves definition set in either case, to the one found or to an empty placeholder owned by the
// cache.
void GFXSYMBOL::bind(const char* wanted, const char* alert)
{
  definition = find_symbol(wanted);
  if (definition) return;
  // A placeholder, so that later references of the name find it and the
  // user is told once.
  gfx_message('A', alert, wanted);
  definition = new SYMBOLDEF(wanted);
  symbol_cache().insert(definition);
}

void GFXSYMBOL::load_record(RECCURSOR& cursor)
{
  const uint8_t* r = cursor.take(-1);
  const int64_t length = cursor.position() - r;
  // The length is tested first, so the size and kind are read only from a record of full length.
  if (length != SYMBOL_RECORD || get_le32(r + 4) != SYMBOL_SIZE || (r[8] != GFX_SYMBOL && r[8] != GFX_MARKER))
    corrupt_record(length > 8 ? r[8] : -1, length > 9 ? r[9] : -1, length >= 8 ? int64_t(get_le32(r + 4)) : 0, length);
  type = r[8];
  placement.origin = IPOINT{int32_t(get_le32(r + 16)), int32_t(get_le32(r + 20))};
  placement.rotation = int16_t(get_le16(r + 24));
  placement.mirror = uint16_t(get_le16(r + 26));
  char wanted[LIBOBJ_NAME_SIZE];
  copy_name(wanted, r + 28, SYMBOL_RECORD - 28);
  // Records before version 2 call the origin marker ORIGIN. Name and type are changed before bind,
  // so the lookup uses the new name.
  if (r[9] < 2 && std::strcmp(wanted, "ORIGIN") == 0) {
    type = GFX_MARKER;
    std::strcpy(wanted, "$MKRORIGIN");
  }
  bind(wanted, "Symbol %s used but not found in libraries.");
}

void GFXSYMBOL::load_narrow_record(RECCURSOR& cursor)
{
  const uint8_t* r = cursor.take(-1);
  const int64_t length = cursor.position() - r;
  if (length != SYMBOL_NARROW_RECORD) corrupt_record(NARROW_SYMBOL, 0, length, SYMBOL_NARROW_RECORD);
  // The placement starts at offset 10 and the name at 18. The narrow form has no marker kind, so
  // the type is set to a plain symbol.
  placement = scale_legacy_placement(r + 10);
  char wanted[LIBOBJ_NAME_SIZE];
  copy_name(wanted, r + 18, SYMBOL_NARROW_RECORD - 18);
  type = GFX_SYMBOL;
  bind(wanted, "Symbol %s used but not found in libraries.");
}

void GFXSYMBOL::rescale(int32_t a, int32_t b) { placement.rescale(a, b); }

// A marker is one line without members. A symbol's line ends with the member count, and the
// members follow in the coordinates of the drawing, because they are exploded through the
// placement; read_text takes them back. The keep list is empty, so only one level is opened and
// inner references write their own members in turn.
void GFXSYMBOL::write_text(FILE* file) const
{
  const PLACEMENT& p = placement;
  if (type == GFX_MARKER) {
    std::fprintf(file, "MARKER %d %d %d %d \"%s\"\n", p.origin.x, p.origin.y, p.rotation, p.mirror, name());
    return;
  }
  GFXOBJLIST members;
  KEEPLIST none;
  // A definition that holds itself is written once, its inner reference without members.
  if (definition && !EXPANSION::active(definition)) definition->explode(none, members, placement);
  // Created after the test above and alive through the loop below, so an inner reference to the
  // same definition finds it active and writes a count of 0.
  EXPANSION expansion(definition);
  std::fprintf(file, "SYMBOL %d %d %d %d \"%s\" %d\n", p.origin.x, p.origin.y, p.rotation, p.mirror, name(),
               members.count);
  for (int i = 0; i < members.count; ++i) members.at(i)->write_text(file);
}

int GFXSYMBOL::read_text(FILE* file)
{
  int x = 0, y = 0;
  short rotation = 0, mirror = 0;
  char quote = 0;
  // The space before %c skips blanks up to the opening quote, which must be there. The name is
  // then read character by character, so it may contain spaces.
  if (std::fscanf(file, " %d %d %hd %hd %c", &x, &y, &rotation, &mirror, &quote) != 5 || quote != '"') return 0;
  char wanted[LIBOBJ_NAME_SIZE] = {};
  int n = 0;
  for (;;) {
    const int c = std::fgetc(file);
    if (c == EOF) return 0;
    if (c == '"') break;
    // One place is left for the NUL. wanted starts zeroed, so it is a proper string here and after
    // the loop.
    if (n == LIBOBJ_NAME_SIZE - 1) {
      gfx_message('A', "Symbol name \"%s...\" is longer than %d characters.", wanted, LIBOBJ_NAME_SIZE - 1);
      return 0;
    }
    wanted[n++] = char(c);
  }
  placement = PLACEMENT{IPOINT{x, y}, rotation, uint16_t(mirror)};
  // Markers, and symbols in text before version 200, carry no member count, so nothing more is
  // read and the name is looked up instead.
  if (type == GFX_MARKER || text_format_version < 200) {
    bind(wanted, "SYMBOL %s used but not in libraries!");
    return 1;
  }
  short count = 0;
  if (std::fscanf(file, " %hd", &count) != 1 || count < 0 || text_nesting >= MAX_TEXT_NESTING) return 0;
  GFXOBJLIST objects;
  ++text_nesting;
  // Lowers the nesting on every way out of the function, exceptions included.
  struct LEAVE {
    ~LEAVE() { --text_nesting; }
  } leave;
  for (int i = 0; i < count; ++i)
    if (GFXOBJ* object = GFXOBJ::create_from_text(file)) objects.insert(object);
  // The members come rescaled; so must the origin they are taken back from.
  PLACEMENT origin = placement;
  origin.rescale(file_unit_factor, program_unit_divisor);
  SYMBOLDEF* made = SYMBOLDEF::from_objects(wanted, origin, objects);
  // The reference takes the definition that add_version returns, which need not be made itself.
  definition = static_cast<SYMBOLDEF*>(symbol_cache().add_version(made));
  return 1;
}

// Definitions.

SYMBOLDEF::SYMBOLDEF(const char* name) : LIBOBJ(name) {}

SYMBOLDEF::~SYMBOLDEF() = default;

LIBOBJ* SYMBOLDEF::make_empty(const char* name) { return new SYMBOLDEF(name); }

// Takes over the objects and moves them into the frame of origin. With an unturned origin at (100,
// 50), a point at (110, 70) becomes (10, 20).
SYMBOLDEF* SYMBOLDEF::from_objects(const char* name, const PLACEMENT& origin, PTRARRAY& objects)
{
  auto* d = new SYMBOLDEF(name);
  const PLACEMENT inverse = origin.inverse();
  for (int i = 0; i < objects.count; ++i) {
    auto* object = static_cast<GFXOBJ*>(objects.items[i]);
    object->transform(inverse);
    d->add(object->shrink_to_size());
  }
  // The definition holds the objects now, so the list is emptied to keep them from having two
  // owners.
  objects.count = 0;
  return d;
}

void SYMBOLDEF::add(GFXOBJ* object)
{
  if (object) members.insert(object);
}

// References are left out, as in hit_test and draw_members. The first box that is not empty starts
// the result and later ones are united with it; with none, the result stays empty.
IBOX& SYMBOLDEF::bounds(IBOX& out) const
{
  out = IBOX_EMPTY;
  for (int i = 0; i < members.count; ++i) {
    if (is_reference(*member(i))) continue;
    IBOX b;
    member(i)->bounds(b);
    if (b.is_empty()) continue;
    if (out.is_empty())
      out = b;
    else
      out.unite(b);
  }
  return out;
}

int SYMBOLDEF::hit_test(IPOINT point, int32_t& limit) const
{
  // The loop does not stop at the first hit: all members that are not references get the same
  // limit by reference.
  int hit = 0;
  for (int i = 0; i < members.count; ++i)
    if (!is_reference(*member(i))) hit |= member(i)->hit_test(point, limit);
  return hit;
}

// The first member that matches wins, and its placement is in the definition's own coordinates.
int SYMBOLDEF::find_marker(const char* wanted, PLACEMENT& out) const
{
  for (int i = 0; i < members.count; ++i)
    if (member(i)->match_reference(wanted, &out)) return 1;
  return 0;
}

void SYMBOLDEF::draw_members(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const
{
  for (int i = 0; i < members.count; ++i)
    if (!is_reference(*member(i))) member(i)->draw(placement, device, flags);
}

void SYMBOLDEF::explode(SORTARRAY& keep, PTRARRAY& out, const PLACEMENT& placement) const
{
  for (int i = 0; i < members.count; ++i) {
    GFXOBJ* copy = member(i)->clone(0);
    // With an empty keep list the members are copied as they are, references included, and out
    // takes the copies. Otherwise each copy is exploded in turn and then freed, so explode must
    // put objects of its own into out, as GFXSYMBOL::explode does with its clone.
    if (keep.count == 0) {
      copy->transform(placement);
      out.insert(copy);
    } else {
      std::unique_ptr<GFXOBJ> owned(copy);
      copy->explode(keep, out, placement);
    }
  }
}

void SYMBOLDEF::register_symbols(SORTARRAY& symbols, SORTARRAY& styles) const
{
  // The name goes in before the members are visited. They come back here through register_style,
  // and a definition that holds itself ends at this test.
  if (symbols.find_index(name()) >= 0) return;
  symbols.insert(name(), const_cast<SYMBOLDEF*>(this));
  for (int i = 0; i < members.count; ++i) member(i)->register_style(symbols, styles);
}

void SYMBOLDEF::inherit_styles(GSTYLEDEF* entry)
{
  for (int i = 0; i < members.count; ++i) member(i)->style.inherit(entry);
}

void SYMBOLDEF::render_preview(const PLACEMENT& placement, SGDVC& device) const
{
  IBOX box;
  bounds(box);
  if (!box.is_empty()) box.transform_by(placement);
  box.inflate(10);
  const IPOINT centre = box.centre();
  // The page is fitted to the placed box, widened by 10, before anything is drawn. References come
  // first with flags of their own, so the other members are drawn over them.
  device.fit_to_box(box, centre.x, centre.y);
  for (int i = 0; i < members.count; ++i)
    if (is_reference(*member(i))) member(i)->draw(placement, device, PREVIEW_REFERENCE_FLAGS);
  draw_members(placement, device, 0);
  device.end_page();
}

void SYMBOLDEF::store(BYTEBUF& buffer) const
{
  const int32_t start = buffer.size();
  // Reserves the header, whose length is known only after the members are written.
  buffer.append(12);
  for (int i = 0; i < members.count; ++i) member(i)->store_record(buffer);
  // Fetched after the members are stored, because appending may move the buffer. The length
  // includes the header: two members of 40 bytes each give 92.
  uint8_t* h = buffer.begin() + start;
  put_le32(h, uint32_t(buffer.size() - start));
  put_le32(h + 4, uint32_t(members.count));
  put_le32(h + 8, uint32_t(program_unit_divisor));
}

void SYMBOLDEF::load(RECCURSOR& cursor)
{
  members.clear();
  // Every member record is at least its length and kind.
  auto check_count = [this](uint32_t count, const RECCURSOR& c) {
    // Checked before the list grows, so a corrupt count cannot ask for a huge allocation: 100
    // bytes left allow at most 25 members.
    if (count > uint64_t(c.remaining()) / 4)
      ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: symbol %s holds %u members in %lld bytes", name(), count,
                           static_cast<long long>(c.remaining()));
    members.grow(int(count));
  };
  int skipped = 0;
  auto take_members = [&](RECCURSOR& c, uint32_t count, int32_t units) {
    for (uint32_t i = 0; i < count; ++i) {
      GFXOBJ* object = GFXOBJ::create_from_record(c);
      // A kind that cannot be created is passed over by taking its whole record, so the next
      // member is read from its proper start.
      if (!object) {
        c.take(-1);
        ++skipped;
        continue;
      }
      object->rescale(units, program_unit_divisor);
      add(object->shrink_to_size());
    }
  };
  if (cursor.wide()) {
    // The definition's own length bounds its members.
    RECCURSOR record(cursor.position(), 1, cursor.remaining());
    // The outer cursor steps over the whole definition at once, so it ends up behind it wherever
    // the last member stops.
    cursor.take(record.length());
    const uint8_t* h = record.take(12);
    const uint32_t count = get_le32(h + 4);
    check_count(count, record);
    take_members(record, count, int32_t(get_le32(h + 8)));
  } else {
    // The narrow header is 6 bytes with the count in the last two. Members are taken from the
    // caller's cursor itself, which advances with them.
    const uint8_t* h = cursor.take(6);
    const uint32_t count = get_le16(h + 4);
    check_count(count, cursor);
    take_members(cursor, count, NARROW_UNITS);
  }
  // Reported once with the total, after all members are read.
  if (skipped) gfx_message('A', "Symbol %s: %d member(s) of unknown type skipped.", name(), skipped);
}
