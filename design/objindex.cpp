/*
 * Finds the objects whose boxes overlap a query box without visiting every object. The plane is
 * cut into square cells, a run of cells along x forms a tile, and grid_ maps tile coordinates to
 * an index in tiles_. insert files an entry in each cell its box touches, or in big_ when the box
 * is empty or covers too many cells. The box and that choice are noted in the object, and erase
 * and update rely on them to find the entries again.
 */
#include "design/objindex.h"

#include <algorithm>

#include "design/schobj.h"

namespace {

int32_t cell_of(int32_t v) { return v >> OBJINDEX::CELL_SHIFT; }  // arithmetic: floor for negatives

void erase_from(std::vector<OBJINDEX::ENTRY>& v, SCHOBJ* object)
{
  // The last entry fills the gap, so the order of the list is not kept.
  auto it = std::find_if(v.begin(), v.end(), [&](const OBJINDEX::ENTRY& e) { return e.object == object; });
  if (it != v.end()) {
    *it = v.back();
    v.pop_back();
  }
}

}  // namespace

int64_t OBJINDEX::cell_count(const IBOX& box)
{
  // Both corners count: cells 2 to 4 by 5 to 6 make 3 * 2 = 6. Widening to 64 bits first keeps
  // differences and product from overflowing. The callers rule out empty boxes beforehand.
  return (int64_t(cell_of(box.x2)) - cell_of(box.x1) + 1) * (int64_t(cell_of(box.y2)) - cell_of(box.y1) + 1);
}

uint32_t OBJINDEX::find_tile(int32_t tx, int32_t ty) const
{
  // A coordinate below the origin wraps to a huge unsigned value, so one comparison checks both
  // ends. An empty grid has width 0 and yields NONE.
  const uint32_t x = uint32_t(tx - tx0_), y = uint32_t(ty - ty0_);
  if (x >= uint32_t(width_) || y >= uint32_t(height_)) return NONE;
  return grid_[size_t(y) * uint32_t(width_) + x];
}

// Widens the grid to hold the tile, at least doubling a side that grows so
// that a sheet filled outwards rebuilds it a few times only.
void OBJINDEX::cover(int32_t tx, int32_t ty)
{
  if (uint32_t(tx - tx0_) < uint32_t(width_) && uint32_t(ty - ty0_) < uint32_t(height_)) return;
  auto widen = [](int32_t& lo, int32_t& size, int32_t v, int32_t min, int32_t max) {
    if (size == 0) {
      lo = v;
      size = 1;
      return;
    }
    // From lo 0 and size 4, v = 5 raises hi to 8 and v = -1 lowers lo to -4, size 8 either way. A
    // farther v is reached directly, and the limits cap the growth.
    int32_t hi = lo + size;
    if (v < lo) lo = std::max(min, std::min(v, lo - size));
    if (v >= hi) hi = std::min(max + 1, std::max(v + 1, hi + size));
    size = hi - lo;
  };
  constexpr int32_t CELL_MIN = INT32_MIN >> CELL_SHIFT, CELL_MAX = INT32_MAX >> CELL_SHIFT;
  int32_t tx0 = tx0_, ty0 = ty0_, width = width_, height = height_;
  // Tiles are several cells wide but one cell high, so only the x limits are shifted.
  widen(tx0, width, tx, CELL_MIN >> TILE_SHIFT, CELL_MAX >> TILE_SHIFT);
  widen(ty0, height, ty, CELL_MIN, CELL_MAX);
  tx0_ = tx0;
  ty0_ = ty0;
  width_ = width;
  height_ = height;
  // The row length has changed, so every slot is refilled from tile_pos_. Tile indexes stay the
  // same and no cell is moved.
  grid_.assign(size_t(width) * size_t(height), NONE);
  for (uint32_t i = 0; i < tile_pos_.size(); ++i)
    grid_[size_t(tile_pos_[i].ty - ty0) * uint32_t(width) + uint32_t(tile_pos_[i].tx - tx0)] = i;
}

OBJINDEX::CELL* OBJINDEX::find_cell(int32_t cx, int32_t cy)
{
  uint32_t t = find_tile(cx >> TILE_SHIFT, cy);
  // Shift and mask also agree for negative coordinates: if a tile had 8 cells, cx = -3 would be
  // cell 5 of tile -1.
  return t == NONE ? nullptr : &tiles_[t].cells[cx & (TILE_CELLS - 1)];
}

