/*
 * Keeps a part placed on a sheet: a device definition that it points to but does not delete, and
 * its own reference, value and property text. The holders and the pin texts are indexed like the
 * device's pins, so they must be renewed whenever the device changes. Pin texts are made on first
 * need, by a PINTEXT query or a pinout, and until then drawing and measuring get null. A pinout
 * replaces the pin numbers according to the element named in the reference. Changes of text or
 * definition end in mark_changed.
 */
#include "design/compobj.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "design/designstate.h"
#include "design/libcache.h"
#include "design/objlist.h"
#include "design/pinoutdef.h"
#include "design/scktobj.h"
#include "foundation/ptrarray.h"
#include "foundation/sortarray.h"
#include "graphics/designcfg.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"

namespace {

enum : int { TSTYLE_REF = 0, TSTYLE_VALUE = 1, TSTYLE_PROPERTIES = 2 };

// Null when the style list is too short; place_labels then takes the text height as 0.
TSTYLEDEF* text_entry(int index)
{
  TSTYLELIST& list = global_tstyles();
  return index < list.count ? list.at(index) : nullptr;
}

// The letter after the last ':' of a device name, or 0.
char element_letter(const DEVICEDEF& device)
{
  // A name ending in ":B" gives 'B'. A small letter or digit after the colon gives 0, as does a
  // name without a colon.
  const char* colon = std::strrchr(device.name(), ':');
  return colon && colon[1] >= 'A' && colon[1] <= 'Z' ? colon[1] : 0;
}

// One "NAME=VALUE" line's name and value with the hiding braces taken off.
bool split_entry(const std::string& line, std::string& name, std::string& value)
{
  // The line is cut at the first '=', so a value may hold further ones. Blank lines, lines
  // starting with '*' and lines without '=' are no entries.
  size_t eq = line.find('=');
  if (line.empty() || line[0] == '*' || eq == std::string::npos) return false;
  auto strip = [](std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      // A doubled brace stands for one real brace and a single one is dropped: "{PART=}AB{{1}}"
      // gives the name PART and the value AB{1}.
      if ((s[i] == '{' || s[i] == '}') && i + 1 < s.size() && s[i + 1] == s[i]) {
        out += s[i++];
        continue;
      }
      if (s[i] != '{' && s[i] != '}') out += s[i];
    }
    return out;
  };
  name = strip(line.substr(0, eq));
  value = strip(line.substr(eq + 1));
  size_t start = value.find_first_not_of(' ');
  value = start == std::string::npos ? std::string() : value.substr(start);
  return !name.empty();
}

std::string section_text(const PROPTEXT& text, const char* section)
{
  std::ostringstream out;
  text.get_section(section, out);
  return out.str();
}

}  // namespace

// Needs a size of at least 1. A 6-byte field takes up to 5 characters; the rest is zeroed, so the
// text is terminated and no old bytes remain. A null text gives a field of zeros.
void copy_bounded(char* field, size_t size, const char* text)
{
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(field, text, n);
  std::memset(field + n, 0, size - n);
}

COMPOBJ::COMPOBJ(const PLACEMENT& placement, DEVICEDEF* device)
    : PLACEDOBJ(SIZE_CODE, placement), properties(nullptr, text_entry(TSTYLE_PROPERTIES))
{
  reference.init(nullptr, text_entry(TSTYLE_REF));
  value.init(nullptr, text_entry(TSTYLE_VALUE));
  // The device must be set before reset_reference, which reads its prefix and pinout.
  set_device(device);
  reset_reference();
  if (device_) {
    // The value label starts as the device's base name only if the device has a PREFIX. With an
    // element letter the part from the colon on is cut, so all elements of one package show the
    // same value.
    if (device_->properties.find_value("PREFIX")) {
      char base[LIBOBJ_NAME_SIZE + 1];
      copy_bounded(base, sizeof base, DEVICEDEF::base_name(device_->name()));
      if (element_letter(*device_))
        if (char* colon = std::strchr(base, ':')) *colon = 0;
      value.set_text(base);
    }
    std::string own = section_text(device_->properties, "COMPONENT");
    properties.set_text(own.empty() ? nullptr : own.c_str());
  }
  // A move by nothing with relabel on: it puts the three labels where the device wants them.
  relocate(0, 0, 0, 0, true);
}

