// Device pins: binding to pin symbols, the pin's direction on the sheet and
// the placement it is drawn with, its extent and its drawing, its records.
#include <cstdlib>
#include <cstring>

#include "design/devicedef.h"
#include "design/libcache.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/stream.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "graphics/label.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"

namespace {

// The turn a pin takes between its device direction and its sheet direction. On the table's
// diagonal it is {0, 0}: a pin whose direction does not change is not turned.
struct TURN {
  unsigned mirror;
  // Tenths of a degree, negative for a turn the other way; draw_placement wraps the sum into 0 to
  // 3599.
  int rotation;
};

// [device direction / 900][sheet direction / 900]
const TURN DRAW_TABLE[4][4] = {
    {{0, 0}, {1, 900}, {2, 0}, {0, -900}},
    {{2, -900}, {0, 0}, {0, 900}, {1, 0}},
    {{2, 0}, {0, -900}, {0, 0}, {1, 900}},
    {{0, 900}, {1, 0}, {2, -900}, {0, 0}},
};

// The point travels as the origin of a placement, so compose applies the rotation, mirror and
// offset by the same rules as for symbols.
IPOINT through(const IPOINT& point, const PLACEMENT& placement)
{
  PLACEMENT p;
  p.origin = point;
  p.compose(placement);
  return p.origin;
}

// A text field of n bytes that must end inside itself.
void copy_field(char* out, const std::uint8_t* in, size_t n, const char* what)
{
  // The zero is looked for before anything is copied, so a field without one throws and leaves out
  // as it was.
  if (!std::memchr(in, 0, n)) ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: pin %s has no end", what);
  std::memcpy(out, in, n);
}

// A caller's text record replaces the pin's own name and number; null means the pin's own are
// used.
const char* pin_name_text(const PINDESC& pin, const PINTEXTREC* text) { return text ? text->name : pin.name; }
const char* pin_number_text(const PINDESC& pin, const PINTEXTREC* text) { return text ? text->number : pin.number; }

// The label of a pin text at a marker of the pin symbol.
bool pin_label(LABEL& label, const SYMBOLDEF& symbol, const char* marker, const PLACEMENT& frame, const char* text,
               const char* style, std::uint16_t justification)
{
  PLACEMENT at;
  if (!symbol.find_marker(marker, at)) return false;
  // The marker is in symbol coordinates until the frame is applied. On false the label has not
  // been set up and must not be used.
  at.compose(frame);
  TSTYLEDEF* entry = global_tstyles().find(style);
  label.init(text, entry);
  label.place(at, justification);
  return true;
}

}  // namespace

PINDESC::PINDESC() : flags(PIN_DRAWN | PIN_NAME_SHOWN | PIN_NUMBER_SHOWN) {}

// A null symbol changes nothing, so the earlier symbol and flags stay. The bus flag is worked out
// afresh, but the name and number flags are only cleared: a later symbol that has those markers
// does not show the texts again.
void PINDESC::set_symbol(SYMBOLDEF* s)
{
  if (!s) return;
  PLACEMENT at;
  flags &= ~PIN_BUS;
  if (s->find_marker("$MKRBUSNODE", at)) flags |= PIN_BUS;
  if (!s->find_marker("$MKRPINNAME", at)) flags &= ~PIN_NAME_SHOWN;
  if (!s->find_marker("$MKRPINNUM", at)) flags &= ~PIN_NUMBER_SHOWN;
  symbol = s;
}

void PINDESC::write(std::uint8_t* out) const
{
  std::memset(out, 0, RECORD);
  put_le32(out, flags);
  put_le32(out + 4, static_cast<std::uint32_t>(placement.origin.x));
  put_le32(out + 8, static_cast<std::uint32_t>(placement.origin.y));
  put_le16(out + 12, static_cast<std::uint16_t>(placement.rotation));
  put_le16(out + 14, placement.mirror);
  std::memcpy(out + 20, name, 16);
  std::memcpy(out + 36, number, 8);
  // At most 19 characters go into the 20-byte field, leaving its last byte to the zero fill; read
  // rejects a name without an end.
  if (symbol) std::strncpy(reinterpret_cast<char*>(out + 44), symbol->name(), 19);
}

