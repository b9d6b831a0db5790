/*
 * Builds, measures, draws and stores device definitions, keeping body and pins in one device frame
 * that a placement carries onto the sheet. Measuring and drawing treat the body first and then the
 * pins, with optional replacement texts matched to the pins by index. A stored record holds a
 * header, the body symbol, the pin records and the property text in that order, and the reader
 * depends on it. Reading fills local objects first and hands them to the device only once the
 * whole record has parsed.
 */
#include "design/devicedef.h"

#include <strings.h>

#include <cstring>

#include "design/pinoutdef.h"
#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"
#include "graphics/gfxsymbol.h"
#include "graphics/sgdvc.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"

namespace {

// Four little-endian 32-bit words: record length, offset of the property text, pin count and unit
// scale.
constexpr std::int32_t HEADER = 16;
constexpr std::int32_t LEGACY_HEADER = 6;
// Legacy records store no unit scale, so their pins are rescaled from this one.
constexpr std::int32_t LEGACY_UNITS = 25400;
constexpr std::int32_t PREVIEW_MARGIN = 254000;

}  // namespace

LIBOBJ* make_library_object(const char* name)
{
  if (is_pinout_name(name)) return new PINOUTDEF(name);
  return new DEVICEDEF(name);
}

DEVICEDEF::DEVICEDEF(const char* name) : LIBOBJ(name) {}

DEVICEDEF::DEVICEDEF(const char* name, const PLACEMENT& origin, PTRARRAY& objects,
                     std::vector<std::unique_ptr<PINDESC>> pin_list, const PROPTEXT& text)
    : LIBOBJ(name), symbol(SYMBOLDEF::from_objects(name, origin, objects)), pins(std::move(pin_list)), properties(text)
{
  // The body was built about the origin, so the pins are shifted by its negative to land in the
  // same frame: with an origin at (100, 50), a pin at (120, 50) moves to (20, 0).
  PLACEMENT shift;
  shift.origin = IPOINT{-origin.origin.x, -origin.origin.y};
  for (auto& pin : pins) pin->placement.compose(shift);
}

DEVICEDEF::~DEVICEDEF() = default;

// Only the first character behind the last colon counts: "X:C" gives 2. "X:A" and a name without a
// colon both give 0, so 0 does not tell them apart.
std::int32_t DEVICEDEF::element_index() const
{
  const char* colon = std::strrchr(name(), ':');
  if (!colon || colon[1] < 'A' || colon[1] > 'Z') return 0;
  return colon[1] - 'A';
}

const char* DEVICEDEF::base_name(const char* name)
{
  static char buffer[LIBOBJ_NAME_SIZE + 1];
  const char* p = name;
  while (*p == '.') ++p;
  const char* dot = std::strchr(p, '.');
  // The length counts from name, not from p, which keeps the leading dots: "..AB.C" finds its dot
  // at index 4 and gives "..AB".
  size_t n = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  if (n > LIBOBJ_NAME_SIZE) n = LIBOBJ_NAME_SIZE;
  std::memcpy(buffer, name, n);
  buffer[n] = 0;
  return buffer;
}

// Case is ignored and the first match wins. The result points into the pin, so it lasts only as
// long as the pin and its text do.
const char* DEVICEDEF::pin_name_of(const char* number) const
{
  for (const auto& pin : pins)
    if (strcasecmp(pin->number, number) == 0) return pin->name;
  return nullptr;
}

const char* DEVICEDEF::pin_number_of(const char* pin_name) const
{
  for (const auto& pin : pins)
    if (strcasecmp(pin->name, pin_name) == 0) return pin->number;
  return nullptr;
}

// When texts is given it runs parallel to pins and must have an entry for each of them.
void DEVICEDEF::extent(IBOX& box, bool nodes_only, const PLACEMENT& placement, const PINTEXTREC* texts) const
{
  box = IBOX_EMPTY;
  if (symbol) {
    symbol->bounds(box);
    // Only the body's box needs the transform; the pins are given the placement and extend the box
    // in sheet coordinates.
    if (!box.is_empty()) box.transform_by(placement);
  }
  for (size_t i = 0; i < pins.size(); ++i) {
    const PINTEXTREC* text = texts ? &texts[i] : nullptr;
    if (nodes_only)
      box.extend(pins[i]->node_point(placement));
    else
      pins[i]->extent(box, placement, text);
  }
}

void DEVICEDEF::draw_pins(const PLACEMENT& placement, GFXDVC& device, const PINTEXTREC* texts, int mode) const
{
  if (symbol) symbol->draw_members(placement, device, mode);
  if (mode == PINDRAW_BODY_ONLY) return;
  for (size_t i = 0; i < pins.size(); ++i) pins[i]->draw(placement, device, mode, texts ? &texts[i] : nullptr);
}

void DEVICEDEF::draw(const PLACEMENT& placement, SGDVC& device)
{
  IBOX box;
  extent(box, false, placement, nullptr);
  // A device with neither body nor pins has nothing to fit, so it leaves before a page is started.
  if (box.is_empty()) return;
  IPOINT centre = box.centre();
  box.inflate(PREVIEW_MARGIN);
  device.fit_to_box(box, centre.x, centre.y);
  draw_pins(placement, device, nullptr, PINDRAW_NORMAL);
  device.end_page();
}

void DEVICEDEF::rebind_pins(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol)
{
  for (auto& pin : pins)
    if (pin->symbol == old_symbol) pin->set_symbol(new_symbol);
}

