#pragma once
// A uniform grid over the cached extents of a list's live objects, so that
// the queries of OBJLIST visit only the objects near a box. Each object is
// filed in every cell its box covers; one that covers too many cells (a long
// bus across the sheet) or has an empty box goes to a short list that every
// query visits. Coordinates go to cells by floor division.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/ibox.h"

class SCHOBJ;

class OBJINDEX {
 public:
  // 2^21 design units, about 0.83 inch: a few symbols a cell.
  static constexpr int CELL_SHIFT = 21;
  static constexpr int64_t MAX_CELLS = 64;

  // Files the object under a box (its cached extent, or more while it is
  // changed); it must not be filed yet.
  void insert(SCHOBJ* object, const IBOX& box);
  void erase(SCHOBJ* object);
  // Refiles the object under a new box.
  void update(SCHOBJ* object, const IBOX& box);
  void clear();

  // Appends each filed object whose filed box overlaps the box, and every
  // object of the short list, once each (visit_stamp). Returns false,
  // appending nothing, when the box covers more cells than limit.
  bool collect(const IBOX& box, uint32_t stamp, int64_t limit, std::vector<SCHOBJ*>& out) const;

 private:
  static uint64_t key(int32_t cx, int32_t cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }
  static int64_t cell_count(const IBOX& box);

  std::unordered_map<uint64_t, std::vector<SCHOBJ*>> cells_;
  std::vector<SCHOBJ*> big_;
};
