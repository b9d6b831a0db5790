// Design files as the talo program reads and writes them, for the tests that
// check what a run left behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/lockfile.h"
#include "editor/dsnconfig_hook.h"
#include "graphics/builtin_styles.h"

namespace taloruntest {

inline std::string file_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The design as the program reads it: over the built-in styles, the editor's
// configuration reader.
inline bool read_as_the_program(DESIGNDOC& doc, const std::string& path, uint8_t* view, bool& restored)
{
  install_design_config_io();
  load_builtin_styles();
  return load_file(doc, path.c_str(), view, EDITOR_STATE_SIZE, 1, &restored) == DESIGN_READ &&
         doc.current_data() != nullptr;
}

inline uint32_t& kept_save_time()
{
  static uint32_t time = 0;
  return time;
}

// The design read and written again as the program does, keeping its save
// time, into `again`; the bytes written, or a note on what failed.
inline std::string written_again(const std::string& path, const std::string& again)
{
  DESIGNDOC copy;
  uint8_t view[EDITOR_STATE_SIZE] = {};
  bool restored = false;
  std::string out;
  if (!read_as_the_program(copy, path, view, restored)) {
    out = "unreadable " + path;
  } else {
    kept_save_time() = copy.header.modified;
    uint32_t (*clock)() = DESIGNDOC::clock;
    DESIGNDOC::clock = [] { return kept_save_time(); };
    if (save_file(copy, again.c_str(), restored ? view : nullptr, restored ? EDITOR_STATE_SIZE : 0, 1) != 1)
      out = "unwritable " + again;
    else
      out = file_bytes(again);
    DESIGNDOC::clock = clock;
  }
  copy.clear();
  design_lock().set_name(nullptr, "SDF");
  std::filesystem::remove(again);
  return out;
}

}  // namespace taloruntest
