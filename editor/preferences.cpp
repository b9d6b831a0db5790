/*
 * Holds the preferences and the BOM scripts in memory and moves them to and from the configuration
 * store. The preferences travel as one block of fixed layout that opens with a signature, while
 * each script is a named value under its own key. At startup the folders are derived first and the
 * default paths filled in, and only then is the stored block laid over them, so a missing or
 * rejected block leaves the defaults in force. Saving writes the block and the scripts inside one
 * batch when there is a backend.
 */
#include "editor/preferences.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/apply_colours.h"
#include "editor/handlers.h"
#include "editor/messages.h"
#include "editor/paths.h"
#include "foundation/config.h"
#include "editor/lefields.h"

const char* const DEFAULT_BOM_SCRIPT =
    "REFWIDTH=20\nFIELD=VALUE,15\nCATEGORY=M,Modules\nCATEGORY=R,Resistors\nCATEGORY=C,Capacitors\n"
    "CATEGORY=U,Integrated Circuits\nCATEGORY=Q,Transistors\nCATEGORY=D,Diodes\n";

PREFS prefs;
STRDICT bom_scripts(8, DICT_REPLACE_EXISTING);

namespace {

// All 28 bytes are compared, the two closing zeros included.
const uint8_t SIGNATURE[28] = {'S', 'Y', 'S', 'T', 'E', 'M', ' ', 'C', 'O', 'N', 'F', 'I',  'G', 'U',
                               'R', 'A', 'T', 'I', 'O', 'N', ' ', 'D', 'A', 'T', 'A', 0x1A, 0,   0};

// Loading starts from the built-in script alone, so scripts left from an earlier load do not
// survive it.
void reset_scripts()
{
  while (bom_scripts.count > 0) bom_scripts.remove_at(0);
  bom_scripts.add("Default", DEFAULT_BOM_SCRIPT);
}

// The names of the values under a key, taken before any is read.
std::vector<std::string> stored_names(const char* key)
{
  // The enumeration runs to its end here, so callers can read or delete values with none in
  // progress. The first character of an entry is not part of the name and is dropped.
  std::vector<std::string> names;
  while (const char* entry = config_enum_values(key))
    if (entry[0]) names.emplace_back(entry + 1);
  return names;
}

void read_stored_scripts()
{
  for (const std::string& name : stored_names(BOM_KEY)) {
    char text[BOM_SCRIPT_MAX + 1];
    // A script that is empty or cannot be read is passed over; one named "Default" then leaves the
    // built-in text in place.
    if (config_get_string(BOM_KEY, name.c_str(), text, sizeof text) <= 0) continue;
    text[BOM_SCRIPT_MAX] = 0;
    if (text[0]) bom_scripts.add(name.c_str(), text);
  }
}

}  // namespace

// Each field goes to an explicit offset, so the layout does not depend on the struct's padding or
// the machine's byte order. The offsets must match those in read_prefs_block: a field moved in one
// alone would be misread without notice, since the signature still fits.
void write_prefs_block(const PREFS& p, uint8_t out[PREFS_SIZE])
{
  std::memcpy(out, SIGNATURE, sizeof SIGNATURE);
  // The path fields are copied at full width, with whatever follows their NUL.
  std::memcpy(out + 28, p.library_path, 264);
  std::memcpy(out + 292, p.module_path, 262);
  put_le16(out + 554, p.druv_sync);
  put_le16(out + 556, p.save_state);
  put_le16(out + 558, p.reserved1);
  put_le32(out + 560, static_cast<uint32_t>(p.grid_min_pixels));
  put_le16(out + 564, p.autosave_minutes);
  put_le16(out + 566, p.tooltip_ms);
  put_le16(out + 568, p.recent_files);
  put_le16(out + 570, static_cast<uint16_t>(p.snap_index));
  put_le16(out + 572, static_cast<uint16_t>(p.cross));
  put_le16(out + 574, static_cast<uint16_t>(p.grid_dots));
  put_le16(out + 576, static_cast<uint16_t>(p.realtime_snap));
  put_le16(out + 578, static_cast<uint16_t>(p.auto_router));
  std::memcpy(out + 580, p.results_path, 264);
  put_le32(out + 844, static_cast<uint32_t>(p.results_kb));
  put_le32(out + 848, static_cast<uint32_t>(p.pen_width));
  put_le32(out + 852, static_cast<uint32_t>(p.reserved2));
  put_le32(out + 856, static_cast<uint32_t>(p.plotter_option));
  // Eight bytes a sheet size: the last one, i = 5, has its width at 900 and its height at 904, and
  // ends the block at 908.
  for (int i = 0; i < 6; i++) {
    put_le32(out + 860 + 8 * i, static_cast<uint32_t>(p.sheet_sizes[i].width));
    put_le32(out + 864 + 8 * i, static_cast<uint32_t>(p.sheet_sizes[i].height));
  }
}

