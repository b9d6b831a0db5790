// A few threads kept for reading large registry files, started when first needed.
#pragma once

#include <functional>

// Calls work on the calling thread and on up to helpers other threads at once, and
// returns when every call has returned. A thread that comes too late to help is not
// given the work, so work shares out what it does itself (a counter of pieces) and is
// called at least once. With no thread to spare (one could not be started, or this is a
// forked child of the process that started them) work runs on the calling thread only.
// The calling thread does `first` (when given) before it joins in, while the others start.
void run_on_threads(unsigned helpers, const std::function<void()>& work, const std::function<void()>& first = {});
