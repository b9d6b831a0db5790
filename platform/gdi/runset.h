// Unordered runs of a figure gathered into one flat buffer, then sorted and
// merged per row, so that every pixel of a union of shapes is reported once.
// The buffers are kept from call to call: a figure of any size costs no
// allocation once the buffers have grown to it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi {

class RUNSET {
 public:
  RUNSET() { reset(); }
  void reset()
  {
    raw.clear();
    top = 0;
    bottom = -1;
    for (SLOT& s : recent) s.y = NO_ROW;
  }
  bool empty() const
  {
    if (!raw.empty()) return false;
    for (const SLOT& s : recent)
      if (s.y != NO_ROW) return false;
    return true;
  }
  void add(int y, int x0, int x1)
  {
    if (x1 <= x0) return;
    // Consecutive shapes of a stroke mostly overlap: a run that meets the last
    // one kept for its row joins it at once.
    SLOT& s = recent[static_cast<unsigned>(y) % RECENT];
    if (s.y == y && x0 <= s.x1 && x1 >= s.x0) {
      if (x0 < s.x0) s.x0 = x0;
      if (x1 > s.x1) s.x1 = x1;
      return;
    }
    if (s.y != NO_ROW) keep(s.y, s.x0, s.x1);
    s = SLOT{y, x0, x1};
  }
  // Calls emit(data, y, x0, x1) for the merged runs, rows from the top, runs
  // from the left; runs of a row are disjoint and never touch.
  void merged(void (*emit)(void*, int, int, int), void* data);
  template <class F>
  void for_each_merged(F&& f)
  {
    merged([](void* d, int y, int x0, int x1) { (*static_cast<F*>(d))(y, x0, x1); }, &f);
  }
  // Appends the merged runs to `spans` (whose rows need a finish() afterwards
  // only if they held runs before).
  void append_to(SPANS& spans);
  // Room for the figure's points, kept with the set.
  std::vector<DPOINT>& points() { return pts; }

 private:
  struct RUN {
    int y, x0, x1;
  };
  using SLOT = RUN;
  static constexpr int NO_ROW = -2147483647 - 1;
  static constexpr unsigned RECENT = 64;
  void keep(int y, int x0, int x1)
  {
    if (raw.empty()) {
      top = bottom = y;
    } else {
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
    raw.push_back(RUN{y, x0, x1});
  }
  void flush_recent()
  {
    for (SLOT& s : recent)
      if (s.y != NO_ROW) {
        keep(s.y, s.x0, s.x1);
        s.y = NO_ROW;
      }
  }
  SLOT recent[RECENT];
  std::vector<RUN> raw;
  std::vector<RUN> by_row;
  std::vector<std::size_t> starts;
  std::vector<DPOINT> pts;
  int top = 0, bottom = -1;
};

// A set for the caller's own use while it builds one figure; a nested user
// (a figure drawn while another is being built) would get a fresh set.
class SCRATCH_RUNSET {
 public:
  SCRATCH_RUNSET();
  ~SCRATCH_RUNSET();
  SCRATCH_RUNSET(const SCRATCH_RUNSET&) = delete;
  SCRATCH_RUNSET& operator=(const SCRATCH_RUNSET&) = delete;
  RUNSET& operator*() { return *set; }
  RUNSET* operator->() { return set; }

 private:
  RUNSET* set;
  bool owned;
};

}  // namespace gdi
