#include "design/objindex.h"

#include <algorithm>

#include "design/schobj.h"

namespace {

int32_t cell_of(int32_t v) { return v >> OBJINDEX::CELL_SHIFT; }  // arithmetic: floor for negatives

void erase_from(std::vector<SCHOBJ*>& v, SCHOBJ* object)
{
  auto it = std::find(v.begin(), v.end(), object);
  if (it != v.end()) {
    *it = v.back();
    v.pop_back();
  }
}

}  // namespace

int64_t OBJINDEX::cell_count(const IBOX& box)
{
  return (int64_t(cell_of(box.x2)) - cell_of(box.x1) + 1) * (int64_t(cell_of(box.y2)) - cell_of(box.y1) + 1);
}

void OBJINDEX::insert(SCHOBJ* object, const IBOX& box)
{
  object->indexed_ = box;
  if (box.is_empty() || cell_count(box) > MAX_CELLS) {
    object->indexed_big_ = true;
    big_.push_back(object);
    return;
  }
  object->indexed_big_ = false;
  for (int32_t cx = cell_of(box.x1); cx <= cell_of(box.x2); ++cx)
    for (int32_t cy = cell_of(box.y1); cy <= cell_of(box.y2); ++cy) cells_[key(cx, cy)].push_back(object);
}

void OBJINDEX::erase(SCHOBJ* object)
{
  if (object->indexed_big_) {
    erase_from(big_, object);
    return;
  }
  const IBOX& box = object->indexed_;
  for (int32_t cx = cell_of(box.x1); cx <= cell_of(box.x2); ++cx)
    for (int32_t cy = cell_of(box.y1); cy <= cell_of(box.y2); ++cy) {
      auto it = cells_.find(key(cx, cy));
      if (it == cells_.end()) continue;
      erase_from(it->second, object);
      if (it->second.empty()) cells_.erase(it);
    }
}

void OBJINDEX::update(SCHOBJ* object, const IBOX& box)
{
  if (box == object->indexed_) return;
  if (!object->indexed_big_ && !box.is_empty() && !object->indexed_.is_empty()) {
    // Moving within the same cells needs no refiling.
    const IBOX& old = object->indexed_;
    if (cell_of(box.x1) == cell_of(old.x1) && cell_of(box.x2) == cell_of(old.x2) &&
        cell_of(box.y1) == cell_of(old.y1) && cell_of(box.y2) == cell_of(old.y2)) {
      object->indexed_ = box;
      return;
    }
  }
  erase(object);
  insert(object, box);
}

void OBJINDEX::clear()
{
  cells_.clear();
  big_.clear();
}

bool OBJINDEX::collect(const IBOX& box, uint32_t stamp, int64_t limit, std::vector<SCHOBJ*>& out) const
{
  if (box.is_empty()) return true;
  if (cell_count(box) > limit) return false;
  auto take = [&](SCHOBJ* object) {
    if (object->visit_stamp_ == stamp) return;
    object->visit_stamp_ = stamp;
    out.push_back(object);
  };
  for (int32_t cx = cell_of(box.x1); cx <= cell_of(box.x2); ++cx)
    for (int32_t cy = cell_of(box.y1); cy <= cell_of(box.y2); ++cy) {
      auto it = cells_.find(key(cx, cy));
      if (it == cells_.end()) continue;
      for (SCHOBJ* object : it->second)
        if (object->indexed_.overlaps(box)) take(object);
    }
  for (SCHOBJ* object : big_) take(object);
  return true;
}