void DEVICEDEF::register_objects(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& styles)
{
  devices.insert(name(), this);
  if (symbol) symbol->register_symbols(symbols, styles);
  for (auto& pin : pins)
    if (pin->symbol) pin->symbol->register_symbols(symbols, styles);
}

void DEVICEDEF::inherit_styles()
{
  // Only the first global style is passed on, and the count check keeps at(0) from reading an
  // empty list.
  if (symbol && global_gstyles().count > 0) symbol->inherit_styles(global_gstyles().at(0));
}

// The labels go where no drawn pin points, judged after the component's own rotation. The origins
// are overwritten, but the mirror is toggled on whatever the caller passed in.
void DEVICEDEF::place_labels(const PLACEMENT& component, PLACEMENT& reference, PLACEMENT& value) const
{
  bool top = false, bottom = false, right = false;
  for (const auto& pin : pins) {
    if (!(pin->flags & PIN_DRAWN)) continue;
    switch (pin->direction(component)) {
      case 0:
        top = true;
        break;
      case 1800:
        bottom = true;
        break;
      case 2700:
        right = true;
        break;
      default:
        break;
    }
  }
  IBOX box;
  extent(box, false, component, nullptr);
  TSTYLEDEF* id = global_tstyles().find("COMPONENT ID");
  TSTYLEDEF* val = global_tstyles().find("COMPONENT VALUE");
  // A missing style counts as height 0. With e = 20, f = 30 and box.y2 = 100, a device with pins
  // only at the bottom gets its reference at 150 and its value at 130.
  std::int32_t e = (id ? id->style.height : 0) / program_unit_divisor;
  std::int32_t f = (val ? val->style.height : 0) / program_unit_divisor;
  struct ROW {
    std::int32_t rx, ry;
    unsigned rt;
    std::int32_t vx, vy;
    unsigned vt;
  };
  ROW row;
  if (!top && !bottom)
    row = {box.x1, box.y2, 0, box.x1, box.y1, 2};
  else if (bottom && !top)
    row = {box.x1, box.y2 + f + e, 2, box.x1, box.y2 + f, 2};
  else if (top && !bottom)
    row = {box.x1, box.y1, 2, box.x1, box.y1 - e, 2};
  else if (!right)
    row = {box.x2 + 127000, box.y2, 2, box.x2 + 127000, box.y2 - e, 2};
  else
    row = {box.x2 + 10, box.y2 + 254000, 0, box.x2 + 10, box.y1 - 254000, 2};
  reference.origin = IPOINT{row.rx, row.ry};
  value.origin = IPOINT{row.vx, row.vy};
  if (row.rt) reference.toggle_mirror(row.rt);
  if (row.vt) value.toggle_mirror(row.vt);
}

void DEVICEDEF::write(BYTEBUF& buffer) const
{
  const std::int32_t start = buffer.size();
  buffer.append(HEADER);
  // A device without a body stores an empty symbol, because the reader expects one between the
  // header and the pins.
  SYMBOLDEF empty(name());
  (symbol ? *symbol : empty).store(buffer);
  for (const auto& pin : pins) pin->write(buffer.append(PINDESC::RECORD));
  const std::int32_t properties_at = buffer.size() - start;
  properties.save(buffer);
  // The header is filled last, when the length and offsets are known. Its address is taken again
  // here because appending may have moved the buffer; start need not be 0, as earlier records can
  // precede this one.
  std::uint8_t* h = buffer.begin() + start;
  put_le32(h, static_cast<std::uint32_t>(buffer.size() - start));
  put_le32(h + 4, static_cast<std::uint32_t>(properties_at));
  put_le32(h + 8, static_cast<std::uint32_t>(pins.size()));
  put_le32(h + 12, static_cast<std::uint32_t>(program_unit_divisor));
}

void DEVICEDEF::read(RECCURSOR& cursor)
{
  const bool wide = cursor.wide() != 0;
  // The record's own length bounds everything inside it.
  RECCURSOR record(cursor.position(), cursor.wide(), cursor.remaining());
  cursor.take(record.length());
  std::uint32_t count;
  std::int32_t units = LEGACY_UNITS;
  if (wide) {
    const std::uint8_t* h = record.take(HEADER);
    count = get_le32(h + 8);
    units = static_cast<std::int32_t>(get_le32(h + 12));
    // A scale above the signed range turns negative and is refused here too, before the pins are
    // rescaled by it.
    if (units <= 0) ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: unit scale %ld", static_cast<long>(units));
  } else {
    const std::uint8_t* h = record.take(LEGACY_HEADER);
    count = get_le16(h + 4);
  }
  auto body = std::make_unique<SYMBOLDEF>(name());
  body->load(record);
  const std::int32_t size = wide ? PINDESC::RECORD : PINDESC::LEGACY_RECORD;
  // Checked before the reserve, so a wild count cannot ask for huge memory. With 130 bytes left
  // and 64-byte records, 130 / 64 = 2, so a count of 3 raises the error.
  if (count > static_cast<std::uint64_t>(record.remaining()) / size)
    ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: pin count %lu exceeds the record (%lld bytes left)",
                         static_cast<unsigned long>(count), static_cast<long long>(record.remaining()));
  std::vector<std::unique_ptr<PINDESC>> list;
  list.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto pin = std::make_unique<PINDESC>();
    pin->read(record.take(size), wide);
    pin->rescale(units, program_unit_divisor);
    list.push_back(std::move(pin));
  }
  PROPTEXT text;
  text.load(record);
  // Nothing in the device changes before this point, so an error raised while parsing leaves its
  // old contents in place.
  symbol = std::move(body);
  pins = std::move(list);
  properties.assign(text);
}