COMPOBJ::COMPOBJ() : PLACEDOBJ(SIZE_CODE, PLACEMENT_IDENTITY) {}

// The labels are read in the fixed order reference, value, properties; the stream must hold them
// in that order.
void COMPOBJ::read_labels(STREAM& stream)
{
  reference.read_new(stream, text_entry(TSTYLE_REF));
  value.read_new(stream, text_entry(TSTYLE_VALUE));
  properties.read_new(stream, text_entry(TSTYLE_PROPERTIES));
}

COMPOBJ::COMPOBJ(const COMPOBJ& other)
    : PLACEDOBJ(other),
      reference(other.reference),
      value(other.value),
      properties(other.properties),
      object_id(other.object_id),
      pin_text_id(other.pin_text_id),
      child_id(other.child_id),
      eid(other.eid),
      child(other.child),
      has_child_sheet(other.has_child_sheet),
      device_(other.device_),
      holders_(other.holders_),
      pinout_(other.pinout_)
{
  // The pin texts need an array of their own, because each destructor deletes the one it points
  // to. There is one record per holder.
  if (other.pin_texts_) {
    size_t n = holders_.size();
    pin_texts_ = new PINTEXTREC[n];
    std::memcpy(pin_texts_, other.pin_texts_, n * sizeof(PINTEXTREC));
  }
}

COMPOBJ::~COMPOBJ() { delete[] pin_texts_; }

void COMPOBJ::set_device(DEVICEDEF* device)
{
  device_ = device;
  // The holders start empty without any link calls, so this is for a part that has no wires.
  // replace_definition carries wires over itself.
  holders_.assign(device ? device->pins.size() : 0, CONNHOLDER{});
  delete[] pin_texts_;
  pin_texts_ = nullptr;
  mark_changed();
}

// REF and VAL are matched in capitals and stand for the two labels; the other built-in names match
// in either case. Anything else is looked up in the part's property text.
const char* COMPOBJ::get_property(const char* name)
{
  // Shared by all parts: the text of EID or NUMPINS lasts until either is asked for again.
  static char number[16];
  if (!name) return nullptr;
  if (std::strcmp(name, "REF") == 0) return reference.text;
  if (std::strcmp(name, "VAL") == 0) return value.text;
  if (strcasecmp(name, "VALUE") == 0) {
    // An entry named VALUE in the property text goes before the value label.
    const char* v = properties.find_value("VALUE");
    return v ? v : value.text;
  }
  if (strcasecmp(name, "DEVICE") == 0 || strcasecmp(name, "LIB") == 0) return device_ ? device_->name() : nullptr;
  if (strcasecmp(name, "EID") == 0) {
    std::snprintf(number, sizeof number, "%X", unsigned(eid));
    return number;
  }
  if (strcasecmp(name, "NUMPINS") == 0) {
    std::snprintf(number, sizeof number, "%d", connection_count());
    return number;
  }
  // The result is really the array of PINTEXTREC behind a char pointer, not a string; it is null
  // when the part has no device.
  if (strcasecmp(name, "PINTEXT") == 0) {
    make_pin_texts();
    return reinterpret_cast<const char*>(pin_texts_);
  }
  return properties.find_value(name);
}

int COMPOBJ::set_property(const char* name, const char* text, int32_t flags)
{
  if (!name) return 0;
  if (std::strcmp(name, "REF") == 0) {
    reference.set_text(text);
    // The text from the reference's last colon picks the element, so a new reference can mean
    // other pin numbers.
    if (pinout_) bind_pinout(pinout_);
  } else if (std::strcmp(name, "VAL") == 0) {
    value.set_text(text);
  } else {
    // Unchanged visibility asks the property text to keep its hiding; otherwise just the two
    // hiding bits of the flags are passed on.
    uint16_t hide =
        flags == PROP_VISIBILITY_UNCHANGED ? uint16_t(PROP_KEEP_HIDDEN) : uint16_t(flags & PROP_BOTH_HIDDEN);
    properties.set_value(nullptr, name, text ? text : "", hide);
  }
  mark_changed();
  return 1;
}

// Works on the property text alone, so REF and VAL do not clear their labels. The result is 1 for
// any name, whether or not an entry was there.
int COMPOBJ::delete_property(const char* name)
{
  if (!name) return 0;
  properties.delete_value(nullptr, name);
  mark_changed();
  return 1;
}

