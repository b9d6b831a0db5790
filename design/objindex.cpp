#include "design/objindex.h"

#include <algorithm>

#include "design/schobj.h"

namespace {

int32_t cell_of(int32_t v) { return v >> OBJINDEX::CELL_SHIFT; }  // arithmetic: floor for negatives

void erase_from(std::vector<OBJINDEX::ENTRY>& v, SCHOBJ* object)
{
  auto it = std::find_if(v.begin(), v.end(), [&](const OBJINDEX::ENTRY& e) { return e.object == object; });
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
  ENTRY entry{box, object->order_, object};
  if (box.is_empty() || cell_count(box) > MAX_CELLS) {
    object->indexed_big_ = true;
    big_.push_back(entry);
    return;
  }
  object->indexed_big_ = false;
  for (int32_t cx = cell_of(box.x1); cx <= cell_of(box.x2); ++cx)
    for (int32_t cy = cell_of(box.y1); cy <= cell_of(box.y2); ++cy) cells_[key(cx, cy)].push_back(entry);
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
  erase(object);
  insert(object, box);
}

void OBJINDEX::clear()
{
  cells_.clear();
  big_.clear();
}

bool OBJINDEX::collect(const IBOX& box, int64_t limit, std::vector<ENTRY>& out) const
{
  if (box.is_empty()) return true;
  if (cell_count(box) > limit) return false;
  const int32_t qx = cell_of(box.x1), qy = cell_of(box.y1);
  for (int32_t cx = qx; cx <= cell_of(box.x2); ++cx)
    for (int32_t cy = qy; cy <= cell_of(box.y2); ++cy) {
      auto it = cells_.find(key(cx, cy));
      if (it == cells_.end()) continue;
      for (const ENTRY& e : it->second) {
        if (!e.box.overlaps(box)) continue;
        // Reported from one cell only: where the overlap begins.
        if (std::max(cell_of(e.box.x1), qx) == cx && std::max(cell_of(e.box.y1), qy) == cy) out.push_back(e);
      }
    }
  for (const ENTRY& e : big_)
    if (e.box.is_empty() || e.box.overlaps(box)) out.push_back(e);
  return true;
}
