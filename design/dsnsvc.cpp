/*
 * Loads and saves a design through memory, and routes all user messages through one replaceable
 * sink. Loading names the design and its lock file first, parses the file's bytes under an error
 * trap, then applies the back-annotation text; a failed parse is reported and the design emptied.
 * Saving serialises the design completely before the disk file is replaced, and renames the lock
 * file only after that succeeded. The lock object is shared by loading, saving and starting a new
 * design, so its name follows the open design.
 */
#include "design/dsnsvc.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <cstring>

#include <strings.h>
#include <dirent.h>

#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "design/lockfile.h"
#include "design/safesave.h"
#include "foundation/errtrap.h"
#include "foundation/fileutil.h"
#include "foundation/memstream.h"
#include "foundation/pathname.h"
#include "foundation/sysutil.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"

DSN_MESSAGE_SINK dsn_message_sink = standard_dsn_message;
BACKANNOTATION_HOOK backannotation_hook = nullptr;

// Text goes through "%s" because it is already formatted: a percent sign in a file name must not
// be read as a conversion.
void standard_dsn_message(char kind, const char* text)
{
  switch (kind) {
    case 'A':
      alert_error("%s", text);
      break;
    case 'S':
      show_status("%s", text);
      break;
    case 'E':
      show_error("%s", text);
      break;
    default:
      show_info("%s", text);
  }
}

// Text beyond 1023 characters is cut. The buffer lives on this call's stack, so a sink that keeps
// the message must copy it.
void dsn_message(char kind, const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  dsn_message_sink(kind, text);
}

std::string backannotation_path(const char* design_path)
{
  char path[PATH_SIZE];
  // "A.DSN" gives "A.BAF". A null or empty path, or one whose extension cannot be set, gives an
  // empty string, which callers take as no file.
  return design_path && *design_path && path_set_ext(path, design_path, "BAF") ? path : "";
}

