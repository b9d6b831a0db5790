/*
 * Loads a design configuration from another design or from the default template, and saves the
 * current one as the default template. Loading checks the signature first and then reads with a
 * way back, so a failed read leaves the present configuration in force; a trapped error is raised
 * again once the file is closed. Saving writes a temporary file and renames it over the target.
 * template_state links the two: the path found by loading is where saving goes first.
 */
#include "editor/template.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "design/designstate.h"
#include "editor/apply_colours.h"
#include "editor/designcfg_block.h"
#include "editor/editor_view.h"
#include "editor/messages.h"
#include "editor/paths.h"
#include "editor/preferences.h"
#include "foundation/errtrap.h"
#include "foundation/filestream.h"
#include "foundation/memstream.h"
#include "winframe/alert.h"
#include "winframe/filesel.h"
#include "winframe/form.h"

TEMPLATE_STATE template_state;

namespace {

// "DESIGN CONFIGURATION DATA" and 0x1A: what identifies the block.
constexpr size_t SIGNATURE_COMPARED = 26;

// Writes out a default block to get the signature to compare with. A file too short for 27 bytes
// fails. The stream is left past the signature, so the caller must seek back before reading the
// section.
bool signature_matches(STREAM& stream)
{
  uint8_t ours[DESIGN_BLOCK_SIZE];
  write_design_block(DESIGNBLOCK{}, ours);
  uint8_t theirs[27] = {};
  return stream.read(theirs, sizeof theirs) == static_cast<int32_t>(sizeof theirs) &&
         std::memcmp(ours, theirs, SIGNATURE_COMPARED) == 0;
}

// Reads the section at the stream's position; an error puts the block and
// style lists back as they were and is raised again.
void read_config_or_restore(STREAM& stream)
{
  MEMSTREAM saved;
  write_design_config(saved);
  const int32_t code = ERRTRAP::protect([&] { read_design_config(stream); });
  if (!code) return;
  // Writing left the snapshot's position at its end, so it is rewound before being read back.
  saved.seek(0, 0);
  read_design_config(saved);
  ERRTRAP::rethrow(code);
}

bool ask_default_template()
{
  if (template_state.no_prompt) return true;
  int16_t no_prompt = 0;
  const FORMARGS args{FORMARG::pointer(&no_prompt)};
  FORM_OPENED o = open_form("tpl_atf", args);
  if (!o.result || !o.result->accepted) return false;
  // Remembered only on OK; ticking the box and then cancelling leaves the question in place.
  if (no_prompt) template_state.no_prompt = true;
  return true;
}

std::string chosen_design()
{
  FILESELECTOR selector;
  selector.set_mode("Apply Template From Design", 0, "Design Files/*.DSN/All Files/*.*", 1);
  return selector.run(nullptr) ? std::string(selector.path) : std::string();
}

// The open file, or -1 with the reason shown.
int open_template(EDITCTX& ctx, std::string& path, int32_t& offset)
{
  offset = 0;
  // Command 166 reads from a design the user picks, where the section lies at an offset. Command
  // 167 confirms before using the default template, and other commands use it without asking.
  if (ctx.command == 166) {
    path = chosen_design();
    if (path.empty()) return -1;
    offset = DESIGN_CONFIG_OFFSET;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) editor_message('A', "Cannot open file '%s'!\n", path.c_str());
    return fd;
  }
  if (ctx.command == 167 && !ask_default_template()) return -1;
  const std::string dir = find_default_template(prefs.library_path);
  if (dir.empty()) {
    const char* text = "Default template (default.dtf) not found on system path.";
    // The first miss is reported as 'A' and later ones as 'E'.
    editor_message(template_state.missing_alerted ? 'E' : 'A', "%s", text);
    template_state.missing_alerted = true;
    return -1;
  }
  path = dir + "/" + DEFAULT_TEMPLATE_NAME;
  template_state.default_path = path;
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// True if the file can be written, or if it does not exist and its folder can be written. An
// existing read-only file gives false even in a writable folder. The folder of "default.dtf" is
// ".", and that of "/default.dtf" is "/".
bool writable(const std::string& path)
{
  if (access(path.c_str(), W_OK) == 0) return true;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return access(path.c_str(), F_OK) != 0 && access(dir.c_str(), W_OK) == 0;
}

}  // namespace

