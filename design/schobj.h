#pragma once
// The base of everything drawn on a schematic sheet. An object lives in one
// OBJLIST (live or in one of its undo levels), which owns it; the list finds
// the object from its DLINK. Wires derive from SCHOBJ directly; every object
// with a placement derives from PLACEDOBJ (placedobj.h).
//
// The flag word is reached through set_flags and clear_flags only, so that
// the list's spatial index hears of every object whose cached extent may have
// gone stale (OBJ_CHANGED, OBJ_OLD_AREA). A class changes an object's shape
// first and then sets OBJ_CHANGED (mark_changed), every time, even when the
// bit is already set: the index then takes in the new shape.
#include <cstdint>

#include "design/proptarget.h"
#include "foundation/dlist.h"
#include "foundation/ibox.h"
#include "foundation/objpool.h"
#include "foundation/ipoint.h"
#include "foundation/segment.h"

class GFXDVC;
class LABEL;
class OBJLIST;
class PLACEDOBJ;
class PTRARRAY;
class SCHOBJ;
class SGDVC;
class TRACKER;
class WIREOBJ;
struct SNAPQUERY;
class PAT;

// Flag word.
enum : uint32_t {
  OBJ_SIZE_CODE = 0x3FF,     // nonzero while alive; 0 marks an object removed for freeing
  OBJ_ORIENTABLE = 0x400,    // rotation and mirroring may be applied
  OBJ_TAGGED = 0x800,        // selected
  OBJ_OLD_AREA = 0x1000,     // the area of the cached extent must be redrawn
  OBJ_CHANGED = 0x2000,      // extent to recompute, object to redraw
  OBJ_MARK = 0x4000,         // transient work mark (writing, reading, wires to re-route)
  OBJ_RESERVED_15 = 0x8000,  // cleared by construction, otherwise unused
};

// What a hit test found under a point.
enum HIT_CODE : int {
  HIT_NONE = 0,
  HIT_SCRIPT = 1,           // inside a script block's text
  HIT_SUBCIRCUIT = 2,       // a sub-circuit's box or labels
  HIT_BODY = 3,             // an object's body or label
  HIT_PIN_OBJECT = 5,       // a pin object's line or shown name
  HIT_USED_CONNECTION = 6,  // exactly on a connection point that holds a wire
  HIT_FREE_CONNECTION = 7,  // exactly on a free connection point
  HIT_FREE_BUS_CONNECTION = 8,
  HIT_BUS_DOT = 9,        // a bus junction dot with a free holder
  HIT_WIRE_SEGMENT = 10,  // exactly on a wire segment
};

// One connection point's attached wire, or null.
struct CONNHOLDER {
  WIREOBJ* wire = nullptr;
};

void link_clear(CONNHOLDER& holder);
// Stores the wire when the holder is empty; whether it was.
bool link_attach(CONNHOLDER& holder, WIREOBJ* wire);
// Clears the holder when it holds exactly that wire; whether it did.
bool link_detach(CONNHOLDER& holder, WIREOBJ* wire);
void link_tag_wire(CONNHOLDER& holder);
void link_remove_wire(CONNHOLDER& holder, int free);
// The object owning the holder was copied to copy, moved by (dx, dy).
void link_clone_wire(CONNHOLDER& holder, PLACEDOBJ* copy, int32_t dx, int32_t dy);
// Moves the end of the held wire that is attached through this holder.
void link_move_wire_end(CONNHOLDER& holder, int32_t x, int32_t y);
// Hands from's wire over to to: the wire names to as its holder afterwards.
void link_transfer(CONNHOLDER& to, CONNHOLDER& from);

// The editor fills these with its default bodies of the mouse slots; until
// it does, the defaults answer 0.
struct SCHOBJ_EDITOR_DEFAULTS {
  int (*mouse_action)(SCHOBJ& object, int mode, int first_call, SGDVC* window, TRACKER* tracker) = nullptr;
  int (*drag)(SCHOBJ& object, int label_flag, SGDVC* window, TRACKER* tracker) = nullptr;
  int (*edit)(SCHOBJ& object, int mode, const IPOINT& raw, const IPOINT& snapped) = nullptr;
};
extern SCHOBJ_EDITOR_DEFAULTS schobj_editor_defaults;

