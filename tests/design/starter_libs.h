// The starter libraries the build puts beside the test programs, opened
// shared with their caches installed, as the program opens them.
#pragma once

#include <string>

#include "design/libcache.h"
#include "design/libset.h"
#include "graphics/libobj.h"
#include "tests/support/program_dir.h"

inline std::string library_dir() { return program_dir() + "/../lib"; }

inline void open_starter_libraries()
{
  device_library_set().open(library_dir().c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
  symbol_library_set().open(library_dir().c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  install_library_caches();
}

// The caches emptied and the libraries closed.
inline void close_starter_libraries()
{
  set_symbol_cache(nullptr);
  device_cache().clear();
  symbol_library_cache().clear();
  device_library_set().close();
  symbol_library_set().close();
}