OBJINDEX::CELL& OBJINDEX::make_cell(int32_t cx, int32_t cy)
{
  const int32_t tx = cx >> TILE_SHIFT;
  uint32_t t = find_tile(tx, cy);
  if (t == NONE) {
    // cover may move the origin and rebuild the grid, so the new slot is computed only afterwards.
    // tiles_ and tile_pos_ grow together because they share their index.
    cover(tx, cy);
    t = uint32_t(tiles_.size());
    tiles_.push_back(TILE{});
    tile_pos_.push_back(TILEPOS{tx, cy});
    grid_[size_t(cy - ty0_) * uint32_t(width_) + uint32_t(tx - tx0_)] = t;
  }
  return tiles_[t].cells[cx & (TILE_CELLS - 1)];
}

OBJINDEX::ENTRY& OBJINDEX::item(CELL& cell, uint32_t i)
{
  // The first INLINE entries sit in the cell itself, the others in its spill list, where entry
  // INLINE is element 0.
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
  // A cell has a spill list exactly while count exceeds INLINE. Lists given back by remove are
  // used again before a new one is made.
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
    // The last entry fills the gap. If it came from the spill list it is popped there, and a list
    // left empty goes back to free_spill_.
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
  // Remembered because erase must visit the cells of the filed box even after the object's own has
  // changed. An object already filed has to be erased first, or its old entries remain.
  object->indexed_ = box;
  ENTRY entry{box, object};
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
  // A box that keeps its cells (a wire re-routed along its line, a reorder)
  // is rewritten where it is filed.
  const IBOX& filed = object->indexed_;
  // Equal corner cells mean the same set of cells, so no entry has to move and the count stays
  // within MAX_CELLS.
  if (!object->indexed_big_ && !box.is_empty() && cell_of(box.x1) == cell_of(filed.x1) &&
      cell_of(box.y1) == cell_of(filed.y1) && cell_of(box.x2) == cell_of(filed.x2) &&
      cell_of(box.y2) == cell_of(filed.y2)) {
    for (int32_t cy = cell_of(box.y1); cy <= cell_of(box.y2); ++cy)
      for (int32_t cx = cell_of(box.x1); cx <= cell_of(box.x2); ++cx) {
        CELL* cell = find_cell(cx, cy);
        for (uint32_t i = 0; cell && i < cell->count; ++i) {
          ENTRY& e = item(*cell, i);
          if (e.object != object) continue;
          e.box = box;
          break;
        }
      }
    object->indexed_ = box;
    return;
  }
  // erase still needs the old indexed_ box, which insert overwrites.
  erase(object);
  insert(object, box);
}

void OBJINDEX::clear()
{
  // The objects keep their indexed_ boxes. File them again with insert: update could take its
  // in-place path, find no cell and file nothing.
  grid_ = {};
  tx0_ = ty0_ = width_ = height_ = 0;
  tiles_ = {};
  tile_pos_ = {};
  spill_ = {};
  free_spill_ = {};
  big_.clear();
}

bool OBJINDEX::collect(const IBOX& box, int64_t limit, std::vector<ENTRY>& out) const
{
  if (box.is_empty()) return true;
  // False leaves out untouched, so the caller can tell a query that is too large from one without
  // hits. Hits are appended to what out already holds.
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
        // An entry filed in several queried cells is met in each of them. With entry cells 2 to 5
        // and query cells 4 to 8 along x, it is reported only at max(2, 4) = 4, so no duplicate
        // check on out is needed.
        for (uint32_t i = 0; i < cell.count; ++i) {
          const ENTRY& e = item(cell, i);
          if (!e.box.overlaps(box)) continue;
          // Reported from one cell only: where the overlap begins.
          if (std::max(cell_of(e.box.x1), qx) == cx && std::max(cell_of(e.box.y1), qy) == cy) out.push_back(e);
        }
      }
      // Moves on to the next tile, also when this one does not exist and its cells were skipped in
      // one step.
      cx = end + 1;
    }
  // Entries with an empty box are reported for each non-empty query within the limit.
  for (const ENTRY& e : big_)
    if (e.box.is_empty() || e.box.overlaps(box)) out.push_back(e);
  return true;
}

void OBJINDEX::prefetch(const IBOX& box) const
{
  // Only a hint that loads the cells collect would read for the same box; results do not depend on
  // it, so a large box is simply skipped.
  if (box.is_empty() || cell_count(box) > PREFETCH_CELLS) return;
  const int32_t qx2 = cell_of(box.x2), qy2 = cell_of(box.y2);
  for (int32_t cy = cell_of(box.y1); cy <= qy2; ++cy)
    for (int32_t cx = cell_of(box.x1); cx <= qx2;) {
      const int32_t tx = cx >> TILE_SHIFT;
      const int32_t end = std::min(qx2, (tx << TILE_SHIFT) + TILE_CELLS - 1);
      const uint32_t t = find_tile(tx, cy);
      // A cell is one cache line.
      for (; t != NONE && cx <= end; ++cx) __builtin_prefetch(&tiles_[t].cells[cx & (TILE_CELLS - 1)]);
      cx = end + 1;
    }
}