class SCHOBJ : public DLINK, public PROPTARGET {
 public:
  SCHOBJ(const SCHOBJ& other);
  SCHOBJ& operator=(const SCHOBJ&) = delete;
  virtual ~SCHOBJ();
  // Objects of a class lie together, so walks over big sheets stream.
  static void* operator new(std::size_t size) { return pooled_new(size); }
  static void operator delete(void* p, std::size_t size) noexcept { pooled_delete(p, size); }

  // Property target: none by default.
  const char* get_property(const char* name) override;
  int set_property(const char* name, const char* value, int32_t flags) override;
  int delete_property(const char* name) override;

  // Sets OBJ_TAGGED; OBJ_CHANGED only when it was not set.
  virtual void tag();
  virtual void untag();
  // A HIT_CODE; an object that reports a hit writes 0 to closeness.
  virtual int hit_test(int32_t x, int32_t y, int32_t& closeness);
  // The label under the point, or null (labels come with their classes).
  virtual LABEL* hit_label(int32_t x, int32_t y);
  virtual void snap_to_connection(SNAPQUERY& query, uint16_t& flags, int32_t distance);
  virtual bool overlaps_connections();
  // Puts a new object on the current sheet; 1 on success.
  virtual int place();
  // Takes the object off the sheet into the current undo level; free marks
  // it for deletion at the next update_extents.
  virtual void remove(int free);
  virtual void move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror);
  // Unites the areas to redraw: the old cached extent when OBJ_OLD_AREA, the
  // recomputed one when OBJ_CHANGED (which stays set).
  virtual void update_extent(IBOX& old_box, IBOX& new_box);
  virtual void update_styles();
  // Mode 0 with labels, mode 1 the body only.
  virtual IBOX get_extent(int mode);
  virtual void draw(GFXDVC& device, int mode) = 0;
  // Editor slots: an action code, a drag result, an edit, a property tool action.
  virtual int mouse_action(int mode, int first_call, SGDVC* window, TRACKER* tracker);
  virtual int drag(int label_flag, SGDVC* window, TRACKER* tracker);
  virtual int edit(int mode, const IPOINT& raw, const IPOINT& snapped);
  virtual int assign_property(PAT* tool, const IPOINT& point);
  // For the router: nonzero when the object blocks the segment; the blocking
  // rectangle is united into out. The default blocks by the extent unless
  // both ends of the segment lie inside it.
  virtual int find_subrect(const SEGMENT& segment, IBOX& out);
  // The object as a placed one, or null (a wire): cheaper than a dynamic_cast
  // in the walks over every object of a sheet.
  virtual PLACEDOBJ* as_placed() { return nullptr; }

  uint32_t flags() const { return flags_; }
  bool has(uint32_t bits) const { return (flags_ & bits) != 0; }
  void set_flags(uint32_t bits);
  void clear_flags(uint32_t bits);
  uint32_t size_code() const { return flags_ & OBJ_SIZE_CODE; }
  void set_size_code(uint32_t code);
  // OBJ_CHANGED and OBJ_OLD_AREA together: the object moved or changed shape.
  void mark_changed() { set_flags(OBJ_CHANGED | OBJ_OLD_AREA); }

  // The box as last computed by update_extent.
  const IBOX& cached_extent() const { return extent_; }
  void set_cached_extent(const IBOX& box);
  // The extent as it is now: recomputed (not stored) when OBJ_CHANGED.
  IBOX current_extent();

  // The list holding the object (live or in an undo level), or null.
  OBJLIST* owner() const { return owner_; }
  bool is_live() const { return owner_ != nullptr && live_; }

 protected:
  // Clears OBJ_MARK, OBJ_OLD_AREA, OBJ_TAGGED and bit 15; sets OBJ_CHANGED.
  SCHOBJ(uint32_t size_code, uint32_t extra_flags);

 private:
  // First: the list's order key, read to sort a query's hits, shares the
  // object's first cache line with what the queries ask next. The small
  // fields fill the gaps between the pointers (two bytes of padding, not
  // ten): a walk over a big sheet reads 8 bytes less an object.
  int64_t order_ = 0;
  IBOX extent_;
  uint32_t flags_ = 0;
  // The positions and indexed_*: the spatial index's bookkeeping
  // (objlist.cpp, objindex.cpp).
  int32_t dirty_pos_ = -1;
  OBJLIST* owner_ = nullptr;
  int32_t stale_pos_ = -1;
  bool live_ = false;
  bool indexed_big_ = false;
  IBOX indexed_ = IBOX_EMPTY;
  friend class OBJLIST;
  friend class OBJINDEX;
};
