#include "design/objindex.h"

#include <algorithm>

#include "design/schobj.h"

namespace {

int32_t cell_of(int32_t v) { return v >> OBJINDEX::CELL_SHIFT; }  // arithmetic: floor for negatives

uint64_t tile_hash(int32_t tx, int32_t ty)
{
  uint64_t h = ((uint64_t(uint32_t(tx)) << 32) | uint32_t(ty)) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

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

uint32_t OBJINDEX::find_tile(int32_t tx, int32_t ty) const
{
  if (slots_.empty()) return NONE;
  const size_t mask = slots_.size() - 1;
  for (size_t i = tile_hash(tx, ty) & mask;; i = (i + 1) & mask) {
    const SLOT& s = slots_[i];
    if (s.tile == NONE) return NONE;
    if (s.tx == tx && s.ty == ty) return s.tile;
  }
}

void OBJINDEX::place_slot(int32_t tx, int32_t ty, uint32_t tile)
{
  const size_t mask = slots_.size() - 1;
  size_t i = tile_hash(tx, ty) & mask;
  while (slots_[i].tile != NONE) i = (i + 1) & mask;
  slots_[i] = SLOT{tx, ty, tile};
}

OBJINDEX::CELL* OBJINDEX::find_cell(int32_t cx, int32_t cy)
{
  uint32_t t = find_tile(cx >> TILE_SHIFT, cy);
  return t == NONE ? nullptr : &tiles_[t].cells[cx & (TILE_CELLS - 1)];
}

OBJINDEX::CELL& OBJINDEX::make_cell(int32_t cx, int32_t cy)
{
  const int32_t tx = cx >> TILE_SHIFT;
  uint32_t t = find_tile(tx, cy);
  if (t == NONE) {
    if ((tiles_.size() + 1) * 2 > slots_.size()) {
      slots_.assign(std::max<size_t>(64, slots_.size() * 2), SLOT{});
      for (uint32_t i = 0; i < tiles_.size(); ++i) place_slot(tiles_[i].tx, tiles_[i].ty, i);
    }
    t = uint32_t(tiles_.size());
    tiles_.push_back(TILE{tx, cy, {}});
    place_slot(tx, cy, t);
  }
  return tiles_[t].cells[cx & (TILE_CELLS - 1)];
}

OBJINDEX::ENTRY& OBJINDEX::item(CELL& cell, uint32_t i)
{
  return i < INLINE ? cell.items[i] : spill_[cell.more][i - INLINE];
}

const OBJINDEX::ENTRY& OBJINDEX::item(const CELL& cell, uint32_t i) const
{
  return i < INLINE ? cell.items[i] : spill_[cell.more][i - INLINE];
}

void OBJINDEX::add(CELL& cell, const ENTRY& entry)
{
  if (cell.count < INLINE) {
    cell.items[cell.count++] = entry;
    return;
  }
  if (cell.more == NONE) {
    if (free_spill_.empty()) {
      cell.more = uint32_t(spill_.size());
      spill_.emplace_back();
    } else {
      cell.more = free_spill_.back();
      free_spill_.pop_back();
    }
  }
  spill_[cell.more].push_back(entry);
  ++cell.count;
}

void OBJINDEX::remove(CELL& cell, const SCHOBJ* object)
{
  for (uint32_t i = 0; i < cell.count; ++i) {
    if (item(cell, i).object != object) continue;
    const uint32_t last = cell.count - 1;
    item(cell, i) = item(cell, last);
    if (last >= INLINE) {
      std::vector<ENTRY>& more = spill_[cell.more];
      more.pop_back();
      if (more.empty()) {
        free_spill_.push_back(cell.more);
        cell.more = NONE;
      }
    }
    cell.count = last;
    return;
  }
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
  for (int32_t cy = cell_of(box.y1); cy <= cell_of(box.y2); ++cy)
    for (int32_t cx = cell_of(box.x1); cx <= cell_of(box.x2); ++cx) add(make_cell(cx, cy), entry);
}

void OBJINDEX::erase(SCHOBJ* object)
{
  if (object->indexed_big_) {
    erase_from(big_, object);
    return;
  }
  const IBOX& box = object->indexed_;
  for (int32_t cy = cell_of(box.y1); cy <= cell_of(box.y2); ++cy)
    for (int32_t cx = cell_of(box.x1); cx <= cell_of(box.x2); ++cx)
      if (CELL* cell = find_cell(cx, cy)) remove(*cell, object);
}

void OBJINDEX::update(SCHOBJ* object, const IBOX& box)
{
  erase(object);
  insert(object, box);
}

void OBJINDEX::clear()
{
  slots_ = {};
  tiles_ = {};
  spill_ = {};
  free_spill_ = {};
  big_.clear();
}

bool OBJINDEX::collect(const IBOX& box, int64_t limit, std::vector<ENTRY>& out) const
{
  if (box.is_empty()) return true;
  if (cell_count(box) > limit) return false;
  const int32_t qx = cell_of(box.x1), qy = cell_of(box.y1);
  const int32_t qx2 = cell_of(box.x2), qy2 = cell_of(box.y2);
  for (int32_t cy = qy; cy <= qy2; ++cy)
    for (int32_t cx = qx; cx <= qx2;) {
      // Cell coordinates fit in 11 bits, so the tile's end cannot overflow.
      const int32_t tx = cx >> TILE_SHIFT;
      const int32_t end = std::min(qx2, (tx << TILE_SHIFT) + TILE_CELLS - 1);
      const uint32_t t = find_tile(tx, cy);
      for (; t != NONE && cx <= end; ++cx) {
        const CELL& cell = tiles_[t].cells[cx & (TILE_CELLS - 1)];
        for (uint32_t i = 0; i < cell.count; ++i) {
          const ENTRY& e = item(cell, i);
          if (!e.box.overlaps(box)) continue;
          // Reported from one cell only: where the overlap begins.
          if (std::max(cell_of(e.box.x1), qx) == cx && std::max(cell_of(e.box.y1), qy) == cy) out.push_back(e);
        }
      }
      cx = end + 1;
    }
  for (const ENTRY& e : big_)
    if (e.box.is_empty() || e.box.overlaps(box)) out.push_back(e);
  return true;
}
