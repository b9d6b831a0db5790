// The per-user runtime directory that holds what this user's processes share
// (global atoms, the window registry, DDE sockets, lock files): $XDG_RUNTIME_DIR
// when it is set and ours, else talo-<uid> in $TMPDIR (or /tmp) made with mode
// 0700. A directory that belongs to another user, or that others may write, is
// refused, with a message on the standard error that names it.
#pragma once

#include <string>

// The directory with a trailing '/'; empty (with the reason) when no safe one exists.
const std::string& runtime_dir(std::string* error = nullptr);
// A file (or socket) path in it; empty when there is no runtime directory.
std::string runtime_path(const char* name);
// True when `path` exists, belongs to this user and is not writable by others.
bool owned_by_user(const char* path);
// The start time of a process (clock ticks after boot), 0 when it is not running;
// it tells a live process from a later one that reused its id.
unsigned long long process_start_time(long pid);
// Points the runtime directory elsewhere (tests); empty looks at the environment again.
void set_runtime_dir_for_tests(const std::string& dir);