void COMPOBJ::make_pin_texts()
{
  // Existing texts are kept, so a caller that wants them rebuilt must delete them and set the
  // pointer to null first.
  if (pin_texts_ || !device_) return;
  size_t n = device_->pins.size();
  // At least one record, so a device without pins still gets a valid pointer.
  pin_texts_ = new PINTEXTREC[n ? n : 1]();
  for (size_t i = 0; i < n; ++i) {
    copy_bounded(pin_texts_[i].name, sizeof pin_texts_[i].name, device_->pins[i]->name);
    // Descriptors hold 8 bytes of number, the record 6.
    copy_bounded(pin_texts_[i].number, sizeof pin_texts_[i].number, device_->pins[i]->number);
  }
}

// With null the pinout is found by name: the part's own PINOUT entry first, then the device's. An
// empty entry on the part stops the search, so it can switch off the device's pinout. The pin
// numbers are then overwritten in the part's own records, not in the shared device.
void COMPOBJ::bind_pinout(PINOUTDEF* pinout)
{
  pinout_ = nullptr;
  if (pinout) {
    pinout_ = pinout;
  } else {
    const char* name = properties.find_value("PINOUT");
    if (!name && device_) name = device_->properties.find_value("PINOUT");
    if (!name || !*name) return;
    // The name is cut to 15 characters, so the bracketed key fits its buffer. DIP14 is looked up
    // as [DIP14].
    char cut[16];
    copy_bounded(cut, sizeof cut, name);
    char key[24];
    std::snprintf(key, sizeof key, "[%s]", cut);
    pinout_ = dynamic_cast<PINOUTDEF*>(device_cache().find(key));
    if (!pinout_) {
      gfx_message('A', "Pinout %s specified in %s, but not found!", cut, reference.text);
      return;
    }
  }
  if (!device_) return;
  make_pin_texts();
  // The colon is passed along with the letter: U1:B gives ":B", and a reference without a colon
  // gives an empty text.
  const char* colon = std::strrchr(reference.text, ':');
  for (size_t i = 0; i < device_->pins.size(); ++i) {
    // Looked up by pin name. A pin the pinout does not list shows "?", so the device's own number
    // does not pass for the pinout's.
    const char* number = pinout_->pin_number(colon ? colon : "", pin_texts_[i].name);
    copy_bounded(pin_texts_[i].number, sizeof pin_texts_[i].number, number ? number : "?");
  }
}

void COMPOBJ::reset_reference()
{
  if (!device_) return;
  char letter = element_letter(*device_);
  char text[LABEL_MAX + 1];
  std::snprintf(text, sizeof text, "?:%c", letter ? letter : 'A');
  reference.set_text(text);
  // The reference must already hold a letter here, because bind_pinout reads it to choose the
  // element. The number of elements found then decides the final text below.
  bind_pinout(nullptr);
  const char* prefix = device_->properties.find_value("PREFIX");
  if (!prefix) {
    // Without a prefix the part carries no reference, though a pinout found above stays bound.
    reference.set_text(nullptr);
    return;
  }
  // Cut to the label's 15 characters (the prefix is library text).
  std::string p = prefix;
  // With prefix U, a device of element C gives "U?:C", a pinout of four elements "U?:A" and a
  // plain device "U?".
  if (letter || (pinout_ && pinout_->elements() > 1))
    std::snprintf(text, sizeof text, "%s?:%c", p.c_str(), letter ? letter : 'A');
  else
    std::snprintf(text, sizeof text, "%s?", p.c_str());
  reference.set_text(text);
  mark_changed();
}

// Back to the unnumbered state: the ids become 0 and the reference gets its question mark again.
// eid is left alone.
void COMPOBJ::reset_annotation()
{
  object_id = 0;
  pin_text_id = 0;
  child_id = 0;
  reset_reference();
}

// Hands out pointers to the part's own fields, so what the caller writes through them changes the
// part directly.
int COMPOBJ::get_annotation(ANNOTATION& out)
{
  out.object_id = &object_id;
  out.reference = &reference;
  out.value = &value;
  // 0 when the device name already fixes the element, otherwise the number of elements in the
  // pinout, or 1 without one.
  out.elements = device_ && element_letter(*device_) ? 0 : pinout_ ? pinout_->elements() : 1;
  out.eid = &eid;
  out.pin_text_id = &pin_text_id;
  out.pin_texts = &pin_texts_;
  return 1;
}

