#pragma once
// A uniform grid over the boxes of a list's live objects, so that the
// queries of OBJLIST visit only the objects near a box. Each object is filed
// in every cell its box covers, with its box beside it, so a query reads no
// object it does not return; one that covers too many cells
// (a long bus across the sheet) or has an empty box goes to a short list
// that every query looks at. Coordinates go to cells by floor division.
//
// Cells live in tiles of a row of eight, kept in one array in the order they
// were made and found through a dense grid of tile numbers over the tiles'
// bounds (cell coordinates have 11 bits, so at most 2 MB): the cells a query
// needs are then next to each other in memory, and a sheet walked in reading
// order streams through the tiles instead of chasing a pointer a cell. A cell
// holds its first two entries itself.
#include <cstdint>
#include <vector>

#include "foundation/ibox.h"
#include "foundation/objpool.h"

class SCHOBJ;

class OBJINDEX {
 public:
  // 2^21 design units, about 0.83 inch: a few symbols a cell.
  static constexpr int CELL_SHIFT = 21;
  static constexpr int64_t MAX_CELLS = 64;

  // The order key stays in the object: the caller reads it only to sort
  // several hits, and a cell with two entries then fills one cache line.
  struct ENTRY {
    IBOX box;
    SCHOBJ* object;
  };

  // Files the object under a box; it must not be filed yet.
  void insert(SCHOBJ* object, const IBOX& box);
  void erase(SCHOBJ* object);
  // Refiles the object under a new box.
  void update(SCHOBJ* object, const IBOX& box);
  void clear();

  // Appends each filed object whose box overlaps the box once, and every
  // object of the short list whose box overlaps it or is empty. Returns
  // false, appending nothing, when the box covers more cells than limit.
  bool collect(const IBOX& box, int64_t limit, std::vector<ENTRY>& out) const;
  // Starts loading the cells of a box of at most PREFETCH_CELLS cells, for
  // queries soon after.
  static constexpr int64_t PREFETCH_CELLS = 16;
  void prefetch(const IBOX& box) const;

 private:
  static constexpr int TILE_SHIFT = 3;
  static constexpr int TILE_CELLS = 1 << TILE_SHIFT;
  static constexpr int INLINE = 2;
  static constexpr uint32_t NONE = UINT32_MAX;

  // One cache line: a query reads a cell's count and first entries at once.
  struct alignas(64) CELL {
    uint32_t count = 0;
    uint32_t more = NONE;  // entries past INLINE, in spill_
    ENTRY items[INLINE];
  };
  static_assert(sizeof(CELL) == 64);
  // A tile stays once made (its cells may empty), until clear().
  struct TILE {
    CELL cells[TILE_CELLS];
  };
  struct TILEPOS {
    int32_t tx, ty;
  };

  static int64_t cell_count(const IBOX& box);
  uint32_t find_tile(int32_t tx, int32_t ty) const;
  CELL* find_cell(int32_t cx, int32_t cy);
  CELL& make_cell(int32_t cx, int32_t cy);
  void cover(int32_t tx, int32_t ty);
  ENTRY& item(CELL& cell, uint32_t i);
  const ENTRY& item(const CELL& cell, uint32_t i) const;
  void add(CELL& cell, const ENTRY& entry);
  void remove(CELL& cell, const SCHOBJ* object);

  // Tile numbers, row by row, over tiles [tx0_, tx0_ + width_) x [ty0_, ty0_ + height_).
  std::vector<uint32_t> grid_;
  int32_t tx0_ = 0, ty0_ = 0, width_ = 0, height_ = 0;
  std::vector<TILE, HUGE_ALLOCATOR<TILE>> tiles_;
  std::vector<TILEPOS> tile_pos_;  // beside tiles_, for rebuilding the grid
  std::vector<std::vector<ENTRY>> spill_;
  std::vector<uint32_t> free_spill_;
  std::vector<ENTRY> big_;
};
