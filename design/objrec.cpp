// Object data sections: a typed record per sheet object, and the bodies of
// the wires between written objects. A wire has no record of its own: each
// connection point's 4-byte slot is back-filled with the offset of the wire's
// body, which follows the record of the later of its two end objects; the
// reader pairs slots by that value.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <memory>
#include <vector>

#include "design/compobj.h"
#include "design/designstate.h"
#include "design/dotobj.h"
#include "design/dsnfile.h"
#include "design/graphicobj.h"
#include "design/libcache.h"
#include "design/objlist.h"
#include "design/objrec.h"
#include "design/objwalk.h"
#include "design/pinobj.h"
#include "design/scktobj.h"
#include "design/scriptobj.h"
#include "design/termobj.h"
#include "design/wireobj.h"
#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"

namespace {

const char SECTION_TAG[12] = "OBJECT DATA";
constexpr int END_OF_SECTION = 255;

uint16_t u16(STREAM& in, const char* what) { return uint16_t(read_int16(in, what)); }
uint32_t u32(STREAM& in, const char* what) { return uint32_t(read_int32(in, what)); }

int u8(STREAM& in, const char* what)
{
  int c = in.getc();
  if (c < 0) raise_stream_error(in, "data ends inside %s", what);
  return c;
}

// A short string cut to its field.
void read_field(char* field, size_t size, STREAM& in)
{
  char buffer[256];
  read_pstring(buffer, in);
  copy_bounded(field, size, buffer);
}

// Ends waiting for the other end of their wire, by a key that is never zero
// (the wire, or the wire body's offset). A section holds one per wire: a flat
// table with linear probing instead of a heap node each.
template <class KEY, class VALUE>
class PAIRTABLE {
 public:
  // Found: the value stored under key goes to value and leaves the table.
  // Not found: value is stored under key. Whether it was found.
  bool take(KEY key, VALUE& value)
  {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(key);
    for (; slots_[i].key != KEY{}; i = next(i)) {
      if (slots_[i].key != key) continue;
      value = slots_[i].value;
      erase_at(i);
      return true;
    }
    slots_[i] = SLOT{key, value};
    ++used_;
    return false;
  }

 private:
  struct SLOT {
    KEY key{};
    VALUE value{};
  };

  size_t home(KEY key) const
  {
    uint64_t h = uint64_t(key_bits(key)) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32) & (slots_.size() - 1);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  static uint64_t key_bits(WIREOBJ* w) { return uint64_t(reinterpret_cast<uintptr_t>(w)) >> 4; }
  static uint64_t key_bits(uint32_t v) { return v; }

