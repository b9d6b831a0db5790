/*
 * Keeps a sheet instance's reference and child tables in step with the objects of the current
 * sheet, and carries annotation both ways between them. sync_pass() matches objects to entries by
 * id, numbers new ones, makes or replaces child instances and drops entries no object claimed;
 * store_annotation() copies object to entry in that same walk, while apply_annotation() syncs
 * first and then copies entry to object. They walk design_state.objects but number from this
 * instance's data, so the two must belong to the same sheet.
 */
#include "design/sheetinst.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "design/compobj.h"
#include "design/designstate.h"
#include "design/objwalk.h"
#include "design/placedobj.h"
#include "foundation/sortarray.h"
#include "graphics/gfxobj.h"
#include "graphics/label.h"

uint32_t design_eid_counter = 0;
int32_t SHEETINST::live_count = 0;
SHEETDATA_LOOKUP find_or_make_sheetdata_hook = nullptr;

namespace {

// The reference table by object id for one pass over a sheet's objects (the
// first entry of an id, as a walk of the table finds it). Ids are 16-bit, so
// a table by id costs less than hashing every entry again at each save.
struct REFINDEX {
  explicit REFINDEX(const std::vector<std::unique_ptr<REFENTRY>>& references)
  {
    for (const auto& e : references) add(e.get());
  }
  REFENTRY* find(uint16_t id) const { return id < by_id.size() ? by_id[id] : nullptr; }
  // Grows to the highest id met: id 5 in an empty table makes 6 slots. The pointers outlast growth
  // of the references vector, which holds its entries by unique_ptr.
  void add(REFENTRY* entry)
  {
    if (entry->object_id >= by_id.size()) by_id.resize(size_t(entry->object_id) + 1, nullptr);
    if (!by_id[entry->object_id]) by_id[entry->object_id] = entry;
  }
  std::vector<REFENTRY*> by_id;
};

}  // namespace

namespace {

int unnamed_serial = 0;

// 11 by 8.5 inches in design units.
constexpr int32_t DEFAULT_WIDTH = 27940000;
constexpr int32_t DEFAULT_HEIGHT = 21590000;

template <class F>
void for_each_placed(F f)
{
  if (!design_state.objects) return;
  walk_objects(*design_state.objects, [&](SCHOBJ& o) {
    if (auto* p = o.as_placed()) f(*p);
  });
}

// A circuit already on the path from the root would nest without end.
bool contains_itself(const SHEETINST* parent, const char* circuit)
{
  // Starts at the instance being synced itself. With A holding B, an object in B naming "a" is
  // refused, since case is ignored.
  for (const SHEETINST* s = parent; s; s = s->parent)
    if (s->data && strcasecmp(s->data->name, circuit) == 0) {
      gfx_message('E', "Circuit %s would contain itself!", circuit);
      return true;
    }
  return false;
}

SHEETINST* make_child(SHEETINST* parent, uint16_t id, const char* circuit)
{
  SHEETDATA* data = find_or_make_sheetdata_hook ? find_or_make_sheetdata_hook(circuit) : nullptr;
  // The id does not reach the instance's number, which is 0 under a parent. A child without data
  // is made anew by the next sync.
  return new SHEETINST(parent, int16_t(id), data);
}

// The entry takes the object's REF, EID, tagged mark and pin texts.
void store_entry(PLACEDOBJ& object, const PLACEDOBJ::ANNOTATION& a, REFENTRY& entry)
{
  copy_bounded(entry.ref, sizeof entry.ref, a.reference->text);
  entry.eid = a.eid ? *a.eid : 0;
  entry.tagged = object.has(OBJ_TAGGED) ? 1 : 0;
  if (a.pin_texts && *a.pin_texts && a.pin_text_id && *a.pin_text_id) {
    size_t n = size_t(object.connection_count());
    // The array is reused while the connection count holds. At least one record is allocated, so a
    // null pointer keeps meaning that no texts were stored.
    if (!entry.pin_texts || entry.pin_text_count != n) entry.pin_texts.reset(new PINTEXTREC[n ? n : 1]);
    std::memcpy(entry.pin_texts.get(), *a.pin_texts, n * sizeof(PINTEXTREC));
    entry.pin_text_count = uint16_t(n);
  }
}

// A child is named by its object's ID text, or "SUBSHEET%02d" while that holds a '?'.
void name_child(const PLACEDOBJ::SUBSHEET& s)
{
  if (std::strchr(s.id->text, '?'))
    std::snprintf((*s.child)->name, sizeof(*s.child)->name, "SUBSHEET%02d", *s.child_id);
  else
    copy_bounded((*s.child)->name, sizeof(*s.child)->name, s.id->text);
}

}  // namespace