// On a wrong signature p is left untouched. Otherwise every field is replaced and then brought
// into range, so callers do not see raw stored numbers.
bool read_prefs_block(PREFS& p, const uint8_t in[PREFS_SIZE])
{
  if (std::memcmp(in, SIGNATURE, sizeof SIGNATURE) != 0) return false;
  std::memcpy(p.library_path, in + 28, 264);
  std::memcpy(p.module_path, in + 292, 262);
  p.druv_sync = static_cast<uint16_t>(get_le16(in + 554));
  p.save_state = static_cast<uint16_t>(get_le16(in + 556));
  p.reserved1 = static_cast<uint16_t>(get_le16(in + 558));
  p.grid_min_pixels = get_i32(in + 560);
  p.autosave_minutes = static_cast<uint16_t>(get_le16(in + 564));
  p.tooltip_ms = static_cast<uint16_t>(get_le16(in + 566));
  p.recent_files = static_cast<uint16_t>(get_le16(in + 568));
  p.snap_index = get_i16(in + 570);
  p.cross = get_i16(in + 572);
  p.grid_dots = get_i16(in + 574);
  p.realtime_snap = get_i16(in + 576);
  p.auto_router = get_i16(in + 578);
  std::memcpy(p.results_path, in + 580, 264);
  p.results_kb = get_i32(in + 844);
  p.pen_width = get_i32(in + 848);
  p.reserved2 = get_i32(in + 852);
  p.plotter_option = get_i32(in + 856);
  for (int i = 0; i < 6; i++) p.sheet_sizes[i] = {get_i32(in + 860 + 8 * i), get_i32(in + 864 + 8 * i)};
  clamp_prefs(p);
  return true;
}

void clamp_prefs(PREFS& p)
{
  // Paths read from a block are raw bytes and may lack a NUL; the last byte is given up for one.
  p.library_path[sizeof p.library_path - 1] = 0;
  p.module_path[sizeof p.module_path - 1] = 0;
  p.results_path[sizeof p.results_path - 1] = 0;
  // A huge minimum made the grid's doubling overflow and never end.
  p.grid_min_pixels = clamped(p.grid_min_pixels, 1, 64);
  p.autosave_minutes = clamped(p.autosave_minutes, 0, 60);
  p.tooltip_ms = clamped(p.tooltip_ms, 0, 5000);
  p.recent_files = clamped(p.recent_files, 0, 10);
  p.snap_index = clamped(p.snap_index, 0, 3);
  p.cross = clamped(p.cross, 0, 2);
  for (SHEETSIZE& s : p.sheet_sizes) {
    // A zero or negative side becomes one inch.
    s.width = clamped(s.width, INCH, 64L * INCH);
    s.height = clamped(s.height, INCH, 64L * INCH);
  }
}

// With skip set, a bad block is still reported, but the preferences stay as they were and the
// built-in script is the only one. A bad block likewise keeps the stored scripts from being read.
void load_preferences(bool skip)
{
  reset_scripts();
  const int size = config_value_size("", PREFS_VALUE);
  uint8_t block[PREFS_SIZE];
  // The block is read into a copy, so neither a rejected block nor skip can leave prefs half
  // changed.
  PREFS loaded = prefs;
  // A block that is not ours counts as one of the wrong size.
  const bool bad = size >= 0 && !(size == static_cast<int>(PREFS_SIZE) &&
                                  config_get_binary("", PREFS_VALUE, block, sizeof block) == size &&
                                  read_prefs_block(loaded, block));
  if (bad) {
    editor_message('A', "Incompatible configuration information ignored...\n");
    return;
  }
  if (skip) return;
  // A negative size means that no block is stored: this is no error, and the scripts are still
  // read.
  if (size >= 0) prefs = loaded;
  read_stored_scripts();
}

// A failed write only clears the result and the work goes on, so that a batch once begun always
// reaches end_batch and one bad script does not hold back the others.
int save_preferences()
{
  REGBASE* backend = config_backend();
  if (backend) backend->begin_batch();
  int ok = 1;
  uint8_t block[PREFS_SIZE];
  write_prefs_block(prefs, block);
  if (!config_put_binary("", PREFS_VALUE, block, sizeof block)) {
    editor_message('E', "Failed to write preferences to registry!");
    ok = 0;
  }
  // Every script first, so one that cannot be written keeps its old text.
  int scripts_ok = 1;
  for (int i = 0; i < bom_scripts.count; i++)
    if (!config_put_string(BOM_KEY, bom_scripts.name_at(i), bom_scripts.value_at(i))) scripts_ok = 0;
  // Stored names that bom_scripts no longer holds are deleted, or a removed script would come back
  // at the next load.
  for (const std::string& name : stored_names(BOM_KEY))
    if (!bom_scripts.get(name.c_str()) && !(backend && backend->delete_value(BOM_KEY, name.c_str()))) scripts_ok = 0;
  if (!scripts_ok) {
    editor_message('E', "Failed to write some/all BOM scripts to registry!");
    ok = 0;
  }
  // The batch can fail as a whole even when each write in it was accepted.
  if (backend && !backend->end_batch()) {
    editor_message('E', "Failed to write preferences to registry!");
    ok = 0;
  }
  return ok;
}

// The order matters: default_paths needs the derived folders, and load_preferences overwrites the
// defaults, so filling them in later would wipe out the user's stored paths.
void setup_paths_and_preferences(const char* program_path, bool skip)
{
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string home = home_dir();
  program_paths = derive_program_paths(program_path ? program_path : "", xdg, home.c_str());
  const DEFAULT_PATHS d = default_paths(program_paths);
  // default_paths has already kept each path within its field, so nothing is cut here.
  std::snprintf(prefs.library_path, sizeof prefs.library_path, "%s", d.library.c_str());
  std::snprintf(prefs.module_path, sizeof prefs.module_path, "%s", d.module.c_str());
  std::snprintf(prefs.results_path, sizeof prefs.results_path, "%s", d.results.c_str());
  if (d.shortened) editor_message('A', "%s", PATHS_TOO_LONG_MESSAGE);
  load_preferences(skip);
  apply_colours(0);
  install_dialog_handlers();
}
