// Sorting and merging the runs of a figure row by row.
#include "platform/gdi/runset.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/internal.h"

namespace gdi {

// Turns runs gathered in any order into disjoint runs per row. Pending slots are flushed into one
// flat buffer, which is bucketed by row; each row is then sorted by left end and swept once, so
// results come out top to bottom and left to right. The scratch set lends out one kept buffer per
// thread.
void RUNSET::merged(void (*emit)(void*, int, int, int), void* data)
{
  flush_recent();
  if (raw.empty()) return;
  // Counting sort by row, then each row's few runs by their left end.
  std::size_t rows = static_cast<std::size_t>(bottom - top) + 1;
  starts.assign(rows + 1, 0);
  // Counts go one place above their row, so the running sum leaves each row's start: rows of 2, 0
  // and 3 runs give 0, 2, 2, 5.
  for (const RUN& r : raw) ++starts[static_cast<std::size_t>(r.y - top) + 1];
  for (std::size_t i = 1; i <= rows; ++i) starts[i] += starts[i - 1];
  by_row.resize(raw.size());
  for (const RUN& r : raw) by_row[starts[static_cast<std::size_t>(r.y - top)]++] = r;
  // starts[i] is now the end of row i.
  std::size_t begin = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    std::size_t end = starts[i];
    if (begin == end) continue;
    RUN* p = by_row.data() + begin;
    std::size_t n = end - begin;
    if (n <= 24) {
      for (std::size_t k = 1; k < n; ++k) {
        RUN v = p[k];
        std::size_t j = k;
        for (; j > 0 && p[j - 1].x0 > v.x0; --j) p[j] = p[j - 1];
        p[j] = v;
      }
    } else {
      std::sort(p, p + n, [](const RUN& a, const RUN& b) { return a.x0 < b.x0; });
    }
    int y = p[0].y, x0 = p[0].x0, x1 = p[0].x1;
    for (std::size_t k = 1; k < n; ++k) {
      // The right end is exclusive, so touching runs join too: [2, 5) and [5, 9) become [2, 9).
      if (p[k].x0 <= x1) {
        x1 = std::max(x1, p[k].x1);
      } else {
        emit(data, y, x0, x1);
        x0 = p[k].x0;
        x1 = p[k].x1;
      }
    }
    emit(data, y, x0, x1);
    begin = end;
  }
}

void RUNSET::append_to(SPANS& spans)
{
  flush_recent();
  if (raw.empty()) return;
  spans.cover(top, bottom + 1);
  for_each_merged(
      [&](int y, int x0, int x1) { spans.rows[static_cast<std::size_t>(y - spans.y0)].emplace_back(x0, x1); });
}

namespace {

struct POOL {
  RUNSET set;
  bool busy = false;
};
thread_local POOL pool;

}  // namespace

SCRATCH_RUNSET::SCRATCH_RUNSET()
{
  // Read before busy is set below, or the first user would also allocate.
  owned = pool.busy;
  set = owned ? new RUNSET : &pool.set;
  pool.busy = true;
  set->reset();
}

SCRATCH_RUNSET::~SCRATCH_RUNSET()
{
  if (owned)
    delete set;
  else
    pool.busy = false;
}

}  // namespace gdi