// The pointers are filled in either way; the return value tells whether the part has a child
// sheet. Its reference serves as the sheet's id and its value as the circuit name.
int COMPOBJ::get_subsheet(SUBSHEET& out)
{
  out.child_id = &child_id;
  out.child = &child;
  out.id = &reference;
  out.circuit = &value;
  return has_child_sheet;
}

int COMPOBJ::connection_count() { return int(holders_.size()); }

IPOINT COMPOBJ::connection_point(int index)
{
  // A bad index gives the part's origin, so callers need no separate error path.
  if (!device_ || index < 0 || size_t(index) >= device_->pins.size()) return placement_.origin;
  return device_->pins[size_t(index)]->node_point(placement_);
}

// Connections are tested before the body, since a pin may lie inside it, and need an exact match
// of the point. closeness is written only on a hit.
int COMPOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  IPOINT p{x, y};
  for (int i = 0, n = connection_count(); i < n; ++i) {
    if (!(connection_point(i) == p)) continue;
    closeness = 0;
    if (holders_[size_t(i)].wire) return HIT_USED_CONNECTION;
    return device_->pins[size_t(i)]->flags & PIN_BUS ? HIT_FREE_BUS_CONNECTION : HIT_FREE_CONNECTION;
  }
  IBOX body;
  if (device_ && device_->symbol) {
    device_->symbol->bounds(body);
    // The symbol's bounds are in its own coordinates; an empty box is not transformed.
    if (!body.is_empty()) body.transform_by(placement_);
  }
  if (!hit_label(x, y) && !body.contains(p)) return HIT_NONE;
  closeness = 0;
  return HIT_BODY;
}

LABEL* COMPOBJ::hit_label(int32_t x, int32_t y)
{
  IPOINT p{x, y};
  // Where labels overlap, the first in this order gets the hit.
  if (reference.hit_test(p)) return &reference;
  if (value.hit_test(p)) return &value;
  if (properties.label.hit_test(p)) return &properties.label;
  return nullptr;
}

void COMPOBJ::move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror)
{
  relocate(dx, dy, rotation, mirror, false);
}

void COMPOBJ::relocate(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror, bool relabel)
{
  // The base moves first, because place_labels works from the new placement. Without relabel the
  // labels take the same step as the part, which keeps positions the user gave them.
  PLACEDOBJ::move(dx, dy, rotation, mirror);
  if (relabel) {
    place_labels();
    return;
  }
  PLACEMENT delta{{dx, dy}, rotation, mirror};
  reference.transform(delta, 1);
  value.transform(delta, 1);
  properties.label.transform(delta, 1);
}

void COMPOBJ::place_labels()
{
  if (!device_) return;
  PLACEMENT r, v;
  device_->place_labels(placement_, r, v);
  reference.place(r, 0);
  value.place(v, 0);
  TSTYLEDEF* entry = text_entry(TSTYLE_VALUE);
  // The property label is placed from the value label, one text height toward smaller y, so the
  // value must have been placed before.
  int32_t h = entry ? entry->style.height : 0;
  PLACEMENT p{value.placement.origin.add({0, -h}), 0, value.placement.mirror};
  p.mirror ^= 2;
  properties.label.place(p, 4);
}

void COMPOBJ::update_styles()
{
  reference.style.inherit(text_entry(TSTYLE_REF));
  value.style.inherit(text_entry(TSTYLE_VALUE));
  properties.label.style.inherit(text_entry(TSTYLE_PROPERTIES));
  mark_changed();
}

IBOX COMPOBJ::get_extent(int mode)
{
  IBOX box;
  if (device_) device_->extent(box, false, placement_, pin_texts_);
  // Mode 0 takes in the labels; other modes measure just the device.
  if (mode == 0) {
    IBOX part;
    box.unite(reference.bounds(part));
    box.unite(value.bounds(part));
    box.unite(properties.bounds(part, 1));
  }
  return box;
}

