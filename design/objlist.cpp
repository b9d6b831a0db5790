/*
 * Keeps the objects of a list linked, ordered, indexed and owned from insertion to deletion, and
 * answers area and point queries over them. link_live and unlink_live keep the live list, its
 * count and the index in step. Changes reported by objects queue them as dirty or stale, or refile
 * them at once; candidates files the stale ones before it asks the index. Tagging, hit tests and
 * drawing take their objects from candidates and test each one again. Removed objects wait in an
 * undo level until update_extents, the returning ring or clear deletes them.
 */
#include "design/objlist.h"

#include <algorithm>

#include "design/designstate.h"
#include "design/placedobj.h"
#include "graphics/gdidvc.h"
#include "graphics/gfxdvc.h"
#include "graphics/sgdvc.h"
#include "winframe/applnwin.h"

bool OBJLIST::plain_walk = false;

namespace {

SCHOBJ* as_object(DLINK* link) { return link ? static_cast<SCHOBJ*>(link) : nullptr; }

}  // namespace

OBJLIST::~OBJLIST() { clear(); }

SCHOBJ* OBJLIST::first() const { return as_object(live_.head()); }
SCHOBJ* OBJLIST::last() const { return as_object(live_.tail()); }
SCHOBJ* OBJLIST::next(const SCHOBJ* object) { return as_object(object->DLINK::next()); }
SCHOBJ* OBJLIST::prev(const SCHOBJ* object) { return as_object(object->DLINK::prev()); }

// The owner is cleared first, so the object no longer points at this list while its destructor
// runs.
void OBJLIST::delete_object(SCHOBJ* object)
{
  object->owner_ = nullptr;
  delete object;
}

void OBJLIST::empty_level(DLIST& level)
{
  while (DLINK* link = level.head()) {
    level.unlink(link);
    delete_object(as_object(link));
  }
}

// The undo ring keeps its index and level count; only the contents of the levels go.
void OBJLIST::clear()
{
  // The index goes whole first: erasing a large sheet from it object by
  // object costs far more than the objects themselves.
  index_.clear();
  while (SCHOBJ* object = first()) {
    unlink_live(object);
    delete_object(object);
  }
  for (DLIST& level : levels_) empty_level(level);
  index_.clear();
  dirty_.clear();
  stale_.clear();
  spare_.clear();
}

// Order keys grow away from both ends, so linking never renumbers: on a fresh list the first
// object gets 1, one then put in front gets 0, and the next at the end gets 2. Removals leave
// gaps, which do no harm since keys are only compared.
void OBJLIST::link_live(SCHOBJ* object, int at_end)
{
  if (at_end) {
    live_.push_back(object);
    object->order_ = ++last_order_;
    // With a single object both ends hold its key, so the next link at either end counts on from
    // there.
    if (live_count_ == 0) first_order_ = object->order_;
  } else {
    live_.push_front(object);
    object->order_ = --first_order_;
    if (live_count_ == 0) last_order_ = object->order_;
  }
  ++live_count_;
  object->owner_ = this;
  object->live_ = true;
  index_.insert(object, object->cached_extent());
}

// The object must be live. It leaves the index and both queues here, so that no query or refresh
// reaches it afterwards; owner_ stays set, since an undo level of this list may take it next.
void OBJLIST::unlink_live(SCHOBJ* object)
{
  index_.erase(object);
  drop_dirty(object);
  drop_stale(object);
  live_.unlink(object);
  object->live_ = false;
  --live_count_;
}

// A position of -1 means not listed, so adding an object twice does nothing.
void OBJLIST::add_listed(std::vector<SCHOBJ*>& list, int32_t SCHOBJ::*pos, SCHOBJ* object)
{
  if (object->*pos >= 0) return;
  object->*pos = int32_t(list.size());
  list.push_back(object);
}

// The last entry fills the gap, so the order is not kept: dropping A from A, B, C leaves C, B,
// with C at position 0.
void OBJLIST::drop_listed(std::vector<SCHOBJ*>& list, int32_t SCHOBJ::*pos, SCHOBJ* object)
{
  int32_t at = object->*pos;
  if (at < 0) return;
  SCHOBJ* moved = list.back();
  list[size_t(at)] = moved;
  moved->*pos = at;
  list.pop_back();
  // Must come last: when the object is itself the last entry, moved is the same object and has
  // just been given its old position.
  object->*pos = -1;
}

