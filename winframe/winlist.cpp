#include "winframe/winlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "winframe/basewin.h"

namespace {

std::vector<BASEWIN*> windows;
int capacity = 0;
// The first `sorted` entries are in name order (as of the latest naming pass).
int sorted = 0;

const char* name_of(const BASEWIN* w) { return w->macro_name ? w->macro_name : ""; }

void remove_at(int index)
{
  windows.erase(windows.begin() + index);
  if (index < sorted) sorted--;
}

}  // namespace

int compare_window_names(const BASEWIN* a, const BASEWIN* b) { return std::strcmp(name_of(a), name_of(b)); }

int compare_name_to_window(const char* name, const BASEWIN* window) { return std::strcmp(name, name_of(window)); }

void allocate_window_list(int cap)
{
  capacity = cap;
  windows.reserve(static_cast<std::size_t>(cap));
}

void free_window_list()
{
  windows.clear();
  windows.shrink_to_fit();
  capacity = 0;
  sorted = 0;
}

int window_list_count() { return static_cast<int>(windows.size()); }
int window_list_capacity() { return capacity; }

BASEWIN* window_list_at(int index)
{
  return index >= 0 && index < window_list_count() ? windows[static_cast<std::size_t>(index)] : nullptr;
}

void list_window(BASEWIN* window)
{
  if (window_list_count() < capacity) windows.push_back(window);
}

void unlist_window(BASEWIN* window)
{
  // A named window in the sorted part is found by its name; equal names may
  // stand side by side, so look among them for this very object.
  if (window->macro_name && sorted > 0) {
    auto first = windows.begin();
    auto last = windows.begin() + sorted;
    auto lower = std::lower_bound(first, last, window->macro_name, [](const BASEWIN* w, const char* name) {
      return compare_name_to_window(name, w) > 0;
    });
    for (auto it = lower; it != last && compare_name_to_window(window->macro_name, *it) == 0; ++it) {
      if (*it == window) {
        remove_at(static_cast<int>(it - windows.begin()));
        return;
      }
    }
  }
  // Unnamed, named since the last pass, or never listed.
  auto found = std::find(windows.begin(), windows.end(), window);
  if (found != windows.end()) remove_at(static_cast<int>(found - windows.begin()));
}

int name_all_windows()
{
  int named = 0;
  // Naming may send messages that make or destroy windows: index afresh each time.
  for (int i = 0; i < window_list_count(); i++) {
    BASEWIN* w = windows[static_cast<std::size_t>(i)];
    if (!w->macro_name) {
      w->make_name();
      named++;
    }
  }
  // Windows named through set_name since the last pass stand unsorted too.
  if (named > 0 || sorted < window_list_count()) {
    std::stable_sort(windows.begin(), windows.end(),
                     [](const BASEWIN* a, const BASEWIN* b) { return compare_window_names(a, b) < 0; });
    sorted = window_list_count();
  }
  return named;
}

BASEWIN* find_window_by_name(const char* name)
{
  if (!name) return nullptr;
  auto first = windows.begin();
  auto last = windows.begin() + sorted;
  auto lower = std::lower_bound(first, last, name,
                                [](const BASEWIN* w, const char* n) { return compare_name_to_window(n, w) > 0; });
  if (lower != last && compare_name_to_window(name, *lower) == 0) return *lower;
  return nullptr;
}
