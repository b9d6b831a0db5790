// The named-window list: every live BASEWIN, by which macro recording and
// playback name windows. A flat array, sorted by name right after each naming
// pass; windows made since then stand unnamed at its end.
#pragma once

class BASEWIN;

constexpr int WINDOW_LIST_CAPACITY = 2048;

void allocate_window_list(int capacity);
void free_window_list();
int window_list_count();
int window_list_capacity();
BASEWIN* window_list_at(int index);

// Called by BASEWIN's constructor and destructor.
void list_window(BASEWIN* window);
void unlist_window(BASEWIN* window);

// Names every unnamed window, then sorts the list when one was named.
int name_all_windows();
BASEWIN* find_window_by_name(const char* name);

// Byte comparison of macro names (a missing name sorts as empty).
int compare_window_names(const BASEWIN* a, const BASEWIN* b);
int compare_name_to_window(const char* name, const BASEWIN* window);
