/*
 * Holds the default behaviour of sheet objects and the small operations on connection holders.
 * Flag and extent changes pass through set_flags and set_cached_extent, which store the value
 * first and then tell the owning list, if the object is live. update_extent later turns the flags
 * into areas to redraw. The link_ functions keep a holder and its wire in step, passing the
 * holder's address so that the wire can tell which end is meant.
 */
#include "design/schobj.h"

#include "design/objlist.h"
#include "design/placedobj.h"
#include "design/wireobj.h"

SCHOBJ_EDITOR_DEFAULTS schobj_editor_defaults;

SCHOBJ::SCHOBJ(uint32_t size_code, uint32_t extra_flags)
{
  flags_ = (size_code & OBJ_SIZE_CODE) | extra_flags;
  // Transient bits are stripped even if extra_flags carried them. The word is written directly, as
  // there is no owner to tell yet.
  flags_ &= ~(OBJ_MARK | OBJ_OLD_AREA | OBJ_TAGGED | OBJ_RESERVED_15);
  flags_ |= OBJ_CHANGED;
}

// A copy belongs to no list yet.
SCHOBJ::SCHOBJ(const SCHOBJ& other) : DLINK(other), PROPTARGET(other), extent_(other.extent_), flags_(other.flags_) {}

SCHOBJ::~SCHOBJ()
{
  // An object in an undo level is not live and skips the unlinking.
  if (is_live()) owner_->unlink_live(this);
}

const char* SCHOBJ::get_property(const char*) { return nullptr; }
int SCHOBJ::set_property(const char*, const char*, int32_t) { return 0; }
int SCHOBJ::delete_property(const char*) { return 0; }

void SCHOBJ::set_flags(uint32_t bits)
{
  uint32_t added = bits & ~flags_;
  if (added) flags_ |= bits;
  if (!is_live()) return;
  // Most calls find the object listed already: the positions say so without a call.
  if ((added & (OBJ_CHANGED | OBJ_OLD_AREA)) && dirty_pos_ < 0) owner_->object_dirty(this);
  // Tests bits, not added: a shape may change again while OBJ_CHANGED is already set, and the list
  // must hear of that too. A stale_pos_ of 0 or more means it is listed already.
  if ((bits & OBJ_CHANGED) && stale_pos_ < 0) owner_->object_reshaped(this);
}

void SCHOBJ::clear_flags(uint32_t bits) { flags_ &= ~bits; }

void SCHOBJ::set_size_code(uint32_t code) { flags_ = (flags_ & ~OBJ_SIZE_CODE) | (code & OBJ_SIZE_CODE); }

void SCHOBJ::set_cached_extent(const IBOX& box)
{
  extent_ = box;
  if (is_live()) owner_->object_extent(this);
}

IBOX SCHOBJ::current_extent() { return has(OBJ_CHANGED) ? get_extent(0) : extent_; }

// Tagging a tagged object does nothing, so it causes no second redraw.
void SCHOBJ::tag()
{
  if (!has(OBJ_TAGGED)) set_flags(OBJ_TAGGED | OBJ_CHANGED);
}

void SCHOBJ::untag()
{
  if (has(OBJ_TAGGED)) {
    clear_flags(OBJ_TAGGED);
    set_flags(OBJ_CHANGED);
  }
}

int SCHOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  // Uses the box from the last update_extent; closeness is left alone on a miss.
  if (!extent_.contains(IPOINT{x, y})) return HIT_NONE;
  closeness = 0;
  return HIT_BODY;
}

LABEL* SCHOBJ::hit_label(int32_t, int32_t) { return nullptr; }
void SCHOBJ::snap_to_connection(SNAPQUERY&, uint16_t&, int32_t) {}
bool SCHOBJ::overlaps_connections() { return false; }
int SCHOBJ::place() { return 0; }
void SCHOBJ::remove(int) {}
void SCHOBJ::move(int32_t, int32_t, int16_t, uint16_t) {}

void SCHOBJ::update_extent(IBOX& old_box, IBOX& new_box)
{
  // The old area must be taken before the recomputed extent overwrites extent_ below.
  if (has(OBJ_OLD_AREA)) {
    old_box.unite(extent_);
    clear_flags(OBJ_OLD_AREA);
  }
  if (has(OBJ_CHANGED)) {
    set_cached_extent(get_extent(0));
    new_box.unite(extent_);
  }
}

void SCHOBJ::update_styles() {}
IBOX SCHOBJ::get_extent(int) { return IBOX_EMPTY; }

int SCHOBJ::mouse_action(int mode, int first_call, SGDVC* window, TRACKER* tracker)
{
  auto fn = schobj_editor_defaults.mouse_action;
  return fn ? fn(*this, mode, first_call, window, tracker) : 0;
}

int SCHOBJ::drag(int label_flag, SGDVC* window, TRACKER* tracker)
{
  auto fn = schobj_editor_defaults.drag;
  return fn ? fn(*this, label_flag, window, tracker) : 0;
}

int SCHOBJ::edit(int mode, const IPOINT& raw, const IPOINT& snapped)
{
  auto fn = schobj_editor_defaults.edit;
  return fn ? fn(*this, mode, raw, snapped) : 0;
}

int SCHOBJ::assign_property(PAT*, const IPOINT&) { return 0; }

int SCHOBJ::find_subrect(const SEGMENT& segment, IBOX& out)
{
  IBOX box = current_extent();
  if (box.is_empty()) return 0;
  if (box.contains(segment.a) && box.contains(segment.b)) return 0;
  // clip_segment works on its argument, so a copy is cut. The whole box goes into out, not just
  // the part crossed.
  SEGMENT cut = segment;
  if (!clip_segment(cut, box)) return 0;
  out.unite(box);
  return 1;
}

// Connection holders.

void link_clear(CONNHOLDER& holder) { holder.wire = nullptr; }

bool link_attach(CONNHOLDER& holder, WIREOBJ* wire)
{
  if (holder.wire) return false;
  holder.wire = wire;
  return true;
}

bool link_detach(CONNHOLDER& holder, WIREOBJ* wire)
{
  // A holder that has since passed to another wire is left untouched.
  if (holder.wire != wire) return false;
  holder.wire = nullptr;
  return true;
}

void link_tag_wire(CONNHOLDER& holder)
{
  if (holder.wire) holder.wire->tag();
}

void link_remove_wire(CONNHOLDER& holder, int free)
{
  if (holder.wire) holder.wire->remove(free);
}

void link_clone_wire(CONNHOLDER& holder, PLACEDOBJ* copy, int32_t dx, int32_t dy)
{
  if (holder.wire) holder.wire->follow_clone(&holder, copy, dx, dy);
}

void link_move_wire_end(CONNHOLDER& holder, int32_t x, int32_t y)
{
  if (holder.wire) holder.wire->move_end(&holder, x, y);
}

void link_transfer(CONNHOLDER& to, CONNHOLDER& from)
{
  WIREOBJ* wire = from.wire;
  if (!wire) return;
  // The holder to should be empty, as its old value is not looked at. The wire is renamed to its
  // new holder before from lets go; an empty from leaves to as it was.
  to.wire = wire;
  wire->replace_holder(&from, &to);
  from.wire = nullptr;
}