void COMPOBJ::draw(GFXDVC& device, int mode)
{
  int32_t flags = pass_flags(mode);
  if (flags == DRAW_NOTHING) return;
  if (device_) device_->draw_pins(placement_, device, pin_texts_, flags);
  // Mode 3 draws the device without its labels.
  if (mode == 3) return;
  reference.draw(device, mode, -1, flags);
  value.draw(device, mode, -1, flags);
  properties.draw(device, mode, flags);
}

int COMPOBJ::find_subrect(const SEGMENT& segment, IBOX& out)
{
  if (!subrect_candidate(*this, segment)) return 0;
  bool hit = false;
  if (device_) {
    IBOX body;
    device_->extent(body, true, placement_, nullptr);
    // The clipping changes its segment, so it works on a copy; the caller's is still needed for
    // the labels. On a hit the whole body box joins out, not just the part crossed.
    SEGMENT cut = segment;
    if (!body.is_empty() && clip_segment(cut, body)) {
      out.unite(body);
      hit = true;
    }
  }
  const LABEL* labels[3] = {&reference, &value, &properties.label};
  if (labels_subrect(labels, 3, segment, out)) hit = true;
  return hit;
}

void COMPOBJ::clone(int32_t dx, int32_t dy)
{
  // Built from placement and device rather than with the copy constructor, so the holders start
  // empty and do not refer to this part's wires.
  auto* copy = new COMPOBJ(placement_, device_);
  copy->reference.assign(reference);
  copy->value.assign(value);
  copy->properties.assign(properties);
  copy->has_child_sheet = has_child_sheet;
  // Comes after the texts are assigned, so the copy does not keep the original's number: a copy of
  // U3 starts as "U?".
  copy->reset_reference();
  copy->clear_flags(OBJ_TAGGED);
  copy->move(dx, dy, 0, 0);
  copy->clear_flags(OBJ_OLD_AREA);
  // Wires are cloned once the copy stands at its final place, holder by holder; both parts have
  // the same device, so the indexes match.
  for (size_t i = 0; i < holders_.size(); ++i) link_clone_wire(holders_[i], copy, dx, dy);
  put_on_sheet(copy);
}

int COMPOBJ::decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& property_list)
{
  if (!device_) return 0;
  // Stands in when the caller passes no table, since explode needs one to work with.
  SORTARRAY none(0, DUP_OVERWRITE, nullptr);
  SORTARRAY& keep = marker_table ? *marker_table : none;
  PLACEMENT at;
  if (device_->symbol) device_->symbol->explode(keep, primitives, placement_);
  if (!device_->symbol || !device_->symbol->find_marker("$MKRORIGIN", at)) {
    // A symbol without an origin marker gets one at the part's placement, so the pieces keep their
    // reference point. If the caller's table has an entry for it, that entry is pointed at the new
    // marker.
    if (SYMBOLDEF* origin = find_symbol("$MKRORIGIN")) {
      auto* marker = new GFXSYMBOL(placement_, origin);
      primitives.insert(marker);
      if (marker_table)
        if (auto* entry = static_cast<KEEPENTRY*>(marker_table->find("$MKRORIGIN"))) entry->object = marker;
    }
  }
  for (const auto& pin : device_->pins) {
    // The pins are copied, because composing them with the part's placement would otherwise change
    // the definition other parts use.
    auto* copy = new PINDESC(*pin);
    copy->placement.compose(placement_);
    pins.insert(copy);
  }
  std::ostringstream text;
  // The text opens a DEVICE section with the device's name and entries. The part's own text
  // follows under a COMPONENT heading, left out when there is none.
  text << "*DEVICE\n";
  write_prop_entry(text, "NAME", device_->name(), 0);
  text << '\n' << section_text(device_->properties, "DEVICE");
  if (properties.text() && *properties.text()) text << "{*COMPONENT}\n" << properties.text();
  property_list.insert(new TEXTBLOCK(text.str().c_str()));
  return 1;
}

void COMPOBJ::rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol)
{
  if (device_) device_->rebind_pins(old_symbol, new_symbol);
}

void COMPOBJ::collect_usage(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY&)
{
  if (!device_) return;
  device_->register_objects(devices, symbols, gstyles);
  // The pinout is listed among the devices under its own name, next to what the device registers
  // for itself.
  if (pinout_) devices.insert(pinout_->name(), pinout_);
}