void read_backannotation(DESIGNDOC& design)
{
  std::string path = backannotation_path(design.file_name.c_str());
  if (!backannotation_hook || path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return;
  // A text file: CR LF reads as LF and Ctrl-Z ends it.
  std::string::size_type end = text.find('\x1A');
  if (end != std::string::npos) text.resize(end);
  std::string lines;
  lines.reserve(text.size());
  // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
  for (std::string::size_type i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  std::istringstream stream(lines);
  backannotation_hook(design, stream, path.c_str());
}

std::string existing_ignoring_case(const std::string& path)
{
  char folder[PATH_SIZE];
  // An exact match wins, so the folder is searched only when the path as given does not exist.
  if (access(path.c_str(), F_OK) == 0 || !path_dir(folder, path.c_str())) return path;
  DIR* dir = opendir(*folder ? folder : ".");
  if (!dir) return path;
  std::string found;
  const char* wanted = path_find_name(path.c_str());
  while (dirent* entry = readdir(dir))
    if (strcasecmp(entry->d_name, wanted) == 0) {
      // With several names differing only in case, the first one the directory listing yields is
      // taken.
      found = entry->d_name;
      break;
    }
  closedir(dir);
  char joined[PATH_SIZE];
  return !found.empty() && path_join(joined, folder, found.c_str()) ? joined : path;
}

// Appends to bytes, so callers pass an empty string. After a read error bytes may hold the part
// read so far.
bool read_whole_file(const std::string& path, std::string& bytes)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

LOCKFILE& design_lock()
{
  static LOCKFILE lock;
  return lock;
}

namespace {

constexpr int EDITOR_STATE_KIND = 1;

// The full path of a name the user gave, "DSN" added when it has none; a
// forced extension naming no file takes a file that matches it ignoring case.
std::string design_path(const char* name)
{
  char full[PATH_SIZE];
  std::string path = qualify_path(full, name, false) ? full : name;
  // A name that already has an extension is returned as it is, without the search ignoring case.
  if (*path_find_ext(path.c_str())) return path;
  char with_ext[PATH_SIZE];
  return path_set_ext(with_ext, path.c_str(), "DSN") ? existing_ignoring_case(with_ext) : path;
}

void alert_load_result(int result, const char* path)
{
  switch (result) {
    case DESIGN_CORRUPT:
      dsn_message('A', "File '%s' is corrupt or not an TALO schematic file!", path);
      break;
    case DESIGN_TOO_OLD:
      dsn_message('A', "File '%s' is too old for this version of TALO - use appropriate converter!", path);
      break;
    case DESIGN_NEWER:
      dsn_message('A', "File '%s' has a later version than this copy of TALO!", path);
      break;
    default:
      dsn_message('A', "Failed to load design file '%s'.", path);
  }
}

}  // namespace

int load_file(DESIGNDOC& design, const char* name, uint8_t* view_block, int size, int kind, bool* restored)
{
  if (restored) *restored = false;
  const std::string path = design_path(name && *name ? name : "UNTITLED.DSN");
  // Done before the file is read, so the design and its lock file carry the name even when the
  // file is missing or refused.
  design.reset(path.c_str());
  design_lock().set_name(path.c_str(), "SDF");
  std::string bytes;
  int result = LOAD_NEW_FILE;
  if (!read_whole_file(path, bytes)) {
    dsn_message('A', "New design file: '%s'!", path.c_str());
  } else {
    MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
    in.set_name(path.c_str());
    DSNTRAILER trailer;
    // An error raised inside read_design arrives here as a nonzero code and becomes the result, so
    // load_file can also return values such as 210.
    int32_t code = ERRTRAP::protect([&] { result = read_design(design, in, &trailer); });
    if (code) {
      // The reader's own text names the file, the record and the offset.
      dsn_message('A', "%s", ERRTRAP::message());
      result = code;
    } else if (result != DESIGN_READ) {
      alert_load_result(result, path.c_str());
    } else {
      // Size and kind must both match before 68 bytes are copied; otherwise view_block is
      // untouched and restored stays false.
      if (size == EDITOR_STATE_SIZE && kind == EDITOR_STATE_KIND && trailer.has_editor_state && view_block) {
        std::memcpy(view_block, trailer.editor_state, EDITOR_STATE_SIZE);
        if (restored) *restored = true;
      }
      // A caller passing size 0 wants no stored view, so the first sheet replaces the one the
      // trailer selected.
      if (!size) design.select_by_ordinal(0);
      read_backannotation(design);
    }
    // Drops whatever was read before the failure; the lines below then supply a root sheet and a
    // current one, which every outcome needs.
    if (result != DESIGN_READ) design.clear();
  }
  if (design.roots.empty()) design.add_root_sheet();
  if (!design.current()) design.select_by_ordinal(0);
  return result;
}

int save_file(DESIGNDOC& design, const char* name, const uint8_t* view_block, int size, int kind)
{
  char with_ext[PATH_SIZE];
  const std::string path = path_default_ext(with_ext, name, "DSN") ? with_ext : name;
  if (is_read_only_file(save_target(path.c_str()).c_str())) {
    dsn_message('A', "File '%s' is read only!", name);
    return 0;
  }
  char backup[PATH_SIZE];
  if (!backup_name(backup, path.c_str(), "DBK")) backup[0] = 0;

  const std::string old_name = design.file_name;
  // The new name is in place while write_design runs, and is put back below if any later step
  // fails.
  design.file_name = path;
  MEMSTREAM out;
  const uint8_t* state = size == EDITOR_STATE_SIZE && kind == EDITOR_STATE_KIND ? view_block : nullptr;
  bool written = false;
  int32_t code = ERRTRAP::protect([&] { written = write_design(design, out, state) == 1; });
  SAVEOUTCOME outcome;
  // Preset so that a raised error or an incomplete write ends in the filing error message without
  // safe_save being called, leaving the existing design file alone.
  outcome.result = SAVERESULT::WRITE_FAILED;
  if (!code && written) outcome = safe_save(path.c_str(), *backup ? backup : nullptr, out.buffer(), size_t(out.size()));
  switch (outcome.result) {
    case SAVERESULT::DONE:
      break;
    case SAVERESULT::READ_ONLY:
      dsn_message('A', "File '%s' is read only!", name);
      break;
    case SAVERESULT::CANNOT_CREATE:
      dsn_message('A', "Cannot open file '%s'!", name);
      break;
    default:
      dsn_message('A', "Filing error... disk may be full!");
  }
  if (outcome.result != SAVERESULT::DONE) {
    design.file_name = old_name;
    return 0;
  }
  // A lost backup is only reported: the new file is already written, so the save still counts and
  // returns 1.
  if (outcome.backup_failed) dsn_message('E', "Could not keep the old file as '%s'.", backup);
  std::string baf = backannotation_path(path.c_str());
  if (!baf.empty()) unlink(baf.c_str());
  design_lock().rename(path.c_str());
  return 1;
}

// The result is read from modified after save has run, not from save itself. With modified 1 and
// Yes, a save that leaves it at 1 returns 0 and the command stops.
int decide_save_changes(int16_t& modified, int answer, const std::function<void()>& save)
{
  if (!modified) return 1;
  if (answer == ANSWER_YES)
    save();
  else if (answer == ANSWER_NO)
    modified = 0;
  else
    return 0;
  return modified ? 0 : 1;
}

void reset_new_design(DESIGNDOC& design)
{
  design.reset(nullptr);
  design.add_root_sheet();
  design.select_by_ordinal(0);
  // Must follow reset, which sets the file name the lock is named after.
  design_lock().set_name(design.file_name.c_str(), "SDF");
}
