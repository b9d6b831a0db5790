#pragma once
// The objects of one sheet: the live list in drawing order (first drawn
// first, lowest) and a ring of ten undo levels into which removed objects go
// instead of being deleted at once. Every sheet owns two: one for wires and
// buses and one for everything else. The list owns every object linked in it.
//
// Beside the live list sits a spatial index over the cached extents, with an
// order key per object. An object marked OBJ_CHANGED may answer outside its
// cached extent (that is recomputed only by update_extents), so before the
// next query it is filed under its cached extent united with its current
// one. Queries visit the index's hits in list order, so every answer equals
// that of a walk over the whole list.
#include <cstdint>
#include <vector>

#include "design/objindex.h"
#include "foundation/dlist.h"
#include "foundation/ibox.h"
#include "foundation/ipoint.h"

class GFXDVC;
class SCHOBJ;

// The world box a device can show: its visible box, narrowed on GDI devices
// by the DC's clip box; empty when nothing can be drawn.
IBOX draw_clip_box(GFXDVC& device);

class OBJLIST {
 public:
  static constexpr int UNDO_LEVELS = 10;

  OBJLIST() = default;
  ~OBJLIST();
  OBJLIST(const OBJLIST&) = delete;
  OBJLIST& operator=(const OBJLIST&) = delete;

  // Deletes every object, live and in the levels.
  void clear();
  // Links at the end (drawn last) or the front; clears OBJ_OLD_AREA, sets OBJ_CHANGED.
  void insert(SCHOBJ* object, int at_end);
  // Moves a live object into the current undo level; free sets its size
  // code to 0 so that update_extents deletes it. Sets OBJ_OLD_AREA.
  void remove(SCHOBJ* object, int free);
  // Advances the ring; once ten levels are in use, the oldest is emptied.
  void new_undo_level();
  // Unites the areas to redraw and deletes what was removed for freeing.
  void update_extents(IBOX& old_box, IBOX& new_box);

  void untag_all();
  // Tags each live object whose extent overlaps the box and whose body lies inside it.
  void tag_inside(const IBOX& box);
  // The union of the bodies (tagged ones only when asked); whether non-empty.
  bool get_extent(int tagged_only, IBOX& out);
  // The object under a point: tagged before untagged, higher hit code before
  // lower, later before earlier.
  SCHOBJ* find_at(int32_t x, int32_t y, int32_t closeness);
  // From the last object back, the first whose hit test gives exactly code.
  SCHOBJ* find_by_hit_code(int32_t x, int32_t y, int code);
  void update_styles();
  // Mode nonzero: draws what overlaps the box in that mode. Mode 0: draws what
  // overlaps and is changed (or everything overlapping with all), tagged
  // objects in mode 5, then clears OBJ_CHANGED on every live object.
  void redraw(const IBOX& box, int all, GFXDVC& window, int mode);
  // Draws everything overlapping the device's clip box (draw_clip_box).
  // Mode 2 on a window device draws in XOR.
  void draw(GFXDVC& device, int mode);
  void send_tagged_to_back();
  void bring_tagged_to_front();
  // Clones every tagged live object by (dx, dy) onto the current sheet, then
  // clears the marks of the current wire list (a wire copied at one end only
  // stays marked until then).
  void clone_tagged(int32_t dx, int32_t dy);
  // Clears OBJ_MARK on every live object.
  void clear_marks();
  // On a wire list: adjusts every route after a move and routes the wires
  // left marked; once Escape is seen the rest stay direct lines.
  void reroute_wires(const IBOX* box, const IPOINT* offset);

  // Live objects, in drawing order.
  SCHOBJ* first() const;
  SCHOBJ* last() const;
  static SCHOBJ* next(const SCHOBJ* object);
  static SCHOBJ* prev(const SCHOBJ* object);
  bool empty() const { return live_.empty(); }
  int32_t count() const { return live_count_; }
  // Undo levels.
  const DLIST& level(int index) const { return levels_[index]; }
  int32_t level_count() const { return level_count_; }
  int32_t ring_index() const { return ring_index_; }

  // The live objects that may answer a query over the box: those whose
  // cached extent, or current one while changed, overlaps it. In list order,
  // or as the index holds them for a caller whose answer is the same in any
  // order (the router's union of obstacle boxes).
  enum ORDER { LIST_ORDER, ANY_ORDER };
  void candidates(const IBOX& box, std::vector<SCHOBJ*>& out, ORDER order = LIST_ORDER);
  // Starts loading what a query over a small box reads, so that the loads of
  // several lists overlap instead of following each other.
  void prefetch(const IBOX& box) const;

  // With this set every query walks the whole list (for measurements and
  // for checking the index against the plain walk).
  static bool plain_walk;

  // Called by SCHOBJ when a flag or the cached extent changes.
  void object_dirty(SCHOBJ* object);
  void object_reshaped(SCHOBJ* object);
  void object_extent(SCHOBJ* object);

 private:
  friend class SCHOBJ;
  void unlink_live(SCHOBJ* object);
  void link_live(SCHOBJ* object, int at_end);
  void drop_dirty(SCHOBJ* object);
  void drop_stale(SCHOBJ* object);
  // A list of objects that keeps each one's place in it (pos), for removal in one step.
  static void add_listed(std::vector<SCHOBJ*>& list, int32_t SCHOBJ::*pos, SCHOBJ* object);
  static void drop_listed(std::vector<SCHOBJ*>& list, int32_t SCHOBJ::*pos, SCHOBJ* object);
  // Files each reshaped object under its cached and current extents.
  void refresh_stale();
  static void delete_object(SCHOBJ* object);
  void empty_level(DLIST& level);

  DLIST live_;
  DLIST levels_[UNDO_LEVELS];
  int32_t level_count_ = 0;
  int32_t ring_index_ = 0;
  int32_t live_count_ = 0;
  int64_t first_order_ = 0;
  int64_t last_order_ = 0;
  OBJINDEX index_;
  std::vector<SCHOBJ*> dirty_;  // live objects that set OBJ_CHANGED or OBJ_OLD_AREA
  std::vector<SCHOBJ*> stale_;  // changed since they were last filed
  std::vector<SCHOBJ*> spare_;  // trades places with stale_ on a refresh
};