void PINDESC::read(const std::uint8_t* in, bool wide)
{
  char symbol_name[LIBOBJ_NAME_SIZE] = {};
  if (wide) {
    flags = get_le32(in) & 0x0FFF;
    placement.origin.x = static_cast<std::int32_t>(get_le32(in + 4));
    placement.origin.y = static_cast<std::int32_t>(get_le32(in + 8));
    placement.rotation = static_cast<std::int16_t>(get_le16(in + 12));
    placement.mirror = static_cast<std::uint16_t>(get_le16(in + 14));
    copy_field(name, in + 20, 16, "name");
    copy_field(number, in + 36, 8, "number");
    copy_field(symbol_name, in + 44, 20, "symbol name");
  } else {
    // The older record packs twelve flag bits into two bytes: 0x05 and 0xF2 give 0x205, the high
    // half of the second byte being dropped.
    flags = in[0] | (static_cast<std::uint32_t>(in[1] & 0x0F) << 8);
    placement = scale_legacy_placement(in + 2);
    copy_field(name, in + 14, 16, "name");
    // The older number field has only 6 bytes, so the rest of the array is cleared first.
    std::memset(number, 0, sizeof number);
    copy_field(number, in + 30, 6, "number");
    copy_field(symbol_name, in + 36, 20, "symbol name");
  }
  // Cleared first because set_symbol ignores null: if the default pin is missing too, the pin ends
  // up with no symbol and not with its previous one.
  symbol = nullptr;
  auto* found = dynamic_cast<SYMBOLDEF*>(symbol_cache().find(symbol_name));
  if (!found) {
    if (LIBCACHE::first_missing_alert(symbol_name))
      gfx_message('A', "Pin type %s used but not in library", symbol_name);
    found = dynamic_cast<SYMBOLDEF*>(symbol_cache().find("$PINDEFAULT"));
  }
  set_symbol(found);
}

// The connection point in device coordinates. Without a symbol or the marker it is the pin's
// origin.
IPOINT PINDESC::device_node() const
{
  PLACEMENT at;
  if (!symbol || !symbol->find_marker(flags & PIN_BUS ? "$MKRBUSNODE" : "$MKRNODE", at)) return placement.origin;
  return through(at.origin, placement);
}

// Goes by the longer leg from origin to node: dx 300, dy -100 gives 2700. Equal legs count as
// vertical, and a node on the origin gives 1800.
std::int32_t PINDESC::device_direction() const
{
  IPOINT node = device_node();
  // Widened to 64 bits so that the difference of two far apart coordinates cannot overflow.
  std::int64_t dx = static_cast<std::int64_t>(node.x) - placement.origin.x;
  std::int64_t dy = static_cast<std::int64_t>(node.y) - placement.origin.y;
  if (std::llabs(dy) < std::llabs(dx)) return dx > 0 ? 2700 : 900;
  return dy > 0 ? 0 : 1800;
}

// A mirror reverses only directions along its own axis. Device direction 2700 with rotation 900
// and mirror 1 gives 2700 + 900 + 1800 = 5400, which wraps to 1800.
std::int32_t PINDESC::direction(const PLACEMENT& component) const
{
  std::int32_t device = device_direction();
  std::int32_t d = device + component.rotation + (component.rotation < 0 ? 3600 : 0);
  if ((component.mirror & 1) && (device == 900 || device == 2700)) d += 1800;
  if ((component.mirror & 2) && (device == 0 || device == 1800)) d += 1800;
  return ((d % 3600) + 3600) % 3600;
}

IPOINT PINDESC::origin_point(const PLACEMENT& component) const { return through(placement.origin, component); }