// A null old definition means the device the part has now. The part reacts if the old definition
// is its device or its pinout; for any other it stays as it is.
void COMPOBJ::replace_definition(void* old_definition, void* new_definition)
{
  auto* old_object = static_cast<LIBOBJ*>(old_definition);
  auto* old_device = old_object ? dynamic_cast<DEVICEDEF*>(old_object) : device_;
  auto* new_device = dynamic_cast<DEVICEDEF*>(static_cast<LIBOBJ*>(new_definition));
  if (device_ && old_device == device_ && new_device) {
    // The value label follows the change only while it still shows the old device's name; a value
    // typed by the user stays.
    if (std::strcmp(value.text, old_device->name()) == 0) value.set_text(new_device->name());
    // The component's own lines: a repeated old default gives way to the new
    // device's; a value the user changed stays and hides the new default.
    PROPTEXT merged(new_device->properties);
    std::istringstream own(section_text(properties, ""));
    std::string kept, line, name, entry_value;
    while (std::getline(own, line)) {
      if (split_entry(line, name, entry_value)) {
        const char* old_default = old_device->properties.find_value(name.c_str());
        // If the old default was TOL=5%, an own TOL=5% is dropped and the new default counts. An
        // own TOL=1% stays, and the new default is deleted so that the name does not appear twice.
        if (old_default && entry_value == old_default) continue;
        merged.delete_value("COMPONENT", name.c_str());
      }
      kept += line + '\n';
    }
    std::string text = section_text(merged, "COMPONENT") + kept;
    properties.set_text(text.empty() ? nullptr : text.c_str());

    // Wiring: by pin name, then by position.
    std::vector<CONNHOLDER> next(new_device->pins.size());
    std::vector<bool> used(next.size(), false);
    // Takes the device as an argument because both pin layouts are needed while device_ is still
    // the old one.
    auto node = [&](const DEVICEDEF& d, size_t i) { return d.pins[i]->node_point(placement_); };
    for (size_t i = 0; i < holders_.size(); ++i) {
      if (!holders_[i].wire) continue;
      for (size_t j = 0; j < next.size(); ++j) {
        // used lets each new pin be taken once, so two pins named GND pair off in order. Pins
        // without a name are left to the second pass.
        if (used[j] || !new_device->pins[j]->name[0]) continue;
        if (std::strcmp(new_device->pins[j]->name, old_device->pins[i]->name) != 0) continue;
        IPOINT p = node(*new_device, j);
        link_transfer(next[j], holders_[i]);
        // The new pin may lie elsewhere, so the end of the wire is brought to it.
        link_move_wire_end(next[j], p.x, p.y);
        used[j] = true;
        break;
      }
    }
    for (size_t i = 0; i < holders_.size(); ++i) {
      IPOINT at = node(*old_device, i);
      for (size_t j = 0; j < next.size(); ++j) {
        if (used[j] || !(node(*new_device, j) == at)) continue;
        // An old pin without a wire also claims the new pin at its spot, so the pairing by place
        // stays one to one.
        used[j] = true;
        if (holders_[i].wire) {
          link_transfer(next[j], holders_[i]);
          link_move_wire_end(next[j], at.x, at.y);
        }
        break;
      }
    }
    // Wires still on an old holder found no new pin and are taken off before the holders are
    // replaced.
    for (auto& holder : holders_)
      if (holder.wire) link_remove_wire(holder, 0);
    bool had_texts = pin_texts_ != nullptr;
    bool renamed = std::strcmp(old_device->name(), new_device->name()) != 0;
    device_ = new_device;
    holders_ = std::move(next);
    if (had_texts) {
      // The old records must go first, as make_pin_texts does nothing while there are any, and
      // their number follows the old pins.
      delete[] pin_texts_;
      pin_texts_ = nullptr;
      make_pin_texts();
    }
    // Labels are laid out anew for a device of another name. An update under the same name leaves
    // them where they are.
    if (renamed) relocate(0, 0, 0, 0, true);
    mark_changed();
    return;
  }
  if (pinout_ && old_object == pinout_) {
    // If the new definition is not a pinout, the cast gives null and bind_pinout searches by name
    // instead.
    bind_pinout(dynamic_cast<PINOUTDEF*>(static_cast<LIBOBJ*>(new_definition)));
    mark_changed();
  }
}
