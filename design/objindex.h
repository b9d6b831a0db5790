#pragma once
// A uniform grid over the boxes of a list's live objects, so that the
// queries of OBJLIST visit only the objects near a box. Each object is filed
// in every cell its box covers, with its box and order key beside it, so a
// query reads no object it does not return; one that covers too many cells
// (a long bus across the sheet) or has an empty box goes to a short list
// that every query looks at. Coordinates go to cells by floor division.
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

  struct ENTRY {
    IBOX box;
    int64_t order;
    SCHOBJ* object;
  };

  // Files the object under a box with its order key; it must not be filed yet.
  void insert(SCHOBJ* object, const IBOX& box);
  void erase(SCHOBJ* object);
  // Refiles the object under a new box (and its current order key).
  void update(SCHOBJ* object, const IBOX& box);
  void clear();

  // Appends each filed object whose box overlaps the box once, and every
  // object of the short list whose box overlaps it or is empty. Returns
  // false, appending nothing, when the box covers more cells than limit.
  bool collect(const IBOX& box, int64_t limit, std::vector<ENTRY>& out) const;

 private:
  static uint64_t key(int32_t cx, int32_t cy) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cy); }
  static int64_t cell_count(const IBOX& box);

  std::unordered_map<uint64_t, std::vector<ENTRY>> cells_;
  std::vector<ENTRY> big_;
};