SHEETDATA::SHEETDATA(const char* name_) : width(DEFAULT_WIDTH), height(DEFAULT_HEIGHT)
{
  if (name_ && *name_)
    copy_bounded(name, sizeof name, name_);
  else
    std::snprintf(name, sizeof name, "CCT%03d", unnamed_serial++);
  std::snprintf(module_file, sizeof module_file, "%.8s.MOD", name);
}

SHEETDATA::SHEETDATA() : width(DEFAULT_WIDTH), height(DEFAULT_HEIGHT) {}

SHEETDATA::~SHEETDATA()
{
  // Wires first: they point at the objects.
  wires.clear();
  objects.clear();
}

// Centred on the origin: the default width 27940000 gives -13970000 to 13970000. Halves are
// truncated, so an odd 7 spans -3 to 3.
IBOX SHEETDATA::sheet_box() const { return IBOX::raw(-width / 2, -height / 2, width / 2, height / 2); }

void SHEETDATA::apply_sheet_size(IBOX& old_box, IBOX& new_box)
{
  width = design_state.sheet_width;
  height = design_state.sheet_height;
  objects.update_extents(old_box, new_box);
  wires.update_extents(old_box, new_box);
}

SHEETINST::SHEETINST(SHEETINST* parent_, int16_t number_, SHEETDATA* data_)
    : STRDICT(8, DICT_REPLACE_EXISTING), number(parent_ ? 0 : number_), parent(parent_), data(data_)
{
  if (!parent) std::snprintf(name, sizeof name, "ROOT%02d", number_);
  ++live_count;
}

SHEETINST::SHEETINST(SHEETINST* parent_, const char* name_)
    : STRDICT(8, DICT_REPLACE_EXISTING), local_part_names(1), parent(parent_)
{
  copy_bounded(name, sizeof name, name_);
  ++live_count;
}

SHEETINST::SHEETINST(SHEETINST* parent_) : STRDICT(8, DICT_REPLACE_EXISTING), parent(parent_) { ++live_count; }

SHEETINST::~SHEETINST()
{
  children.clear();
  if (--live_count == 0) design_eid_counter = 0;
}

void SHEETINST::sort_children()
{
  // Stable, so children of equal name keep their table order.
  std::stable_sort(children.begin(), children.end(),
                   [](const auto& a, const auto& b) { return natural_compare(a->child->name, b->child->name) < 0; });
}

int SHEETINST::list_children(std::vector<SHEETINST*>& list, bool append)
{
  sort_children();
  std::vector<SHEETINST*> mine;
  // The pointers stay owned by the child table and die when a sync drops or replaces the entry.
  for (auto& entry : children) mine.push_back(entry->child.get());
  if (append)
    list.insert(list.end(), mine.begin(), mine.end());
  else
    list.insert(list.begin(), mine.begin(), mine.end());
  if (data) data->used = 1;
  return int(mine.size());
}

const char* SHEETINST::hier_path(bool with_root)
{
  // From ROOT01 over A to B, the path of B is A_B, or ROOT01_A_B with the root. The result points
  // into path_ and lasts until the next call on this instance.
  std::vector<const SHEETINST*> chain;
  for (const SHEETINST* s = this; s; s = s->parent) chain.push_back(s);
  path_.clear();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!(*it)->parent && !with_root) continue;
    if (!path_.empty()) path_ += '_';
    path_ += (*it)->name;
  }
  return path_.c_str();
}

CHILDENTRY* SHEETINST::find_child(uint16_t id)
{
  for (auto& entry : children)
    if (entry->child_id == id) return entry.get();
  return nullptr;
}

bool SHEETINST::has_reference(const char* ref) const
{
  for (const auto& entry : references)
    if (std::strcmp(entry->ref, ref) == 0) return true;
  return false;
}

void SHEETINST::clear_tag_marks()
{
  for (auto& entry : references) entry->tagged = 0;
}

void SHEETINST::sync_tables(bool add_resets) { sync_pass(add_resets, false); }

