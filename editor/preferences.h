// The user's preferences: one 908-byte block stored as the binary value
// "DEMO Preferences", and the bill-of-materials scripts under "BOM Scripts".
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/strdict.h"

inline constexpr size_t PREFS_SIZE = 908;
inline constexpr int BOM_SCRIPT_MAX = 1020;  // characters of one stored script
inline constexpr const char* PREFS_VALUE = "DEMO Preferences";
inline constexpr const char* BOM_KEY = "BOM Scripts";
extern const char* const DEFAULT_BOM_SCRIPT;

struct SHEETSIZE {
  int32_t width = 0;
  int32_t height = 0;
};

struct PREFS {
  char library_path[264] = {};
  char module_path[262] = {};
  uint16_t druv_sync = 0;
  uint16_t save_state = 0;
  uint16_t reserved1 = 0;
  int32_t grid_min_pixels = 8;
  uint16_t autosave_minutes = 15;
  uint16_t tooltip_ms = 1000;
  uint16_t recent_files = 4;
  int16_t snap_index = 2;
  int16_t cross = 0;
  int16_t grid_dots = 1;
  int16_t realtime_snap = 1;
  int16_t auto_router = 1;
  char results_path[264] = {};
  int32_t results_kb = 10000;
  int32_t pen_width = 25400;
  int32_t reserved2 = -1;
  int32_t plotter_option = 0;
  SHEETSIZE sheet_sizes[6] = {{25400000, 17780000}, {38100000, 25400000},  {53340000, 38100000},
                              {81280000, 53340000}, {111760000, 81280000}, {17780000, 25400000}};
};

extern PREFS prefs;
extern STRDICT bom_scripts;

// The block field by field, with its signature.
void write_prefs_block(const PREFS& p, uint8_t out[PREFS_SIZE]);
// False, leaving p alone, when the signature is not ours. Strings get a NUL
// in their last byte and numbers are clamped to what the dialogs allow.
bool read_prefs_block(PREFS& p, const uint8_t in[PREFS_SIZE]);
// Brings loaded or edited values into the dialogs' ranges.
void clamp_prefs(PREFS& p);

// Empties the scripts to the single "Default"; unless skip is set, reads the
// stored block and scripts. A stored block of the wrong size or signature
// alerts and leaves the defaults (and skips the stored scripts).
void load_preferences(bool skip);
// The block, then every script, then the stored scripts no longer held; a
// failure is shown in the prompt area. 1 when everything was written.
int save_preferences();

// At start-up, before any window: the program's folders from its path and
// the environment, the default paths (one alert when one could not fit),
// then load_preferences with the skip flag ("/r" or "/m" on the command line)
// and apply_colours(0); the editor's dialogs and handlers are installed.
void setup_paths_and_preferences(const char* program_path, bool skip);
