#pragma once
// The wire auto-router: a breadth-first search over corner points from one
// end of a wire towards the other, around the rectangles that the objects of
// the current sheet report through find_subrect. Obstacle boxes are widened
// to the 0.1-inch grid strictly outside what they cover, so routes run on
// grid lines clear of symbols and labels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"

// 0.1 inch in design units.
inline constexpr int32_t ROUTE_GRID = 254000;
// The most nodes a search expands.
inline constexpr int32_t ROUTE_EXPANSIONS = 512;

// Whether the orthogonal segment meets an object or wire of the current
// sheet. Ends that are the root or goal point are shortened by one unit so a
// wire's own end objects do not block it there. With box, the grid-rounded
// box of every obstacle met (starting at the far end).
bool segment_blocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const IPOINT& root, const IPOINT& goal, IBOX* box);

// The greatest multiple of the grid strictly below v, the smallest strictly above.
int32_t grid_below(int32_t v);
int32_t grid_above(int32_t v);

struct ROUTENODE {
  IPOINT point;
  int32_t parent;  // index in the node list, -1 for the root
};

// The search's node list, in breadth-first order, with a set of the points
// already queued beside it: an open-addressed table of node numbers, sized
// to the nodes queued, so a search allocates nothing once its storage has
// grown (route_search keeps one search for every route).
class ROUTESEARCH {
 public:
  ROUTESEARCH(const IPOINT& root, const IPOINT& goal);
  // Starts again from a new root, keeping the storage.
  void reset(const IPOINT& root, const IPOINT& goal);
  // Appends the successors of node index: the horizontal step towards the
  // goal, then the vertical one, each around the obstacle it meets.
  void expand(int32_t index);
  // Adds a node unless its point is queued already or (with test) the
  // segment from the parent to it is blocked.
  void add_candidate(const IPOINT& point, int32_t parent, bool test);
  const std::vector<ROUTENODE>& nodes() const { return nodes_; }

 private:
  // Whether the point is queued; if not, its table slot is left in slot.
  bool queued(const IPOINT& point, std::size_t& slot) const;
  void grow_table();

  IPOINT root_;
  IPOINT goal_;
  std::vector<ROUTENODE> nodes_;
  std::vector<uint32_t> table_;  // node number + 1, 0 for a free slot
};

// Appends a path from from to to (the search starts at to); whether one was
// found, else the two points of the direct segment were appended.
bool route_search(const IPOINT& from, const IPOINT& to, std::vector<IPOINT>& out);