void OBJLIST::object_dirty(SCHOBJ* object) { add_listed(dirty_, &SCHOBJ::dirty_pos_, object); }
void OBJLIST::drop_dirty(SCHOBJ* object) { drop_listed(dirty_, &SCHOBJ::dirty_pos_, object); }
void OBJLIST::object_reshaped(SCHOBJ* object) { add_listed(stale_, &SCHOBJ::stale_pos_, object); }
void OBJLIST::drop_stale(SCHOBJ* object) { drop_listed(stale_, &SCHOBJ::stale_pos_, object); }

// A changed object needs the union of two boxes, which refresh_stale works out once before the
// next query; any other is refiled at once.
void OBJLIST::object_extent(SCHOBJ* object)
{
  if (object->has(OBJ_CHANGED))
    object_reshaped(object);
  else
    index_.update(object, object->cached_extent());
}

void OBJLIST::refresh_stale()
{
  if (stale_.empty()) return;
  // get_extent may reshape (a script block re-centres): take the list first,
  // leaving stale_ the spare buffer, so a refresh allocates nothing.
  std::vector<SCHOBJ*> stale;
  stale.swap(spare_);
  stale.swap(stale_);
  // All positions are reset before the first get_extent, because add_listed ignores an object that
  // still has one. An object reshaped during the loop then lands in the new stale_ for the next
  // refresh.
  for (SCHOBJ* object : stale) object->stale_pos_ = -1;
  for (SCHOBJ* object : stale) {
    IBOX box = object->cached_extent();
    if (object->has(OBJ_CHANGED)) {
      IBOX now = object->get_extent(0);
      // With a cached x range of 0 to 10 and a current one of 20 to 30, the object is filed under
      // 0 to 30 and found from either place.
      if (box.is_empty())
        box = now;
      else if (!now.is_empty())
        box.unite(now);
    }
    index_.update(object, box);
  }
  stale.clear();
  if (stale.capacity() > spare_.capacity()) spare_.swap(stale);
}

void OBJLIST::insert(SCHOBJ* object, int at_end)
{
  link_live(object, at_end);
  object->clear_flags(OBJ_OLD_AREA);
  object->set_flags(OBJ_CHANGED);
  object_dirty(object);
}

// The object must be live. Even with free set it is not deleted here, because update_extents still
// has to collect its area.
void OBJLIST::remove(SCHOBJ* object, int free)
{
  unlink_live(object);
  levels_[ring_index_].push_back(object);
  if (free) object->set_size_code(0);
  object->set_flags(OBJ_OLD_AREA);
}

// From a fresh list, ten calls raise the count to 10 and return to index 0; the eleventh enters
// index 1 and empties it.
void OBJLIST::new_undo_level()
{
  ring_index_ = (ring_index_ + 1) % UNDO_LEVELS;
  if (level_count_ == UNDO_LEVELS)
    empty_level(levels_[ring_index_]);
  else
    ++level_count_;
}

void OBJLIST::update_extents(IBOX& old_box, IBOX& new_box)
{
  DLIST& level = levels_[ring_index_];
  for (DLINK* link = level.head(); link;) {
    SCHOBJ* object = as_object(link);
    // Comes before the size code is tested, so an object about to be deleted still reports its
    // area.
    object->update_extent(old_box, new_box);
    if (object->size_code() == 0) {
      level.unlink_current(link);
      delete_object(object);
    }
    link = link->next();
  }
  for (SCHOBJ* object = first(); object; object = next(object)) object->update_extent(old_box, new_box);
}