// Returns the first folder of a semicolon-separated list that holds the template as a regular
// file, or an empty string. "/a/;;/b" tries "/a", skips the empty entry and then tries "/b"; a
// lone "/" keeps its slash.
std::string find_default_template(const char* search_path)
{
  std::string rest = search_path ? search_path : "";
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    std::string dir = rest.substr(0, semi);
    rest = semi == std::string::npos ? "" : rest.substr(semi + 1);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) continue;
    struct stat st {};
    if (stat((dir + "/" + DEFAULT_TEMPLATE_NAME).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return dir;
  }
  return {};
}

bool apply_template(EDITCTX& ctx)
{
  std::string path;
  int32_t offset = 0;
  const int fd = open_template(ctx, path, offset);
  if (fd < 0) return false;
  bool applied = false;
  {
    FILESTREAM stream(fd);
    stream.set_name(path.c_str());
    const int32_t code = ERRTRAP::protect([&] {
      bool valid = stream.seek(offset, 0) == 0;
      if (valid) {
        // Read only to step over the size that stands before the signature.
        read_int32(stream, "the template's size");
        valid = signature_matches(stream);
      }
      if (!valid) {
        editor_message('A', "File '%s' does not contain a valid template.", path.c_str());
        return;
      }
      // Back to the size, since the section is read from its start.
      stream.seek(offset, 0);
      read_config_or_restore(stream);
      applied = true;
    });
    if (code) {
      // Closed here because rethrow does not come back to the close below.
      close(fd);
      ERRTRAP::rethrow(code);
    }
  }
  close(fd);
  if (!applied) return false;
  if (ctx.command == 166 || ctx.command == 167) {
    // Keeps the present sheet's size in place of the one the template brought, so applying a
    // template to an open design does not resize it.
    if (!ctx.sheet_box.is_empty()) {
      design_block.sheet_width = ctx.sheet_box.x2 - ctx.sheet_box.x1;
      design_block.sheet_height = ctx.sheet_box.y2 - ctx.sheet_box.y1;
    }
    apply_colours(2);
    editor_view().redraw_all();
  } else {
    apply_colours(0);
  }
  return true;
}

// Writes to temp and renames it, so a failure leaves the old target whole. If temp opens as
// something other than a regular file, it is neither synced, renamed nor deleted, and the result
// is false.
bool write_template_file(const std::string& target, const std::string& temp)
{
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    editor_message('A', "Cannot open file '%s'!", target.c_str());
    return false;
  }
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool ok = false;
  {
    FILESTREAM stream(fd);
    stream.set_name(temp.c_str());
    ok = ERRTRAP::protect([&] { write_design_config(stream); }) == 0;
    // The flush stands before "&& ok" so that it runs even after a failed write; the close further
    // down follows the same pattern.
    ok = stream.flush() == 0 && ok;
  }
  // Synced before the rename, so that the target's name does not come to stand for data not yet on
  // disk.
  ok = (!regular || fsync(fd) == 0) && ok;
  ok = close(fd) == 0 && ok;
  if (ok && regular) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    if (regular) unlink(temp.c_str());
    editor_message('A', "Filing error... disk may be full!");
    return false;
  }
  return regular;
}

void save_default_template_command(EDITCTX&)
{
  if (!ask_yes_no("Save graphics and text styles,\netc. to default template?")) return;
  // The path last used is taken when it can be written, and the user's folder when it cannot. The
  // file selector appears only when no path is known yet.
  std::string target = template_state.default_path;
  if (target.empty()) {
    FILESELECTOR selector;
    selector.set_mode("Save Default Template", INT32_MIN, "Design Template Files/*.DTF/All Files/*.*", 1);
    if (!selector.run(DEFAULT_TEMPLATE_NAME)) return;
    target = selector.path;
  } else if (!writable(target)) {
    // An installed template is read-only: the user's own comes first on the library path.
    if (!make_private_dir(program_paths.user_dir)) {
      editor_message('A', "Cannot open file '%s'!", (program_paths.user_dir + "/" + DEFAULT_TEMPLATE_NAME).c_str());
      return;
    }
    target = program_paths.user_dir + "/" + DEFAULT_TEMPLATE_NAME;
  }
  // The temporary file lies in the target's own folder, which keeps the rename within one file
  // system.
  if (!write_template_file(target, target + ".tmp")) return;
  // Later saves in this run go straight to this file.
  template_state.default_path = target;
  editor_message('I', "Design template saved to '%s'.", target.c_str());
}
