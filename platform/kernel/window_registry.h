// The cross-process list of top-level windows (class name, process), kept in
// the runtime directory, by which one program finds another's frame window.
// Entries of processes that no longer run are ignored (and cleaned up).
#pragma once

#include <string>
#include <vector>

struct WINDOW_ENTRY {
  long pid = 0;
  unsigned long long local_handle = 0;  // the window's handle in its own process
  std::string class_name;
};

void registry_add_window(unsigned long long local_handle, const char* class_name);
void registry_remove_window(unsigned long long local_handle);
// Every live entry of other processes (this process's own windows excluded).
std::vector<WINDOW_ENTRY> registry_other_windows();
bool registry_window_alive(long pid, unsigned long long local_handle);