// The result may hold objects that miss the box, so callers test again. The live count is the cell
// limit: with 50 objects, a box over 60 cells is answered by walking the list instead.
void OBJLIST::candidates(const IBOX& box, std::vector<SCHOBJ*>& out, ORDER order)
{
  out.clear();
  auto all = [&] {
    out.reserve(size_t(live_count_));
    for (SCHOBJ* object = first(); object; object = next(object)) out.push_back(object);
  };
  if (plain_walk) return all();
  refresh_stale();
  // Scratch kept between calls: the entries are copied out before anything
  // else can query.
  static thread_local std::vector<OBJINDEX::ENTRY> hits;
  hits.clear();
  if (!index_.collect(box, live_count_, hits)) return all();
  if (order == LIST_ORDER && hits.size() > 1)
    std::sort(hits.begin(), hits.end(),
              [](const OBJINDEX::ENTRY& a, const OBJINDEX::ENTRY& b) { return a.object->order_ < b.object->order_; });
  out.reserve(hits.size());
  for (const OBJINDEX::ENTRY& e : hits) out.push_back(e.object);
}

void OBJLIST::prefetch(const IBOX& box) const
{
  if (!plain_walk) index_.prefetch(box);
}

void OBJLIST::untag_all()
{
  for (SCHOBJ* object = first(); object; object = next(object)) object->untag();
}

void OBJLIST::tag_inside(const IBOX& box)
{
  std::vector<SCHOBJ*> found;
  candidates(box, found);
  // The overlap is tested again because an object may be filed under a larger or empty box, and a
  // full walk returns everything.
  for (SCHOBJ* object : found)
    if (object->cached_extent().overlaps(box) && box.contains_box(object->get_extent(1))) object->tag();
}

bool OBJLIST::get_extent(int tagged_only, IBOX& out)
{
  out = IBOX_EMPTY;
  for (SCHOBJ* object = first(); object; object = next(object))
    if (!tagged_only || object->has(OBJ_TAGGED)) out.unite(object->get_extent(1));
  return !out.is_empty();
}

SCHOBJ* OBJLIST::find_at(int32_t x, int32_t y, int32_t closeness)
{
  IBOX near = IBOX::raw(x, y, x, y);
  // A negative closeness searches as 0, but hit_test still gets the value as passed.
  near.inflate(std::max<int32_t>(closeness, 0));
  std::vector<SCHOBJ*> found;
  candidates(near, found);
  SCHOBJ* best = nullptr;
  int best_code = 0;
  int best_tag = 0;
  int32_t c = closeness;
  for (SCHOBJ* object : found) {
    // Each test works on a copy, so the closeness hit_test leaves in v is carried on only if the
    // object wins.
    int32_t v = c;
    int h = object->hit_test(x, y, v);
    if (h == 0) continue;
    int t = object->has(OBJ_TAGGED) ? 1 : 0;
    // Untagged hits of 3 and 3 leave the later object; a tagged hit of 1 then replaces it, and a
    // later untagged 5 does not.
    if (t > best_tag || (t == best_tag && h >= best_code)) {
      best = object;
      c = v;
      best_code = h;
      best_tag = t;
    }
  }
  return best;
}

SCHOBJ* OBJLIST::find_by_hit_code(int32_t x, int32_t y, int code)
{
  if (empty()) return nullptr;
  IBOX near = IBOX::raw(x, y, x, y);
  near.inflate(1);
  std::vector<SCHOBJ*> found;
  candidates(near, found);
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    int32_t v = 1;
    if ((*it)->hit_test(x, y, v) == code) return *it;
  }
  return nullptr;
}

void OBJLIST::update_styles()
{
  for (SCHOBJ* object = first(); object; object = next(object)) {
    progress_step();
    object->update_styles();
  }
}

namespace {

// Mode 2 is the XOR drag pass: on a window device it draws with R2_XORPEN on
// the window's DC, so drawing it twice leaves the window as it was.
class XOR_PASS {
 public:
  // In other modes, or without a window DC, dc_ stays null and the destructor has nothing to
  // restore.
  XOR_PASS(GFXDVC& device, int mode)
  {
    if (mode != 2) return;
    if (auto* window = dynamic_cast<SGDVC*>(&device); window && window->GDIDVC::dc) {
      dc_ = window->GDIDVC::dc;
      saved_ = SetROP2(dc_, R2_XORPEN);
    }
  }
  ~XOR_PASS()
  {
    if (dc_) SetROP2(dc_, saved_);
  }
  XOR_PASS(const XOR_PASS&) = delete;
  XOR_PASS& operator=(const XOR_PASS&) = delete;