PLACEMENT PINDESC::draw_placement(const PLACEMENT& component) const
{
  // Both directions are divided down to an index from 0 to 3. Device 900 on a component rotated by
  // 900 faces 1800, so row 1, column 2 gives {0, 900}.
  const TURN& turn = DRAW_TABLE[device_direction() / 900][direction(component) / 900];
  PLACEMENT p;
  p.toggle_mirror(turn.mirror);
  p.rotation = static_cast<std::int16_t>(((p.rotation + turn.rotation) % 3600 + 3600) % 3600);
  p.origin = origin_point(component);
  return p;
}

PLACEMENT PINDESC::symbol_placement(const PLACEMENT& component) const
{
  PLACEMENT own = placement;
  // The draw placement already carries the pin's position on the sheet; keeping the pin's own
  // origin here would add that offset a second time.
  own.origin = IPOINT{0, 0};
  own.compose(draw_placement(component));
  return own;
}

IPOINT PINDESC::node_point(const PLACEMENT& component) const
{
  PLACEMENT at;
  if (!symbol || !symbol->find_marker(flags & PIN_BUS ? "$MKRBUSNODE" : "$MKRNODE", at)) return origin_point(component);
  return through(at.origin, symbol_placement(component));
}

// Only grows the box, so the caller must start it off. The marker names, styles and justifications
// must match those in draw, or the texts would fall outside the extent.
void PINDESC::extent(IBOX& box, const PLACEMENT& component, const PINTEXTREC* text) const
{
  if (!symbol) {
    box.extend(origin_point(component));
    return;
  }
  PLACEMENT frame = symbol_placement(component);
  IBOX body;
  symbol->bounds(body);
  if (!body.is_empty()) {
    body.transform_by(frame);
    box.unite(body);
  }
  if (flags & PIN_BUS) {
    IBOX wire = IBOX_EMPTY;
    wire.extend(origin_point(component));
    wire.extend(node_point(component));
    GSTYLEDEF* bus = global_gstyles().find("BUS WIRE");
    // Half the pen width, rounded up: a width of 3 adds 2 on each side, and a missing style adds
    // nothing.
    wire.inflate(((bus ? bus->style.pen_width : 0) + 1) / 2);
    box.unite(wire);
  }
  LABEL label;
  IBOX text_box;
  if ((flags & PIN_NAME_SHOWN) &&
      pin_label(label, *symbol, "$MKRPINNAME", frame, pin_name_text(*this, text), "PIN NAME", 8))
    box.unite(label.bounds(text_box));
  if ((flags & PIN_NUMBER_SHOWN) &&
      pin_label(label, *symbol, "$MKRPINNUM", frame, pin_number_text(*this, text), "PIN NUMBER", 1))
    box.unite(label.bounds(text_box));
}

void PINDESC::draw(const PLACEMENT& component, GFXDVC& device, int mode, const PINTEXTREC* text) const
{
  // A number starting with '*' hides the whole pin, and a number from the text record counts here
  // too.
  if (pin_number_text(*this, text)[0] == '*' || !(flags & PIN_DRAWN) || !symbol) return;
  if (flags & PIN_BUS) {
    GSTYLEDEF* bus = global_gstyles().find("BUS WIRE");
    if (bus) {
      IPOINT a = origin_point(component), b = node_point(component);
      device.draw_line(a.x, a.y, b.x, b.y, bus->style, mode);
    }
  }
  PLACEMENT frame = symbol_placement(component);
  symbol->draw_members(frame, device, mode);
  // These two modes leave out the texts, but the bus wire and the symbol are already drawn.
  if (mode == PINDRAW_SYMBOL_ONLY || mode == PINDRAW_BODY_ONLY) return;
  LABEL label;
  if ((flags & PIN_NAME_SHOWN) &&
      pin_label(label, *symbol, "$MKRPINNAME", frame, pin_name_text(*this, text), "PIN NAME", 8))
    label.draw(device, LABEL_DRAW, -1, 0);
  if ((flags & PIN_NUMBER_SHOWN) &&
      pin_label(label, *symbol, "$MKRPINNUM", frame, pin_number_text(*this, text), "PIN NUMBER", 1))
    label.draw(device, LABEL_DRAW, -1, 0);
}