// With store, each object's annotation also goes into its entry in the same
// walk (store_annotation): one pass over a large sheet instead of two.
void SHEETINST::sync_pass(bool add_resets, bool store)
{
  // The entries' used field is the mark of this pass: set on those an object claims, and cleared
  // at the end for the next pass.
  if (!data) return;
  REFINDEX index(references);
  for_each_placed([&](PLACEDOBJ& object) {
    PLACEDOBJ::ANNOTATION a;
    if (object.get_annotation(a)) {
      // 0 means not yet numbered; the new id is written back into the object.
      if (*a.object_id == 0) *a.object_id = data->next_object_id++;
      REFENTRY* entry = index.find(*a.object_id);
      if (!entry) {
        // Must come before the copy of the text below, so that the new entry takes the reset REF.
        if (add_resets) object.reset_reference();
        references.push_back(std::make_unique<REFENTRY>());
        entry = references.back().get();
        entry->object_id = *a.object_id;
        index.add(entry);
        copy_bounded(entry->ref, sizeof entry->ref, a.reference->text);
      }
      // One new number goes to both the entry and the object; an entry that has one keeps it.
      if (a.eid && entry->eid == 0) entry->eid = *a.eid = ++design_eid_counter;
      if (a.pin_text_id) {
        if (!a.pin_texts || !*a.pin_texts)
          *a.pin_text_id = 0;
        else if (*a.pin_text_id == 0)
          *a.pin_text_id = data->next_pin_text_id++;
        // Another id means another set of texts, so the stored ones are dropped.
        if (entry->pin_text_id != *a.pin_text_id) {
          entry->pin_texts.reset();
          entry->pin_text_count = 0;
        }
        entry->pin_text_id = *a.pin_text_id;
      }
      entry->used = 1;
      if (store) store_entry(object, a, *entry);
    }
    PLACEDOBJ::SUBSHEET s;
    if (object.get_subsheet(s)) {
      const char* circuit = s.circuit->text;
      *s.child = nullptr;
      // Leaves the object without a child; its old entry stays unmarked, unless another object
      // claims it, and is erased after the walk.
      if (!*circuit || contains_itself(this, circuit)) return;
      CHILDENTRY* entry = *s.child_id ? find_child(*s.child_id) : nullptr;
      if (entry) {
        // Naming another circuit replaces the instance under the same child id, and its whole
        // subtree with its annotation goes.
        if (!entry->child->data || std::strcmp(entry->child->data->name, circuit) != 0)
          entry->child.reset(make_child(this, entry->child_id, circuit));
      } else {
        if (*s.child_id == 0) *s.child_id = data->next_child_id++;
        children.push_back(std::make_unique<CHILDENTRY>());
        entry = children.back().get();
        entry->child_id = *s.child_id;
        entry->child.reset(make_child(this, entry->child_id, circuit));
      }
      entry->used = 1;
      *s.child = entry->child.get();
      if (store) name_child(s);
    }
  });
  std::erase_if(references, [](const auto& e) { return !e->used; });
  std::erase_if(children, [](const auto& e) { return !e->used; });
  for (auto& e : references) e->used = 0;
  for (auto& e : children) e->used = 0;
}

void SHEETINST::apply_annotation()
{
  // Afterwards each annotated object has an entry, a new one having had its REF reset first.
  sync_tables(true);
  const REFINDEX index(references);
  for_each_placed([&](PLACEDOBJ& object) {
    PLACEDOBJ::ANNOTATION a;
    if (object.get_annotation(a)) {
      REFENTRY* entry = index.find(*a.object_id);
      if (entry) {
        a.reference->set_text(entry->ref);
        if (a.eid) *a.eid = entry->eid;
        if (entry->tagged)
          object.set_flags(OBJ_TAGGED);
        else
          object.clear_flags(OBJ_TAGGED);
        if (a.pin_texts && *a.pin_texts) {
          // Only what both sides have room for is copied: 8 stored texts on 14 connections fill
          // the first 8.
          if (entry->pin_texts)
            std::memcpy(
                *a.pin_texts, entry->pin_texts.get(),
                std::min<size_t>(entry->pin_text_count, size_t(object.connection_count())) * sizeof(PINTEXTREC));
          else
            object.set_property("REF", entry->ref, PROP_VISIBILITY_UNCHANGED);
        }
        object.mark_changed();
      }
    }
    PLACEDOBJ::SUBSHEET s;
    // An ID with a '?' is left as it is, so the SUBSHEET name given by name_child() does not
    // overwrite it.
    if (object.get_subsheet(s) && *s.child && !std::strchr(s.id->text, '?') && (*s.child)->name[0])
      s.id->set_text((*s.child)->name);
  });
}

// Without resets, a new entry takes the REF the object already has.
void SHEETINST::store_annotation() { sync_pass(false, true); }