 private:
  HDC dc_ = nullptr;
  int saved_ = 0;
};

}  // namespace

IBOX draw_clip_box(GFXDVC& device)
{
  IBOX clip;
  device.visible_box(clip);
  auto* gdi = dynamic_cast<GDIDVC*>(&device);
  if (!gdi || !gdi->dc) return clip;
  RECT r{};
  int kind = GetClipBox(gdi->dc, &r);
  if (kind == NULLREGION) return IBOX_EMPTY;
  if (kind == ERROR || r.right <= r.left || r.bottom <= r.top) return clip;
  IPOINT a, b;
  // The right and bottom edges of a RECT lie outside it, so a width of 0 to 100 ends at pixel 99.
  device.device_to_world(a, r.left, r.top);
  device.device_to_world(b, r.right - 1, r.bottom - 1);
  IBOX dc_box(a, b);
  if (!clip.intersect(dc_box)) return IBOX_EMPTY;
  return clip;
}

void OBJLIST::redraw(const IBOX& box, int all, GFXDVC& window, int mode)
{
  std::vector<SCHOBJ*> found;
  candidates(box, found);
  {
    XOR_PASS xor_pass(window, mode);
    for (SCHOBJ* object : found) {
      if (!object->cached_extent().overlaps(box)) continue;
      if (mode != 0)
        object->draw(window, mode);
      else if (all || object->has(OBJ_CHANGED))
        object->draw(window, object->has(OBJ_TAGGED) ? 5 : 0);
    }
  }
  if (mode != 0) return;
  if (plain_walk) {
    for (SCHOBJ* object = first(); object; object = next(object)) object->clear_flags(OBJ_CHANGED);
    return;
  }
  // Only objects on the dirty list can carry OBJ_CHANGED; those left with
  // no old area to redraw leave it.
  std::vector<SCHOBJ*> changed(dirty_);
  // Runs over a copy: drop_dirty moves the last entry into the freed place, and a walk over dirty_
  // itself would miss it.
  for (SCHOBJ* object : changed) {
    object->clear_flags(OBJ_CHANGED);
    if (!object->has(OBJ_OLD_AREA)) drop_dirty(object);
  }
}

void OBJLIST::draw(GFXDVC& device, int mode)
{
  IBOX clip = draw_clip_box(device);
  if (clip.is_empty()) return;
  std::vector<SCHOBJ*> found;
  candidates(clip, found);
  XOR_PASS xor_pass(device, mode);
  for (SCHOBJ* object : found)
    if (object->cached_extent().overlaps(clip)) object->draw(device, mode);
}

void OBJLIST::send_tagged_to_back()
{
  SCHOBJ* stop = first();
  for (SCHOBJ* object = last(); object && object != stop;) {
    // Read before the move, which gives the object new neighbours.
    SCHOBJ* before = prev(object);
    if (object->has(OBJ_TAGGED)) {
      live_.unlink(object);
      live_.push_front(object);
      // The key must follow the new place, or sorted queries would disagree with the list. The
      // index holds no keys and needs no change.
      object->order_ = --first_order_;
    }
    object = before;
  }
}

void OBJLIST::bring_tagged_to_front()
{
  SCHOBJ* stop = last();
  for (SCHOBJ* object = first(); object && object != stop;) {
    SCHOBJ* after = next(object);
    if (object->has(OBJ_TAGGED)) {
      live_.unlink(object);
      live_.push_back(object);
      object->order_ = ++last_order_;
    }
    object = after;
  }
}

void OBJLIST::clone_tagged(int32_t dx, int32_t dy)
{
  // Gathered first, since clones may join this same list and the walk would then meet them.
  std::vector<SCHOBJ*> tagged;
  for (SCHOBJ* object = first(); object; object = next(object))
    if (object->has(OBJ_TAGGED)) tagged.push_back(object);
  for (SCHOBJ* object : tagged)
    if (auto* placed = object->as_placed()) placed->clone(dx, dy);
  if (design_state.wires) design_state.wires->clear_marks();
}

void OBJLIST::clear_marks()
{
  for (SCHOBJ* object = first(); object; object = next(object)) object->clear_flags(OBJ_MARK);
}