  // Moves back each later entry that may stand in the freed slot, so that
  // no search stops short at it.
  void erase_at(size_t hole)
  {
    for (size_t j = next(hole); slots_[j].key != KEY{}; j = next(j)) {
      const size_t h = home(slots_[j].key);
      const bool stays = hole < j ? (h > hole && h <= j) : (h > hole || h <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = SLOT{};
    --used_;
  }

  void grow()
  {
    std::vector<SLOT> old(std::max<size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    used_ = 0;
    for (const SLOT& e : old)
      if (e.key != KEY{}) {
        size_t i = home(e.key);
        while (slots_[i].key != KEY{}) i = next(i);
        slots_[i] = e;
        ++used_;
      }
  }

  std::vector<SLOT> slots_;
  size_t used_ = 0;
};

// --- Writing.

// Fields straight into the section's memory. The stream is a MEMSTREAM, so
// its inline writers are called without the virtual detour of STREAM.
class FIELDS {
 public:
  explicit FIELDS(MEMSTREAM& out) : out_(out) {}

  void u8(int v) { out_.MEMSTREAM::putc(v); }
  void i16(int v)
  {
    uint8_t b[2];
    put_le16(b, uint32_t(v));
    bytes(b, 2);
  }
  void i32(int32_t v)
  {
    uint8_t b[4];
    put_le32(b, uint32_t(v));
    bytes(b, 4);
  }
  void point(const IPOINT& q)
  {
    uint8_t b[8];
    put_le32(b, uint32_t(q.x));
    put_le32(b + 4, uint32_t(q.y));
    bytes(b, 8);
  }
  void box(const IBOX& r)
  {
    uint8_t b[16];
    put_le32(b, uint32_t(r.x1));
    put_le32(b + 4, uint32_t(r.y1));
    put_le32(b + 8, uint32_t(r.x2));
    put_le32(b + 12, uint32_t(r.y2));
    bytes(b, 16);
  }
  void placement(const PLACEMENT& p)
  {
    uint8_t b[12];
    put_le32(b, uint32_t(p.origin.x));
    put_le32(b + 4, uint32_t(p.origin.y));
    put_le16(b + 8, uint32_t(p.rotation));
    put_le16(b + 10, uint32_t(p.mirror));
    bytes(b, 12);
  }
  // A short string, cut to 255 characters.
  void pstring(const char* text)
  {
    const size_t n = strnlen(text, 255);
    u8(int(n));
    bytes(text, int32_t(n));
  }
  void bytes(const void* data, int32_t n)
  {
    if (n > 0) out_.MEMSTREAM::write(data, n);
  }

  MEMSTREAM& stream() { return out_; }
  int64_t tell() const { return out_.position(); }

 private:
  MEMSTREAM& out_;
};

struct OPENSLOT {
  int64_t at;     // offset of the first slot written, in the section's memory
  bool at_start;  // whether it was the wire's start end
};

struct DUEWIRE {
  WIREOBJ* wire;
  OPENSLOT first;
  int64_t second;
};

class SECTIONWRITER {
 public:
  SECTIONWRITER(MEMSTREAM& out, int64_t base) : out_(out), base_(base) {}

  void write_slot(CONNHOLDER& holder)
  {
    WIREOBJ* w = holder.wire;
    const int64_t at = out_.tell();
    out_.i32(0);
    // A wire is written once both its slots were: one to an object left out
    // waits here unanswered and its slot stays 0.
    if (!w || !w->start().object || !w->end().object) return;
    OPENSLOT first{at, &holder == w->start().holder};
    if (open_.take(w, first)) due_.push_back(DUEWIRE{w, first, at});
  }

  // The bodies of the wires the last record completed.
  void write_due_wires()
  {
    for (const DUEWIRE& d : due_) write_wire_body(d);
    due_.clear();
  }

  FIELDS& out() { return out_; }

 private:
  void write_wire_body(const DUEWIRE& d)
  {
    const WIREOBJ& w = *d.wire;
    const int64_t p = out_.tell();
    out_.u8(w.kind() == WIRE_BUS ? 1 : 0);
    w.style().write(out_.stream());
    out_.u8(w.label() ? 255 : 0);
    if (w.label()) w.label()->write(out_.stream());
    const auto& route = w.route();
    out_.i16(int(route.size()));
    // Listed from the end whose slot was written first.
    if (d.first.at_start)
      for (const IPOINT& q : route) out_.point(q);
    else
      for (auto q = route.rbegin(); q != route.rend(); ++q) out_.point(*q);
    uint8_t* bytes = out_.stream().buffer();
    put_le32(bytes + d.first.at, uint32_t(base_ + p));
    put_le32(bytes + d.second, uint32_t(base_ + p));
  }

  FIELDS out_;
  int64_t base_;
  PAIRTABLE<WIREOBJ*, OPENSLOT> open_;
  std::vector<DUEWIRE> due_;
};

void write_slots(SECTIONWRITER& w, PLACEDOBJ& o, int n)
{
  for (int i = 0; i < n; ++i) w.write_slot(o.connection_slot(i));
}

// The wires a record's slots will ask for, asked for while its fields are written.
void prefetch_wires(PLACEDOBJ& o, int n)
{
  for (int i = 0; i < n; ++i)
    if (const WIREOBJ* wire = o.connection_slot(i).wire) __builtin_prefetch(wire);
}

// The record type of an object's class, or -1 for a class without one. The
// classes are matched exactly: a class derived from one of them brings its own.
int class_record_type(const std::type_info& t)
{
  if (t == typeid(COMPOBJ)) return OBJREC_COMPONENT;
  if (t == typeid(DOTOBJ)) return OBJREC_DOT;
  if (t == typeid(SCRIPTOBJ)) return OBJREC_SCRIPT;
  if (t == typeid(SCKTOBJ)) return OBJREC_SUBCIRCUIT;
  if (t == typeid(PINOBJ)) return OBJREC_PIN;
  if (t == typeid(TERMOBJ)) return OBJREC_TERMINAL;
  if (t == typeid(GRAPHICOBJ)) return OBJREC_GRAPHIC;
  return -1;
}

// class_record_type remembered by the address of the class's type_info: a
// comparison of two different type_infos compares their names, and a sheet
// holds only a handful of classes.
class RECORDTYPES {
 public:
  int of(const SCHOBJ& o)
  {
    const std::type_info* t = &typeid(o);
    int type = -2;
    for (int i = 0; i < used_; ++i)
      if (seen_[i] == t) {
        type = types_[i];
        break;
      }
    if (type == -2) {
      type = class_record_type(*t);
      if (used_ < SEEN) {
        seen_[used_] = t;
        types_[used_++] = type;
      }
    }
    if (type == OBJREC_GRAPHIC && !static_cast<const GRAPHICOBJ&>(o).primitive()) return -1;
    return type;
  }

 private:
  static constexpr int SEEN = 16;
  const std::type_info* seen_[SEEN] = {};
  int types_[SEEN] = {};
  int used_ = 0;
};

// The type byte and body of one object.
void write_record(SCHOBJ& object, int type, SECTIONWRITER& w)
{
  FIELDS& out = w.out();
  STREAM& stream = out.stream();
  out.u8(type);
  switch (type) {
    case OBJREC_COMPONENT: {
      auto* c = static_cast<COMPOBJ*>(&object);
      const int n = c->connection_count();
      prefetch_wires(*c, n);
      c->reference.write(stream);
      c->value.write(stream);
      c->properties.write(stream);
      out.i16(n);
      out.pstring(c->device() ? c->device()->name() : "");
      out.placement(c->placement());
      out.i16(c->object_id);
      out.i16(c->pin_text_id);
      out.i16(c->child_id);
      out.u8(c->has_child_sheet ? 1 : 0);
      return write_slots(w, *c, n);
    }
    case OBJREC_DOT: {
      auto* d = static_cast<DOTOBJ*>(&object);
      out.point(d->point());
      return write_slots(w, *d, 4);
    }
    case OBJREC_SCRIPT: {
      auto* s = static_cast<SCRIPTOBJ*>(&object);
      out.placement(s->placement());
      return s->text().write(stream);
    }
    case OBJREC_SUBCIRCUIT: {
      auto* k = static_cast<SCKTOBJ*>(&object);
      out.box(k->box());
      out.i16(k->child_id);
      k->id_label.write(stream);
      k->circuit_label.write(stream);
      return k->properties.write(stream);
    }
    case OBJREC_PIN: {
      uint8_t record[PINDESC::RECORD];
      static_cast<PINOBJ*>(&object)->descriptor().write(record);
      out.i32(4 + PINDESC::RECORD);
      out.bytes(record, PINDESC::RECORD);
      return;
    }
    case OBJREC_TERMINAL: {
      auto* t = static_cast<TERMOBJ*>(&object);
      prefetch_wires(*t, 1);
      out.placement(t->placement());
      out.pstring(t->symbol() ? t->symbol()->name() : "");
      out.i16(t->kind);
      t->label.write(stream);
      return write_slots(w, *t, 1);
    }
    case OBJREC_GRAPHIC: {
      auto* g = static_cast<GRAPHICOBJ*>(&object);
      out.placement(g->placement());
      BYTEBUF buffer(256, 1);
      g->primitive()->store_record(buffer);
      return out.bytes(buffer.begin(), buffer.size());
    }
  }
}

// --- Reading.

struct OPENEND {
  PLACEDOBJ* object;  // null: read against no object, so its wire is dropped
  IPOINT point;
  int slot;  // the object's slot holding the wire, at point
};

struct WIREDUE {
  OPENEND start;
  OPENEND end;
};

const char* record_kind(int type)
{
  switch (type) {
    case OBJREC_COMPONENT:
      return "component";
    case OBJREC_DOT:
      return "dot";
    case OBJREC_SCRIPT:
      return "script";
    case OBJREC_SUBCIRCUIT:
      return "sub-circuit";
    case OBJREC_PIN:
      return "pin";
    case OBJREC_TERMINAL:
      return "terminal";
    case OBJREC_GRAPHIC:
      return "graphic";
    default:
      return "object";
  }
}

class SECTIONREADER {
 public:
  SECTIONREADER(STREAM& in, OBJLIST& objects, int mark_new)
      : in_(in), memory_(dynamic_cast<MEMSTREAM*>(&in)), objects_(objects), mark_new_(mark_new)
  {
  }

  void read_all()
  {
    for (int32_t n = 1;; ++n) {
      const int64_t at = in_.tell();
      int type = -1;
      // One trap per record: a failure names the record's kind once its type is read.
      const int32_t code = ERRTRAP::protect([&] {
        type = u8(in_, "the object data section, before its end mark");
        if (type == END_OF_SECTION || !known_type(type)) return;
        read_record(type);
        for (const WIREDUE& d : due_) read_wire_body(d);
        due_.clear();
      });
      if (code) reraise_in_record(code, in_, record_kind(type), n, at);
      if (type == END_OF_SECTION) return;
      if (!known_type(type)) {
        gfx_message('A', "Bad object record - circuit data lost!");
        return;
      }
    }
  }

  // Module ports are judged once the whole section is there, so that one
  // stored before its sub-circuit stays.
  void judge_ports()
  {
    for (TERMOBJ* t : ports_) {
      if ((t->subcircuit = t->find_subcircuit())) {
        t->subcircuit->add_port(t);
        continue;
      }
      drop_wire(t->connection_slot(0));
      delete t;
    }
    ports_.clear();
  }

 private:
  static bool known_type(int type)
  {
    switch (type) {
      case OBJREC_COMPONENT:
      case OBJREC_DOT:
      case OBJREC_SCRIPT:
      case OBJREC_SUBCIRCUIT:
      case OBJREC_PIN:
      case OBJREC_TERMINAL:
      case OBJREC_GRAPHIC:
        return true;
      default:
        return false;
    }
  }

  void read_slot(PLACEDOBJ* object, int index)
  {
    const uint32_t v = u32(in_, "a wire slot");
    if (!v) return;
    // Only a slot that holds a wire needs its point.
    const IPOINT point = object ? object->connection_point(index) : IPOINT_ZERO;
    OPENEND first{object, point, index};
    if (ends_.take(v, first)) due_.push_back(WIREDUE{first, OPENEND{object, point, index}});
  }

  void read_slots(PLACEDOBJ* object, int n)
  {
    for (int i = 0; i < n; ++i) read_slot(object, i);
  }

  void read_wire_body(const WIREDUE& d)
  {
    const int kind = u8(in_, "a wire");
    if (kind > WIRE_BUS) raise_stream_error(in_, "wire kind %d is not a wire or a bus", kind);
    // Wires follow their global style entry; the stored style is only
    // checked, so its parent is looked up in no list.
    static const GSTYLELIST no_styles;
    GSTYLE style;
    style.read(in_, no_styles);
    std::unique_ptr<LABEL> label;
    if (u8(in_, "a wire")) {
      label = std::make_unique<LABEL>();
      label->read(in_);
    }
    const uint16_t m = u16(in_, "a wire's route");
    std::vector<IPOINT> route(m);
    for (IPOINT& q : route) read_point(q, in_);
    if (!d.start.object || !d.end.object) return;
    auto w = std::make_unique<WIREOBJ>(d.start.object, d.start.point.x, d.start.point.y, d.end.object, d.end.point.x,
                                       d.end.point.y, kind);
    if (m) w->set_route(route);
    if (label) w->take_label(label.release());
    if (w->attach_at_slots(d.start.slot, d.end.slot)) w.release();
  }

  // Detaches and deletes the wire held there, so that none points at a deleted object.
  static void drop_wire(CONNHOLDER& holder)
  {
    WIREOBJ* w = holder.wire;
    if (!w) return;
    if (w->start().holder) link_detach(*w->start().holder, w);
    if (w->end().holder) link_detach(*w->end().holder, w);
    delete w;
  }

  void keep(PLACEDOBJ* object)
  {
    if (mark_new_)
      object->set_flags(OBJ_MARK);
    else
      object->clear_flags(OBJ_MARK);
    objects_.insert(object, 1);
  }

  void read_record(int type)
  {
    switch (type) {
      case OBJREC_COMPONENT:
        return read_component();
      case OBJREC_DOT: {
        auto d = std::make_unique<DOTOBJ>();
        IPOINT p;
        read_point(p, in_);
        d->set_stored_placement(PLACEMENT{p, 0, 0});
        read_slots(d.get(), 4);
        return keep(d.release());
      }
      case OBJREC_SCRIPT: {
        auto s = std::make_unique<SCRIPTOBJ>();
        PLACEMENT p;
        s->set_stored_placement(read_placement(p, in_));
        s->text().read(in_);
        return keep(s.release());
      }
      case OBJREC_SUBCIRCUIT: {
        auto k = std::make_unique<SCKTOBJ>();
        IBOX box;
        read_box(box, in_);
        k->set_box(box);
        k->child_id = u16(in_, "a sub-circuit");
        k->id_label.read(in_);
        k->circuit_label.read(in_);
        k->properties.read(in_);
        return keep(k.release());
      }
      case OBJREC_PIN:
        return read_pin();
      case OBJREC_TERMINAL:
        return read_terminal();
      case OBJREC_GRAPHIC:
        return read_graphic();
    }
  }

  void read_component()
  {
    auto c = std::make_unique<COMPOBJ>();
    c->read_labels(in_);
    const int n = u16(in_, "a component's connection count");
    char name[LIBOBJ_NAME_SIZE];
    read_field(name, sizeof name, in_);
    PLACEMENT p;
    c->set_stored_placement(read_placement(p, in_));
    c->object_id = u16(in_, "a component");
    c->pin_text_id = u16(in_, "a component");
    c->child_id = u16(in_, "a component");
    c->has_child_sheet = uint16_t(u8(in_, "a component"));
    DEVICEDEF* device = find_device(name);
    if (!device) {
      read_slots(nullptr, n);
      gfx_message('A', "Device %s used but not in library.", name);
      return;  // rejected: the component is not valid without its device
    }
    c->set_device(device);
    if (int(device->pins.size()) < n) {
      read_slots(nullptr, n);
      gfx_message('A', "Pinout mismatch for type %s. Wiring will be lost.", name);
    } else {
      read_slots(c.get(), n);
    }
    // Without a PINOUT in its own or its device's properties the component
    // binds no pinout, which a fresh one already is.
    const char* own = c->properties.text();
    if ((own && *own) || last_device_has_pinout_) c->bind_pinout(nullptr);
    keep(c.release());
  }

  void read_pin()
  {
    const int64_t at = in_.tell();
    const uint32_t length = u32(in_, "a pin block");
    const uint32_t body = length - 4;
    if (length < 4 || (body != PINDESC::RECORD && body != PINDESC::LEGACY_RECORD))
      raise_stream_error(in_, "a pin block of %u bytes at offset %lld holds no pin descriptor", length, (long long)at);
    uint8_t record[PINDESC::RECORD];
    in_.read_exact(record, int32_t(body), "a pin descriptor");
    auto descriptor = std::make_unique<PINDESC>();
    descriptor->read(record, body == PINDESC::RECORD);
    if (file_unit_factor != program_unit_divisor) descriptor->rescale(file_unit_factor, program_unit_divisor);
    keep(new PINOBJ(descriptor.release()));
  }

  void read_terminal()
  {
    auto t = std::make_unique<TERMOBJ>();
    PLACEMENT p;
    t->set_stored_placement(read_placement(p, in_));
    char name[LIBOBJ_NAME_SIZE];
    read_field(name, sizeof name, in_);
    SYMBOLDEF* symbol = find_symbol(name);
    t->set_symbol(symbol ? symbol : find_symbol("$TERDEFAULT"));
    t->kind = read_int16(in_, "a terminal's kind");
    t->read_label(in_);
    read_slots(t.get(), 1);
    TERMOBJ* kept = t.release();
    keep(kept);
    if (kept->kind == TERM_MODULE_PORT) ports_.push_back(kept);
  }

  void read_graphic()
  {
    auto g = std::make_unique<GRAPHICOBJ>();
    PLACEMENT p;
    g->set_stored_placement(read_placement(p, in_));
    const int64_t at = in_.tell();
    uint8_t prefix[4];
    in_.read_exact(prefix, 4, "a graphic's record");
    const uint32_t length = get_le32(prefix);
    const int64_t here = in_.tell();
    int64_t left;
    if (memory_) {
      left = memory_->size() - here;
    } else {
      in_.seek(0, 2);
      left = in_.tell() - here;
      in_.seek(here, 0);
    }
    if (length < uint32_t(GFX_RECORD_HEADER) || int64_t(length) - 4 > left)
      raise_stream_error(in_, "a graphic's record of %u bytes at offset %lld does not fit the data", length,
                         (long long)at);
    // In a memory stream the record is parsed where it lies.
    std::vector<uint8_t> copy;
    const uint8_t* record = nullptr;
    if (memory_) {
      record = memory_->buffer() + at;
      memory_->seek(at + length, 0);
    } else {
      copy.resize(length);
      std::memcpy(copy.data(), prefix, 4);
      in_.read_exact(copy.data() + 4, int32_t(length - 4), "a graphic's record");
      record = copy.data();
    }
    RECCURSOR cursor(record, 1, int64_t(length));
    std::unique_ptr<GFXOBJ> primitive(GFXOBJ::create_from_record(cursor));
    if (!primitive) raise_stream_error(in_, "a graphic's record at offset %lld has type %d", (long long)at, record[8]);
    if (file_unit_factor != program_unit_divisor) primitive->rescale(file_unit_factor, program_unit_divisor);
    g->set_primitive(primitive.release());
    keep(g.release());
  }

  // Components of one device follow each other: the last lookup is kept
  // (the cache does not change while a section is read).
  DEVICEDEF* find_device(const char* name)
  {
    if (!last_device_ || std::strcmp(name, last_device_name_) != 0) {
      last_device_ = dynamic_cast<DEVICEDEF*>(device_cache().find(name));
      copy_bounded(last_device_name_, sizeof last_device_name_, name);
      const char* pinout = last_device_ ? last_device_->properties.find_value("PINOUT") : nullptr;
      last_device_has_pinout_ = pinout && *pinout;
    }
    return last_device_;
  }

  STREAM& in_;
  MEMSTREAM* memory_;  // in_ when it is one
  OBJLIST& objects_;
  int mark_new_;
  DEVICEDEF* last_device_ = nullptr;
  char last_device_name_[LIBOBJ_NAME_SIZE] = {};
  bool last_device_has_pinout_ = false;
  PAIRTABLE<uint32_t, OPENEND> ends_;
  std::vector<WIREDUE> due_;
  std::vector<TERMOBJ*> ports_;
};

}  // namespace

void reraise_in_record(int32_t code, STREAM& in, const char* kind, int32_t number, int64_t at)
{
  // The last text that was given its place, so that an enclosing record passes it on.
  static char placed[256];
  std::string text = ERRTRAP::message();
  if (code != ERR_STREAM_DATA || text == placed) ERRTRAP::throw_error(code, "%s", text.c_str());
  const char* file = in.name() ? in.name() : "design";
  const std::string prefix = std::string(file) + ": ";
  if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
  char digits[32], record[48] = "";
  if (number >= 0) std::snprintf(record, sizeof record, " record %d", number);
  std::snprintf(placed, sizeof placed, "%s: %s%s at offset %s: %s", file, kind, record, group_digits(at, digits),
                text.c_str());
  ERRTRAP::throw_error(ERR_STREAM_DATA, "%s", placed);
}

void write_objects_into(OBJLIST& objects, MEMSTREAM& out, int64_t base, int tagged_only)
{
  out.write(SECTION_TAG, int32_t(sizeof SECTION_TAG));
  // One pass: a sheet too large for the caches pays for every walk over it.
  SECTIONWRITER w(out, base);
  RECORDTYPES types;
  walk_objects(objects, [&](SCHOBJ& o) {
    const int type = !tagged_only || o.has(OBJ_TAGGED) ? types.of(o) : -1;
    if (type < 0) return;
    write_record(o, type, w);
    w.write_due_wires();
  });
  out.putc(END_OF_SECTION);
}

void write_objects(OBJLIST& objects, STREAM& stream, int tagged_only)
{
  MEMSTREAM out;
  const int64_t base = stream.tell();
  write_objects_into(objects, out, base < 0 ? 0 : base, tagged_only);
  if (stream.write(out.buffer(), out.size()) != out.size())
    raise_stream_error(stream, "the object data could not be written");
}

int read_objects(OBJLIST& objects, OBJLIST& wires, STREAM& stream, int mark_new)
{
  char tag[sizeof SECTION_TAG];
  if (stream.read(tag, int32_t(sizeof tag)) != int32_t(sizeof tag) || std::strncmp(tag, SECTION_TAG, sizeof tag) != 0)
    return 0;
  objects.clear_marks();
  CURRENT_SHEET sheet(objects, wires);
  SECTIONREADER reader(stream, objects, mark_new);
  const int32_t code = ERRTRAP::protect([&] { reader.read_all(); });
  reader.judge_ports();
  if (code) ERRTRAP::throw_error(code, "%s", std::string(ERRTRAP::message()).c_str());
  return 1;
}
