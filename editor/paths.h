// The program's folders on Linux: where it runs from, the read-only data
// installed beside it, and the user's own writable folder.
#pragma once

#include <string>

struct PROGRAM_PATHS {
  std::string program_dir;  // folder of the running program
  std::string data_dir;     // program_dir/../share/talo: default.dtf, prologues, help
  std::string user_dir;     // $XDG_DATA_HOME/talo or ~/.local/share/talo
};

extern PROGRAM_PATHS program_paths;

// Room in the preferences block's path fields, without their NUL.
inline constexpr size_t LIBRARY_PATH_MAX = 263;
inline constexpr size_t MODULE_PATH_MAX = 261;
inline constexpr size_t RESULTS_PATH_MAX = 263;

// The folders for a program path and the environment (null: variable unset).
// An unset, empty or relative XDG_DATA_HOME means ~/.local/share.
PROGRAM_PATHS derive_program_paths(const std::string& program_path, const char* xdg_data_home, const char* home);

// The running program's own path ("/proc/self/exe" resolved); empty on failure.
std::string self_program_path();
// $HOME, or the password entry's home when it is unset or empty.
std::string home_dir();

struct DEFAULT_PATHS {
  std::string library;  // "user_dir;data_dir"
  std::string module;   // user_dir/MODELS
  std::string results;  // user_dir/RESULTS
  // Some default did not fit its field: that one fell back, the library
  // path to data_dir (or empty), module or results to empty (the current folder).
  bool shortened = false;
};

// The defaults of the preferences' paths; a default never gets cut.
DEFAULT_PATHS default_paths(const PROGRAM_PATHS& paths);

// The message shown once when default_paths had to fall back.
inline constexpr const char* PATHS_TOO_LONG_MESSAGE =
    "Program folders too long for the default paths: the library path uses the data folder, "
    "module and results paths the current folder.";

// Makes a folder and its missing parents, each 0700; false when it could
// not. The user folder is made this way before the first file goes there.
bool make_private_dir(const std::string& dir);
